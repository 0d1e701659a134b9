// The main window from start-up to its end: the welcome box, the unit list, the help key, closing it, and its
// layout as a user sees it (places, fonts, colours, keyboard order, names for assistive tools).
#include "common.h"
#include "files/drivetable.h"
#include "frmMain.h"
#include "programfixture.h"
#include "userdriver.h"
#include "wizard_state.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace forms;

namespace {

// Records the keys that reach a widget after the window's key preview has seen them.
class KeySpy : public QObject {
public:
    // Qt key codes in the order they arrived, modifier keys included, so a test looking for one
    // key has to count it rather than compare the whole list.
    std::vector<int> keys;
    // Watches without interfering: returning false lets the event go on to the widget. Returning
    // true would swallow the key, and the widget under test would behave as if it had never been
    // pressed.
    bool eventFilter(QObject*, QEvent* e) override {
        // Releases are left out, so one keyClick, which sends a press and a release, adds its key
        // once.
        if (e->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
};

// Sends Tab to the widget that has the focus now and returns the one that has it afterwards. The
// result is null when nothing had the focus to begin with, in which case no key is sent, or when
// the Tab left nothing focused.
QWidget* focusedAfterTab() {
    QWidget* from = QApplication::focusWidget();
    if (!from)
        return nullptr;
    QTest::keyClick(from, Qt::Key_Tab);
    return QApplication::focusWidget();
}

} // namespace

// Each test builds its own ProgramFixture first, prepares drives, files, arguments and message
// handlers on it, and only then calls user::start(), because the start already reads them. Qt Test
// finds the tests through the private slots and calls them in the order declared here.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void unitListIsSortedWithPixelsChosen();
    void welcomeBoxOpensOverTheVisibleWindow();
    void selectionPageStartsAtTheRootOfDriveC();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending: it
    // runs the first once to fill the table, then the second once per row. Renaming one without
    // the other breaks the pair.
    void startedWithPictureFilesOpensTheirFolder_data();
    void startedWithPictureFilesOpensTheirFolder();
    void startedWithNamesThatAreNotUtf8_data();
    void startedWithNamesThatAreNotUtf8();
    void helpFileIsBesideTheProgram();
    void helpFileInADriveRootGetsTwoBackslashes();
    void helpKeyOpensHelpAndLeavesTheKey_data();
    void helpKeyOpensHelpAndLeavesTheKey();
    void otherKeysOpenNoHelp();
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
    void controlsSitWhereTheLayoutPutsThem_data();
    void controlsSitWhereTheLayoutPutsThem();
    void fontsAreTheLayoutsFonts_data();
    void fontsAreTheLayoutsFonts();
    void coloursAreTheLayoutsColours();
    void tabKeyFollowsTheTabOrder();
    void everyControlHasAnAccessibleName();
    void windowsAreTheMenuEntrysWithItsIcon();
    void screenshotsOfBothPages();
};

// Checks the list through the control's own properties and also through the Qt combo box behind
// it, since the two could disagree.
void TestStartUp::unitListIsSortedWithPixelsChosen() {
    ProgramFixture fx;
    frmMain& main = user::start();
    // The extra parentheses around the expected list are needed: QCOMPARE is a macro, and the
    // preprocessor would take the commas inside the braces for further macro arguments.
    QCOMPARE(user::items(main.cmbMeasurement),
             (QStringList{"Centimeters", "Inches", "Millimeters", "Pixels", "Twips"}));
    QCOMPARE(main.cmbMeasurement.Text(), std::string("Pixels"));
    QCOMPARE(qobject_cast<QComboBox*>(Testing::Widget(main.cmbMeasurement))->currentText(), QString("Pixels"));
    QVERIFY(!qobject_cast<QComboBox*>(Testing::Widget(main.cmbMeasurement))->isEditable());
    // Choosing Pixels from code raises no Click in this build, so the boxes start empty rather than at 0.
    QCOMPARE(main.txtWidth.Text(), std::string());
    QCOMPARE(main.txtHeight.Text(), std::string());
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Pixels"));
    QCOMPARE(modGlobals.TargetWidthTwips, 0);
    QCOMPARE(modGlobals.TargetHeightTwips, 0);
    // QCOMPARE wants both sides to be of the same type, hence the cast of the literal to the
    // counter's int16_t.
    QCOMPARE(modGlobals.SelectedCount, int16_t(0));
}

// The state behind the box can only be seen while the box is open, which is in the middle of
// user::start(). The handler therefore copies what it sees into locals, and the checks follow once
// the start has returned.
void TestStartUp::welcomeBoxOpensOverTheVisibleWindow() {
    ProgramFixture fx;
    bool windowShown = false, selectionShown = false, settingsHidden = false;
    QString unitWhenShown;
    // Must be registered before user::start(), which raises the box. The handler fetches the
    // window through Instance because the reference main does not exist until the start returns.
    fx.onNextMessage([&] {
        frmMain& main = Instance<frmMain>();
        windowShown = Testing::Widget(main)->isVisible();
        selectionShown = Testing::Widget(main.fraBrowse)->isVisible();
        settingsHidden = !main.fraSettings.Visible();
        unitWhenShown = QString::fromStdString(main.cmbMeasurement.Text());
    });
    frmMain& main = user::start();
    QCOMPARE(fx.messages().size(), size_t(1));
    QCOMPARE(fx.messages()[0].prompt, std::string("Brelvanta Thumbnailer\r\n\r\nF1 for help"));
    QCOMPARE(fx.messages()[0].style, 64);
    QCOMPARE(fx.messages()[0].title, std::string("QuavrelThumbnailer"));
    // The box is the last step of the load: the window is up and ready behind it.
    QVERIFY(windowShown);
    QVERIFY(selectionShown);
    QVERIFY(settingsHidden);
    QCOMPARE(unitWhenShown, QString("Pixels"));
    QVERIFY(Testing::Widget(main)->isVisible());
    QCOMPARE(Testing::Widget(main)->windowTitle(), QString("Quavrel Thumbnailer"));
    QVERIFY(!fx.ended());
}

// Drive C: gets one picture and one empty folder before the start, so both lists have exactly one
// known entry, apart from the root line that the folder list shows first.
void TestStartUp::selectionPageStartsAtTheRootOfDriveC() {
    ProgramFixture fx;
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "hopper.jpg"));
    QVERIFY(QDir().mkpath(fx.hostPath("Photos")));
    frmMain& main = user::start();
    QCOMPARE(main.Drive1.Drive(), std::string("c:"));
    QCOMPARE(main.Dir1.Path(), std::string("C:\\"));
    QCOMPARE(main.File1.Path(), std::string("C:\\"));
    QCOMPARE(user::items(main.File1), QStringList{"hopper.jpg"});
    QCOMPARE(user::items(main.Dir1), (QStringList{"c:\\", "Photos"}));
    QCOMPARE(main.chkPreview.Value(), 0);
    // 5190 twips at 15 twips per pixel are 346 pixels, the folder list's full height. In the
    // layout table imgPreview ends at the same 5910 twips as Dir1 (3285 + 2625 and 720 + 5190), so
    // this height shows that the list has not made room for a preview.
    QCOMPARE(Testing::Widget(main.Dir1)->height(), 5190 / 15);
    QVERIFY(main.optManually.Value());
    QVERIFY(!main.optScale.Value());
    QVERIFY(!main.lstScales.Enabled());
    QCOMPARE(main.lstScales.Text(), std::string());
    QCOMPARE(main.chkRatio.Value(), 0);
}

// The rows use a shorthand that the test turns into host paths. Expected folders are written as
// the program shows them, with a drive letter and backslashes.
void TestStartUp::startedWithPictureFilesOpensTheirFolder_data() {
    // Files as a file manager passes them: "Photos/a.jpg" below drive C:, "D:Pics/e.jpg" below drive D:.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // the folder the selection page opens in
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("one picture") << QStringList{"Photos/b.gif"} << "C:\\Photos" << QStringList{"b.gif"};
    // The arguments come as c, a but the expected selection is a, c: the test collects selected
    // entries by walking the file list from the top, so the order of the arguments does not show.
    QTest::newRow("several, in the list's order")
        << QStringList{"Photos/c.bmp", "Photos/a.jpg"} << "C:\\Photos" << QStringList{"a.jpg", "c.bmp"};
    QTest::newRow("files of another folder left out")
        << QStringList{"Photos/a.jpg", "Other/x.jpg", "Photos/b.gif"} << "C:\\Photos" << QStringList{"a.jpg", "b.gif"};
    // Same two kinds of path as the row above, but with the outside file first: Other becomes the
    // folder, and the picture in Photos is then the one left out.
    QTest::newRow("the first file names the folder")
        << QStringList{"Other/x.jpg", "Photos/a.jpg"} << "C:\\Other" << QStringList{"x.jpg"};
    QTest::newRow("a picture in the drive's root") << QStringList{"root.jpg"} << "C:\\" << QStringList{"root.jpg"};
    QTest::newRow("a picture on drive D:") << QStringList{"D:Pics/e.jpg"} << "D:\\Pics" << QStringList{"e.jpg"};
    QTest::newRow("a file that is not there is skipped")
        << QStringList{"Photos/gone.jpg", "Photos/a.jpg"} << "C:\\Photos" << QStringList{"a.jpg"};
    // The file does exist on the host, where a backslash is an ordinary character in a name. In
    // the program's paths the backslash separates folders, so such a name has no form there.
    QTest::newRow("a name the program cannot write is skipped")
        << QStringList{"Photos/back\\slash.jpg", "Photos/c.bmp"} << "C:\\Photos" << QStringList{"c.bmp"};
    QTest::newRow("a file that is no picture opens its folder only")
        << QStringList{"Photos/notes.txt", "Photos/a.jpg"} << "C:\\Photos" << QStringList{"a.jpg"};
    // With nothing expected in the selection, the test stops before it clicks Next.
    QTest::newRow("a folder is no file: the plain start") << QStringList{"Photos"} << "C:\\" << QStringList{};
    QTest::newRow("nothing: the plain start") << QStringList{} << "C:\\" << QStringList{};
}

// Follows the arguments through the whole start: the plain start under the welcome box, then the
// folder and selection once the box is gone, and last what Next stores. The middle part must not
// have stored anything yet.
void TestStartUp::startedWithPictureFilesOpensTheirFolder() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    ProgramFixture fx;
    const QString d = fx.addDrive('D');
    // Every name gets the same JPEG content, even those ending in .gif and .bmp, so the rows
    // differ by name and place and not by what is in the files.
    for (const char* file :
         {"root.jpg", "Photos/a.jpg", "Photos/b.gif", "Photos/c.bmp", "Photos/back\\slash.jpg", "Other/x.jpg"})
        QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", file));
    // The content is a real picture, so it is the name alone that keeps this file out of the
    // selection.
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/notes.txt"));
    QVERIFY(QDir().mkpath(d + "/Pics"));
    QVERIFY(QFile::copy(ProgramFixture::fixturePath("images/jpg/hopper.jpg"), d + "/Pics/e.jpg"));
    std::vector<std::string> hostPaths;
    // "D:Pics/e.jpg" loses its first two characters and becomes the host folder of drive D: plus
    // "/Pics/e.jpg". Anything else, such as "Photos/b.gif", is taken as a path below drive C:.
    for (const QString& a : arguments)
        hostPaths.push_back((a.startsWith("D:") ? d + '/' + a.mid(2) : fx.hostPath(a)).toStdString());
    Testing::SetCommandArguments(hostPaths);
    QString folderUnderWelcomeBox;
    // Reads the folder while the box is open. Expecting the root of C: here and the final folder
    // later proves that the arguments are applied after the box has been answered.
    fx.onNextMessage([&] { folderUnderWelcomeBox = QString::fromStdString(Instance<frmMain>().Dir1.Path()); });

    frmMain& main = user::start();
    // The welcome box still comes first, over the plain start.
    QCOMPARE(fx.messages().size(), size_t(1));
    QCOMPARE(fx.messages()[0].prompt, std::string("Brelvanta Thumbnailer\r\n\r\nF1 for help"));
    QCOMPARE(folderUnderWelcomeBox, QString("C:\\"));
    QVERIFY(Testing::Widget(main.fraBrowse)->isVisible());
    QVERIFY(!main.fraSettings.Visible());
    // The drive box shows only a letter and colon in lower case: "D:\Pics" gives "d:".
    QCOMPARE(QString::fromStdString(main.Drive1.Drive()), folder.left(2).toLower());
    QCOMPARE(QString::fromStdString(main.Dir1.Path()), folder);
    QCOMPARE(QString::fromStdString(main.File1.Path()), folder);
    QStringList shownSelected;
    // Taken from the list in one go, so that shown[i] is the text of the same entry that
    // Selected(i) asks about.
    const QStringList shown = user::items(main.File1);
    for (int i = 0; i < main.File1.ListCount(); ++i)
        if (main.File1.Selected(i))
            shownSelected << shown[i];
    QCOMPARE(shownSelected, selected);
    // Selecting in the list is not yet storing: the count stays 0 until Next is clicked.
    QCOMPARE(modGlobals.SelectedCount, int16_t(0));
    // Next takes them as if the user had clicked them.
    if (selected.isEmpty())
        return;
    user::click(main.cmdOK);
    QVERIFY(main.fraSettings.Visible());
    QStringList stored;
    // A stored entry is the folder with a closing backslash, a bar, and the name. A root such as
    // "C:\" has three characters and already ends in a backslash, giving "C:\|root.jpg", while
    // "C:\Photos" needs one added, giving "C:\Photos\|b.gif".
    for (const QString& name : selected)
        stored << QString(folder.size() == 3 ? folder : folder + '\\') + '|' + name;
    QCOMPARE(user::storedImages(), stored);
}

// One row has the invalid byte in the file's name and the other in the folder's, since each goes
// its own way through the program. Byte arrays carry the host names, because a QString could not
// hold such a byte unchanged.
void TestStartUp::startedWithNamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("folder"); // below C:
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shownFolder"); // as the folder list shows it
    QTest::addColumn<QString>("shownFile");   // as the file list shows it
    QTest::addColumn<QByteArray>("stored");   // the folder and name Next keeps, as the windows hold them
    const QString bad(QChar::ReplacementCharacter);
    // The lists show the replacement character, but the stored name must still lead back to the
    // file. The byte 0xFF is therefore kept as code unit 0xDC00 + 0xFF = 0xDCFF, written in three
    // bytes as ED B3 BF. In the next row 0xFE becomes 0xDCFE, or ED B3 BE.
    QTest::newRow("a picture") << QByteArray("Photos") << QByteArray("\xff.jpg") << "Photos" << bad + ".jpg"
                               << QByteArray("C:\\Photos\\|\xed\xb3\xbf.jpg");
    QTest::newRow("its folder") << QByteArray("Photos\xfe") << QByteArray("a.jpg") << "Photos" + bad << "a.jpg"
                                << QByteArray("C:\\Photos\xed\xb3\xbe\\|a.jpg");
}

// A file manager passes the file's bytes: the selection page opens in its folder with the file selected.
void TestStartUp::startedWithNamesThatAreNotUtf8() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, file);
    QFETCH(QString, shownFolder);
    QFETCH(QString, shownFile);
    QFETCH(QByteArray, stored);
    ProgramFixture fx;
    // From here on paths are put together as bytes. Passing them through QString would replace the
    // invalid byte and name a file that does not exist.
    const QByteArray c = QFile::encodeName(fx.driveC()) + '/';
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "made.jpg"));
    // The plain system calls take the bytes as they are. The picture is first copied under an
    // ordinary name and then renamed into place, because copyFixture is given its names as text.
    QCOMPARE(::mkdir((c + folder).constData(), 0755), 0);
    QCOMPARE(::rename((c + "made.jpg").constData(), (c + folder + '/' + file).constData()), 0);
    Testing::SetCommandArguments({(c + folder + '/' + file).toStdString()});

    frmMain& main = user::start();
    QCOMPARE(user::items(main.Dir1), (QStringList{"c:\\", shownFolder}));
    QCOMPARE(user::items(main.File1), QStringList{shownFile});
    QVERIFY(main.File1.Selected(0));
    user::click(main.cmdOK);
    QVERIFY(main.fraSettings.Visible());
    QCOMPARE(modGlobals.SelectedCount, int16_t(1));
    // Entries are counted from 1. The comparison is made on bytes: turned into a QString, the
    // stored name would show replacement characters, and two different bad bytes would look alike.
    QCOMPARE(QByteArray::fromStdString(modGlobals.Entry(1).Folder + '|' + modGlobals.Entry(1).FileName), stored);
}

// The start only fills in the dialog's help file and command; the last check makes sure that doing
// so does not open help by itself.
void TestStartUp::helpFileIsBesideTheProgram() {
    ProgramFixture fx;
    frmMain& main = user::start();
    QCOMPARE(main.CommonDialog1.HelpCommand, 3);
    QCOMPARE(main.CommonDialog1.HelpFile, App::Path() + "\\Quavrel_Thumbnailer.hlp");
    QCOMPARE(fx.helpRequests(), 0);
}

// App::Path() normally has no backslash at its end, but a drive's root does. The program adds its
// own backslash in both cases, so "D:\" and "\Quavrel_Thumbnailer.hlp" join with two, and the test
// holds that exact text.
void TestStartUp::helpFileInADriveRootGetsTwoBackslashes() {
    ProgramFixture fx;
    // The program's own folder as the root of drive D:.
    fx.drives().addDrive('D', QCoreApplication::applicationDirPath());
    QCOMPARE(App::Path(), std::string("D:\\"));
    frmMain& main = user::start();
    QCOMPARE(main.CommonDialog1.HelpFile, std::string("D:\\\\Quavrel_Thumbnailer.hlp"));
}

// Four ways to press F1 on two pages make eight rows.
void TestStartUp::helpKeyOpensHelpAndLeavesTheKey_data() {
    QTest::addColumn<bool>("onSettingsPage");
    QTest::addColumn<int>("modifiers");
    const std::pair<const char*, Qt::KeyboardModifiers> mods[] = {{"F1", Qt::NoModifier},
                                                                  {"Shift+F1", Qt::ShiftModifier},
                                                                  {"Ctrl+F1", Qt::ControlModifier},
                                                                  {"Alt+F1", Qt::AltModifier}};
    for (const auto& [name, m] : mods) {
        // addRow builds the row's name from a printf-style format, which newRow does not do. The
        // modifiers travel as an int to match the column's type, and the test turns them back into
        // Qt flags.
        QTest::addRow("selection page, %s", name) << false << int(m);
        QTest::addRow("settings page, %s", name) << true << int(m);
    }
}

// Two things must both happen for one key press: the window opens help once, and the focused
// control still receives the key.
void TestStartUp::helpKeyOpensHelpAndLeavesTheKey() {
    QFETCH(bool, onSettingsPage);
    QFETCH(int, modifiers);
    ProgramFixture fx;
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "hopper.jpg"));
    frmMain& main = user::start();
    // The settings page can be reached only by way of a chosen picture, which is why one is copied
    // to drive C: before the start.
    if (onSettingsPage)
        QVERIFY(user::toSettingsPage(main, {"hopper.jpg"}));
    // The casts give both branches one type; a text box and a file list have no common type that
    // the conditional operator could work out by itself.
    Control& target = onSettingsPage ? static_cast<Control&>(main.txtWidth) : static_cast<Control&>(main.File1);
    target.SetFocus();
    KeySpy spy;
    // The spy sits on the control's own widget, so it records the key only if the key gets that
    // far. It is declared after the fixture and so goes first at the end of the test; Qt then
    // removes it from the widget by itself.
    Testing::Widget(target)->installEventFilter(&spy);
    QTest::keyClick(Testing::Widget(target), Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fx.helpRequests(), 1);
    QCOMPARE(fx.helpFiles()[0], main.CommonDialog1.HelpFile);
    // Only F1 is counted, since QTest also sends a press of Shift, Ctrl or Alt itself for the rows
    // with modifiers.
    QCOMPARE(std::count(spy.keys.begin(), spy.keys.end(), int(Qt::Key_F1)), 1);
    QVERIFY(!fx.ended());
}

void TestStartUp::otherKeysOpenNoHelp() {
    ProgramFixture fx;
    frmMain& main = user::start();
    QTest::keyClick(Testing::Widget(main.File1), Qt::Key_F2);
    QTest::keyClick(Testing::Widget(main.cmdOK), Qt::Key_P);
    QTest::keyClick(Testing::Widget(main.chkPreview), Qt::Key_F12);
    QCOMPARE(fx.helpRequests(), 0);
}

void TestStartUp::closingTheWindowEndsTheProgram_data() {
    QTest::addColumn<bool>("onSettingsPage");
    QTest::newRow("selection page") << false;
    QTest::newRow("settings page") << true;
}

// Closing must end the program from either page, without asking anything.
void TestStartUp::closingTheWindowEndsTheProgram() {
    QFETCH(bool, onSettingsPage);
    ProgramFixture fx;
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "hopper.jpg"));
    frmMain& main = user::start();
    if (onSettingsPage)
        QVERIFY(user::toSettingsPage(main, {"hopper.jpg"}));
    QWidget* window = Testing::Widget(main);
    // The welcome box is already in this count, so the later comparison fails if closing the
    // window brings up any further box.
    const size_t boxes = fx.messages().size();
    QVERIFY(!fx.ended());
    window->close();
    QVERIFY(fx.ended());
    QVERIFY(!window->isVisible());
    QCOMPARE(fx.messages().size(), boxes);
    // After the end, a handler's call into the run time stops that handler.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, MsgBox("after the end"));
}

// Places count from the control's own container and not from the window, which is why several
// controls sit at 0 or 45. The QRect values are twips here; the test converts them.
void TestStartUp::controlsSitWhereTheLayoutPutsThem_data() {
    // Each control's place in its container, in twips as the layout gives it, at three screen densities: 96 dpi,
    // and 120 and 192 dpi, where a place in twips falls between two pixels.
    QTest::addColumn<QString>("name");
    // Twips per pixel. QFETCH must name the same type as the column, float on both sides, or Qt
    // Test aborts the run.
    QTest::addColumn<float>("tpp");
    QTest::addColumn<QRect>("place");
    // A twip is 1/1440 inch, so the value is 1440 divided by the density: 1440 / 96 = 15, 1440 /
    // 120 = 12 and 1440 / 192 = 7.5.
    const std::pair<QString, float> densities[] = {{"96 dpi", 15.0f}, {"120 dpi", 12.0f}, {"192 dpi", 7.5f}};
    for (const auto& [density, tpp] : densities) {
        QTest::newRow(qPrintable(density + " " + "fraBrowse")) << "fraBrowse" << tpp << QRect(90, 135, 6225, 6405);
        QTest::newRow(qPrintable(density + " " + "Drive1")) << "Drive1" << tpp << QRect(135, 225, 2490, 345);
        QTest::newRow(qPrintable(density + " " + "Dir1")) << "Dir1" << tpp << QRect(135, 720, 2490, 5190);
        QTest::newRow(qPrintable(density + " " + "imgPreview")) << "imgPreview" << tpp << QRect(135, 3285, 2490, 2625);
        QTest::newRow(qPrintable(density + " " + "File1")) << "File1" << tpp << QRect(2700, 225, 3390, 5715);
        QTest::newRow(qPrintable(density + " " + "chkPreview")) << "chkPreview" << tpp << QRect(135, 6075, 2490, 240);
        QTest::newRow(qPrintable(density + " " + "cmdOK")) << "cmdOK" << tpp << QRect(2745, 5985, 3300, 330);
        QTest::newRow(qPrintable(density + " " + "fraSettings")) << "fraSettings" << tpp << QRect(90, 90, 6225, 6450);
        QTest::newRow(qPrintable(density + " " + "fraSize")) << "fraSize" << tpp << QRect(45, 315, 2760, 5100);
        QTest::newRow(qPrintable(density + " " + "optScale")) << "optScale" << tpp << QRect(90, 225, 1905, 285);
        QTest::newRow(qPrintable(density + " " + "lstScales")) << "lstScales" << tpp << QRect(90, 495, 1725, 1425);
        QTest::newRow(qPrintable(density + " " + "optManually")) << "optManually" << tpp << QRect(90, 2880, 2130, 285);
        QTest::newRow(qPrintable(density + " " + "picManually")) << "picManually" << tpp << QRect(90, 3240, 2625, 1725);
        QTest::newRow(qPrintable(density + " " + "Label2")) << "Label2" << tpp << QRect(0, 45, 870, 285);
        QTest::newRow(qPrintable(density + " " + "txtWidth")) << "txtWidth" << tpp << QRect(495, 0, 1230, 240);
        QTest::newRow(qPrintable(density + " " + "Label3")) << "Label3" << tpp << QRect(0, 270, 600, 195);
        QTest::newRow(qPrintable(density + " " + "txtHeight")) << "txtHeight" << tpp << QRect(495, 225, 1230, 240);
        QTest::newRow(qPrintable(density + " " + "cmdGraphical")) << "cmdGraphical" << tpp << QRect(45, 540, 1680, 375);
        QTest::newRow(qPrintable(density + " " + "cmbMeasurement"))
            << "cmbMeasurement" << tpp << QRect(45, 990, 1680, 315);
        QTest::newRow(qPrintable(density + " " + "chkRatio")) << "chkRatio" << tpp << QRect(45, 1395, 2265, 240);
        QTest::newRow(qPrintable(density + " " + "fraDestination"))
            << "fraDestination" << tpp << QRect(2880, 315, 3300, 5100);
        QTest::newRow(qPrintable(density + " " + "Drive2")) << "Drive2" << tpp << QRect(135, 270, 3030, 315);
        QTest::newRow(qPrintable(density + " " + "Dir2")) << "Dir2" << tpp << QRect(135, 630, 3030, 4365);
        QTest::newRow(qPrintable(density + " " + "chkWebsite")) << "chkWebsite" << tpp << QRect(135, 5490, 2265, 330);
        QTest::newRow(qPrintable(density + " " + "cmdPrevious")) << "cmdPrevious" << tpp << QRect(990, 5940, 2175, 375);
        QTest::newRow(qPrintable(density + " " + "cmdProcced")) << "cmdProcced" << tpp << QRect(3195, 5940, 2085, 375);
    }
}

// Works out where each of the four edges belongs in pixels, then checks the real widget against
// that and against its container. A control's size alone is not checked, because it follows from
// the rounding of the edges.
void TestStartUp::controlsSitWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(float, tpp);
    QFETCH(QRect, place);
    ProgramFixture fx(tpp, tpp);
    frmMain& main = user::start();
    // At 15 twips per pixel this is 429 x 445. At 12 it is 536.25 x 556.25, rounded to 536 x 556.
    QCOMPARE(Testing::Widget(main)->size(), QSize(qRound(6435 / tpp), qRound(6675 / tpp)));
    // A fixed single border: the user cannot resize the window.
    QCOMPARE(Testing::Widget(main)->minimumSize(), Testing::Widget(main)->maximumSize());
    const Control* c = main.FindControl(name.toStdString());
    // Stops the row when the window has no control of that name; the next line would otherwise
    // follow a null pointer.
    QVERIFY(c);
    const QWidget* w = Testing::Widget(*c);
    const QRect shown = w->geometry();
    // Every edge on the pixel nearest to where the layout puts it.
    const double left = place.x() / tpp, top = place.y() / tpp;
    // Ends are computed from the start plus the size, not by rounding the size. Dir1 at 120 dpi
    // runs from 135 / 12 = 11.25 to 2625 / 12 = 218.75, so it must cover pixels 11 to 219: 208
    // wide, although 2490 / 12 is 207.5.
    const double right = (place.x() + place.width()) / tpp, bottom = (place.y() + place.height()) / tpp;
    QVERIFY2(std::abs(shown.x() - left) <= 0.5 && std::abs(shown.y() - top) <= 0.5,
             qPrintable(QString("at %1, %2 for %3, %4").arg(shown.x()).arg(shown.y()).arg(left).arg(top)));
    // Uses x plus width because QRect::right() is one pixel less for historical reasons and would
    // shift the comparison. An end exactly between two pixels may go either way, as the limit of
    // 0.5 is included.
    QVERIFY2(std::abs(shown.x() + shown.width() - right) <= 0.5 && std::abs(shown.y() + shown.height() - bottom) <= 0.5,
             qPrintable(QString("ends at %1, %2 for %3, %4")
                            .arg(shown.x() + shown.width())
                            .arg(shown.y() + shown.height())
                            .arg(right)
                            .arg(bottom)));
    QVERIFY2(w->parentWidget()->rect().contains(shown),
             qPrintable(QString("%1 x %2 at %3, %4 outside its container of %5 x %6")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(w->parentWidget()->width())
                            .arg(w->parentWidget()->height())));
}

// Sizes are in points. The columns give the font each control asks for; which face is really drawn
// is checked separately in the test.
void TestStartUp::fontsAreTheLayoutsFonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("fraBrowse") << "fraBrowse"
                               << "MS Sans Serif" << 8.25 << true << false;
    QTest::newRow("Drive1") << "Drive1"
                            << "Comic Sans MS" << 8.25 << false << false;
    QTest::newRow("Dir1") << "Dir1"
                          << "Comic Sans MS" << 8.25 << false << false;
    QTest::newRow("File1") << "File1"
                           << "Comic Sans MS" << 8.25 << false << false;
    // Controls without a font of their own take the window's, not their frame's bold one.
    QTest::newRow("chkPreview") << "chkPreview"
                                << "MS Sans Serif" << 8.25 << false << false;
    QTest::newRow("cmdOK") << "cmdOK"
                           << "MS Sans Serif" << 8.25 << false << false;
    QTest::newRow("fraSettings") << "fraSettings"
                                 << "MS Sans Serif" << 9.75 << true << false;
    QTest::newRow("fraSize") << "fraSize"
                             << "MS Sans Serif" << 8.25 << true << false;
    QTest::newRow("optScale") << "optScale"
                              << "MS Sans Serif" << 8.25 << false << false;
    QTest::newRow("lblMeasurement") << "lblMeasurement"
                                    << "MS Sans Serif" << 8.25 << false << true;
    QTest::newRow("Label2") << "Label2"
                            << "MS Sans Serif" << 8.25 << false << false;
    QTest::newRow("fraDestination") << "fraDestination"
                                    << "MS Sans Serif" << 8.25 << true << false;
    QTest::newRow("Drive2") << "Drive2"
                            << "MS Sans Serif" << 8.25 << false << false;
    QTest::newRow("chkWebsite") << "chkWebsite"
                                << "MS Sans Serif" << 8.25 << true << false;
    QTest::newRow("cmdProcced") << "cmdProcced"
                                << "MS Sans Serif" << 8.25 << false << false;
}

void TestStartUp::fontsAreTheLayoutsFonts() {
    QFETCH(QString, name);
    QFETCH(QString, face);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    ProgramFixture fx;
    frmMain& main = user::start();
    const Control* c = main.FindControl(name.toStdString());
    QVERIFY(c);
    // A QFont reports the family that was asked for even when it is not installed, so these
    // comparisons check the request. QFontInfo further down tells which installed face was matched
    // to it.
    const QFont f = Testing::Widget(*c)->font();
    QCOMPARE(f.family(), face);
    QCOMPARE(f.pointSizeF(), size);
    QCOMPARE(f.bold(), bold);
    QCOMPARE(f.italic(), italic);
    // The classic faces are not installed here; a look-alike must stand in, not whatever the system picks.
    const QString shown = QFontInfo(f).family();
    const QStringList lookAlikes =
        face == "Comic Sans MS" ? QStringList{"Comic Neue", "Comic Relief"} : QStringList{"Liberation Sans", "Arimo"};
    QVERIFY2(lookAlikes.contains(shown), qPrintable(face + " is drawn with " + shown));
}

// Checks the set colours first and then that they have not spread. In Qt a child widget inherits
// its parent's palette, so a blue frame would turn its contents blue unless they are given their
// own colour.
void TestStartUp::coloursAreTheLayoutsColours() {
    ProgramFixture fx;
    frmMain& main = user::start();
    const QColor blue(0, 0, 255), darkBlue(0, 0, 192), white(255, 255, 255);
    // The casts are needed because a braced list in a for loop must have elements of one type.
    for (Control* frame : {static_cast<Control*>(&main.fraBrowse), static_cast<Control*>(&main.fraSize),
                           static_cast<Control*>(&main.fraDestination), static_cast<Control*>(&main.chkWebsite)})
        for (auto group : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(Testing::Widget(*frame)->palette().color(group, QPalette::WindowText), blue);
    for (Control* list :
         {static_cast<Control*>(&main.Drive1), static_cast<Control*>(&main.Dir1), static_cast<Control*>(&main.File1)}) {
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(Testing::Widget(*list)->palette().color(group, QPalette::Text), darkBlue);
            QCOMPARE(Testing::Widget(*list)->palette().color(group, QPalette::Base), white);
        }
    }
    // The settings page's own caption and the controls inside the blue frames keep the default text colour.
    const auto shown = [](const Control& c, QPalette::ColorRole role) {
        return Testing::Widget(c)->palette().color(QPalette::Active, role);
    };
    // The reference is the application's own palette and not a fixed colour, so the test holds
    // under whatever default text colour the style brings.
    const QColor plain = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    QCOMPARE(shown(main.fraSettings, QPalette::WindowText), plain);
    QCOMPARE(shown(main.chkPreview, QPalette::WindowText), plain);
    QCOMPARE(shown(main.optScale, QPalette::WindowText), plain);
    QCOMPARE(shown(main.Drive2, QPalette::Text), QApplication::palette().color(QPalette::Active, QPalette::Text));
}

// Walks round the page by pressing Tab for real, so disabled, hidden and grouped controls are
// skipped just as they are for a user.
void TestStartUp::tabKeyFollowsTheTabOrder() {
    ProgramFixture fx;
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "hopper.jpg"));
    frmMain& main = user::start();
    // Qt gives the keyboard focus only within an active window. Without this and the wait below,
    // focusWidget() could be null and the walk would have nowhere to start.
    QApplication::setActiveWindow(Testing::Widget(main));
    QVERIFY(QTest::qWaitForWindowActive(Testing::Widget(main)));

    // Returns the starting control's name and one more for each step, so 5 steps give 6 names. A
    // full round therefore ends with the name it began with. Names are the widgets' object names,
    // and "(none)" marks a step that lost the focus.
    const auto chainFrom = [](Control& first, int steps) {
        first.SetFocus();
        QStringList names{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        for (int i = 0; i < steps; ++i) {
            QWidget* w = focusedAfterTab();
            names << (w ? w->objectName() : QString("(none)"));
        }
        return names;
    };
    // Tab positions 0 to 4, then round again: the hidden page takes no focus.
    QCOMPARE(chainFrom(main.Drive1, 5), (QStringList{"Drive1", "Dir1", "File1", "chkPreview", "cmdOK", "Drive1"}));

    QVERIFY(user::toSettingsPage(main, {"hopper.jpg"}));
    // Positions 5 to 17 without the disabled percentage list (6) and "Create Website" (13). The option group is
    // one stop, on its chosen button.
    QCOMPARE(chainFrom(main.cmdProcced, 10),
             (QStringList{"cmdProcced", "optManually", "txtWidth", "txtHeight", "cmdGraphical", "cmbMeasurement",
                          "chkRatio", "Drive2", "Dir2", "cmdPrevious", "cmdProcced"}));

    // In percentage mode the list takes the manual panel's place.
    user::click(main.optScale);
    QCOMPARE(chainFrom(main.cmdProcced, 6),
             (QStringList{"cmdProcced", "optScale", "lstScales", "Drive2", "Dir2", "cmdPrevious", "cmdProcced"}));
    // Switching back must return the manual controls to the round and take the percentage list out
    // again. Starting at cmdPrevious also takes the walk across the point where the order begins
    // anew.
    user::click(main.optManually);
    QCOMPARE(chainFrom(main.cmdPrevious, 3), (QStringList{"cmdPrevious", "cmdProcced", "optManually", "txtWidth"}));
}

void TestStartUp::everyControlHasAnAccessibleName() {
    ProgramFixture fx;
    frmMain& main = user::start();
    // Goes through the window's own list of controls, so one added later is covered without a
    // change here; the failure message gives its name.
    for (const Control* c : main.Controls())
        QVERIFY2(!Testing::Widget(*c)->accessibleName().isEmpty(), c->Name().c_str());
    // Names that a user of assistive tools must hear exactly, including those of lists and boxes
    // that have no caption themselves. The two spaces in "Thumbnail  Settings" are part of the
    // expected text.
    const std::pair<const Control*, QString> named[] = {{&main.txtWidth, "Width"},
                                                        {&main.txtHeight, "Height"},
                                                        {&main.File1, "Files"},
                                                        {&main.Dir1, "Folders"},
                                                        {&main.Dir2, "Folders"},
                                                        {&main.Drive1, "Drives"},
                                                        {&main.Drive2, "Drives"},
                                                        {&main.lstScales, "Scale"},
                                                        {&main.cmdOK, "Next"},
                                                        {&main.cmdProcced, "Next"},
                                                        {&main.chkRatio, "Preserve Aspect Ratio"},
                                                        {&main.fraSettings, "Thumbnail  Settings"}};
    for (const auto& [c, name] : named)
        QCOMPARE(Testing::Widget(*c)->accessibleName(), name);
}

// A desktop ties the windows to the menu entry by the entry's file name (Wayland's app id) or by its StartupWMClass
// (the class of X11's WM_CLASS, which Qt takes from the application's name), and shows the entry's icon on them.
void TestStartUp::windowsAreTheMenuEntrysWithItsIcon() {
    ProgramFixture fx;
    frmMain& main = user::start();
    QFile file(QStringLiteral(RESOURCES_DIR "/org.quavrel.Thumbnailer.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;
    // Splits each line at its first equals sign only, so a value may contain more of them: "A=b=c"
    // gives the key A and the value "b=c". Group headings and blank lines have no sign and drop
    // out. A key that occurs twice keeps its last value, whatever group it is in.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.contains('='))
            entry.insert(line.section('=', 0, 0), line.section('=', 1));
    // Qt holds the desktop file's name without its ending, so the ending is added before
    // comparing.
    QCOMPARE(QGuiApplication::desktopFileName() + ".desktop", QFileInfo(file).fileName());
    QCOMPARE(QCoreApplication::applicationName(), entry.value("StartupWMClass"));
    // Qt answers the start-up notification when the first window is shown.
    QCOMPARE(entry.value("StartupNotify"), QString("true"));

    const QIcon icon = Testing::Widget(main)->windowIcon();
    for (int size : {16, 24, 32, 48}) {
        // The first arg() fills both places marked %1, so 16 gives the folder 16x16; the entry's
        // Icon value then becomes the file name.
        const QImage drawn(QStringLiteral(RESOURCES_DIR "/icons/%1x%1/%2.png").arg(size).arg(entry.value("Icon")));
        // An image that could not be loaded is null, so a missing size fails here and not in the
        // comparison below.
        QVERIFY(!drawn.isNull());
        // The ratio of 1.0 asks for exactly size x size pixels, whatever the screen's density.
        const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
        // Images in different formats never compare equal, so both are brought to one.
        // Premultiplied alpha also makes fully transparent pixels the same whatever colour they
        // carried.
        QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 qPrintable(QString("%1 px: shown %2 x %3").arg(size).arg(shown.width()).arg(shown.height())));
    }
}

// Writes pictures of the window's states beside the test program for people to look at. Apart from
// one pair of pixels, the test checks only that each step and each save succeeded.
void TestStartUp::screenshotsOfBothPages() {
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Photos/Holidays")));
    QVERIFY(QDir().mkpath(fx.hostPath("Archive")));
    // The mixed-case ending and the names outside ASCII are there to be seen in the file list.
    // They are converted from UTF-8 explicitly, as the source holds them in that encoding.
    for (const char* name : {"hopper.jpg", "Photo.JPG", "café.jpg"})
        QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", QString::fromUtf8(name)));
    QVERIFY(fx.copyFixture("images/gif/hopper.gif", QString::fromUtf8("日本.gif")));
    frmMain& main = user::start();
    QVERIFY(QTest::qWaitForWindowExposed(Testing::Widget(main)));
    const QString dir = QCoreApplication::applicationDirPath();
    QVERIFY(Testing::Widget(main)->grab().save(dir + "/mainwindow_selection.png"));
    QVERIFY(user::clickFile(main, "hopper.jpg"));
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, "hopper.jpg"));
    QVERIFY(Testing::Widget(main)->grab().save(dir + "/mainwindow_selection_preview.png"));
    user::click(main.cmdOK);
    QVERIFY(main.fraSettings.Visible());
    const QImage settings = Testing::Widget(main)->grab().toImage();
    QVERIFY(settings.save(dir + "/mainwindow_settings.png"));
    // The borderless manual panel shows no patch of its own: beside its controls it looks like the frame around it.
    QWidget* panel = Testing::Widget(main.picManually);
    // At 15 twips per pixel the panel is 2625 / 15 = 175 wide and 1725 / 15 = 115 high, so the
    // point is (172, 57) within it. The second point has the same x but lies 4 pixels above the
    // panel's top edge. Both are mapped to the window because the picture was taken of the whole
    // window.
    const QPoint inPanel = panel->mapTo(Testing::Widget(main), QPoint(panel->width() - 3, panel->height() / 2));
    const QPoint abovePanel = panel->mapTo(Testing::Widget(main), QPoint(panel->width() - 3, -4));
    QCOMPARE(settings.pixelColor(inPanel), settings.pixelColor(abovePanel));
    user::click(main.optScale);
    QVERIFY(Testing::Widget(main)->grab().save(dir + "/mainwindow_settings_scale.png"));
}

// Supplies main(), which creates the application object and runs all the tests in one process. The
// generated moc file has to be included after it because a class with Q_OBJECT is defined here and
// not in a header.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
