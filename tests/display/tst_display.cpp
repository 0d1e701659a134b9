// Windows that start centred sit in the middle of the screen with their frame counted, as a window manager frames
// them (the offscreen platform has no frames, so these run on a virtual X display with openbox).
#include "forms_testing.h"
#include "frmAbout.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"
#include "testworkers.h"
#include "wizard_state.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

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

// A user at the display, on an X connection of their own, as another program would be: what they do reaches the
// program through the X server and the window manager, while the program's thread is wherever it is.
class User {
public:
    User() : c_(xcb_connect(nullptr, nullptr)) {}
    ~User() { xcb_disconnect(c_); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The window manager's close box, asked for as a pager or a taskbar asks: openbox then sends WM_DELETE_WINDOW.
    void closeWindow(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2; // from a pager: a user's request
        xcb_send_event(c_, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        sync();
    }
    void click(QPoint global) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(global.x()),
                            int16_t(global.y()), 0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    // Until the server has taken the requests: a connection closed before may lose them.
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
};

// The entry number of a progress line ("3 of 8 (37 %)"), or 0.
int entryOf(const std::string& progress) {
    return progress.find(" of ") == std::string::npos ? 0 : std::atoi(progress.c_str());
}

// Sees, on the program's thread, the moment the program takes the window manager's close request from the X
// server, and what the export window shows then.
class CloseTaken : public QAbstractNativeEventFilter {
public:
    CloseTaken(const frmExport& window, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : window_(window), protocols_(protocols), delete_(deleteWindow) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~CloseTaken() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == protocols_ && client->data.data32[0] == delete_ && shown < 0) {
            shown = entryOf(window_.lblBar.Caption());
            waiting = Testing::Waiting();
        }
        return false;
    }
    int shown = -1; // the entry shown when the close was taken; 0 before the first
    bool waiting = false;

private:
    const frmExport& window_;
    xcb_atom_t protocols_, delete_;
};

// Pictures in C:\Photos, every other one slow to read, selected, at 50 % into C:\Thumbs.
QStringList slowPictures(frmMain& main, ProgramFixture& fx, int count) {
    QStringList names;
    QDir().mkpath(fx.hostPath("Photos"));
    QDir().mkpath(fx.hostPath("Thumbs"));
    modGlobals.BeginRebuild();
    for (int k = 0; k < count; ++k) {
        names << QString("p%1%2.bmp").arg(k).arg(k % 2 ? "_slow" : "");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(fx.hostPath("Photos/" + names.back()));
        modGlobals.AddImage(ImageEntry{"C:\\Photos\\", names.back().toStdString()});
    }
    main.fraBrowse.SetVisible(false);
    main.fraSettings.SetVisible(true);
    main.optScale.SetValue(true);
    main.lstScales.SetListIndex(4);
    main.Dir2.SetPath("C:\\Thumbs");
    return names;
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
    void welcomeBoxShowsItsWholeCaption();
    void closeBoxOfTheWindowManagerIsObeyedAtTheNextYield_data();
    void closeBoxOfTheWindowManagerIsObeyedAtTheNextYield();
    void clickWhileAPictureTakesLongIsActedOnAtTheNextYield();
    void clickWhileThePreviewWaitsIsActedOnAfterIt();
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

// The window manager writes the caption in the title bar between its icon and buttons: the box is wide enough for
// the caption in a bold title font and room for about four buttons as wide as the bar is high.
void TestDisplay::welcomeBoxShowsItsWholeCaption() {
    ProgramFixture fx;
    Testing::SetMessageResponder({});
    int width = 0, needed = 0;
    QString caption;
    QTimer look;
    look.setInterval(20);
    // The box is measured once the window manager has framed it, it is on the screen, and its frame has kept its
    // size for two looks: on a busy machine the frame's extents can come before the box's own size.
    QRect lastFrame;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !framed(box) || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        const QRect frame = box->frameGeometry();
        const bool settled = frame == lastFrame && frame.width() > 1;
        lastFrame = frame;
        if (!settled)
            return;
        look.stop();
        QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        title.setBold(true);
        const int bar = box->geometry().top() - box->frameGeometry().top();
        caption = box->windowTitle();
        needed = QFontMetrics(title).horizontalAdvance(caption) + 4 * bar;
        width = box->frameGeometry().width();
        box->done(QMessageBox::Ok);
    });
    look.start();
    Instance<frmMain>().Load();
    QCOMPARE(caption, QString("QuavrelThumbnailer"));
    QVERIFY2(width >= needed, qPrintable(QString("%1 pixels wide, %2 needed").arg(width).arg(needed)));
}

void TestDisplay::closeBoxOfTheWindowManagerIsObeyedAtTheNextYield_data() {
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 8; ++seed)
        QTest::addRow("close %d", seed) << seed;
}

// The close box, pressed at a moment drawn at random while pictures that take their time are exported: the
// program ends, never later than a yield after the one the user saw, and the thumbnails on the disk are those of
// the entries before it.
void TestDisplay::closeBoxOfTheWindowManagerIsObeyedAtTheNextYield() {
    QFETCH(int, seed);
    TestWorkers pool(2);
    ProgramFixture fx;
    frmMain& main = Instance<frmMain>();
    main.Load();
    const QStringList names = slowPictures(main, fx, 10);
    frmExport& w = Instance<frmExport>();
    const xcb_window_t window = xcb_window_t(Testing::Widget(w)->winId());
    User atoms;
    CloseTaken taken(w, atoms.atom("WM_PROTOCOLS"), atoms.atom("WM_DELETE_WINDOW"));

    // What the user sees, kept up to date at every turn of the program's thread.
    std::atomic<int> shown{0};
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { shown = entryOf(w.lblBar.Caption()); });
    watch.start();
    int shownAtEnd = -1;
    QStringList onDiskAtEnd;
    fx.onEnd([&] {
        shownAtEnd = entryOf(w.lblBar.Caption());
        onDiskAtEnd = QDir(fx.hostPath("Thumbs")).entryList(QDir::Files, QDir::Name);
    });
    QRandomGenerator random{quint32(seed)};
    const auto delay = std::chrono::milliseconds(random.bounded(200, 1500));
    std::atomic<int> shownAtClose{-1};
    std::thread user([&] {
        // The window is on the screen from the run's start; the close comes once something is shown in it.
        while (shown.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(delay);
        shownAtClose = shown.load();
        User().closeWindow(window);
    });
    QTest::mouseClick(Testing::Widget(main.cmdProcced), Qt::LeftButton);
    if (!fx.ended())
        QTRY_VERIFY_WITH_TIMEOUT(fx.ended(), 20000); // the run was over before the close came
    user.join();
    if (shownAtEnd == 0 || w.lblBar.Caption() == "Procedure Completed") {
        QCOMPARE(onDiskAtEnd.size(), names.size());
        return;
    }
    // The close takes its way through the window manager, which a busy machine may slow; once the program has
    // taken it, the yield it took it at ends the program.
    QVERIFY2(taken.shown >= 0, "the close request never reached the program");
    QVERIFY(!taken.waiting);
    QVERIFY2(shownAtEnd >= shownAtClose,
             qPrintable(QString("closed at entry %1, ended at %2").arg(shownAtClose.load()).arg(shownAtEnd)));
    QCOMPARE(shownAtEnd, taken.shown);
    QCOMPARE(onDiskAtEnd.size(), shownAtEnd - 1);
}

// Abort is clicked through the X server while the window waits for a picture whose reader takes until the time
// limit: the window goes on painting, and the click waits for the next yield, where its question comes.
void TestDisplay::clickWhileAPictureTakesLongIsActedOnAtTheNextYield() {
    TestWorkers pool(2, 6000);
    ProgramFixture fx;
    frmMain& main = Instance<frmMain>();
    main.Load();
    QDir().mkpath(fx.hostPath("Photos"));
    QDir().mkpath(fx.hostPath("Thumbs"));
    modGlobals.BeginRebuild();
    for (const char* name : {"a.bmp", "long.jpg", "b.bmp"}) {
        if (QString(name) == "long.jpg") {
            QFile f(fx.hostPath("Photos/long.jpg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("QUAVREL-TEST hang\n");
        } else {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(fx.hostPath(QString("Photos/") + name)));
        }
        modGlobals.AddImage(ImageEntry{"C:\\Photos\\", name});
    }
    main.fraBrowse.SetVisible(false);
    main.fraSettings.SetVisible(true);
    main.optScale.SetValue(true);
    main.lstScales.SetListIndex(4);
    main.Dir2.SetPath("C:\\Thumbs");
    frmExport& w = Instance<frmExport>();

    std::thread user;
    Testing::SetWaitHook([&] {
        if (user.joinable() || w.lblBar.Caption() != "1 of 3 (33 %)")
            return;
        QWidget* abort = Testing::Widget(w.cmdAbort);
        const QPoint at = abort->mapToGlobal(abort->rect().center());
        user = std::thread([at] { User().click(at); });
    });
    QString shownAtQuestion;
    fx.answerNext({vbNo});
    fx.onNextMessage([&] { shownAtQuestion = QString::fromStdString(w.lblBar.Caption()); });
    QTest::mouseClick(Testing::Widget(main.cmdProcced), Qt::LeftButton);
    Testing::SetWaitHook(nullptr);
    if (user.joinable())
        user.join();

    QVERIFY(!fx.ended());
    QCOMPARE(shownAtQuestion, QString("2 of 3 (66 %)"));
    QCOMPARE(QDir(fx.hostPath("Thumbs")).entryList(QDir::Files, QDir::Name),
             QStringList({"thumbnail_a.bmp", "thumbnail_b.bmp"}));
}

// The selection page's preview of a picture that is slow to read: Next, clicked while the page waits for it, is
// acted on once the preview is there, without the user having to do anything more.
void TestDisplay::clickWhileThePreviewWaitsIsActedOnAfterIt() {
    TestWorkers pool(1);
    ProgramFixture fx;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(fx.hostPath("a_slow.bmp")));
    frmMain& main = Instance<frmMain>();
    main.Load();
    QVERIFY(QTest::qWaitForWindowExposed(Testing::Widget(main)));
    QTRY_VERIFY_WITH_TIMEOUT(framed(Testing::Widget(main)), 5000);
    main.chkPreview.SetValue(1);
    auto* files = qobject_cast<QListWidget*>(Testing::Widget(main.File1));
    QVERIFY(files && files->count() == 1);
    const QPoint file = files->viewport()->mapToGlobal(files->visualItemRect(files->item(0)).center());
    QWidget* next = Testing::Widget(main.cmdOK);
    const QPoint nextAt = next->mapToGlobal(next->rect().center());
    std::thread user;
    bool waited = false;
    Testing::SetWaitHook([&] {
        if (waited)
            return;
        waited = true;
        user = std::thread([nextAt] { User().click(nextAt); });
    });
    {
        User clicking;
        clicking.click(file);
    }
    QTRY_VERIFY_WITH_TIMEOUT(waited, 5000);
    user.join();
    Testing::SetWaitHook(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(main.fraSettings.Visible(), 5000);
    QCOMPARE(modGlobals.SelectedCount, int16_t(1));
    QVERIFY(!main.imgPreview.GetPicture().IsNothing());
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
