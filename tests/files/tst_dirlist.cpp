/*
 * Runs a DirListWidget against the drives of a temporary TestTree and checks its path, its rows,
 * its highlighted row and the signals it sends. Every test makes its tree before its list, so the
 * list finds the tree's drives and is destroyed before the folders are. Tests that only call
 * methods use a bare list; those that send mouse or key events use ShownList and wait until its
 * window is exposed. Signal spies are attached after the setup, so they count only what the step
 * under test causes.
 */
#include "tst_dirlist.h"

#include "files/dirlistwidget.h"
#include "files/hosttext.h"
#include "files/paths.h"
#include "testtree.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using files::DirListWidget;

namespace {

// Gives the row texts from top to bottom. Comparing the whole list at once makes an extra, missing
// or misplaced row fail the test.
QStringList shownTexts(const DirListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Returns null when no row has exactly this text, so a test can also use it to show that a row is
// gone. With several equal texts the first row found is taken.
QListWidgetItem* itemNamed(const DirListWidget& list, const QString& text) {
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// The point is in viewport coordinates, so clicks must be sent to list.viewport(). A missing row
// gives (-1, -1), which hits no row; a null point would not do, since QTest takes that as the
// centre of the widget.
QPoint centreOf(const DirListWidget& list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    return item ? list.visualItemRect(item).center() : QPoint(-1, -1);
}

// A folder list on the screen at C:\Photos.
struct ShownList {
    DirListWidget list;
    // A TestTree must already exist when this runs, because C:\Photos is a folder of the tree.
    ShownList() {
        list.resize(240, 360);
        list.setPath(QStringLiteral("C:\\Photos"));
        list.show();
    }
};

} // namespace

void TestDirList::startsInTheCurrentFolder() {
    TestTree tree;
    QVERIFY(tree.isValid());
    // The working folder belongs to the whole process, so it is changed only while the list is
    // constructed. It is put back before the comparisons: a failing QCOMPARE leaves the function
    // at once and would otherwise leave the process in a folder that is removed with the tree.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tree.host(QStringLiteral("c/Photos/beta"))));
    DirListWidget list;
    QDir::setCurrent(saved);
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos\\beta"));
    // The folder beta has no sub-folders, so only the open path is shown: the root with a
    // lower-case letter, then one row per folder.
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Photos", "beta"}));
}

// Every row is tried from C:\Photos. A path that opens expects its normalised form; one that is
// refused expects C:\Photos, the folder the list was in. For example "\Archive" has no drive,
// takes C: from the current path and becomes C:\Archive.
void TestDirList::setPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive") << "c:" << true << "C:\\";
    QTest::newRow("drive list text") << "d: [USBSTICK]" << true << "D:\\";
    QTest::newRow("upper-case drive") << "D:" << true << "D:\\";
    QTest::newRow("nested drive") << "f:" << true << "F:\\";
    QTest::newRow("root of the current drive") << "\\" << true << "C:\\";
    QTest::newRow("folder on the current drive") << "\\Archive" << true << "C:\\Archive";
    QTest::newRow("full path") << "c:\\Photos\\Élan" << true << "C:\\Photos\\Élan";
    QTest::newRow("backslash at the end") << "C:\\Archive\\" << true << "C:\\Archive";
    // A path that reaches the nested volume through C: keeps that spelling; it is not rewritten to
    // F:\Inner.
    QTest::newRow("folder inside a nested drive by its outer path")
        << "C:\\mnt\\f\\Inner" << true << "C:\\mnt\\f\\Inner";
    QTest::newRow("drive not ready") << "e:" << false << "C:\\Photos";
    QTest::newRow("folder on a drive not ready") << "E:\\x" << false << "C:\\Photos";
    QTest::newRow("unknown drive") << "q:" << false << "C:\\Photos";
    QTest::newRow("folder that does not exist") << "C:\\Nothing" << false << "C:\\Photos";
    // The case of a drive letter does not matter, but the case of a folder name does: c:\Photos
    // would open, C:\photos does not.
    QTest::newRow("wrong case of a name") << "C:\\photos" << false << "C:\\Photos";
    QTest::newRow("a file") << "C:\\Photos\\Photo.JPG" << false << "C:\\Photos";
    QTest::newRow("link to nothing") << "C:\\Photos\\broken" << false << "C:\\Photos";
    QTest::newRow("not a path") << "Photos" << false << "C:\\Photos";
    QTest::newRow("empty") << "" << false << "C:\\Photos";
}

void TestDirList::setPath() {
    QFETCH(QString, path);
    QFETCH(bool, opened);
    QFETCH(QString, expected);
    TestTree tree;
    QVERIFY(tree.isValid());
    DirListWidget list;
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    // Created after the first setPath, so that opening C:\Photos is not counted.
    QSignalSpy changes(&list, &DirListWidget::pathChanged);
    QString error;
    QCOMPARE(list.setPath(path, &error), opened);
    QCOMPARE(list.path(), expected);
    // An error text is expected exactly when the path is refused.
    QCOMPARE(error.isEmpty(), opened);
    QCOMPARE(changes.count(), opened ? 1 : 0);
    // A refused path sends no signal, so changes[0] exists only for an opened one.
    if (opened)
        QCOMPARE(changes[0][0].toString(), expected);
}

void TestDirList::showsOpenPathAndSubFolders() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DirListWidget list;
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    // Hidden folders, links to nothing and names with a backslash are left out.
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Photos", "Alpha", "back", "beta", "Élan", "sub.jpg", "zeta"}));
    // The level is the depth of a row: the root is 0, Photos 1 and its six sub-folders 2. Only the
    // first two rows belong to the open path, hence i < 2 for OpenRole below.
    const QList<int> levels = {0, 1, 2, 2, 2, 2, 2, 2};
    for (int i = 0; i < list.count(); ++i) {
        QCOMPARE(list.item(i)->data(DirListWidget::LevelRole).toInt(), levels[i]);
        QCOMPARE(list.item(i)->data(DirListWidget::OpenRole).toBool(), i < 2);
        QVERIFY(!list.item(i)->icon().isNull());
    }
    // The row text is just the last name; the full path is kept in PathRole. Row 5 is Élan, which
    // sorts between beta and sub.jpg, so its accent does not push it to the end.
    QCOMPARE(list.item(5)->data(DirListWidget::PathRole).toString(), QStringLiteral("C:\\Photos\\Élan"));
    // After opening a folder the highlight is on the deepest open level, here Photos, and not on
    // the root.
    QCOMPARE(list.currentItem(), list.item(1));
    QVERIFY(list.item(1)->isSelected());
}

void TestDirList::doubleClickOpens() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    DirListWidget& list = shown.list;
    // The click points come from row rectangles, so the window has to be up and laid out before
    // they are computed.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changes(&list, &DirListWidget::pathChanged);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, QStringLiteral("Élan")));
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos\\Élan"));
    QCOMPARE(changes.count(), 1);
    // Opening Élan drops its siblings Alpha, back, beta, sub.jpg and zeta: only the open path and
    // the sub-folders of its last level are listed.
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Photos", "Élan"}));
    // A level of the open path goes back up.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, QStringLiteral("c:\\")));
    QCOMPARE(list.path(), QStringLiteral("C:\\"));
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Archive", "mnt", "Photos"}));
    // The spy keeps counting, so 2 means one signal for going down and one for going up.
    QCOMPARE(changes.count(), 2);
}

void TestDirList::clickOnlyHighlightsEnterOpens() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    DirListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changes(&list, &DirListWidget::pathChanged);
    // A single click moves the highlight only. The path and the signal count stay as they were
    // until a key or double-click opens the row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, QStringLiteral("beta")));
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos"));
    QCOMPARE(list.currentItem()->text(), QStringLiteral("beta"));
    QCOMPARE(changes.count(), 0);
    // Keys go to the list itself, not to its viewport. Down moves from beta to the next row, Élan,
    // still without opening it.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentItem()->text(), QStringLiteral("Élan"));
    QCOMPARE(changes.count(), 0);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos\\Élan"));
    QCOMPARE(changes.count(), 1);
}

void TestDirList::keyboardUpToTheRoot() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    DirListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // End reaches the last row, zeta. Enter on the keypad and Return are different key codes, so
    // this test uses each of them once.
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Enter);
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos\\zeta"));
    // With zeta open the rows are c:\, Photos and zeta, so Home jumps two levels up to the root.
    QTest::keyClick(&list, Qt::Key_Home);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.path(), QStringLiteral("C:\\"));
    QCOMPARE(list.currentItem(), list.item(0));
}

void TestDirList::folderGoneSinceListed() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    DirListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The list is not told about the removal, so zeta still has a row that can be double-clicked.
    QVERIFY(QDir(tree.host(QStringLiteral("c/Photos/zeta"))).removeRecursively());
    QSignalSpy changes(&list, &DirListWidget::pathChanged);
    QSignalSpy failures(&list, &DirListWidget::openFailed);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, QStringLiteral("zeta")));
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos"));
    QCOMPARE(changes.count(), 0);
    // A failed open is reported once through openFailed and leaves the path alone, but the rows
    // are read again, so zeta disappears.
    QCOMPARE(failures.count(), 1);
    QVERIFY(!itemNamed(list, QStringLiteral("zeta")));
}

// Root reads every folder whatever its mode, so the test takes the folder away beneath the list.
void TestDirList::currentFolderUnreadable() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DirListWidget list;
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    QVERIFY(QDir(tree.host(QStringLiteral("c/Photos"))).removeRecursively());
    // With its folder gone the list keeps the path and shows the open levels without any
    // sub-folders.
    list.refresh();
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos"));
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Photos"}));
    QVERIFY(list.setPath(QStringLiteral("\\")));
    QVERIFY(!itemNamed(list, QStringLiteral("Photos")));
}

void TestDirList::driveLostItsMedium() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DirListWidget list;
    QVERIFY(list.setPath(QStringLiteral("D:\\Stick")));
    // The list stays in D:\Stick when the drive stops being ready; the next setPath to that drive
    // is what finds out.
    tree.table().setReady(u'D', false);
    QString error;
    QVERIFY(!list.setPath(QStringLiteral("d:"), &error));
    QCOMPARE(error, QStringLiteral("Drive d: is not ready."));
    // The refusal leaves the old path in place even though its drive cannot be read, and a ready
    // drive can still be chosen from there.
    QCOMPARE(list.path(), QStringLiteral("D:\\Stick"));
    QVERIFY(list.setPath(QStringLiteral("c:"), &error));
    QCOMPARE(list.path(), QStringLiteral("C:\\"));
}

void TestDirList::foldersThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("name"); // the folder's bytes, in C:\Photos
    QTest::addColumn<QString>("shown");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a byte 0xFF") << QByteArray("\xff") << bad;
    // The byte 0xC3 announces a two-byte character, but "(" cannot continue one. Only 0xC3 is
    // replaced, and the four bytes show as four characters.
    QTest::newRow("a sequence cut short") << QByteArray("a\xc3(b") << "a" + bad + "(b";
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
}

// A folder whose name is not UTF-8 is listed with replacement characters for the bytes that are no text, opens
// with a double-click (its own sub-folders shown the same way), and is the folder the list starts in when it is
// the process's current folder.
void TestDirList::foldersThatAreNotUtf8() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    TestTree tree;
    QVERIFY(tree.isValid());
    const QByteArray folder = tree.hostBytes("c/Photos/" + name);
    // The folders are made with mkdir because it takes raw bytes; a QString holding the shown text
    // could not name them.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::mkdir((folder + "/\xfe").constData(), 0755), 0);
    ShownList on;
    DirListWidget& list = on.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(itemNamed(list, shown));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, shown));
    QCOMPARE(shownTexts(list), QStringList({"c:\\", "Photos", shown, QString(QChar::ReplacementCharacter)}));
    // The shown text has lost the odd bytes, so two different folders could look the same. The
    // path has to keep them: turned back into host bytes it must equal the name given to mkdir.
    const std::optional<QString> host = files::toHostPath(list.path());
    QVERIFY(host);
    QCOMPARE(files::HostBytes(*host), folder);

    // The working folder is handled as bytes here, since QDir works with text. getcwd with a null
    // buffer allocates the result, which is released with free below.
    char* saved = ::getcwd(nullptr, 0);
    QVERIFY(saved);
    QCOMPARE(::chdir(folder.constData()), 0);
    DirListWidget started;
    QCOMPARE(::chdir(saved), 0);
    std::free(saved);
    // A list that starts in the folder must arrive at the same path string as one that reached it
    // by double-click, odd bytes included.
    QCOMPARE(started.path(), list.path());
}
