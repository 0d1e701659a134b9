/*
 * Checks how drive-letter paths and host paths map to each other, how a drive letter is read from
 * text, which folder counts as current, and whether file names keep their bytes. init() installs
 * the table of drives that the mapping works from and cleanup() takes it out again; a test that
 * needs other drives installs its own table in between. The _data functions fill rows, which the
 * matching tests fetch by column name, and a refused path is compared as the text None.
 */
#include "tst_paths.h"

#include "files/drivetable.h"
#include "files/hosttext.h"
#include "files/paths.h"
#include "testtree.h"

#include <QDir>
#include <QTest>

#include <memory>

using files::TestDriveTable;

namespace {
// Lets one QString column hold either a path or a refusal; it starts with neither a slash nor a
// drive, so no absolute path equals it.
const QString None = QStringLiteral("<none>");

QString orNone(const std::optional<QString>& text) {
    return text.value_or(None);
}
} // namespace

// The drives of a machine with C: at the host root, a stick with a volume mounted inside it, and
// a data disk; none of the folders has to exist for the mapping.
void TestPaths::init() {
    auto table = std::make_shared<TestDriveTable>();
    // With C: at the host root the drives overlap, so the longest mount point has to win:
    // /media/usb/inner/x lies under C:, D: and E: and comes out as E:\x.
    table->addDrive(u'C', QStringLiteral("/"));
    table->addDrive(u'D', QStringLiteral("/media/usb"), QStringLiteral("USBSTICK"));
    table->addDrive(u'E', QStringLiteral("/media/usb/inner"));
    table->addDrive(u'F', QStringLiteral("/mnt/data"));
    files::setDriveTable(table);
}

void TestPaths::cleanup() {
    // Qt Test calls this after each row, failed or not, so a table installed by a test does not
    // reach the next one.
    files::setDriveTable(nullptr);
}

// Only paths already in their tidy form belong here, since each row is checked in both directions;
// a backslash at the end, for one, would not come back.
void TestPaths::bothWays_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("host");
    QTest::newRow("root") << "C:\\"
                          << "/";
    QTest::newRow("home") << "C:\\home\\me"
                          << "/home/me";
    QTest::newRow("case kept") << "C:\\Home\\ME\\Photo.JPG"
                               << "/Home/ME/Photo.JPG";
    QTest::newRow("blanks") << "C:\\my pictures\\a b.jpg"
                            << "/my pictures/a b.jpg";
    QTest::newRow("any script") << "C:\\日本\\café.jpg"
                                << "/日本/café.jpg";
    // A drive's root keeps its backslash, while the host folder it stands for has no slash at the
    // end.
    QTest::newRow("other drive root") << "D:\\"
                                      << "/media/usb";
    QTest::newRow("other drive") << "D:\\Photos\\x.gif"
                                 << "/media/usb/Photos/x.gif";
    QTest::newRow("nested drive") << "E:\\x"
                                  << "/media/usb/inner/x";
    QTest::newRow("colon in a name") << "F:\\a:b"
                                     << "/mnt/data/a:b";
}

void TestPaths::bothWays() {
    QFETCH(QString, system);
    QFETCH(QString, host);
    QCOMPARE(orNone(files::toHostPath(system)), host);
    QCOMPARE(orNone(files::toSystemPath(host)), system);
}

void TestPaths::toHostPath_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("host");
    QTest::newRow("lower-case letter") << "c:\\home"
                                       << "/home";
    QTest::newRow("backslash at the end") << "C:\\home\\me\\"
                                          << "/home/me";
    QTest::newRow("repeated backslashes") << "C:\\\\home\\\\\\me"
                                          << "/home/me";
    // The dot drops out and dot-dot takes "me" away, which leaves "home" and "you".
    QTest::newRow("dot and dot-dot") << "C:\\home\\.\\me\\..\\you"
                                     << "/home/you";
    QTest::newRow("not above the root") << "C:\\..\\..\\etc"
                                        << "/etc";
    // Dot-dot stops at the drive's own root: the path counts as D:\etc and does not climb to
    // /media/etc on the host.
    QTest::newRow("not out of a drive") << "D:\\..\\etc"
                                        << "/media/usb/etc";
    // The way back gives E:\x, so this row could not stand in bothWays_data().
    QTest::newRow("drive inside a drive by its outer path") << "D:\\inner\\x"
                                                            << "/media/usb/inner/x";
    QTest::newRow("empty") << "" << None;
    QTest::newRow("letter alone") << "C" << None;
    QTest::newRow("drive without root") << "C:" << None;
    QTest::newRow("relative to a drive") << "C:home" << None;
    QTest::newRow("no drive") << "\\home" << None;
    QTest::newRow("relative") << "home\\me" << None;
    QTest::newRow("digit as drive") << "1:\\x" << None;
    QTest::newRow("two letters") << "CD:\\x" << None;
    // Unicode counts this as a letter too, so a check with QChar::isLetter() alone would let it
    // through.
    QTest::newRow("non-ASCII letter") << "É:\\x" << None;
    QTest::newRow("forward slashes") << "C:/home" << None;
    // A slash separates folders on the host, so letting it pass would turn one name into two.
    QTest::newRow("mixed slashes") << "C:\\home/me" << None;
    // Joined from pieces because a NUL inside a plain literal would end the text there.
    QTest::newRow("NUL") << QStringLiteral("C:\\a") + QChar(0) + u'b' << None;
    QTest::newRow("unknown drive") << "Z:\\x" << None;
}

void TestPaths::toHostPath() {
    QFETCH(QString, system);
    QFETCH(QString, host);
    QCOMPARE(orNone(files::toHostPath(system)), host);
}

void TestPaths::toSystemPath_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("system");
    QTest::newRow("slash at the end") << "/home/me/"
                                      << "C:\\home\\me";
    QTest::newRow("untidy") << "/home//me/./x/.."
                            << "C:\\home\\me";
    QTest::newRow("double slash root") << "//"
                                       << "C:\\";
    QTest::newRow("mount point's parent") << "/media"
                                          << "C:\\media";
    // The mount point has to match up to a separator: /media/usb is how this text begins, yet usbx
    // is a different folder, on C:.
    QTest::newRow("prefix but not a parent") << "/media/usbx/a"
                                             << "C:\\media\\usbx\\a";
    QTest::newRow("innermost drive") << "/media/usb/inner"
                                     << "E:\\";
    // Written as C:\home\a\b.jpg, this name would map back to /home/a/b.jpg, another file, so it
    // is refused.
    QTest::newRow("backslash in a file name") << "/home/a\\b.jpg" << None;
    QTest::newRow("backslash in a folder name") << "/home/we\\ird/x.jpg" << None;
    QTest::newRow("relative") << "home/me" << None;
    QTest::newRow("empty") << "" << None;
}

void TestPaths::toSystemPath() {
    QFETCH(QString, host);
    QFETCH(QString, system);
    QCOMPARE(orNone(files::toSystemPath(host)), system);
}

// The letter must come first with a colon right after it; whatever follows the colon is ignored,
// and the result is in upper case.
void TestPaths::driveLetter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letter");
    QTest::newRow("drive") << "c:"
                           << "C";
    QTest::newRow("drive list text") << "d: [USBSTICK]"
                                     << "D";
    QTest::newRow("path") << "E:\\x"
                          << "E";
    QTest::newRow("no colon") << "c" << None;
    QTest::newRow("colon first") << ":c" << None;
    QTest::newRow("empty") << "" << None;
}

void TestPaths::driveLetter() {
    QFETCH(QString, text);
    QFETCH(QString, letter);
    const std::optional<QChar> got = files::driveLetter(text);
    QCOMPARE(got ? QString(*got) : None, letter);
}

void TestPaths::outsideEveryDrive() {
    auto table = std::make_shared<TestDriveTable>();
    // Unlike in init(), no drive sits at the host root, so a host path can lie outside them all
    // and have no system path.
    table->addDrive(u'C', QStringLiteral("/srv/c"));
    files::setDriveTable(table);
    QCOMPARE(orNone(files::toSystemPath(QStringLiteral("/etc/hosts"))), None);
    QCOMPARE(orNone(files::toSystemPath(QStringLiteral("/srv/cx"))), None);
    QCOMPARE(orNone(files::toSystemPath(QStringLiteral("/srv/c/x"))), QStringLiteral("C:\\x"));
    QCOMPARE(orNone(files::toHostPath(QStringLiteral("c:\\x"))), QStringLiteral("/srv/c/x"));
}

void TestPaths::currentFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive root") << "c"
                                << "C:\\";
    QTest::newRow("folder") << "c/Photos/Élan"
                            << "C:\\Photos\\Élan";
    QTest::newRow("inside a nested drive") << "c/mnt/f/Inner"
                                           << "F:\\Inner";
    // A backslash is legal in a host name but cannot be written in a system path, so the nearest
    // folder above that can be written is expected.
    QTest::newRow("name with a backslash gives its parent") << "c/Photos/we\\ird"
                                                            << "C:\\Photos";
    QTest::newRow("outside every drive gives the first root") << ""
                                                              << "C:\\";
}

void TestPaths::currentFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    TestTree tree;
    QVERIFY(tree.isValid());
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tree.host(folder)));
    const QString got = files::currentFolder();
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
    // later tests running in a folder of this tree.
    QDir::setCurrent(saved);
    QCOMPARE(got, expected);
}

void TestPaths::joinSystemPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("joined");
    // The root already ends in a backslash, so none is added; a folder needs one.
    QTest::newRow("root") << "C:\\"
                          << "C:\\photo.jpg";
    QTest::newRow("folder") << "C:\\Pictures"
                            << "C:\\Pictures\\photo.jpg";
}

void TestPaths::joinSystemPath() {
    QFETCH(QString, folder);
    QFETCH(QString, joined);
    QCOMPARE(files::joinSystemPath(folder, QStringLiteral("photo.jpg")), joined);
}

void TestPaths::hostNamesKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes"); // a name as the file system holds it
    QTest::addColumn<QString>("shown");
    // In the shown text each byte that is not part of valid UTF-8 becomes one of these, so the
    // expected strings count the bad bytes.
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ASCII") << QByteArray("a.jpg") << "a.jpg";
    QTest::newRow("UTF-8 of two, three and four bytes")
        << QByteArray("\xc3\xa9\xe5\x86\x99\xf0\x9f\x93\xb7") << QString::fromUtf8("é写📷");
    // Valid UTF-8 that looks the same as the 0xFF row once shown; the program's text still has to
    // tell the two apart.
    QTest::newRow("a replacement character itself") << QByteArray("\xef\xbf\xbd") << bad;
    QTest::newRow("a byte 0xFF") << QByteArray("\xff") << bad;
    QTest::newRow("a sequence cut short") << QByteArray("a\xc3(b") << "a" + bad + "(b";
    QTest::newRow("cut short at the end") << QByteArray("a\xf0\x9f\x93") << "a" + bad + bad + bad;
    QTest::newRow("a continuation byte alone") << QByteArray("\x80x") << bad + "x";
    // Both sequences are longer spellings of the slash, 0x2F; decoding them would put a separator
    // into a name.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf\xe0\x80\xaf") << bad + bad + bad + bad + bad;
    // The bytes spell U+D800 and U+DCFF, which UTF-8 does not allow, so all six count as bad.
    QTest::newRow("a surrogate's bytes") << QByteArray("\xed\xa0\x80\xed\xb3\xbf")
                                         << QString(6, QChar::ReplacementCharacter);
    // These four bytes would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString(4, QChar::ReplacementCharacter);
}

// Whatever the bytes of a name, the program's text of it gives them back, also through the UTF-8 strings of the
// windows; only what is shown loses them.
void TestPaths::hostNamesKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = files::HostText(bytes);
    // Compared as bytes because the shown text cannot prove the round trip: different names can
    // look alike there.
    QCOMPARE(files::HostBytes(text), bytes);
    const std::string program = files::ProgramString(text);
    QCOMPARE(files::ProgramText(program), text);
    QCOMPARE(files::Shown(text), shown);
    // UTF-8 is the same string for the windows.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QCOMPARE(QByteArray::fromStdString(program), bytes);
}
