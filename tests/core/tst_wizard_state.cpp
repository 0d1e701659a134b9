/*
 * Checks the state the wizard's pages share, namely the selected pictures, their count and the
 * target size, and the helper that puts a backslash behind a folder. The selection tests fill the
 * global modGlobals as a page would: BeginRebuild starts an empty list, AddImage appends to it,
 * and Entry reads it back. After that the count, the list and the numbered entries must agree.
 */
#include <QTest>

#include <stdexcept>

#include "wizard_state.h"

namespace {

const std::string kPhotos = "C:\\Photos\\";

// The selection page's Next: a press that finds no file changes nothing, any other rebuilds the list from nothing.
void pressNext(const QStringList& selectedFiles) {
    if (selectedFiles.isEmpty()) {
        return;
    }
    // Must stay behind the check for an empty selection; called earlier, it would clear the
    // previous list, and the row "five, back, nothing selected" expects all five files to remain.
    modGlobals.BeginRebuild();
    for (const QString& name : selectedFiles) {
        modGlobals.AddImage({kPhotos, name.toStdString()});
    }
}

} // namespace

class TestWizardState : public QObject {
    Q_OBJECT

private slots:
    void init();

    void startValues();
    void folderWithSeparator_data();
    void folderWithSeparator();
    void selectionAcrossNextPresses_data();
    void selectionAcrossNextPresses();
    void entriesAreNumberedFromOne();
    void countStopsAtSixteenBitLimit();
};

// Qt Test calls this before each test function and before each data row, so no selection carries
// over. Replacing the whole object also resets fields that may be added later.
void TestWizardState::init() {
    modGlobals = WizardState{};
}

void TestWizardState::startValues() {
    const WizardState fresh;
    QCOMPARE(fresh.SelectedCount, int16_t{0});
    QVERIFY(fresh.SelectedImages.empty());
    QCOMPARE(fresh.TargetWidthTwips, 0);
    QCOMPARE(fresh.TargetHeightTwips, 0);
}

// The length alone decides: three characters come back unchanged, even "abc", while the other rows
// gain a backslash, even the path that already ends in one.
void TestWizardState::folderWithSeparator_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive root") << QString("C:\\") << QString("C:\\");
    QTest::newRow("other drive root") << QString("D:\\") << QString("D:\\");
    QTest::newRow("folder") << QString("C:\\Pictures") << QString("C:\\Pictures\\");
    QTest::newRow("four characters") << QString("C:\\a") << QString("C:\\a\\");
    QTest::newRow("drive without backslash") << QString("C:") << QString("C:\\");
    QTest::newRow("empty") << QString("") << QString("\\");
    QTest::newRow("length alone decides") << QString("abc") << QString("abc");
    QTest::newRow("long path ending in a backslash") << QString("C:\\Pictures\\") << QString("C:\\Pictures\\\\");
    // Characters, not bytes: these are three characters in five or more bytes, and two in three.
    QTest::newRow("three non-ASCII characters") << QString("Ä:\\") << QString("Ä:\\");
    QTest::newRow("three CJK characters") << QString("写真集") << QString("写真集");
    // Counting bytes would find three here and return the text without its backslash.
    QTest::newRow("two characters in three bytes") << QString("Cé") << QString("Cé\\");
    QTest::newRow("four characters, one accented") << QString("C:\\é") << QString("C:\\é\\");
}

void TestWizardState::folderWithSeparator() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(FolderWithSeparator(folder.toStdString())), expected);
    QCOMPARE(QString::fromStdString(FolderWithSeparator(folder.toStdString()) + "photo.jpg"), expected + "photo.jpg");
}

// Each inner list is one press of Next, applied in order to the same state; the last press that is
// not empty determines the result.
void TestWizardState::selectionAcrossNextPresses_data() {
    QTest::addColumn<QList<QStringList>>("presses");
    QTest::addColumn<QStringList>("expected");
    const QStringList five{"a.jpg", "b.bmp", "c.gif", "d.ico", "e.wmf"};
    const QStringList two{"x.jpg", "y.jpg"};
    QTest::newRow("one press") << QList<QStringList>{five} << five;
    QTest::newRow("five, back, two others") << QList<QStringList>{five, two} << two;
    QTest::newRow("two, back, five others") << QList<QStringList>{two, five} << five;
    QTest::newRow("five, back, nothing selected") << QList<QStringList>{five, {}} << five;
    QTest::newRow("nothing selected at first") << QList<QStringList>{{}} << QStringList{};
    QTest::newRow("five, two, one") << QList<QStringList>{five, two, {"z.gif"}} << QStringList{"z.gif"};
    QTest::newRow("same files again") << QList<QStringList>{two, two} << two;
}

void TestWizardState::selectionAcrossNextPresses() {
    QFETCH(QList<QStringList>, presses);
    QFETCH(QStringList, expected);
    for (const QStringList& press : presses) {
        pressNext(press);
    }
    QCOMPARE(modGlobals.SelectedCount, int16_t(expected.size()));
    QCOMPARE(modGlobals.SelectedImages.size(), std::size_t(expected.size()));
    for (int i = 1; i <= expected.size(); ++i) {
        // Entries are numbered from 1, the expected list from 0.
        QCOMPARE(QString::fromStdString(modGlobals.Entry(i).FileName), expected[i - 1]);
        QCOMPARE(modGlobals.Entry(i).Folder, kPhotos);
    }
    // Only the size boxes write the target size.
    QCOMPARE(modGlobals.TargetWidthTwips, 0);
    QCOMPARE(modGlobals.TargetHeightTwips, 0);
}

void TestWizardState::entriesAreNumberedFromOne() {
    modGlobals.BeginRebuild();
    modGlobals.AddImage({"C:\\", "first.jpg"});
    modGlobals.AddImage({"C:\\", "second.jpg"});
    QCOMPARE(modGlobals.Entry(1).FileName, std::string("first.jpg"));
    QCOMPARE(modGlobals.Entry(2).FileName, std::string("second.jpg"));
    // With two entries, 0 and 3 are the nearest numbers outside the valid range. Both must throw
    // instead of reading beside the list.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, modGlobals.Entry(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, modGlobals.Entry(3));
}

void TestWizardState::countStopsAtSixteenBitLimit() {
    modGlobals.BeginRebuild();
    // 32767 is the largest value of the 16-bit count, so this loop fills the list exactly to the
    // limit.
    for (int i = 1; i <= 32767; ++i) {
        modGlobals.AddImage({kPhotos, std::to_string(i) + ".jpg"});
    }
    // One more picture is dropped without an error. The count must not wrap to a negative number,
    // and the list must not grow past it, or the two would disagree.
    modGlobals.AddImage({kPhotos, "one too many.jpg"});
    QCOMPARE(modGlobals.SelectedCount, int16_t{32767});
    QCOMPARE(modGlobals.SelectedImages.size(), std::size_t{32767});
    // Confirms that the surplus picture did not replace the last one accepted.
    QCOMPARE(modGlobals.Entry(32767).FileName, std::string("32767.jpg"));
}

// A nonzero result means that at least one test failed.
int runWizardStateTests(int argc, char** argv) {
    TestWizardState tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_wizard_state.moc"
