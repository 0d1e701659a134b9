/*
 * Checks the DriveListWidget, a combo box of drives, against the four drives of a TestTree: its
 * texts, choosing a drive from code, by keyboard and from the popup, and what a refresh keeps. A
 * fresh list stands on c:, which the tests use as the known starting point for counting
 * driveChanged. Two tests alter the drive table while the list exists, to show when the list reads
 * it again.
 */
#include "tst_drivelist.h"

#include "files/drivelistwidget.h"
#include "testtree.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

using files::DriveListWidget;

namespace {
// Collects the entries in display order, labels included, so that one comparison covers order,
// letters and labels.
QStringList shownTexts(const DriveListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}
} // namespace

void TestDriveList::showsEveryDrive() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    // A drive that is not ready is still listed; e: appears without a label.
    QCOMPARE(shownTexts(list), QStringList({"c:", "d: [USBSTICK]", "e:", "f: [Nested]"}));
    // The process's folder is outside the tree, so the list starts on the first drive.
    QCOMPARE(list.drive(), QStringLiteral("c:"));
    QVERIFY(!list.isEditable());
    QVERIFY(!list.itemIcon(1).isNull());
}

// An accepted text expects the drive's own entry, not the text passed in: "f: [whatever]" selects
// by its letter and shows "f: [Nested]". A refused text leaves the list on c:, where it starts.
void TestDriveList::setDrive_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "d:" << true << "d: [USBSTICK]";
    QTest::newRow("upper case") << "D:" << true << "d: [USBSTICK]";
    QTest::newRow("drive list text") << "f: [whatever]" << true << "f: [Nested]";
    QTest::newRow("path") << "D:\\Stick" << true << "d: [USBSTICK]";
    // The drive list accepts a drive without its medium, while the folder list refuses to open the
    // same drive.
    QTest::newRow("drive that is not ready") << "e:" << true << "e:";
    QTest::newRow("unknown drive") << "q:" << false << "c:";
    QTest::newRow("no drive") << "Photos" << false << "c:";
}

void TestDriveList::setDrive() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    // The list already stands on c: and no accepted row names c:, so each of them is a real change
    // and must send exactly one signal.
    QSignalSpy changes(&list, &DriveListWidget::driveChanged);
    QCOMPARE(list.setDrive(text), accepted);
    QCOMPARE(list.drive(), shown);
    if (accepted) {
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].toString(), shown);
    } else {
        QCOMPARE(changes.count(), 0);
    }
}

void TestDriveList::sameDriveAgainIsNoChange() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    QVERIFY(list.setDrive(QStringLiteral("d:")));
    QSignalSpy changes(&list, &DriveListWidget::driveChanged);
    // "D:\" is written differently but names the drive already chosen. The call succeeds, yet no
    // signal is sent.
    QVERIFY(list.setDrive(QStringLiteral("D:\\")));
    QCOMPARE(changes.count(), 0);
    QVERIFY(list.setDrive(QStringLiteral("c:")));
    QCOMPARE(changes.count(), 1);
}

void TestDriveList::userPicksWithKeyboard() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changes(&list, &DriveListWidget::driveChanged);
    // The keys act on the closed box and choose at once: Down goes from c: to d:, End on to f:,
    // which makes two changes.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.drive(), QStringLiteral("d: [USBSTICK]"));
    QTest::keyClick(&list, Qt::Key_End);
    QCOMPARE(list.drive(), QStringLiteral("f: [Nested]"));
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes[1][0].toString(), QStringLiteral("f: [Nested]"));
}

void TestDriveList::userPicksFromPopup() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // A drive mounted while the program runs shows up when the list is opened.
    tree.table().addDrive(u'G', tree.host(QStringLiteral("d/Stick")), QStringLiteral("NEW"));
    QSignalSpy changes(&list, &DriveListWidget::driveChanged);
    // Opening the popup reads the drive table again, so the count goes from four to five before
    // anything is picked.
    list.showPopup();
    QAbstractItemView* view = list.view();
    // The popup need not be visible as soon as showPopup returns, so the test polls for it, and
    // below for its closing.
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(list.count(), 5);
    // Drives are listed by letter, so the new g: is the last entry, at index 4.
    const QRect rect = view->visualRect(list.model()->index(4, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(list.drive(), QStringLiteral("g: [NEW]"));
    QCOMPARE(changes.count(), 1);
}

void TestDriveList::refreshKeepsAGoneDrive() {
    TestTree tree;
    QVERIFY(tree.isValid());
    DriveListWidget list;
    // The drive that is about to vanish has to be the chosen one, as the test is about keeping it.
    QVERIFY(list.setDrive(QStringLiteral("f:")));
    auto smaller = std::make_shared<files::TestDriveTable>();
    smaller->addDrive(u'C', tree.host(QStringLiteral("c")));
    smaller->addDrive(u'D', tree.host(QStringLiteral("d")), QStringLiteral("RENAMED"));
    // Replaces the table the widgets look drives up in; it lacks e: and f: and has a new label for
    // d:. The list takes this over at the refresh.
    files::setDriveTable(smaller);
    QSignalSpy changes(&list, &DriveListWidget::driveChanged);
    list.refresh();
    // Both e: and f: are missing from the new table, but only e: goes. The chosen f: stays with
    // its old label, so a refresh never changes the user's choice or sends a signal.
    QCOMPARE(shownTexts(list), QStringList({"c:", "d: [RENAMED]", "f: [Nested]"}));
    QCOMPARE(list.drive(), QStringLiteral("f: [Nested]"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(list.setDrive(QStringLiteral("c:")));
    // Once another drive is chosen nothing holds f: any longer, and the next refresh drops it.
    list.refresh();
    QCOMPARE(shownTexts(list), QStringList({"c:", "d: [RENAMED]"}));
}
