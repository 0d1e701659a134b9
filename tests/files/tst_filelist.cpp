/*
 * Tests the FileListWidget on folders of a temporary TestTree: which files a pattern lets through
 * and in what order, selection by mouse, keyboard and code, and what happens when a folder
 * changes, vanishes or cannot be listed. Most tests set a pattern and a path, then read the rows
 * back through listCount(), list() and selected(). The selected rows and fileName() are checked
 * apart, because fileName() follows the current row and not the selection. Further tests join path
 * and file name and turn them into a host path, to prove that a listed name leads to the real
 * file.
 */
#include "tst_filelist.h"

#include "files/filelistwidget.h"
#include "files/hosttext.h"
#include "files/paths.h"
#include "testtree.h"
#include "wizard_state.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using files::FileListWidget;

namespace {

// The pattern the selection page gives its file list.
const QString Pictures = QString::fromLatin1(kPicturePattern);

// Reads the names through the widget's own list(), the accessor whose result can be joined with
// path().
QStringList shownTexts(const FileListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.listCount(); ++i)
        texts << list.list(i);
    return texts;
}

// Rows come out in ascending order whatever order they were selected in, so the expected lists are
// written that way too.
QList<int> selectedRows(const FileListWidget& list) {
    QList<int> rows;
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.selected(i))
            rows << i;
    }
    return rows;
}

// A file list on the screen at C:\Photos with the picture patterns:
// 0 b.bmp, 1 café.jpg, 2 clip.wmf, 3 icon.ico, 4 photo10... see listsMatchingFilesInUserOrder.
struct ShownList {
    FileListWidget list;
    ShownList() {
        // The pattern is set first, so the folder is listed through it. Rows 4 to 7 are then
        // Photo.JPG, photo2.jpg, photo10.jpg and 日本.gif; the tests below rely on these numbers.
        list.setPattern(Pictures);
        list.setPath(QStringLiteral("C:\\Photos"));
        list.resize(260, 400);
        list.show();
    }
    // Without modifiers this is a plain click, which replaces the selection. The row must be
    // visible, as its rectangle gives the point to click.
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
    }
};

} // namespace

void TestFileList::listsMatchingFilesInUserOrder() {
    TestTree tree;
    QVERIFY(tree.isValid());
    FileListWidget list;
    list.setPattern(Pictures);
    QSignalSpy changes(&list, &FileListWidget::pathChanged);
    // The lower-case letter and the closing backslash are normalised, as the next comparison
    // shows.
    QVERIFY(list.setPath(QStringLiteral("c:\\Photos\\")));
    QCOMPARE(list.path(), QStringLiteral("C:\\Photos"));
    QCOMPARE(changes.count(), 1);
    // Case-insensitive, numbers by value; no folders (sub.jpg), hidden files, links to nothing,
    // other kinds of file or names with a backslash.
    QCOMPARE(shownTexts(list), QStringList({"b.bmp", "café.jpg", "clip.wmf", "icon.ico", "Photo.JPG", "photo2.jpg",
                                            "photo10.jpg", "日本.gif"}));
    // A new listing selects nothing and has no current row, so there is no file name until the
    // user picks one.
    QCOMPARE(selectedRows(list), QList<int>());
    QCOMPARE(list.currentItem(), nullptr);
    QCOMPARE(list.fileName(), QString());
}

// A pattern is a list of wildcards separated by semicolons, and a file is listed if one of them
// matches.
void TestFileList::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("upper case matches lower")
        << "*.JPG" << QStringList({"café.jpg", "Photo.JPG", "photo2.jpg", "photo10.jpg"});
    // Blanks around a part are ignored, and the empty part after the last semicolon adds nothing.
    QTest::newRow("blanks around patterns") << " *.gif ; *.ico ;" << QStringList({"icon.ico", "日本.gif"});
    QTest::newRow("other kinds") << "*.txt" << QStringList({"notes.txt"});
    // A question mark stands for exactly one character: photo2.jpg fits, photo10.jpg has one too
    // many and Photo.JPG one too few.
    QTest::newRow("question mark") << "photo?.jpg" << QStringList({"photo2.jpg"});
    // "*.*" also lists readme, which has no dot, so it means every file and is not taken
    // literally.
    QTest::newRow("every file") << "*.*"
                                << QStringList({"b.bmp", "café.jpg", "clip.wmf", "icon.ico", "notes.txt", "Photo.JPG",
                                                "photo2.jpg", "photo10.jpg", "readme", "日本.gif"});
    QTest::newRow("nothing matches") << "*.png" << QStringList();
    QTest::newRow("a pattern that is no expression leaves the others") << "*.gif;[x" << QStringList({"日本.gif"});
    QTest::newRow("a pattern that is no expression matches nothing") << "[x" << QStringList();
}

void TestFileList::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);
    TestTree tree;
    QVERIFY(tree.isValid());
    FileListWidget list;
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    // The folder is already listed here, so setPattern itself has to list it again. The other
    // tests set the pattern first.
    list.setPattern(pattern);
    // The pattern is given back as it was set, with blanks and unusable parts.
    QCOMPARE(list.pattern(), pattern);
    QCOMPARE(shownTexts(list), files);
}

// Whatever the script, folder and shown name joined give back the file that was listed.
void TestFileList::namesLeadToTheFiles() {
    TestTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFile(QStringLiteral("d/Stick/Ñandú 写真.JPG")));
    FileListWidget list;
    list.setPattern(Pictures);
    for (const QString& folder : {QStringLiteral("C:\\Photos"), QStringLiteral("D:\\Stick")}) {
        QVERIFY(list.setPath(folder));
        // Without this check an empty listing would pass, because the loop below would have
        // nothing to look at.
        QVERIFY(list.listCount() > 0);
        for (int i = 0; i < list.listCount(); ++i) {
            const std::optional<QString> host = files::toHostPath(files::joinSystemPath(list.path(), list.list(i)));
            QVERIFY(host);
            QVERIFY2(QFile::exists(*host), qPrintable(*host));
        }
    }
    // The loop ended in D:\Stick, so row 0 is the file made at the start of the test.
    QCOMPARE(list.list(0), QStringLiteral("Ñandú 写真.JPG"));
}

void TestFileList::mouseSelection() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    FileListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &FileListWidget::fileClicked);

    // A plain click selects one row and makes it the start of the next Shift range.
    shown.click(1);
    QCOMPARE(selectedRows(list), QList<int>({1}));
    QCOMPARE(list.fileName(), QStringLiteral("café.jpg"));
    // Shift selects from row 1 to row 4. The file name is that of the row just clicked, not of the
    // first one selected.
    shown.click(4, Qt::ShiftModifier);
    QCOMPARE(selectedRows(list), QList<int>({1, 2, 3, 4}));
    QCOMPARE(list.fileName(), QStringLiteral("Photo.JPG"));
    // Row 2 is already selected, so Ctrl takes it out again. This still counts as a click on a
    // file, which is how four clicks add up below.
    shown.click(2, Qt::ControlModifier);
    QCOMPARE(selectedRows(list), QList<int>({1, 3, 4}));
    shown.click(7, Qt::ControlModifier);
    QCOMPARE(selectedRows(list), QList<int>({1, 3, 4, 7}));
    QCOMPARE(list.fileName(), QStringLiteral("日本.gif"));
    QCOMPARE(clicks.count(), 4);
    // A plain click drops the four rows selected so far and keeps only its own.
    shown.click(6);
    QCOMPARE(selectedRows(list), QList<int>({6}));
    QCOMPARE(clicks.count(), 5);
    // A click below the last file is not a click on a file.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 2));
    QCOMPARE(clicks.count(), 5);
}

void TestFileList::keyboardSelection() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    FileListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Gives the keyboard a known starting row. It comes before the spy so that it is not counted.
    shown.click(0);
    QSignalSpy clicks(&list, &FileListWidget::fileClicked);

    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(selectedRows(list), QList<int>({1}));
    QCOMPARE(list.fileName(), QStringLiteral("café.jpg"));
    // A key that moves to another file is reported like a click on it.
    QCOMPARE(clicks.count(), 1);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selectedRows(list), QList<int>({1, 2, 3}));
    QCOMPARE(list.fileName(), QStringLiteral("icon.ico"));
    // One signal per move and not per selected file: one for Down and two for the two Shift+Down.
    QCOMPARE(clicks.count(), 3);
    QTest::keyClick(&list, Qt::Key_End);
    QCOMPARE(selectedRows(list), QList<int>({7}));
    // The range starts at row 7, where End left it, so Shift+Up adds row 6 and makes that the
    // current one.
    QTest::keyClick(&list, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(selectedRows(list), QList<int>({6, 7}));
    QTest::keyClick(&list, Qt::Key_Home);
    QCOMPARE(selectedRows(list), QList<int>({0}));
    QCOMPARE(list.fileName(), QStringLiteral("b.bmp"));
    // End, Shift+Up and Home each moved the current row once, which takes the count from 3 to 6.
    QCOMPARE(clicks.count(), 6);
    // Select all leaves the current file where it is, so it is no click.
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedRows(list), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(clicks.count(), 6);
    // At the top, Up moves nothing.
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(clicks.count(), 6);
    // The current row is still 0, so the range reaches from the first row to the last, and the
    // last file becomes the current one.
    QTest::keyClick(&list, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(selectedRows(list), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(list.fileName(), QStringLiteral("日本.gif"));
}

void TestFileList::selectionFromCode() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    FileListWidget& list = shown.list;
    QSignalSpy clicks(&list, &FileListWidget::fileClicked);
    // Selecting from code adds to the selection instead of replacing it: after row 3, selecting
    // row 1 leaves both.
    list.setSelected(3, true);
    list.setSelected(1, true);
    QCOMPARE(selectedRows(list), QList<int>({1, 3}));
    list.setSelected(3, false);
    QCOMPARE(selectedRows(list), QList<int>({1}));
    // Rows outside the list are ignored when set, read as not selected, and have an empty name.
    list.setSelected(-1, true);
    list.setSelected(99, true);
    QVERIFY(!list.selected(-1));
    QVERIFY(!list.selected(99));
    QCOMPARE(list.list(99), QString());
    // Row 1 is selected, but nothing has made it the current row, so there is still no file name.
    // Nor does selecting from code count as a click.
    QCOMPARE(list.fileName(), QString());
    QCOMPARE(clicks.count(), 0);
}

void TestFileList::newFolderClearsSelection() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    FileListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Selects rows 2 to 5, so the next folder has both a selection and a current file to clear.
    shown.click(2);
    shown.click(5, Qt::ShiftModifier);
    QVERIFY(list.setPath(QStringLiteral("C:\\Archive")));
    QCOMPARE(shownTexts(list), QStringList({"old.bmp"}));
    QCOMPARE(selectedRows(list), QList<int>());
    QCOMPARE(list.fileName(), QString());
    // Coming back lists the folder afresh, again with nothing selected.
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    QCOMPARE(selectedRows(list), QList<int>());
    QCOMPARE(list.currentItem(), nullptr);
}

// The error tells the causes apart: a missing folder on a ready drive is "Path not found", a known
// drive without its medium is "not ready", and text without a known drive is "Bad path". A link to
// nothing and a file count as missing folders.
void TestFileList::folderCannotBeListed_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    QTest::newRow("does not exist") << "C:\\Nothing"
                                    << "Path not found: C:\\Nothing";
    QTest::newRow("link to nothing") << "C:\\Photos\\broken"
                                     << "Path not found: C:\\Photos\\broken";
    QTest::newRow("a file") << "C:\\Photos\\b.bmp"
                            << "Path not found: C:\\Photos\\b.bmp";
    QTest::newRow("drive not ready") << "E:\\"
                                     << "Drive e: is not ready.";
    QTest::newRow("unknown drive") << "Q:\\"
                                   << "Bad path: Q:\\";
    QTest::newRow("not a path") << "Photos"
                                << "Bad path: Photos";
}

void TestFileList::folderCannotBeListed() {
    QFETCH(QString, folder);
    QFETCH(QString, error);
    TestTree tree;
    QVERIFY(tree.isValid());
    FileListWidget list;
    list.setPattern(Pictures);
    // Fills the list first, so that the zero count below shows that the old rows were removed.
    QVERIFY(list.setPath(QStringLiteral("C:\\Photos")));
    QString got;
    QVERIFY(!list.setPath(folder, &got));
    QCOMPARE(got, error);
    QCOMPARE(list.listCount(), 0);
    // The list takes over the path even when it cannot list it. The folder list behaves
    // differently and stays at its old path.
    QCOMPARE(list.path(), folder);
}

// Root can read every folder whatever its mode, so the test takes the folder away instead.
void TestFileList::folderGoneSinceListed() {
    TestTree tree;
    QVERIFY(tree.isValid());
    ShownList shown;
    FileListWidget& list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    shown.click(1);
    QVERIFY(QDir(tree.host(QStringLiteral("c/Photos"))).removeRecursively());
    // Nothing tells the list about the removal; the refresh is what empties it and clears the file
    // name chosen before.
    list.refresh();
    QCOMPARE(list.listCount(), 0);
    QCOMPARE(list.fileName(), QString());
    // A key pressed in the empty list must find no row to move to, so the file name stays empty.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.fileName(), QString());
}

// The list shows what the folder holds now, also when it lists a folder it listed a moment before (a listing of a
// folder unchanged for a while may be kept), in a folder left alone for an hour and in one just made.
void TestFileList::relistShowsChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("oldFolder");
    QTest::addColumn<QStringList>("files");
    // Each of the five changes is tried with both folder ages, which makes ten rows.
    for (const bool old : {true, false}) {
        const QString age = old ? QStringLiteral(", folder an hour old") : QStringLiteral(", folder just made");
        QTest::newRow(qPrintable("nothing" + age)) << "nothing" << old << QStringList({"a.jpg"});
        QTest::newRow(qPrintable("picture added" + age)) << "add" << old << QStringList({"a.jpg", "c.jpg"});
        QTest::newRow(qPrintable("picture removed" + age)) << "remove" << old << QStringList();
        QTest::newRow(qPrintable("renamed to a picture" + age)) << "rename" << old << QStringList({"a.jpg", "b.jpg"});
        QTest::newRow(qPrintable("link's target made elsewhere" + age))
            << "target" << old << QStringList({"a.jpg", "link.jpg"});
    }
}

void TestFileList::relistShowsChanges() {
    QFETCH(QString, change);
    QFETCH(bool, oldFolder);
    QFETCH(QStringList, files);
    TestTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFolder(QStringLiteral("c/Kept")) && tree.makeFolder(QStringLiteral("c/Elsewhere")));
    QVERIFY(tree.makeFile(QStringLiteral("c/Kept/a.jpg")) && tree.makeFile(QStringLiteral("c/Kept/b.txt")));
    QVERIFY(tree.makeLink(QStringLiteral("c/Kept/link.jpg"), tree.host(QStringLiteral("c/Elsewhere/target.jpg"))));
    // The time stamp is set through a system call, so the path is needed as bytes.
    const QByteArray kept = QFile::encodeName(tree.host(QStringLiteral("c/Kept")));
    // This has to come after the files and the link are made, because adding an entry sets the
    // folder's modification time to now. Both the access and the modification time go back by 3600
    // seconds.
    if (oldFolder) {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        QCOMPARE(utimensat(AT_FDCWD, kept.constData(), times, 0), 0);
    }
    FileListWidget list;
    list.setPattern(Pictures);
    QVERIFY(list.setPath(QStringLiteral("C:\\Kept")));
    // The starting point is the same for all rows: b.txt does not match the pattern and link.jpg
    // still leads to nothing.
    QCOMPARE(shownTexts(list), QStringList({"a.jpg"}));
    // The folder changes only after it was listed once, so a kept listing would be out of date. In
    // the "target" case the new file lies in another folder and nothing in c/Kept changes, its
    // time stamp included; the list must look at the link's target again to notice.
    if (change == "add")
        QVERIFY(tree.makeFile(QStringLiteral("c/Kept/c.jpg")));
    else if (change == "remove")
        QVERIFY(QFile::remove(tree.host(QStringLiteral("c/Kept/a.jpg"))));
    else if (change == "rename")
        QVERIFY(QFile::rename(tree.host(QStringLiteral("c/Kept/b.txt")), tree.host(QStringLiteral("c/Kept/b.jpg"))));
    else if (change == "target")
        QVERIFY(tree.makeFile(QStringLiteral("c/Elsewhere/target.jpg")));
    list.refresh();
    QCOMPARE(shownTexts(list), files);
    // Listing the same folder through setPath must give the same result as refresh, although the
    // path does not change.
    QVERIFY(list.setPath(QStringLiteral("C:\\Kept")));
    QCOMPARE(shownTexts(list), files);
}

void TestFileList::countStopsAtTheLimit() {
    TestTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFolder(QStringLiteral("c/Many")));
    // Three files more than the list may hold, so the limit is really reached.
    const int files = FileListWidget::MaxItems + 3;
    for (int i = 0; i < files; ++i) {
        // Five digits with leading zeros, such as 00007.jpg, make the names sort in the order of
        // their numbers. Each file is closed at the end of its turn, so the many files do not use
        // up the process's descriptors.
        QFile file(tree.host(QStringLiteral("c/Many/%1.jpg").arg(i, 5, 10, QChar(u'0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileListWidget list;
    list.setPattern(Pictures);
    QVERIFY(list.setPath(QStringLiteral("C:\\Many")));
    QCOMPARE(list.listCount(), FileListWidget::MaxItems);
    QCOMPARE(list.list(0), QStringLiteral("00000.jpg"));
    // The last row is 32766.jpg, so the rows are 0 to 32766 without gaps, and the three names at
    // the end of the order, 32767 to 32769, are the ones left out.
    QCOMPARE(list.list(FileListWidget::MaxItems - 1), QStringLiteral("32766.jpg"));
}

void TestFileList::namesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("name"); // the file's bytes
    QTest::addColumn<QString>("shown");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a byte 0xFF") << QByteArray("\xff.jpg") << bad + ".jpg";
    QTest::newRow("a sequence cut short") << QByteArray("a\xc3(b.jpg") << "a" + bad + "(b.jpg";
    // Decoded by the usual bit layout these bytes would give U+DCFF, half of a surrogate pair,
    // which UTF-8 does not allow. Each of the three bytes is therefore replaced separately.
    QTest::newRow("the bytes of a lone surrogate") << QByteArray("\xed\xb3\xbf.JPG") << bad + bad + bad + ".JPG";
    // These two bytes would decode to 0x61, the letter "a", which must be written as one byte. The
    // longer form is no valid UTF-8, so both bytes are replaced.
    QTest::newRow("an overlong letter") << QByteArray("\xc1\xa1.gif") << bad + bad + ".gif";
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.jpg") << QString::fromUtf8("café.jpg");
}

// A file whose name is not UTF-8 is listed, each byte that is no text shown as a replacement character; clicked, it
// gives a name that leads to its very bytes.
void TestFileList::namesThatAreNotUtf8() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    TestTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.makeFolder(QStringLiteral("c/Odd")));
    QVERIFY(tree.makeFile(QStringLiteral("c/Odd/z.jpg")));
    const QByteArray host = tree.hostBytes("c/Odd/" + name);
    // The file is created through a system call that takes the bytes as they are. O_EXCL makes it
    // fail if the name exists already, so the test knows the file is its own.
    const int fd = ::open(host.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    FileListWidget list;
    list.setPattern(Pictures);
    QVERIFY(list.setPath(QStringLiteral("C:\\Odd")));
    list.resize(260, 400);
    list.show();
    QStringList texts;
    // This reads the text the user sees. The name used to reach the file is checked separately
    // below, through list() and fileName().
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    // Where the odd name sorts relative to z.jpg is not the point here, so both lists are sorted
    // before they are compared.
    std::sort(texts.begin(), texts.end());
    QStringList expected{shown, "z.jpg"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(texts, expected);
    const QList<QListWidgetItem*> found = list.findItems(shown, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
    QCOMPARE(selectedRows(list), QList<int>{list.row(found.first())});
    // A click must give the same name that list() gives for that row.
    QCOMPARE(list.fileName(), list.list(list.row(found.first())));
    const std::optional<QString> path = files::toHostPath(files::joinSystemPath(list.path(), list.fileName()));
    QVERIFY(path);
    // The shown text alone could not tell one replaced byte from another. Comparing the host bytes
    // proves that the name still carries the original ones.
    QCOMPARE(files::HostBytes(*path), host);
}
