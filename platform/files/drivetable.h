#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace files {

enum class DriveKind { Fixed, Removable, CdRom, Network };

// One drive of the program's world: a letter standing for a folder of the host.
struct Drive {
    QChar letter;     // upper case, 'C' to 'Z'
    QString label;    // volume label, empty when the volume has none
    QString hostRoot; // absolute host folder, "/" or without '/' at its end
    DriveKind kind = DriveKind::Fixed;

    // What a drive list shows: "c: [LABEL]", or "c:" for a volume without a label.
    QString text() const;
    // The drive's root folder in the program's form: "C:\".
    QString rootPath() const;
};

class DriveTable {
public:
    virtual ~DriveTable() = default;

    // The drives in letter order; drive C: is always the first.
    virtual QList<Drive> drives() const = 0;
    // Whether the drive can be opened now (it may have gone, lost its medium or be locked).
    // On failure *error, when given, receives a reason a user can read.
    virtual bool isReady(QChar letter, QString* error = nullptr) const = 0;
    // Looks at the machine again (volumes mounted or removed since the last look).
    virtual void refresh() {}

    // The drive of that letter, in either case.
    std::optional<Drive> drive(QChar letter) const;
};

// The drives of this machine: C: is the host's root, D:, E:, ... its other mounted data volumes.
class HostDriveTable final : public DriveTable {
public:
    HostDriveTable();

    QList<Drive> drives() const override;
    bool isReady(QChar letter, QString* error = nullptr) const override;
    void refresh() override;

    // The data volumes that a /proc/self/mountinfo text lists, in mount-point order, without
    // the host root, pseudo file systems, snap images and bind mounts of parts of a volume.
    // Letters and labels are not set.
    static QList<Drive> volumesFromMountInfo(const QByteArray& mountInfo);

private:
    QList<Drive> drives_;
};

// A table given by its owner, for tests that map their own folders as drives.
class TestDriveTable final : public DriveTable {
public:
    // Adds or replaces the drive of that letter; hostRoot must be an absolute host folder.
    void addDrive(QChar letter, const QString& hostRoot, const QString& label = {}, bool ready = true,
                  DriveKind kind = DriveKind::Fixed);
    void setReady(QChar letter, bool ready);

    QList<Drive> drives() const override;
    bool isReady(QChar letter, QString* error = nullptr) const override;

private:
    struct Entry {
        Drive drive;
        bool ready = true;
    };
    QList<Entry> entries_;
};

// The table every path conversion and list widget uses. Starts as a HostDriveTable.
DriveTable& driveTable();
// Replaces the table; nullptr goes back to the host's drives.
void setDriveTable(std::shared_ptr<DriveTable> table);

} // namespace files
