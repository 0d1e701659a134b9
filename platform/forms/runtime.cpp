#include "forms_p.h"

#include "desktop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {

namespace detail {

State& state() {
    static State s;
    return s;
}

TestHooks& hooks() {
    static TestHooks h;
    return h;
}

void holdHandler(std::function<void()> call) {
    state().held.push_back(std::move(call));
}

namespace {
// Outside the export run no DoEvents may come: the event loop's next turn runs what was held instead.
void queueHeldRun() {
    State& s = state();
    if (s.heldRunQueued || s.held.empty() || !QCoreApplication::instance())
        return;
    s.heldRunQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        state().heldRunQueued = false;
        // Inside another wait they stay held; its end asks for another turn.
        runHeldHandlers();
    });
}
} // namespace

void runHeldHandlers() {
    State& s = state();
    if (s.holding > 0 || s.held.empty())
        return;
    // Whatever a handler sees of the disk is as if every save asked for before it had been written.
    settlePictureSaves(true);
    while (!s.held.empty() && !s.ended && s.holding == 0) {
        std::function<void()> call = std::move(s.held.front());
        s.held.pop_front();
        call();
    }
}

namespace {
// While it lives, the program's thread yields inside a run, and its windows are painted at a pace (PaintPacer).
struct Pacing {
    Pacing() { ++state().pacing; }
    ~Pacing() { --state().pacing; }
    Pacing(const Pacing&) = delete;
    Pacing& operator=(const Pacing&) = delete;
};
} // namespace

void waitPainting(const std::function<void()>& wait) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        wait();
        return;
    }
    struct Holding {
        Holding() { ++state().holding; }
        ~Holding() { --state().holding; }
    } holding;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failed;
    std::thread waiter;
    try {
        waiter = std::thread([&] {
            try {
                wait();
            } catch (...) {
                failed = std::current_exception();
            }
            done.store(true);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to wait on: the wait is made here, without painting.
        wait();
        return;
    }
    if (hooks().waitHook)
        hooks().waitHook();
    // Only what keeps the windows painted and the window system answered; the user's input stays queued.
    if (!done.load()) {
        const Pacing pacing;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    waiter.join();
    if (state().holding == 1) {
        queueHeldRun();
        // The input kept back meanwhile is taken at the event loop's next turn: glib's dispatcher looks at the
        // window system only after a wake-up, and none may come before the user does something else.
        if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
            dispatcher->wakeUp();
    }
    if (failed)
        std::rethrow_exception(failed);
}

QColor qcolor(const Color& c, const QWidget* w) {
    if (!c.system)
        return QColor(c.r, c.g, c.b);
    const QPalette p = w ? QApplication::palette(w) : QApplication::palette();
    switch (c.role) {
    case 0:
        return p.color(QPalette::Base);
    case 1:
        return p.color(QPalette::Text);
    default:
        return p.color(QPalette::Button);
    }
}

QFont qfont(const Font& f) {
    QFont q(QString::fromStdString(f.face));
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

QPalette fullPalette(const QWidget* w) {
    QPalette p = QApplication::palette(w);
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            if (role == QPalette::NoRole)
                continue;
            p.setColor(group, role, p.color(group, role));
        }
    return p;
}

void setForeground(QPalette& p, const QColor& c) {
    for (auto g : {QPalette::Active, QPalette::Inactive})
        for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, c);
}

void setBackground(QPalette& p, const QColor& c) {
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto r : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(g, r, c);
}

double screenDpiX() {
    if (hooks().twipsPerPixel)
        return 1440.0 / hooks().twipsPerPixel->first;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double screenDpiY() {
    if (hooks().twipsPerPixel)
        return 1440.0 / hooks().twipsPerPixel->second;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

Form* liveInstance(std::type_index type) {
    for (auto& [t, f] : state().instances)
        if (t == type)
            return f.get();
    return nullptr;
}

void adoptInstance(std::type_index type, std::unique_ptr<Form> form) {
    state().instances.emplace_back(type, std::move(form));
}

// Called by Form::Unload: the window object may still be running the handler that unloaded it, so it is kept
// until the program ends, and the next use of its class creates a fresh one.
void retireInstance(Form* form) {
    auto& inst = state().instances;
    auto it = std::find_if(inst.begin(), inst.end(), [form](auto& e) { return e.second.get() == form; });
    if (it != inst.end()) {
        state().graveyard.push_back(std::move(it->second));
        inst.erase(it);
    }
}

int keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space)
        return k;
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        return k & 0xFFFF;
    }
}

int shiftOf(const QKeyEvent* e) {
    int s = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        s |= 1;
    if (e->modifiers() & Qt::ControlModifier)
        s |= 2;
    if (e->modifiers() & Qt::AltModifier)
        s |= 4;
    return s;
}

// While the program's thread yields inside a run, its windows are painted at most once in kPaintEveryMs: an export
// of small pictures yields a few hundred times a second, painting each state of the window took a third of the
// thread's time, and the next picture waited for it. A paint asked for sooner is put off to the interval's end, so
// the last state is always shown; the user sees no difference at that pace. Outside a run every paint comes at once.
constexpr int kPaintEveryMs = 15;

class PaintPacer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || state().pacing == 0 || !watched->isWidgetType())
            return false;
        if (!lastPaint_.isValid() || lastPaint_.elapsed() >= kPaintEveryMs) {
            lastPaint_.start();
            return false;
        }
        // The window asks for no other paint until this one comes (Qt sends one request at a time), so it is asked
        // again at the interval's end.
        if (!putOff_.contains(watched))
            putOff_.append(QPointer<QObject>(watched));
        if (timer_ == 0)
            timer_ = startTimer(std::max(1, int(kPaintEveryMs - lastPaint_.elapsed())));
        return true;
    }

protected:
    // Its own timer, not one of Qt's single shots, so that the yield can tell it from a timer of the program's.
    void timerEvent(QTimerEvent*) override {
        killTimer(timer_);
        timer_ = 0;
        for (const QPointer<QObject>& window : std::exchange(putOff_, {}))
            if (window)
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }

private:
    QElapsedTimer lastPaint_;
    QList<QPointer<QObject>> putOff_;
    int timer_ = 0;
};

PaintPacer& paintPacer() {
    static PaintPacer* pacer = new PaintPacer;
    return *pacer;
}

// Gives each window with key preview its key first. A key press travels from the focused widget up to its
// window when nobody takes it; the window sees it once, at its first stop.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == last_ && lastReceiver_ && w != lastReceiver_ && w->isAncestorOf(lastReceiver_))
            return false;
        last_ = key;
        lastReceiver_ = w;
        Form* form = formOfWidget(w->window());
        if (!form || !form->KeyPreview() || !form->KeyDown)
            return false;
        int16_t code = int16_t(keyCodeOf(key));
        fire(form->KeyDown, code, int16_t(shiftOf(key)));
        return false;
    }

private:
    const QKeyEvent* last_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

} // namespace detail

using namespace detail;

namespace {
void CloseWindowsOnEndRequests();
} // namespace

void InitRuntime() {
    static bool done = false;
    if (done || !qApp)
        return;
    done = true;
    // Texts with numbers always use the full stop, whatever the user's locale; only the language follows it.
    std::setlocale(LC_NUMERIC, "C");
    // The windows name the classic fonts; on this system their look-alikes stand in.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue", "Comic Relief", "DejaVu Sans"});
    qApp->installEventFilter(new KeyPreviewFilter);
    qApp->installEventFilter(&paintPacer());
    // The windows are the menu entry's, with its icon, and speak the user's language.
    desktop::Identify();
    desktop::UseLanguage();
    // The program ends only through End(): a window that hides is not a window that closes.
    QApplication::setQuitOnLastWindowClosed(false);
    CloseWindowsOnEndRequests();
}

const std::string& AppTitle() {
    static const std::string title = "QuavrelThumbnailer";
    return title;
}

void End() {
    State& s = state();
    if (!s.ended) {
        // Every thumbnail asked for before the end is on the disk, whole, when the program ends; none after it.
        settlePictureSaves(false);
        s.ended = true;
        // What the user did while the program waited is not acted on any more.
        s.held.clear();
        // Nothing prepared ahead is loaded any more; the pool's workers write nothing, so nothing is left to stop.
        forgetPreparedPictures();
        for (auto& [t, f] : s.instances) {
            if (QWidget* w = Access::widget(*f))
                w->hide();
            quitModalLoop(f.get());
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        if (hooks().endHook)
            hooks().endHook();
        else
            QCoreApplication::exit(0);
    }
    throw ProgramEnded{};
}

bool Ended() {
    return state().ended;
}

namespace {
// SIGTERM and SIGHUP (a session that ends, `kill`) close the program's windows as their close boxes would: a run
// in progress ends at its next yield with every thumbnail so far written and named, and nothing half written is
// left. The handler only writes to a socket; the windows are closed on the program's thread. A second signal before
// the program's thread has taken the first ends the program at once, as without the handler.
int endRequests[2] = {-1, -1};

void OnEndRequest(int signal) {
    const char byte = char(signal);
    (void)!::write(endRequests[1], &byte, 1);
    std::signal(signal, SIG_DFL);
}

void ArmEndRequests() {
    struct sigaction action {};
    action.sa_handler = OnEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void CloseWindowsOnEndRequests() {
    if (endRequests[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, endRequests) != 0)
        return;
    auto* notifier = new QSocketNotifier(endRequests[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        if (::read(endRequests[0], bytes, sizeof bytes) <= 0)
            return; // woken with nothing to read
        ArmEndRequests();
        // The topmost first: a message box answers as its close box does, then the window under it.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if ((*it)->isVisible())
                (*it)->close();
    });
    ArmEndRequests();
}
} // namespace

int RunProgram(int& argc, char** argv, const std::function<void()>& loadStartWindow) {
    QApplication app(argc, argv);
    InitRuntime();
    // What is left after Qt took its own options, each by its bytes: a file's name need not be UTF-8.
    state().commandArguments.clear();
    for (int i = 1; i < argc; ++i)
        state().commandArguments.push_back(files::HostText(argv[i]));
    fire(loadStartWindow);
    int code = 0;
    if (!Ended())
        code = QApplication::exec();
    Testing::Reset();
    return code;
}

namespace {
// Events that only lay out and paint the windows: nothing of the program runs for them.
bool OnlyPaints(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildPolished:
    case QEvent::Resize:
    case QEvent::Move:
        return true;
    default:
        return false;
    }
}

// While a yield only paints, the saves asked for go on being written; before the first event that may run a
// handler (a click, a key, the close box, a timer) they are all written, so that whatever a handler sees of the
// disk is as if every save had been written when it was asked for.
class SettleBeforeHandlers : public QObject {
public:
    SettleBeforeHandlers() { QCoreApplication::instance()->installEventFilter(this); }
    ~SettleBeforeHandlers() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The paint put off to its pace is a paint too.
        if (!settled_ && !OnlyPaints(event->type()) && watched != &paintPacer()) {
            settled_ = true;
            settlePictureSaves(true);
        }
        return false;
    }

private:
    bool settled_ = false;
};
} // namespace

void DoEvents() {
    if (hooks().yieldHook)
        hooks().yieldHook();
    checkEnded();
    // First what the user did while the program waited (a press that came through the accessibility bus, say).
    runHeldHandlers();
    checkEnded();
    {
        SettleBeforeHandlers settle;
        // Every event that came from the window system is taken now: without a wake-up, an event read in while
        // the last pass was running may wait for the next one to come (glib's dispatcher sees only wake-ups).
        if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
            dispatcher->wakeUp();
        const Pacing pacing;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    checkEnded();
}

std::vector<Form*> LoadedForms() {
    return state().loaded;
}

float Screen::TwipsPerPixelX() {
    return float(1440.0 / screenDpiX());
}
float Screen::TwipsPerPixelY() {
    return float(1440.0 / screenDpiY());
}

std::string App::Path() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (auto p = toSystemPath(dir))
        return *p;
    return ss(QDir::toNativeSeparators(dir));
}

std::string App::DataPath(const std::string& fileName) {
    const QDir program(QCoreApplication::applicationDirPath());
    const QString name = qs(fileName);
    if (!QFileInfo(program.filePath(name)).isFile()) {
        const QDir share(QDir::cleanPath(program.filePath(QStringLiteral(PROGRAM_SHARE_DIR))));
        if (QFileInfo(share.filePath(name)).isFile()) {
            if (auto p = toSystemPath(share.path()))
                return *p;
        }
    }
    return Path();
}

std::vector<std::string> App::CommandArguments() {
    std::vector<std::string> files;
    const std::vector<QString>& arguments =
        hooks().commandArguments ? *hooks().commandArguments : state().commandArguments;
    for (const QString& argument : arguments) {
        struct stat st {};
        if (::stat(files::HostBytes(argument).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (auto p = toSystemPath(QDir::cleanPath(files::AbsoluteHostPath(argument))))
            files.push_back(*p);
    }
    return files;
}

int MsgBox(const std::string& prompt, int style) {
    return MsgBox(prompt, style, std::string());
}

namespace {
// The room a window manager's title bar wants for a caption: the caption in a bold title font, between the bar's
// icon and its buttons (up to three, each about as wide as the bar is high) with a little room at the ends. The
// window manager's own font is not known to the program; a bold one is at least as wide as the usual ones.
int CaptionRoom(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 5 * bar;
}

// A message box at least as wide as its caption needs, so that the window manager shows the caption whole; Qt
// sizes the box to its text alone (and a title of its own font) whenever it lays the box out.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Without an icon the text starts at the box's margin: Qt keeps an indent there as if an icon stood beside it.
    void dropIndentWithoutIcon() {
        if (icon() != QMessageBox::NoIcon)
            return;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid)
            return;
        for (int i = grid->count() - 1; i >= 0; --i) {
            QLayoutItem* item = grid->itemAt(i);
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (item->spacerItem() && column == 0 && row == 0) {
                grid->removeItem(item);
                delete item;
            }
        }
        // The text then spans the emptied column too, so that it starts where the buttons' row does.
        if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            grid->removeWidget(text);
            grid->addWidget(text, 0, 0, 1, 2);
        }
    }

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        widenToCaption();
    }
    bool event(QEvent* e) override {
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest)
            widenToCaption();
        return handled;
    }

private:
    void widenToCaption() {
        const int wanted =
            std::min(CaptionRoom(windowTitle()), screen() ? screen()->availableGeometry().width() : 1 << 14);
        if (!isVisible() || width() >= wanted)
            return;
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted)
                                                         : layout()->totalMinimumSize().height();
        // Widened about its middle, so that it stays centred over the window it belongs to.
        const int grown = wanted - width();
        setFixedSize(wanted, height);
        move(x() - grown / 2, y());
    }
};

QMessageBox::Icon IconOf(int style) {
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int MsgBox(const std::string& prompt, int style, const std::string& details) {
    checkEnded();
    TestHooks& h = hooks();
    Testing::MessageRecord rec{prompt, style, AppTitle(), details, ss(shownInAnyWindow(prompt))};
    h.messages.push_back(rec);
    const bool yesNo = (style & 7) == vbYesNo;
    int answer = vbOK;
    if (h.responder) {
        answer = h.responder(rec);
    } else {
        MessageBox box(QApplication::activeWindow());
        box.setWindowTitle(qs(AppTitle()));
        // The prompt's line breaks are CR LF pairs; the box wants plain line feeds.
        QString text = qs(rec.shown);
        text.replace("\r\n", "\n");
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        // What the box says can be selected and copied.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (!details.empty())
            box.setDetailedText(files::Shown(qs(details)).replace("\r\n", "\n"));
        box.setIcon(IconOf(style));
        if (yesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        box.dropIndentWithoutIcon();
        box.setWindowModality(Qt::ApplicationModal);
        const int r = box.exec();
        answer = r == QMessageBox::Yes ? vbYes : r == QMessageBox::No ? vbNo : vbOK;
        if (yesNo && answer == vbOK)
            answer = vbNo;
    }
    checkEnded();
    return answer;
}

namespace Testing {
const std::vector<MessageRecord>& Messages() {
    return hooks().messages;
}
void SetMessageResponder(std::function<int(const MessageRecord&)> responder) {
    hooks().responder = std::move(responder);
}
void SetEndHook(std::function<void()> hook) {
    hooks().endHook = std::move(hook);
}
void SetTwipsPerPixel(float x, float y) {
    hooks().twipsPerPixel = std::make_pair(x, y);
}
void SetCommandArguments(std::vector<std::string> hostPaths) {
    std::vector<QString>& arguments = hooks().commandArguments.emplace();
    for (const std::string& p : hostPaths)
        arguments.push_back(files::HostText(p));
}
void SetTimeScale(double factor) {
    hooks().timeScale = factor;
}
void SetModalWatchdog(int ms, std::function<void(const std::string&)> expired) {
    hooks().modalWatchdogMs = ms;
    hooks().modalExpired = std::move(expired);
}
std::string SetLanguage(const std::string& locale) {
    return ss(desktop::UseLanguage(QLocale(qs(locale))));
}
void SetWaitHook(std::function<void()> hook) {
    hooks().waitHook = std::move(hook);
}
bool Waiting() {
    return state().holding > 0;
}
void SetYieldHook(std::function<void()> hook) {
    hooks().yieldHook = std::move(hook);
}
void SetHelpLauncher(std::function<void(const std::string&, int)> launcher) {
    hooks().helpLauncher = std::move(launcher);
}
QWidget* Widget(const Control& control) {
    return Access::widget(control);
}
QWidget* Widget(const Form& form) {
    return Access::widget(form);
}
void Reset() {
    State& s = state();
    forgetPreparedPictures();
    // Nothing is left to write and the writing thread has ended (none is left for the static objects' end either);
    // the windows whose callbacks were waiting go next.
    stopPictureSaves();
    // Windows go first, while the hooks they may call still exist.
    std::vector<std::unique_ptr<Form>> forms;
    for (auto& [t, f] : s.instances)
        forms.push_back(std::move(f));
    s.instances.clear();
    for (auto& f : s.graveyard)
        forms.push_back(std::move(f));
    s.graveyard.clear();
    s.loaded.clear();
    forms.clear();
    s.ended = false;
    s.held.clear();
    s.commandArguments.clear();
    TestHooks& h = hooks();
    h.messages.clear();
    h.timeScale = 1.0;
    h.commandArguments.reset();
    h.waitHook = nullptr;
    h.lookAheadHook = nullptr;
    h.bytesAheadAtMost = 0;
    h.yieldHook = nullptr;
}
} // namespace Testing

} // namespace forms
