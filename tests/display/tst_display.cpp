// Windows that start centred sit in the middle of the screen with their frame counted, as a window manager frames
// them (the offscreen platform has no frames, so these run on a virtual X display with openbox).
#include "forms_testing.h"
#include "frmAbout.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace forms;

namespace {

bool framed(const QWidget* w) {
    return w->frameGeometry() != w->geometry();
}

// How far the middle of the window with its frame lies from the middle of the screen's free area, in pixels.
QPointF offCentre(const QWidget* w) {
    return QRectF(w->frameGeometry()).center() - QRectF(QGuiApplication::primaryScreen()->availableGeometry()).center();
}

bool centred(const QWidget* w) {
    const QPointF off = offCentre(w);
    return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
}

QString describe(const QWidget* w) {
    const QRect f = w->frameGeometry();
    return QString("frame %1 x %2 at %3, %4; off the centre by %5, %6")
        .arg(f.width())
        .arg(f.height())
        .arg(f.x())
        .arg(f.y())
        .arg(offCentre(w).x())
        .arg(offCentre(w).y());
}

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void windowsStartCentredWithTheirFrame_data();
    void windowsStartCentredWithTheirFrame();
    void windowCarriesTheMenuEntrysClassAndIcon();
    void firstWindowAnswersTheStartUpNotification_data();
    void firstWindowAnswersTheStartUpNotification();
};

void TestDisplay::windowsStartCentredWithTheirFrame_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "frmMain";
    QTest::newRow("export window, after the main window") << "frmExport";
    QTest::newRow("credits window, after the main window") << "frmAbout";
}

void TestDisplay::windowsStartCentredWithTheirFrame() {
    QFETCH(QString, window);
    ProgramFixture fx;
    frmMain& main = Instance<frmMain>();
    main.Load();
    QWidget* w = Testing::Widget(main);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY_WITH_TIMEOUT(framed(w), 5000);
    if (window != "frmMain") {
        main.Hide();
        if (window == "frmExport") {
            // With nothing selected, the export run that its loading starts is over at once.
            Instance<frmExport>().Load();
            w = Testing::Widget(Instance<frmExport>());
        } else {
            Instance<frmAbout>().Show();
            w = Testing::Widget(Instance<frmAbout>());
        }
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY_WITH_TIMEOUT(framed(w), 5000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(centred(w), qPrintable(describe(w)), 5000);
}

// What a window manager and a task bar read off the window: the class that the menu entry names as its
// StartupWMClass, and the program's icon in the sizes drawn for it.
void TestDisplay::windowCarriesTheMenuEntrysClassAndIcon() {
    ProgramFixture fx;
    frmMain& main = Instance<frmMain>();
    main.Load();
    QWidget* w = Testing::Widget(main);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QFile file(QStringLiteral(RESOURCES_DIR "/org.quavrel.Thumbnailer.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString desktopEntry = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch wmClass =
        QRegularExpression("^StartupWMClass=(.+)$", QRegularExpression::MultilineOption).match(desktopEntry);
    QVERIFY(wmClass.hasMatch());

    QProcess xprop;
    // Every size of the icon: the longest is above what xprop reads unless told.
    xprop.start("xprop", {"-len", "4000000", "-id", QString::number(w->winId()), "WM_CLASS", "_NET_WM_ICON"});
    QVERIFY(xprop.waitForFinished(10000));
    const QString shown = QString::fromUtf8(xprop.readAllStandardOutput());
    // WM_CLASS(STRING) = "display_tests", "QuavrelThumbnailer": the instance is the program's file name.
    QVERIFY2(shown.contains(QRegularExpression("WM_CLASS\\(STRING\\) = \"[^\"]+\", \"" +
                                               QRegularExpression::escape(wmClass.captured(1)) + "\"")),
             qPrintable(shown));
    for (int size : {16, 24, 32, 48})
        QVERIFY2(shown.contains(QString("Icon (%1 x %1)").arg(size)), qPrintable(shown.left(2000)));
}

void TestDisplay::firstWindowAnswersTheStartUpNotification_data() {
    QTest::addColumn<bool>("launchedWithNotification");
    QTest::newRow("started by a launcher that asks for it") << true;
    QTest::newRow("started without it") << false;
}

// The menu entry asks for start-up notification (StartupNotify=true): the launcher passes DESKTOP_STARTUP_ID and
// shows that the program is starting until the program says its first window is up, with a _NET_STARTUP_INFO
// message to the root window. The wizard, started as a launcher starts it, sends that message once its window
// shows, and none when nobody asked.
void TestDisplay::firstWindowAnswersTheStartUpNotification() {
    QFETCH(bool, launchedWithNotification);
    QProcess listener;
    listener.start("xev", {"-root", "-event", "property"});
    QVERIFY2(listener.waitForStarted(), "xev (x11-utils) is missing");
    QTest::qWait(300);
    QProcess wizard;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DESKTOP_STARTUP_ID");
    if (launchedWithNotification)
        env.insert("DESKTOP_STARTUP_ID", "quavrel-test-launch_TIME0");
    wizard.setProcessEnvironment(env);
    wizard.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-thumbnailer"));
    QVERIFY(wizard.waitForStarted());
    QString seen;
    // Until the window manager lists the wizard's window (its welcome box comes up over it), and a moment more.
    const bool listed = QTest::qWaitFor(
        [&] {
            seen += QString::fromUtf8(listener.readAllStandardOutput());
            return seen.contains("_NET_CLIENT_LIST");
        },
        15000);
    QTest::qWait(500);
    seen += QString::fromUtf8(listener.readAllStandardOutput());
    wizard.kill();
    wizard.waitForFinished();
    listener.kill();
    listener.waitForFinished();
    QVERIFY2(listed, qPrintable(seen.left(2000)));
    QCOMPARE(seen.contains("(_NET_STARTUP_INFO_BEGIN)"), launchedWithNotification);
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
