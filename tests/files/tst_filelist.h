/*
 * Declares the Qt Test slots for a list of files; a slot ending in _data fills the table of rows
 * that the slot of the same name without the ending runs through.
 */
#pragma once

#include <QObject>

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void listsMatchingFilesInUserOrder();
    void patterns_data();
    void patterns();
    void namesLeadToTheFiles();
    void mouseSelection();
    void keyboardSelection();
    void selectionFromCode();
    void newFolderClearsSelection();
    void folderCannotBeListed_data();
    void folderCannotBeListed();
    void folderGoneSinceListed();
    void relistShowsChanges_data();
    void relistShowsChanges();
    void countStopsAtTheLimit();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
};
