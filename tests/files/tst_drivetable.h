/*
 * Declares the test class for mount parsing, drive texts and the host's table.
 */
#pragma once

#include <QObject>

class TestDriveTable : public QObject {
    Q_OBJECT
private slots:
    void volumesFromMountInfo();
    void driveTexts_data();
    void driveTexts();
    void hostTable();
};
