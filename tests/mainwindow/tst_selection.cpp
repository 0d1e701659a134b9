// The selection page as a user works it: drives, folders, clicks with Shift and Ctrl in the file list, the
// preview, and Next, checked against what the lists show and what lands in the image list.
#include "frmMain.h"
#include "programfixture.h"
#include "testfiles.h"
#include "testworkers.h"
#include "userdriver.h"
#include "wizard_state.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

using namespace forms;

namespace {

// Drive C: of the fixture:
//   C:\root.jpg
//   C:\Photos   a.jpg b.bmp café.jpg clip.wmf d.gif fake.jpg (text) icon.ico Photo.JPG 日本.gif,
//               and not listed: notes.txt, "back\slash.jpg"; folders Holidays (sun.jpg) and "we\ird"
// Own sizes tell the pictures apart in the preview.
const QSize kA(128, 128), kB(127, 64), kCafe(320, 240), kPhoto(227, 149), kNihon(320, 200);

// Builds the tree described above on the fixture's drive C:. Each step runs only while ok is still
// true, so the first failure skips the rest and reaches the caller as false, which stops the test
// at its QVERIFY. Changing a name or a fixture here also means changing kPhotos and the sizes
// above.
bool makeTree(ProgramFixture& fx) {
    // Making Photos/Holidays makes Photos on the way. The doubled backslash in the source is a
    // single one on disk, where the host takes it as an ordinary character of the name.
    bool ok = QDir().mkpath(fx.hostPath("Photos/Holidays")) && QDir().mkpath(fx.hostPath("Photos/we\\ird"));
    ok = ok && fx.copyFixture("images/jpg/hopper.jpg", "root.jpg");
    ok = ok && fx.copyFixture("images/jpg/hopper.jpg", "Photos/a.jpg");
    ok = ok && fx.copyFixture("images/bmp/rgb24.bmp", "Photos/b.bmp");
    ok = ok && fx.copyFixture("images/jpg/cat.jpg", QString::fromUtf8("Photos/café.jpg"));
    ok = ok && fx.copyFixture("images/wmf/clock.wmf", "Photos/clip.wmf");
    ok = ok && fx.copyFixture("images/gif/hopper.gif", "Photos/d.gif");
    ok = ok && fx.copyFixture("images/ico/hopper.ico", "Photos/icon.ico");
    // The upper-case extension is deliberate input: the file has to be listed like the lower-case
    // ones and sorted without regard to case.
    ok = ok && fx.copyFixture("images/jpg/testorig.jpg", "Photos/Photo.JPG");
    ok = ok && fx.copyFixture("images/gif/porsche.gif", QString::fromUtf8("Photos/日本.gif"));
    ok = ok && fx.copyFixture("images/jpg/hopper.jpg", "Photos/back\\slash.jpg");
    ok = ok && fx.copyFixture("images/jpg/hopper.jpg", "Photos/Holidays/sun.jpg");
    // The name passes for a picture and the content does not, so the file is listed and fails only
    // when it is read.
    ok = ok && WriteFile(fx.hostPath("Photos/fake.jpg"), "not a picture, only text\n");
    ok = ok && WriteFile(fx.hostPath("Photos/notes.txt"), "notes\n");
    return ok;
}

// The order matters as much as the names, since tests compare whole lists and positions. Case is
// ignored: Photo.JPG follows icon.ico, where a comparison by character code would put its capital
// P before a.jpg.
const QStringList kPhotos{"a.jpg",    "b.bmp",     QString::fromUtf8("café.jpg"), "clip.wmf", "d.gif", "fake.jpg",
                          "icon.ico", "Photo.JPG", QString::fromUtf8("日本.gif")};

// With no picture loaded the result is the invalid QSize, -1 x -1, which equals none of the sizes
// above, so a comparison with one of them fails rather than passing by chance.
QSize previewSize(const frmMain& main) {
    const Picture& p = main.imgPreview.GetPicture();
    return p.IsNothing() ? QSize() : QSize(p.Width(), p.Height());
}

// Gives the form in which user::storedImages() is compared. The bar keeps folder and name apart,
// so the folder's closing backslash is checked too: "C:\Photos\" and "a.jpg" give
// "C:\Photos\|a.jpg".
QString entry(const char* folder, const QString& name) {
    return QString::fromUtf8(folder) + u'|' + name;
}

} // namespace

// Each test makes its own ProgramFixture and tree before user::start(), because the first lists
// are filled from the drives as the program starts. The fixture is a local, so it has to stay in
// scope for as long as the test uses the window. The functions ending in _data only supply rows
// for the test of the same name.
class TestSelectionPage : public QObject {
    Q_OBJECT
private slots:
    void listsShowFoldersAndPicturesOnly();
    void openingAFolderListsItsFiles();
    void anotherDriveIsListed();
    void aDriveThatIsNotReadyFallsBackToDriveC();
    void previewLoadsOnlyWhileTicked();
    void aFileThatIsNotAPictureEmptiesThePreview();
    void movingWithTheKeyboardPreviewsToo();
    void previewSurvivesAFailingReader_data();
    void previewSurvivesAFailingReader();
    void nextWithNothingSelectedSaysSo();
    void changingFolderClearsTheSelection();
    void storedInListOrderWhateverTheClickOrder_data();
    void storedInListOrderWhateverTheClickOrder();
    void folderOfARootHasOneBackslash();
    void aNewSelectionReplacesTheOldOne();
    void namesInAnyScriptAreStoredAsShown();
    void nextCopiesTheUnitIntoTheLabel();
};

void TestSelectionPage::listsShowFoldersAndPicturesOnly() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    QCOMPARE(main.Dir1.Path(), std::string("C:\\Photos"));
    // A name with a backslash cannot be written as a path of the program, so it is not offered at all.
    QCOMPARE(user::items(main.Dir1), (QStringList{"c:\\", "Photos", "Holidays"}));
    // Comparing the whole list also proves what is left out: notes.txt for its extension and
    // back\slash.jpg for its backslash, both of which makeTree put in this folder.
    QCOMPARE(user::items(main.File1), kPhotos);
    // The line before reads what the widget shows; this one asks the control itself, and the two
    // have to agree.
    QCOMPARE(main.File1.ListCount(), int(kPhotos.size()));
    for (int i = 0; i < main.File1.ListCount(); ++i)
        QVERIFY(!main.File1.Selected(i));
}

void TestSelectionPage::openingAFolderListsItsFiles() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    // The program starts in the root of drive C:, so the one picture there is listed before
    // anything is clicked.
    QCOMPARE(user::items(main.File1), QStringList{"root.jpg"});
    QVERIFY(user::openFolders(main.Dir1, "Photos/Holidays"));
    QCOMPARE(main.Dir1.Path(), std::string("C:\\Photos\\Holidays"));
    // The file list has a path of its own, which has to follow the folder list; both are checked
    // because either could lag behind.
    QCOMPARE(main.File1.Path(), std::string("C:\\Photos\\Holidays"));
    QCOMPARE(user::items(main.File1), QStringList{"sun.jpg"});
    // Back up along the open path.
    QVERIFY(user::openFolder(main.Dir1, "c:\\"));
    QCOMPARE(main.File1.Path(), std::string("C:\\"));
    QCOMPARE(user::items(main.File1), QStringList{"root.jpg"});
    QCOMPARE(fx.messages().size(), size_t(1)); // the welcome box only
}

void TestSelectionPage::anotherDriveIsListed() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    // The drive has to exist before the program starts. The returned string is the host folder
    // standing for D:, which is why the next line copies into it directly.
    const QString d = fx.addDrive('D', "DATA");
    QVERIFY(QFile::copy(ProgramFixture::fixturePath("images/gif/hopper.gif"), d + "/on_d.gif"));
    frmMain& main = user::start();
    QVERIFY(user::pick(main.Drive1, "d: [DATA]"));
    // Choosing a drive opens its root, and the file list follows through the folder list.
    QCOMPARE(main.Dir1.Path(), std::string("D:\\"));
    QCOMPARE(user::items(main.File1), QStringList{"on_d.gif"});
    QVERIFY(user::clickFile(main, "on_d.gif"));
    user::click(main.cmdOK);
    QCOMPARE(user::storedImages(), QStringList{"D:\\|on_d.gif"});
}

void TestSelectionPage::aDriveThatIsNotReadyFallsBackToDriveC() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    fx.addDrive('D', "DATA");
    fx.addDrive('E', {}, false);
    frmMain& main = user::start();
    // Going to D: first makes the fallback visible. From C: a failed change that left the lists
    // alone would look the same as a return to C:.
    QVERIFY(user::pick(main.Drive1, "d: [DATA]"));
    QCOMPARE(main.Dir1.Path(), std::string("D:\\"));

    QVERIFY(user::pick(main.Drive1, "e:"));
    // The first message is the welcome box of the start, so the error is the second, at index 1.
    QCOMPARE(fx.messages().size(), size_t(2));
    QCOMPARE(fx.messages()[1].prompt, std::string("ERROR!"));
    QCOMPARE(fx.messages()[1].style, 0);
    QCOMPARE(fx.messages()[1].title, std::string("QuavrelThumbnailer"));
    // The folder and file lists went to drive C:, but the drive list goes on naming the drive that failed.
    QCOMPARE(main.Drive1.Drive(), std::string("e:"));
    QCOMPARE(main.Dir1.Path(), std::string("C:\\"));
    QCOMPARE(main.File1.Path(), std::string("C:\\"));
    QCOMPARE(user::items(main.File1), QStringList{"root.jpg"});
    // The page goes on working from there.
    QVERIFY(user::clickFile(main, "root.jpg"));
    user::click(main.cmdOK);
    QCOMPARE(user::storedImages(), QStringList{"C:\\|root.jpg"});
}

void TestSelectionPage::previewLoadsOnlyWhileTicked() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    // The form's measures divided by 15 give the widget's pixels: 5190 / 15 = 346 and 2385 / 15 =
    // 159. The folder list is tall while the preview is off and gives up height when it is on. The
    // trailing underscore is there because short is a keyword.
    const int tall = 5190 / 15, short_ = 2385 / 15;
    QCOMPARE(Testing::Widget(main.Dir1)->height(), tall);

    QVERIFY(user::clickFile(main, "a.jpg"));
    QVERIFY(main.imgPreview.GetPicture().IsNothing());
    user::click(main.chkPreview);
    QCOMPARE(main.chkPreview.Value(), 1);
    QCOMPARE(Testing::Widget(main.Dir1)->height(), short_);
    // Ticking loads nothing: the file clicked before stays unshown until the next click.
    QVERIFY(main.imgPreview.GetPicture().IsNothing());

    QVERIFY(user::clickFile(main, "b.bmp"));
    QCOMPARE(previewSize(main), kB);
    QVERIFY(user::clickFile(main, "Photo.JPG"));
    QCOMPARE(previewSize(main), kPhoto);
    // The picture is stretched to the image's own box, whatever its proportions.
    QCOMPARE(Testing::Widget(main.imgPreview)->size(), QSize(2490 / 15, 2625 / 15));

    user::click(main.chkPreview);
    QCOMPARE(main.chkPreview.Value(), 0);
    QCOMPARE(Testing::Widget(main.Dir1)->height(), tall);
    QVERIFY(user::clickFile(main, QString::fromUtf8("café.jpg")));
    // A click while the box is clear neither loads the new file nor drops the old picture, so the
    // size is still 227 x 149 and not the 320 x 240 of the file just clicked.
    QCOMPARE(previewSize(main), kPhoto);
    // Ticked again: still the picture loaded last, not the file selected now.
    user::click(main.chkPreview);
    QCOMPARE(previewSize(main), kPhoto);
    // The file is already selected, yet clicking it again has to load it: the preview hangs on the
    // click, not on a change of selection.
    QVERIFY(user::clickFile(main, QString::fromUtf8("café.jpg")));
    QCOMPARE(previewSize(main), kCafe);
    QCOMPARE(fx.messages().size(), size_t(1));
}

void TestSelectionPage::aFileThatIsNotAPictureEmptiesThePreview() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, "a.jpg"));
    // A picture has to be showing first, or the empty preview checked next would prove nothing.
    QCOMPARE(previewSize(main), kA);
    QVERIFY(user::clickFile(main, "fake.jpg"));
    QVERIFY(main.imgPreview.GetPicture().IsNothing());
    // The tooltip is where a failed preview gives its reason, as no message box appears.
    QVERIFY(!Testing::Widget(main.imgPreview)->toolTip().isEmpty());
    // A file removed since it was listed is no different.
    QVERIFY(QFile::remove(fx.hostPath("Photos/d.gif")));
    // The file list was filled earlier and still offers d.gif. Showing b.bmp in between fills the
    // preview again, so that the emptiness after d.gif comes from d.gif and is not left over from
    // fake.jpg.
    QVERIFY(user::clickFile(main, "b.bmp"));
    QCOMPARE(previewSize(main), kB);
    QVERIFY(user::clickFile(main, "d.gif"));
    QVERIFY(main.imgPreview.GetPicture().IsNothing());
    QVERIFY(user::clickFile(main, QString::fromUtf8("日本.gif")));
    QCOMPARE(previewSize(main), kNihon);
    QCOMPARE(fx.messages().size(), size_t(1)); // no box for any of them
    QVERIFY(!fx.ended());
}

void TestSelectionPage::previewSurvivesAFailingReader_data() {
    // The misdeed is the word written into the bad file, and the reason is the exact tooltip
    // expected for it.
    QTest::addColumn<QByteArray>("misdeed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crash") << QByteArray("crash") << "The picture made the reader fail.";
    QTest::newRow("hang") << QByteArray("hang") << "Reading it took too long.";
}

// The reader that a picture makes fail runs in a worker: the preview stays empty with the reason, the program goes
// on, and the next picture is shown.
void TestSelectionPage::previewSurvivesAFailingReader() {
    QFETCH(QByteArray, misdeed);
    QFETCH(QString, reason);
    // Declared before the fixture, the workers are destroyed after it, since locals go in reverse
    // order. Moving this line down would take them away while the fixture still exists.
    TestWorkers pool(1, 1500);
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    // The file is written before the folder is opened, so that the list picks it up. It is extra
    // to makeTree's files, so kPhotos does not describe the list in this test.
    QVERIFY(WriteFile(fx.hostPath("Photos/bad.jpg"), "QUAVREL-TEST " + misdeed + "\n"));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, "a.jpg"));
    QCOMPARE(previewSize(main), kA);
    QVERIFY(user::clickFile(main, "bad.jpg"));
    QVERIFY(main.imgPreview.GetPicture().IsNothing());
    QCOMPARE(Testing::Widget(main.imgPreview)->toolTip(), reason);
    QVERIFY(!fx.ended());
    QVERIFY(user::clickFile(main, "b.bmp"));
    QCOMPARE(previewSize(main), kB);
    // On success the tooltip is the file's name, so this also shows that the reason from bad.jpg
    // has been replaced.
    QCOMPARE(Testing::Widget(main.imgPreview)->toolTip(), QString("b.bmp"));
}

void TestSelectionPage::movingWithTheKeyboardPreviewsToo() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, "a.jpg"));
    QTest::keyClick(Testing::Widget(main.File1), Qt::Key_Down);
    // FileName() follows the current row, which Down moved from a.jpg to b.bmp.
    QCOMPARE(main.File1.FileName(), std::string("b.bmp"));
    QCOMPARE(previewSize(main), kB);
    QTest::keyClick(Testing::Widget(main.File1), Qt::Key_Down, Qt::ShiftModifier);
    // Two files are selected now, and the preview shows the one the keyboard reached last, not the
    // first of the selection.
    QCOMPARE(previewSize(main), kCafe);
    user::click(main.cmdOK);
    // Down moved the selection on; Shift+Down widened it from there.
    QCOMPARE(user::storedImages(),
             (QStringList{entry("C:\\Photos\\", "b.bmp"), entry("C:\\Photos\\", QString::fromUtf8("café.jpg"))}));
}

void TestSelectionPage::nextWithNothingSelectedSaysSo() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    user::click(main.cmdOK);
    QCOMPARE(fx.messages().size(), size_t(2));
    QCOMPARE(fx.messages()[1].prompt, std::string("No images to create thumbnails for!"));
    QCOMPARE(fx.messages()[1].style, 0);
    QCOMPARE(fx.messages()[1].title, std::string("QuavrelThumbnailer"));
    // Next must not turn the page when it has nothing to store: the first page stays, and the
    // count and the list stay empty.
    QVERIFY(main.fraBrowse.Visible());
    QVERIFY(!main.fraSettings.Visible());
    QCOMPARE(modGlobals.SelectedCount, int16_t(0));
    QVERIFY(modGlobals.SelectedImages.empty());
}

void TestSelectionPage::changingFolderClearsTheSelection() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    QVERIFY(user::toSettingsPage(main, {"a.jpg", "b.bmp"}));
    user::click(main.cmdPrevious);
    QVERIFY(main.fraBrowse.Visible());
    // Leaving the folder and coming back fills the file list anew with the same names, so the old
    // selection could survive only if it were carried over by name or position.
    QVERIFY(user::openFolder(main.Dir1, "Holidays"));
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    QCOMPARE(main.File1.ListCount(), int(kPhotos.size()));
    for (int i = 0; i < main.File1.ListCount(); ++i)
        QVERIFY(!main.File1.Selected(i));
    user::click(main.cmdOK);
    // The earlier Next stored two images. This one has to judge by the list's present selection,
    // not by what is still stored.
    QCOMPARE(fx.messages().back().prompt, std::string("No images to create thumbnails for!"));
    QVERIFY(main.fraBrowse.Visible());
    // The list from the earlier Next is untouched.
    QCOMPARE(user::storedImages(), (QStringList{entry("C:\\Photos\\", "a.jpg"), entry("C:\\Photos\\", "b.bmp")}));
}

void TestSelectionPage::storedInListOrderWhateverTheClickOrder_data() {
    QTest::addColumn<QStringList>("clicks"); // "name", "+name" with Ctrl, "^name" with Shift
    QTest::addColumn<QStringList>("stored");
    // By position in kPhotos, d.gif is the fourth and b.bmp the second. They are clicked in the
    // order 4, 2 and have to be stored as 2, 4.
    QTest::newRow("fourth, then the second with Ctrl")
        << QStringList{"d.gif", "+b.bmp"} << QStringList{"b.bmp", "d.gif"};
    QTest::newRow("a range with Shift") << QStringList{"b.bmp", "^d.gif"}
                                        << QStringList{"b.bmp", QString::fromUtf8("café.jpg"), "clip.wmf", "d.gif"};
    // The anchor is Photo.JPG, below fake.jpg in the list; the range runs up from it, takes in
    // icon.ico between them, and is still stored from the top down.
    QTest::newRow("a range upwards") << QStringList{"Photo.JPG", "^fake.jpg"}
                                     << QStringList{"fake.jpg", "icon.ico", "Photo.JPG"};
    // Shift selects the first five rows, a.jpg to d.gif, and Ctrl on b.bmp then takes that one
    // out, which leaves four with a gap.
    QTest::newRow("Ctrl takes one out again")
        << QStringList{"a.jpg", "^d.gif", "+b.bmp"}
        << QStringList{"a.jpg", QString::fromUtf8("café.jpg"), "clip.wmf", "d.gif"};
    QTest::newRow("a plain click starts afresh")
        << QStringList{"a.jpg", "+b.bmp", "fake.jpg"} << QStringList{"fake.jpg"};
    QTest::newRow("the last and the first")
        << QStringList{QString::fromUtf8("日本.gif"), "+a.jpg"} << QStringList{"a.jpg", QString::fromUtf8("日本.gif")};
}

void TestSelectionPage::storedInListOrderWhateverTheClickOrder() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, stored);
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    // Each click is a copy, because the prefix is cut off below while the row's own list stays as
    // it is.
    for (QString c : clicks) {
        Qt::KeyboardModifiers m = Qt::NoModifier;
        if (c.startsWith(u'+'))
            m = Qt::ControlModifier;
        else if (c.startsWith(u'^'))
            m = Qt::ShiftModifier;
        // Only a name with a prefix loses its first character. This relies on no file of the tree
        // starting with a plus sign or a caret.
        if (m != Qt::NoModifier)
            c.remove(0, 1);
        QVERIFY2(user::clickFile(main, c, m), qPrintable(c));
    }
    user::click(main.cmdOK);
    QVERIFY(main.fraSettings.Visible());
    QVERIFY(!main.fraBrowse.Visible());
    QStringList expected;
    for (const QString& name : stored)
        expected << entry("C:\\Photos\\", name);
    QCOMPARE(user::storedImages(), expected);
    // The count is kept apart from the list, so it is checked separately against the number of
    // names in the row.
    QCOMPARE(modGlobals.SelectedCount, int16_t(stored.size()));
}

void TestSelectionPage::folderOfARootHasOneBackslash() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::toSettingsPage(main, {"root.jpg"}));
    QCOMPARE(user::storedImages(), QStringList{"C:\\|root.jpg"});
    // Entries are numbered from 1. Folder and name are joined with nothing between them, so the
    // folder has to end in exactly one backslash; the root already has its own, and a second would
    // give C:\\root.jpg.
    QCOMPARE(modGlobals.Entry(1).Folder + modGlobals.Entry(1).FileName, std::string("C:\\root.jpg"));
}

void TestSelectionPage::aNewSelectionReplacesTheOldOne() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    // These are the first five names of kPhotos, which is what lets the loop below test the
    // selection as i < 5.
    QVERIFY(user::toSettingsPage(main, {"a.jpg", "b.bmp", QString::fromUtf8("café.jpg"), "clip.wmf", "d.gif"}));
    QCOMPARE(modGlobals.SelectedCount, int16_t(5));
    user::click(main.cmdPrevious);
    // Going back keeps folder and selection as they were.
    QCOMPARE(main.Dir1.Path(), std::string("C:\\Photos"));
    for (int i = 0; i < main.File1.ListCount(); ++i)
        QCOMPARE(main.File1.Selected(i), i < 5);
    QCOMPARE(modGlobals.SelectedCount, int16_t(5));
    // The names are given against list order, so the result shows two things: the list is
    // replaced, with 2 entries and not 7, and icon.ico still comes before Photo.JPG.
    QVERIFY(user::toSettingsPage(main, {"Photo.JPG", "icon.ico"}));
    QCOMPARE(modGlobals.SelectedCount, int16_t(2));
    QCOMPARE(user::storedImages(),
             (QStringList{entry("C:\\Photos\\", "icon.ico"), entry("C:\\Photos\\", "Photo.JPG")}));
}

void TestSelectionPage::namesInAnyScriptAreStoredAsShown() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    QVERIFY(QDir().mkpath(fx.hostPath(QString::fromUtf8("Éléments"))));
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", QString::fromUtf8("Éléments/ß.jpg")));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, QString::fromUtf8("Éléments")));
    // The box is ticked before the file is selected, so the selection made on the way to the
    // settings page also has to load the picture under its non-ASCII path.
    user::click(main.chkPreview);
    QVERIFY(user::toSettingsPage(main, {QString::fromUtf8("ß.jpg")}));
    QCOMPARE(previewSize(main), kA);
    // The program's strings hold UTF-8, so the accented names are compared byte for byte with the
    // literals of this source.
    QCOMPARE(modGlobals.Entry(1).Folder, std::string("C:\\Éléments\\"));
    QCOMPARE(modGlobals.Entry(1).FileName, std::string("ß.jpg"));
}

void TestSelectionPage::nextCopiesTheUnitIntoTheLabel() {
    ProgramFixture fx;
    QVERIFY(makeTree(fx));
    frmMain& main = user::start();
    // Whatever the label said before, Next writes the unit list's text into it.
    main.lblMeasurement.SetCaption("?");
    QVERIFY(user::toSettingsPage(main, {"root.jpg"}));
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Pixels"));
    QVERIFY(user::pick(main.cmbMeasurement, "Inches"));
    user::click(main.cmdPrevious);
    // Overwriting the label again means that only Next can bring "Inches" back; without this the
    // text could be left from the pick above.
    main.lblMeasurement.SetCaption("?");
    user::click(main.cmdOK);
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Inches"));
    // The label sizes itself to the longer name.
    QVERIFY(user::pick(main.cmbMeasurement, "Centimeters"));
    // Here no Next is pressed: on the settings page the pick alone updates the label.
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Centimeters"));
    const QLabel* label = qobject_cast<QLabel*>(Testing::Widget(main.lblMeasurement));
    // The size hint is the room the text needs, so a narrower label would cut "Centimeters" off.
    QVERIFY(label->width() >= label->sizeHint().width());
}

// The tests click real widgets, so this main makes a full application with a GUI, which
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(TestSelectionPage)
#include "tst_selection.moc"
