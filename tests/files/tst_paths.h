/*
 * Declares the Qt Test slots for the path mapping; the framework runs init() and cleanup() around
 * each row, and a _data slot supplies the rows for its namesake.
 */
#pragma once

#include <QObject>

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bothWays_data();
    void bothWays();
    void toHostPath_data();
    void toHostPath();
    void toSystemPath_data();
    void toSystemPath();
    void driveLetter_data();
    void driveLetter();
    void outsideEveryDrive();
    void currentFolder_data();
    void currentFolder();
    void joinSystemPath_data();
    void joinSystemPath();
    void hostNamesKeepTheirBytes_data();
    void hostNamesKeepTheirBytes();
};
