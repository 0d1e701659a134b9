// Inside the forms run time: Qt is allowed here.
#pragma once

#include "files/hosttext.h"
#include "forms.h"
#include "forms_testing.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <deque>
#include <optional>

namespace forms::detail {

// A new control's widget, as the control's constructor receives it.
struct NewWidget {
    NewWidget(QWidget* w) : widget(w) {}
    QWidget* widget;
};

// A control's widget.
struct Peer {
    explicit Peer(QWidget* w) : widget(w), alive(w) {}
    QWidget* widget;
    // Cleared when the widget goes first, with the widget of its container.
    QPointer<QWidget> alive;
};

// The run time's way in to the insides of windows and controls.
struct Access {
    static QWidget* widget(const Control& c) { return c.peer_->widget; }
    static QWidget* widget(const Form& f);
    static Form::Impl& impl(const Form& f) { return *f.impl_; }
};

// The widget that holds a container's controls: the window's, a frame's or a picture box's own.
QWidget* containerWidget(const Container& c);

// The program's own state.
struct State {
    bool ended = false;
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> instances;
    std::vector<std::unique_ptr<Form>> graveyard;
    std::vector<Form*> loaded;
    // The files named on the command line, as the host gave them.
    std::vector<QString> commandArguments;
    // Above 0 while the program's thread waits and only paints (waitPainting): the handlers that the user's input
    // would run meanwhile are held, in order, for the next DoEvents.
    int holding = 0;
    std::deque<std::function<void()>> held;
    bool heldRunQueued = false;
    // Above 0 while the program's thread yields inside a run (DoEvents, waitPainting): its windows are painted at a
    // pace (PaintPacer in runtime.cpp).
    int pacing = 0;
};
State& state();

// What tests set through forms_testing.h to stand in for what they cannot wait for or must observe, and what the
// run time keeps for them to read back. In the program every hook is empty and changes nothing.
struct TestHooks {
    // Kept until they are set again, across Testing::Reset: a test harness sets them for its whole life.
    std::function<void()> endHook;
    std::function<int(const Testing::MessageRecord&)> responder;
    std::optional<std::pair<float, float>> twipsPerPixel;
    std::function<void(const std::string&, int)> helpLauncher;
    int modalWatchdogMs = 0;
    std::function<void(const std::string&)> modalExpired;
    // Set back by Testing::Reset.
    std::vector<Testing::MessageRecord> messages;
    double timeScale = 1.0;
    std::optional<std::vector<QString>> commandArguments; // in place of the program's own
    std::function<void()> waitHook;
    std::function<void(const std::vector<std::string>&)> lookAheadHook;
    long long bytesAheadAtMost = 0; // 0: the program's own bound
    // Told of each DoEvents.
    std::function<void()> yieldHook;
};
TestHooks& hooks();

// Holds a handler's call for the next DoEvents (or, outside the export run, for the event loop's next turn).
void holdHandler(std::function<void()> call);
// Runs the handlers held while the program's thread waited, in the order they came.
void runHeldHandlers();
// Runs `wait`, a call that blocks until what it waits for has happened, on a thread of its own, while this thread
// keeps the windows painted and answers the window system (a window manager's "are you alive", moves, exposes).
// The user's input is not handled meanwhile: mouse, keys and the close box stay queued, and any handler that
// something else would run is held, all for the next DoEvents. Called on any other thread, it just waits.
void waitPainting(const std::function<void()>& wait);

// Calls a handler on behalf of Qt. A handler that ended the program stops there; the caller carries on, and the
// next call into the run time from handler code throws again (checkEnded).
template <class F, class... A> void fire(const F& fn, A&&... args) {
    if (state().ended || !fn)
        return;
    if (state().holding > 0) {
        holdHandler([fn, ... held = std::decay_t<A>(args)]() mutable { fire(fn, held...); });
        return;
    }
    try {
        fn(std::forward<A>(args)...);
    } catch (const ProgramEnded&) {
    } catch (const std::exception& e) {
        // A handler let an error escape; the event loop must go on, so it stops here.
        qWarning("Unhandled error in an event handler: %s", e.what());
    }
}
inline void checkEnded() {
    if (state().ended)
        throw ProgramEnded{};
}

// The windows' UTF-8 strings as Qt text and back. A name that is not UTF-8 goes through both unchanged
// (files/hosttext.h); a widget is given files::Shown of it (shown() below does that).
inline QString qs(const std::string& s) {
    return files::ProgramText(s);
}
inline std::string ss(const QString& s) {
    return files::ProgramString(s);
}

QColor qcolor(const Color& c, const QWidget* w);
QFont qfont(const Font& f);
// A palette in which every role is set, so that nothing is inherited from the parent widget.
QPalette fullPalette(const QWidget* w);
void setForeground(QPalette& p, const QColor& c);
void setBackground(QPalette& p, const QColor& c);

// The texts the windows show, in the user's language (texts.cpp). A window's text is looked up in the window's
// context (its name), then in core's; the text itself is shown when there is no translation or none is loaded.
QString shown(const Form& owner, const std::string& text);
// The same for a message box, in the contexts of the loaded windows, the last loaded first.
QString shownInAnyWindow(const std::string& text);
// What a window gave a widget to show, kept as it was given, for the window to read back; the widget shows it in
// the user's language.
void keepSource(QWidget* w, const std::string& text);
std::string keptSource(const QWidget* w, const QString& otherwise);

Form* formOfWidget(const QWidget* w);
// Ends the modal show of a window, if one is running.
void quitModalLoop(Form* form);

// The program's paths (C:\...) and the host's.
std::optional<QString> toHostPath(const std::string& systemPath);
std::optional<std::string> toSystemPath(const QString& hostPath);

double screenDpiX();
double screenDpiY();

} // namespace forms::detail

namespace forms {

struct Picture::Data {
    QSize ownSize;
    QString format;
    // The pixels the picture was loaded with (decoded by a worker, at the size it was loaded for); the picture is
    // drawn from these alone and its file is never read again. Null when it was loaded without pixels, with the
    // failure in `noPixels`.
    QImage pixels;
    Failure noPixels;
    // The pixels at `size`: the loaded ones when they have that size, otherwise those stretched to it.
    QImage At(QSize size, Failure* failure) const;
};

// Forgets the pictures prepared ahead (the program ended, or a test starts afresh).
void forgetPreparedPictures();

namespace detail {

// A save of a picture box's image as the program's thread took it: everything the writer needs, on any thread.
struct PictureSave {
    QImage image; // shared with the box, no copy of the pixels; the box's next drawing copies them for itself
    QString hostPath;
    QString shownFolder; // the folder as the user knows it, for the reason of a failure
    double dpiX = 96, dpiY = 96;
};
// Writes it as SavePicture does; false with the failure.
bool writePictureSave(const PictureSave& save, Failure* failure);

// The saves written in turn (savequeue.cpp). Queues a save for the writing thread, or with no save a failure that
// is already known, told in its turn; waits first while the most saves allowed are still to be written.
void queuePictureSave(std::optional<PictureSave> save, Failure refused, std::function<void(const Failure&)> failed);
// Waits until every queued save is written or has failed; then `tell` runs, on this thread and in the order queued,
// the callbacks of the saves that failed, or else they are forgotten.
void settlePictureSaves(bool tell);
// The same, forgetting the failures, and the writing thread ends; the next save starts it again.
void stopPictureSaves();

} // namespace detail

} // namespace forms
