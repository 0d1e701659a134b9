// The credits window that "Thanx !" opens: its texts, the address that can be copied, the countdown that ends the
// program, and the ways to end it sooner.
#include "exportsetup.h"

#include "frmAbout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

using namespace forms;
using namespace exporttest;

namespace {

// An export of nothing reaches the finished state at once; its "Thanx !" opens the credits window.
frmAbout& openCredits(ProgramFixture& fx) {
    // The caller's fixture must exist before this runs: it answers the welcome box that comes up
    // while the main window loads.
    frmMain& main = startProgram();
    // With an empty name list no AddImage follows BeginRebuild, so no picture has to be written to
    // the disk for this.
    selectPictures(main, fx, "Photos", {});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    pressNext(main);
    // The export window's cmdAbort does double duty: once the run is over, the same button opens
    // the credits. The click therefore has to come after pressNext.
    QTest::mouseClick(Testing::Widget(Instance<frmExport>().cmdAbort), Qt::LeftButton);
    return Instance<frmAbout>();
}

// Looks only at forms that are still loaded; with none loaded the answer is true.
bool everyWindowHidden() {
    for (Form* f : LoadedForms())
        if (f->IsVisible())
            return false;
    return true;
}

// The project's address, as the package and its AppStream metadata for software centres give it.
const char* const kAddress = "https://quavrel.org/thumbnailer/";

// Gives an empty string when the file can't be opened or has no such element, so the comparison
// with kAddress fails instead of passing unnoticed.
QString MetainfoHomepage() {
    QFile f(QStringLiteral(SOURCE_DIR "/resources/org.quavrel.Thumbnailer.metainfo.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString xml = QString::fromUtf8(f.readAll());
    const QString start = QStringLiteral("<url type=\"homepage\">");
    const qsizetype at = xml.indexOf(start);
    // Takes what lies between the opening tag and the next '<': from <url type="homepage">X</url>
    // it returns X. The tag is matched as plain text, so another attribute order or other quotes
    // would not be found.
    return at < 0 ? QString() : xml.mid(at + start.size()).section(QLatin1Char('<'), 0, 0);
}

} // namespace

// Each test makes a ProgramFixture of its own before it calls openCredits, so no count or window
// state carries over. endsAtOnce runs once for each row of endsAtOnce_data.
class TestCredits : public QObject {
    Q_OBJECT
private slots:
    void showsTheCreditsTheAddressAndTheLogo();
    void addressCanBeCopiedButNotChanged();
    void eachTickCountsDownByOne();
    void countdownEndsTheProgramAfterTenTicks();
    void endsAtOnce_data();
    void endsAtOnce();
    void helpKeyLeavesTheCountGoing();
};

void TestCredits::showsTheCreditsTheAddressAndTheLogo() {
    ProgramFixture fx;
    frmAbout& w = openCredits(fx);

    QVERIFY(w.IsVisible());
    QCOMPARE(w.Caption(), std::string("Brelvanta - Thumbnailer"));
    QCOMPARE(w.Label2.Caption(), std::string("10"));
    QCOMPARE(w.Label1.Caption(), std::string("Thanx for using our thumbnailer! Watch this URL for more free stuff from "
                                             "the friendly folks at Brelvanta.\r\n\r\nPellorin\r\nBrelvanta"));
    // The caption keeps its \r\n pairs while the widget's text has plain \n. A \r left over would
    // stay at the end of a split line and fail the comparison.
    auto* credits = static_cast<QLabel*>(Testing::Widget(w.Label1));
    QCOMPARE(credits->text().split('\n'),
             QStringList({"Thanx for using our thumbnailer! Watch this URL for more free stuff from the friendly "
                          "folks at Brelvanta.",
                          "", "Pellorin", "Brelvanta"}));
    QVERIFY(credits->wordWrap());
    QVERIFY(credits->alignment() & Qt::AlignHCenter);
    // The width stays; the height follows the wrapped text, well past one line.
    QCOMPARE(w.Label1.Width(), 4155.0);
    QCOMPARE(w.Label1.Top(), 3060.0);
    // Heights of controls are in twips, 15 to a pixel. The caption's own breaks make four lines,
    // so more than four line heights means that the long first sentence has wrapped.
    QVERIFY(w.Label1.Height() > 4 * QFontMetrics(credits->font()).height() * 15);
    QCOMPARE(credits->palette().color(QPalette::WindowText), QColor(192, 192, 255));
    QCOMPARE(Testing::Widget(w.Label2)->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QCOMPARE(w.Label2.GetFont().size, 24.0);

    auto* address = static_cast<QLineEdit*>(Testing::Widget(w.Text1));
    QCOMPARE(address->text(), QString(kAddress));
    QCOMPARE(MetainfoHomepage(), QString(kAddress));
    // Read-only but still enabled: a disabled box would take no focus, and its text could not be
    // selected for copying.
    QVERIFY(address->isReadOnly());
    QVERIFY(address->isEnabled());
    QVERIFY(address->alignment() & Qt::AlignHCenter);
    QCOMPARE(address->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(address->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(address->accessibleName(), QString("Web address"));
    QCOMPARE(Testing::Widget(w.Image1)->accessibleName(), QString("Logo"));

    // The logo stretched over the picture's whole place (4605 x 3480 twips), so not kept square.
    const QImage shown = Testing::Widget(w.Image1)->grab().toImage();
    // 4605 / 15 = 307 and 3480 / 15 = 232 pixels.
    QCOMPARE(shown.size(), QSize(307, 232));
    // The logo built into the program, as resources/logo.bmp holds it.
    const QImage builtIn(":/pictures/logo");
    QCOMPARE(builtIn.size(), QSize(49, 49));
    const QImage logo = builtIn.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The four corners, the middle and a point left of it. A logo kept square would be at most 232
    // pixels wide and could not reach both x = 0 and x = 306. The tolerance of 48 per channel
    // leaves room for differences in smoothing.
    for (QPoint p : {QPoint(0, 0), QPoint(306, 0), QPoint(0, 231), QPoint(306, 231), QPoint(153, 116), QPoint(60, 116)})
        QVERIFY2(near(shown.pixelColor(p), logo.pixelColor(p), 48),
                 qPrintable(shown.pixelColor(p).name() + " for " + logo.pixelColor(p).name()));
}

void TestCredits::addressCanBeCopiedButNotChanged() {
    ProgramFixture fx;
    frmAbout& w = openCredits(fx);
    QWidget* box = Testing::Widget(w.Text1);
    box->setFocus();

    QTest::keyClicks(box, "xyz");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(w.Text1.Text(), std::string(kAddress));

    // Emptied first, so that the address found afterwards can only come from this copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kAddress));
}

void TestCredits::eachTickCountsDownByOne() {
    ProgramFixture fx;
    frmAbout& w = openCredits(fx);
    QCOMPARE(w.Timer1.Interval(), 1000);

    // Numbers below ten carry a leading blank, unlike the "10" the window starts with. Nine ticks
    // lead from 10 to 1 without ending the program.
    for (const char* expected : {" 9", " 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}) {
        w.Timer1_Timer();
        QCOMPARE(w.Label2.Caption(), std::string(expected));
        QVERIFY(!fx.ended());
    }
    // The tenth tick ends the program, which can surface here as ProgramEnded because the handler
    // is called directly. It is caught so that the final state can be checked.
    try {
        w.Timer1_Timer();
    } catch (const ProgramEnded&) {
    }
    QCOMPARE(w.Label2.Caption(), std::string(" 0"));
    QVERIFY(fx.ended());
    QVERIFY(everyWindowHidden());
}

void TestCredits::countdownEndsTheProgramAfterTenTicks() {
    ProgramFixture fx;
    // Set before the window opens and its timer starts: ten ticks of 1000 ms would take 10 s, past
    // the 5 s limit below.
    Testing::SetTimeScale(0.01);
    frmAbout& w = openCredits(fx);
    int ticks = 0;
    // A copy of the program's handler, taken before Tick is replaced; calling w.Timer1.Tick from
    // inside the wrapper would call the wrapper again without end.
    const auto countdown = w.Timer1.Tick;
    w.Timer1.Tick = [&] {
        ++ticks;
        countdown();
    };
    // No tick has run before the wrapper was in place, so the ten counted below are the whole
    // countdown.
    QCOMPARE(w.Label2.Caption(), std::string("10"));

    QTRY_VERIFY_WITH_TIMEOUT(fx.ended(), 5000);
    QCOMPARE(ticks, 10);
    QCOMPARE(w.Label2.Caption(), std::string(" 0"));
    QVERIFY(everyWindowHidden());
}

void TestCredits::endsAtOnce_data() {
    QTest::addColumn<QString>("how");
    // How often the credits window's own unload handler runs: only when the user closes that window itself.
    QTest::addColumn<int>("creditsUnloads");
    QTest::newRow("click on the logo") << "logo" << 0;
    QTest::newRow("close box") << "close" << 1;
    QTest::newRow("last tick of the count") << "count" << 0;
}

void TestCredits::endsAtOnce() {
    QFETCH(QString, how);
    QFETCH(int, creditsUnloads);
    ProgramFixture fx;
    frmAbout& w = openCredits(fx);
    // Every window is unloaded in load order, and unloading the main window, the first, ends the program: the
    // export and credits windows are never reached, so none of their unload handlers runs.
    frmExport& exportWindow = Instance<frmExport>();
    int exportUnloads = 0, aboutUnloads = 0;
    // The wrappers count and then call the program's own handlers, so the way the program ends
    // stays the same.
    const auto exportUnload = exportWindow.FormUnload;
    exportWindow.FormUnload = [&] {
        ++exportUnloads;
        exportUnload();
    };
    const auto aboutUnload = w.FormUnload;
    w.FormUnload = [&] {
        ++aboutUnloads;
        aboutUnload();
    };

    if (how == "close") {
        Testing::Widget(w)->close();
    } else if (how == "logo") {
        QTest::mouseClick(Testing::Widget(w.Image1), Qt::LeftButton);
    } else {
        // The count is carried in the label's caption: set to " 1", a single tick takes it to
        // zero.
        w.Label2.SetCaption(" 1");
        try {
            w.Timer1_Timer();
        } catch (const ProgramEnded&) {
        }
    }

    QVERIFY(fx.ended());
    QCOMPARE(exportUnloads, 0);
    QCOMPARE(aboutUnloads, creditsUnloads);
    if (how != "count")
        QCOMPARE(w.Label2.Caption(), std::string("10"));
    QVERIFY(everyWindowHidden());
    QCOMPARE(fx.messages().size(), size_t(1)); // the welcome box only
}

void TestCredits::helpKeyLeavesTheCountGoing() {
    ProgramFixture fx;
    frmAbout& w = openCredits(fx);
    // One tick first, so that a help key that restarted the count would show as "10" instead of "
    // 9".
    w.Timer1_Timer();

    // F1 goes to the window itself and Ctrl+F1 to the address box; both must arrive as help
    // requests, even from the read-only box.
    QTest::keyClick(Testing::Widget(w), Qt::Key_F1);
    QTest::keyClick(Testing::Widget(w.Text1), Qt::Key_F1, Qt::ControlModifier);

    QCOMPARE(fx.helpRequests(), 2);
    QCOMPARE(w.Label2.Caption(), std::string(" 9"));
    QVERIFY(w.Timer1.Enabled());
    // Timer1 being enabled does not show that the count still works, so one more tick has to bring
    // it from 9 to 8.
    w.Timer1_Timer();
    QCOMPARE(w.Label2.Caption(), std::string(" 8"));
    QVERIFY(!fx.ended());
}

QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
