/*
 * Tests how mounted volumes become drives, how a drive is written as text, and the table built
 * from the machine the test runs on. The first two work on fixed input, so their results are
 * compared exactly. The last depends on the machine and therefore checks only rules that hold
 * whatever is mounted, such as C: being the root folder and letters rising.
 */
#include "tst_drivetable.h"

#include "files/drivetable.h"

#include <QTest>

using files::Drive;
using files::DriveKind;

// A machine with the usual pseudo file systems, a container's bind-mounted files, a snap, a
// stick with a blank in its name, an EFI partition, a disk mounted inside /home, a NAS, a CD, a btrfs subvolume,
// one volume mounted twice and one mount point mounted over.
static const char mountInfo[] = R"(22 28 0:21 / /proc rw,relatime - proc proc rw
23 28 0:22 / /sys rw,relatime - sysfs sysfs rw
24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=123k
26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw
28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw
29 28 0:26 / /run rw,nosuid shared:5 - tmpfs tmpfs rw
30 28 8:17 / /media/me/USB\040STICK rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw
31 28 8:2 / /home rw,relatime - ext4 /dev/sda2 rw
32 31 8:3 / /home/me/data rw,relatime - xfs /dev/sda3 rw
33 28 7:0 / /snap/core/123 ro,nodev - squashfs /dev/loop0 ro
34 28 254:0 /var/lib/docker/containers/x/hosts /etc/hosts rw - ext4 /dev/vda rw
35 28 0:50 / /mnt/nas rw - nfs4 server:/export rw
36 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro
37 32 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw
38 29 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw
39 28 0:30 /@data /data rw - btrfs /dev/sdc1 rw
40 28 8:2 / /srv/home-again rw - ext4 /dev/sda2 rw
41 28 0:70 / /mnt/over rw - nfs other:/x rw
42 28 8:49 / /mnt/over rw - ext4 /dev/sdd1 rw
43 28 0:80 / /var/lib/docker/overlay2/merged rw - overlay overlay rw
44 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw
this line is not a mount
)";

void TestDriveTable::volumesFromMountInfo() {
    // The text has the layout of Linux's /proc/self/mountinfo: the fourth and fifth fields are the
    // root within the file system and the mount point, and the type and source follow the lone
    // dash.
    const QList<Drive> volumes = files::HostDriveTable::volumesFromMountInfo(QByteArray(mountInfo));
    QStringList roots;
    QList<DriveKind> kinds;
    for (const Drive& d : volumes) {
        roots << d.hostRoot;
        kinds << d.kind;
    }
    // The result is ordered by mount point, not by line. The escape \040 becomes a blank. Device
    // 8:2 is mounted twice and only /home is kept, not /srv/home-again. The bind-mounted
    // /etc/hosts is left out, but the subvolume at /data stays although its root is not "/"
    // either. The root mount, the snap, the EFI partition and the line that is no mount give no
    // volume.
    const QStringList expectedRoots = {"/data",    "/home",    "/home/me/data", "/media/cdrom", "/media/me/USB STICK",
                                       "/mnt/nas", "/mnt/over"};
    QCOMPARE(roots, expectedRoots);
    // Matches the roots by position. The last entry is the proof for /mnt/over: the nfs mount came
    // first, but the ext4 mount over it decides, so the kind is Fixed and not Network.
    const QList<DriveKind> expectedKinds = {DriveKind::Fixed, DriveKind::Fixed,     DriveKind::Fixed,
                                            DriveKind::CdRom, DriveKind::Removable, DriveKind::Network,
                                            DriveKind::Fixed};
    QCOMPARE(kinds, expectedKinds);
    // Index 5 is /mnt/nas; a network volume is labelled with its source.
    QCOMPARE(volumes[5].label, QStringLiteral("server:/export"));
}

// An empty label leaves out the brackets altogether instead of giving "c: []".
void TestDriveTable::driveTexts_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("no label") << "C"
                              << ""
                              << "c:";
    QTest::newRow("label") << "D"
                           << "USBSTICK"
                           << "d: [USBSTICK]";
    QTest::newRow("label in any script") << "E"
                                         << "Fotos 日本"
                                         << "e: [Fotos 日本]";
}

void TestDriveTable::driveTexts() {
    QFETCH(QString, letter);
    QFETCH(QString, label);
    QFETCH(QString, text);
    Drive d;
    // The column holds a one-letter string, of which the drive takes the character.
    d.letter = letter[0];
    d.label = label;
    QCOMPARE(d.text(), text);
    // The two forms differ in case: for D, text() begins with "d:" while rootPath() gives "D:\".
    QCOMPARE(d.rootPath(), letter + QStringLiteral(":\\"));
}

void TestDriveTable::hostTable() {
    files::HostDriveTable table;
    const QList<Drive> drives = table.drives();
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first().letter, QChar(u'C'));
    QCOMPARE(drives.first().hostRoot, QStringLiteral("/"));
    // The drive is stored under an upper-case C, so this also shows that letters are looked up
    // without regard to case.
    QVERIFY(table.isReady(u'c'));
    for (qsizetype i = 1; i < drives.size(); ++i) {
        // Strictly rising letters mean that the list is sorted and that no letter is given twice.
        QVERIFY(drives[i - 1].letter < drives[i].letter);
        QVERIFY(drives[i].hostRoot.startsWith(u'/'));
    }
    // Letters stay with their volumes when the machine is looked at again.
    table.refresh();
    // The old drives are looked up by letter, so a volume that got another letter in the refresh
    // would show a different root here.
    for (const Drive& d : drives)
        QCOMPARE(table.drive(d.letter)->hostRoot, d.hostRoot);
    // Searches down from Z for a letter without a drive, as a fixed letter might be in use on some
    // machine. If Z and Y are taken, the test goes on with X.
    QChar absent = u'Z';
    while (table.drive(absent))
        absent = QChar(absent.unicode() - 1);
    QString error;
    QVERIFY(!table.isReady(absent, &error));
    QVERIFY(!error.isEmpty());
}
