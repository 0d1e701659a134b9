/*
 * Declares the drive list's test class; setDrive runs once per row of setDrive_data.
 */
#pragma once

#include <QObject>

class TestDriveList : public QObject {
    Q_OBJECT
private slots:
    void showsEveryDrive();
    void setDrive_data();
    void setDrive();
    void sameDriveAgainIsNoChange();
    void userPicksWithKeyboard();
    void userPicksFromPopup();
    void refreshKeepsAGoneDrive();
};
