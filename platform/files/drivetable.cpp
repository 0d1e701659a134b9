/*
 * Maps drive letters to folders of the host and tells which of them can be opened. HostDriveTable
 * reads the kernel's mount list, drops what is not a data volume and gives letters to the rest,
 * with C: fixed to the host root; TestDriveTable answers from the entries its owner sets. In both,
 * drives() returns what is stored, while isReady() also looks at the host at the time of the call.
 * Callers reach the table in use through driveTable().
 */
#include "files/drivetable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace files {

QString Drive::text() const {
    QString text = QString(letter.toLower()) + u':';
    if (!label.isEmpty())
        text += QStringLiteral(" [") + label + u']';
    return text;
}

QString Drive::rootPath() const {
    return QString(letter.toUpper()) + QStringLiteral(":\\");
}

std::optional<Drive> DriveTable::drive(QChar letter) const {
    const QChar wanted = letter.toUpper();
    for (const Drive& d : drives()) {
        if (d.letter == wanted)
            return d;
    }
    return std::nullopt;
}

namespace {

QString notReadyText(QChar letter) {
    return QStringLiteral("Drive %1: is not ready.").arg(letter.toLower());
}
QString unknownDriveText(QChar letter) {
    return QStringLiteral("Drive %1: does not exist.").arg(letter.toLower());
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// One line of the mount list: root is the folder inside the volume that is mounted, mountPoint the
// place where the host shows it. Mounting a whole volume gives root "/".
struct MountEntry {
    QString root;
    QString mountPoint;
    QString fsType;
    QString source;
    QString device; // major:minor
};

// mountinfo writes blanks, tabs, new lines and backslashes of paths as \ooo.
QString unescapeOctal(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // In "My\040Disk" the digits 040 are octal for 32, a blank. Three characters must follow
        // the backslash; a sequence that is not octal, or is above 255 such as \777, is kept as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

QList<MountEntry> parseMountInfo(const QByteArray& text) {
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        // Split before unescaping, so that a blank inside a path, still written \040, cannot break
        // one field into two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The number of optional fields before the lone "-" varies, so type and source are counted
        // from it. In "36 25 8:17 / /media/usb rw shared:1 - vfat /dev/sdb1 rw" the dash is field
        // 7, the type field 8 and the source field 9. A line without a dash gives -1 and is
        // skipped, as the empty last line is.
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        MountEntry e;
        e.device = QString::fromLatin1(fields[2]);
        e.root = unescapeOctal(fields[3]);
        e.mountPoint = unescapeOctal(fields[4]);
        e.fsType = unescapeOctal(fields[dash + 1]);
        e.source = unescapeOctal(fields[dash + 2]);
        entries.append(e);
    }
    return entries;
}

// Kernel and desktop file systems that hold no user data, and read-only package images.
bool isPseudoFileSystem(const QString& type) {
    static const QSet<QString> pseudo = {
        u"proc"_s,        u"sysfs"_s,      u"devtmpfs"_s,      u"devpts"_s,
        u"tmpfs"_s,       u"ramfs"_s,      u"cgroup"_s,        u"cgroup2"_s,
        u"securityfs"_s,  u"pstore"_s,     u"debugfs"_s,       u"tracefs"_s,
        u"configfs"_s,    u"fusectl"_s,    u"mqueue"_s,        u"hugetlbfs"_s,
        u"bpf"_s,         u"autofs"_s,     u"binfmt_misc"_s,   u"efivarfs"_s,
        u"rpc_pipefs"_s,  u"nsfs"_s,       u"overlay"_s,       u"squashfs"_s,
        u"selinuxfs"_s,   u"nfsd"_s,       u"devfs"_s,         u"usbfs"_s,
        u"sockfs"_s,      u"pipefs"_s,     u"none"_s,          u"fuse.gvfsd-fuse"_s,
        u"fuse.portal"_s, u"fuse.lxcfs"_s, u"fuse.snapfuse"_s,
    };
    return pseudo.contains(type);
}

bool isBelow(const QString& path, const QString& folder) {
    // The added slash keeps "/developer" from counting as below "/dev".
    return path == folder || path.startsWith(folder + u'/');
}

DriveKind kindOf(const MountEntry& e) {
    static const QSet<QString> network = {u"nfs"_s,  u"nfs4"_s,      u"cifs"_s,       u"smb3"_s,       u"smbfs"_s,
                                          u"ceph"_s, u"glusterfs"_s, u"fuse.sshfs"_s, u"fuse.rclone"_s};
    // The type is asked before the mount point: a disc mounted under /media is a CdRom, not a
    // Removable drive.
    if (e.fsType == u"iso9660" || e.fsType == u"udf")
        return DriveKind::CdRom;
    if (network.contains(e.fsType))
        return DriveKind::Network;
    if (e.mountPoint.startsWith(u"/media/") || e.mountPoint.startsWith(u"/run/media/"))
        return DriveKind::Removable;
    return DriveKind::Fixed;
}

bool isDataVolume(const MountEntry& e) {
    // The host root is left out here because refresh() adds it as drive C: itself.
    if (e.mountPoint == u"/" || !e.mountPoint.startsWith(u'/'))
        return false;
    if (isPseudoFileSystem(e.fsType))
        return false;
    // The kernel's own folders, and the boot partitions, which get no letter on the program's
    // home system either.
    for (const auto& system : {u"/proc"_s, u"/sys"_s, u"/dev"_s, u"/boot"_s}) {
        if (isBelow(e.mountPoint, system))
            return false;
    }
    // A root other than "/" is a bind mount of one folder or file of a volume, except for a
    // btrfs subvolume, which is mounted as a top-level folder of its volume.
    if (e.root != u"/") {
        // A root of "/@home" has one slash and counts as a subvolume; "/@home/me" has two and is
        // turned down.
        const bool subvolume = e.fsType == u"btrfs" && e.root.count(u'/') == 1;
        if (!subvolume)
            return false;
    }
    return true;
}

// udev names the links of /dev/disk/by-label with \xHH for unsafe bytes.
QString unescapeUdev(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The hexadecimal 20 is a blank, so "My\x20Disk" gives "My Disk". A backslash without such
        // a code is copied unchanged.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += bytes[i];
    }
    return QString::fromUtf8(out);
}

QString labelOfDevice(const QString& source) {
    if (!source.startsWith(u"/dev/"))
        return {};
    // Both sides are resolved to the real device file, because the source may itself be a link. A
    // source that does not exist gives an empty path and has to be left out here: a dangling label
    // link resolves to an empty path too and would match.
    const QString device = QFileInfo(source).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QFileInfoList links =
        QDir(u"/dev/disk/by-label"_s).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == device)
            return unescapeUdev(link.fileName());
    }
    return {};
}

QByteArray readMountInfo() {
    QFile file(u"/proc/self/mountinfo"_s);
    // On failure the text is empty, and refresh() then yields drive C: alone, without a label.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isOpenableFolder(const QString& hostFolder) {
    const QFileInfo info(hostFolder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

QList<Drive> HostDriveTable::volumesFromMountInfo(const QByteArray& mountInfo) {
    // A later line with the same mount point is mounted over the earlier one and hides it.
    QMap<QString, MountEntry> byMountPoint;
    // The map also sorts by mount point, which sets the order of the result. Hidden mounts drop
    // out before the filter below runs, so a volume covered by a pseudo file system is not listed.
    for (const MountEntry& e : parseMountInfo(mountInfo))
        byMountPoint.insert(e.mountPoint, e);

    QList<Drive> volumes;
    QSet<QString> seenVolumes;
    for (const MountEntry& e : std::as_const(byMountPoint)) {
        if (!isDataVolume(e))
            continue;
        // One volume mounted at two places is one drive.
        const QString identity = e.device + u' ' + e.root;
        if (seenVolumes.contains(identity))
            continue;
        seenVolumes.insert(identity);
        Drive d;
        d.hostRoot = e.mountPoint;
        d.kind = kindOf(e);
        // A network source is no local device with a label link, so it serves as the label itself;
        // refresh() looks up only labels that are still empty.
        if (d.kind == DriveKind::Network)
            d.label = e.source;
        volumes.append(d);
    }
    return volumes;
}

HostDriveTable::HostDriveTable() {
    refresh();
}

QList<Drive> HostDriveTable::drives() const {
    return drives_;
}

void HostDriveTable::refresh() {
    const QByteArray mountInfo = readMountInfo();
    QList<Drive> volumes = volumesFromMountInfo(mountInfo);

    Drive c;
    c.letter = u'C';
    c.hostRoot = u"/"_s;
    for (const MountEntry& e : parseMountInfo(mountInfo)) {
        if (e.mountPoint == u"/")
            c.label = labelOfDevice(e.source);
    }

    // A volume keeps its letter for the whole run; new volumes take the lowest free letter.
    QSet<QChar> taken = {u'C'};
    // Known volumes claim their old letters, matched by mount point, before new ones are served.
    // Otherwise a new /media/a, which sorts first, would take D: from /media/b; this way it gets
    // E:. drives_ must hold the previous table until this is done.
    for (Drive& v : volumes) {
        for (const Drive& old : std::as_const(drives_)) {
            if (old.letter != u'C' && old.hostRoot == v.hostRoot) {
                v.letter = old.letter;
                taken.insert(old.letter);
            }
        }
    }
    QList<Drive> drives = {c};
    for (Drive& v : volumes) {
        if (v.letter.isNull()) {
            // D to Z leaves room for 23 volumes besides C:. One that finds no free letter keeps a
            // null letter and is left out below.
            for (char16_t l = u'D'; l <= u'Z'; ++l) {
                if (!taken.contains(QChar(l))) {
                    v.letter = QChar(l);
                    taken.insert(v.letter);
                    break;
                }
            }
        }
        if (v.letter.isNull())
            continue; // more volumes than letters
        if (v.label.isEmpty()) {
            for (const MountEntry& e : parseMountInfo(mountInfo)) {
                if (e.mountPoint == v.hostRoot)
                    v.label = labelOfDevice(e.source);
            }
        }
        drives.append(v);
    }
    // The volumes stand in mount-point order, while drives() promises letter order, which
    // DriveListWidget::fill() relies on to place a kept entry.
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    drives_ = drives;
}

bool HostDriveTable::isReady(QChar letter, QString* error) const {
    // Looked up in the table as last refreshed, so a volume mounted since then is unknown here
    // until refresh() runs.
    const std::optional<Drive> d = drive(letter);
    if (!d) {
        setError(error, unknownDriveText(letter));
        return false;
    }
    // C: has to skip this check: volumesFromMountInfo() leaves out the host root, so C: would
    // never be found mounted.
    if (d->letter != u'C') {
        // The volume may have been unmounted since the table was read: its mount point is then
        // an ordinary (often empty) folder of drive C:.
        const QList<Drive> mounted = volumesFromMountInfo(readMountInfo());
        const bool stillMounted =
            std::any_of(mounted.begin(), mounted.end(), [&](const Drive& v) { return v.hostRoot == d->hostRoot; });
        if (!stillMounted) {
            setError(error, notReadyText(letter));
            return false;
        }
    }
    if (!isOpenableFolder(d->hostRoot)) {
        setError(error, QStringLiteral("Drive %1: cannot be opened.").arg(letter.toLower()));
        return false;
    }
    return true;
}

void TestDriveTable::addDrive(QChar letter, const QString& hostRoot, const QString& label, bool ready, DriveKind kind) {
    Entry e;
    e.drive.letter = letter.toUpper();
    e.drive.hostRoot = hostRoot == u"/" ? hostRoot : QDir::cleanPath(hostRoot);
    e.drive.label = label;
    e.drive.kind = kind;
    e.ready = ready;
    // Removing the old entry first keeps one entry for each letter, so a second call replaces the
    // drive; the sort then restores letter order.
    entries_.removeIf([&](const Entry& old) { return old.drive.letter == e.drive.letter; });
    entries_.append(e);
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.drive.letter < b.drive.letter; });
}

void TestDriveTable::setReady(QChar letter, bool ready) {
    for (Entry& e : entries_) {
        if (e.drive.letter == letter.toUpper())
            e.ready = ready;
    }
}

QList<Drive> TestDriveTable::drives() const {
    QList<Drive> drives;
    for (const Entry& e : entries_)
        drives.append(e.drive);
    return drives;
}

bool TestDriveTable::isReady(QChar letter, QString* error) const {
    for (const Entry& e : entries_) {
        if (e.drive.letter != letter.toUpper())
            continue;
        // The flag is asked before the folder, so a drive can be reported as not ready while its
        // folder still exists.
        if (!e.ready) {
            setError(error, notReadyText(letter));
            return false;
        }
        if (!isOpenableFolder(e.drive.hostRoot)) {
            setError(error, QStringLiteral("Drive %1: cannot be opened.").arg(letter.toLower()));
            return false;
        }
        return true;
    }
    setError(error, unknownDriveText(letter));
    return false;
}

namespace {
std::shared_ptr<DriveTable>& currentTable() {
    static std::shared_ptr<DriveTable> table;
    return table;
}
} // namespace

DriveTable& driveTable() {
    std::shared_ptr<DriveTable>& table = currentTable();
    // Built on first use, and again after setDriveTable(nullptr). Do not hold the returned
    // reference across setDriveTable(), which may destroy the table behind it.
    if (!table)
        table = std::make_shared<HostDriveTable>();
    return *table;
}

void setDriveTable(std::shared_ptr<DriveTable> table) {
    // Nothing is notified of the change: list widgets show the old drives until they are
    // refreshed.
    currentTable() = std::move(table);
}

} // namespace files
