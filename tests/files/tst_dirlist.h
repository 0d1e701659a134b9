/*
 * Declares the folder list's test class, whose private slots Qt Test runs; a slot ending in _data
 * supplies the rows for the test of the same name.
 */
#pragma once

#include <QObject>

class TestDirList : public QObject {
    Q_OBJECT
private slots:
    void startsInTheCurrentFolder();
    void setPath_data();
    void setPath();
    void showsOpenPathAndSubFolders();
    void doubleClickOpens();
    void clickOnlyHighlightsEnterOpens();
    void keyboardUpToTheRoot();
    void folderGoneSinceListed();
    void currentFolderUnreadable();
    void driveLostItsMedium();
    void foldersThatAreNotUtf8_data();
    void foldersThatAreNotUtf8();
};
