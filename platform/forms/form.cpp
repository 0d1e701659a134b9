#include "forms_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace forms {
namespace detail {
void retireInstance(Form* form);
}
using namespace detail;

namespace {

struct Figure {
    QPointF a, b; // pixels
    QColor color;
    int width;
    LineKind kind;
};

void paintFigure(QPainter& p, const Figure& f) {
    QPen pen(f.color, f.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    switch (f.kind) {
    case LineKind::Line:
        p.drawLine(f.a, f.b);
        break;
    case LineKind::Box:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(f.a, f.b).normalized());
        break;
    case LineKind::BoxFilled:
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(f.a, f.b).normalized(), f.color);
        break;
    }
}

class FormWidget : public QWidget {
public:
    explicit FormWidget(Form* form) : form_(form) { setAttribute(Qt::WA_DeleteOnClose, false); }

    Form* form_;
    std::vector<Figure> figures;
    // Set when the program asks for a repaint; a repaint the window system asks for (the window was covered)
    // forgets what was drawn, since drawings on a window are not kept.
    bool ownRepaint = false;

    void requestRepaint() {
        ownRepaint = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!ownRepaint)
            figures.clear();
        ownRepaint = false;
        if (figures.empty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const Figure& f : figures)
            paintFigure(p, f);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (Ended() || !form_->IsLoaded()) {
            hide();
            return;
        }
        // While the program waits, the close is obeyed at the next DoEvents, as the rest of the user's input is.
        auto unload = [form = form_] {
            try {
                form->Unload();
            } catch (const ProgramEnded&) {
            }
        };
        if (state().holding > 0)
            holdHandler(unload);
        else
            unload();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!form_->MouseMove)
            return;
        const int16_t buttons = int16_t(e->buttons() & 7);
        const float x = float(e->position().x() * form_->Container::fromPixelsX(1));
        const float y = float(e->position().y() * form_->Container::fromPixelsY(1));
        fire(form_->MouseMove, buttons, int16_t(0), x, y);
    }
    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = e->button() == Qt::LeftButton;
        QWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            fire(form_->Click);
        pressed_ = false;
    }

private:
    bool pressed_ = false;
};

void bringToFront(QWidget* w) {
    // The offscreen platform used by the tests cannot raise windows and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
    w->activateWindow();
}

// The frame that the window system last put around one of our windows. A window that has not been on screen yet has
// no frame, so a window about to open is centred as if it had this one.
QMargins lastFrameMargins;

QMargins frameMarginsOf(const QWidget* w) {
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Puts the window with a frame of these margins in the middle of its screen's available area.
void centreOnScreen(QWidget* w, const QMargins& frame) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect outer = QRect(QPoint(0, 0), w->size()).marginsAdded(frame);
    outer.moveCenter(screen->availableGeometry().center());
    // A window's position is that of its frame.
    w->move(outer.topLeft());
}

// The first window opens before its frame is known: once the window system has framed it, a frame other than the
// one it was centred with centres it again. Without a frame (no window manager, the offscreen platform) it stays.
class CentreWithFrame : public QObject {
public:
    CentreWithFrame(QWidget* w, QMargins assumed) : QObject(w), assumed_(assumed) {
        // Long after any window manager has framed the window; later moves are the user's.
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Move && event->type() != QEvent::Resize && event->type() != QEvent::Show)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const QMargins frame = frameMarginsOf(w);
        if (frame.isNull())
            return false;
        lastFrameMargins = frame;
        if (frame != assumed_)
            centreOnScreen(w, frame);
        w->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QMargins assumed_;
};

} // namespace

struct Form::Impl {
    QPointer<FormWidget> widget;
    float currentX = 0, currentY = 0;
    int drawWidth = 1;
    QEventLoop* modalLoop = nullptr;
};

Form* detail::formOfWidget(const QWidget* w) {
    if (auto* fw = dynamic_cast<const FormWidget*>(w))
        return fw->form_;
    return nullptr;
}

Form::Form(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    InitRuntime();
    impl_->widget = new FormWidget(this);
    impl_->widget->setObjectName(QString::fromStdString(name_));
    impl_->widget->setFont(qfont(font_));
    impl_->widget->setMouseTracking(true);
}

Form::~Form() {
    for (Timer* t : timers_)
        t->ownerGone();
    auto& loaded = state().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
    if (impl_->modalLoop)
        impl_->modalLoop->exit();
    // Controls are members of the window class and are already gone, and their widgets with them.
    delete impl_->widget.data();
}

QWidget* Access::widget(const Form& f) {
    return f.impl_->widget;
}

QWidget* detail::containerWidget(const Container& c) {
    if (const auto* form = dynamic_cast<const Form*>(&c))
        return Access::widget(*form);
    return Access::widget(dynamic_cast<const Control&>(c));
}

void detail::quitModalLoop(Form* form) {
    if (Access::impl(*form).modalLoop)
        Access::impl(*form).modalLoop->exit();
}

void Form::registerControl(Control* c) {
    controls_.push_back(c);
}
void Form::unregisterControl(Control* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void Form::Load() {
    checkEnded();
    if (loaded_)
        return;
    loaded_ = true;
    state().loaded.push_back(this);
    for (Timer* t : timers_)
        t->follow();
    fire(FormLoad);
    checkEnded();
}

bool Form::IsVisible() const {
    return impl_->widget && impl_->widget->isVisible();
}

void Form::Show(int modal) {
    checkEnded();
    Load();
    QWidget* w = impl_->widget;
    if (!w || !loaded_)
        return;
    if (!shownOnce_) {
        shownOnce_ = true;
        if (centered_) {
            centreOnScreen(w, lastFrameMargins);
            w->installEventFilter(new CentreWithFrame(w, lastFrameMargins));
        }
    }
    if (modal == vbModal) {
        w->setWindowModality(Qt::ApplicationModal);
        if (maximized_)
            w->showMaximized();
        else
            w->show();
        bringToFront(w);
        QEventLoop loop;
        QTimer watchdog;
        if (hooks().modalWatchdogMs > 0) {
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, &loop, [this, &loop] {
                if (hooks().modalExpired)
                    hooks().modalExpired(name_);
                loop.exit();
            });
            watchdog.start(hooks().modalWatchdogMs);
        }
        impl_->modalLoop = &loop;
        struct Reset {
            QEventLoop*& slot;
            ~Reset() { slot = nullptr; }
        } reset{impl_->modalLoop};
        loop.exec();
        checkEnded();
        return;
    }
    if (maximized_ && !w->isVisible())
        w->showMaximized();
    else
        w->show();
    bringToFront(w);
}

void Form::Hide() {
    checkEnded();
    if (impl_->widget)
        impl_->widget->hide();
    if (impl_->modalLoop)
        impl_->modalLoop->exit();
}

void Form::Unload() {
    checkEnded();
    if (!loaded_)
        return;
    fire(FormUnload);
    checkEnded();
    loaded_ = false;
    for (Timer* t : timers_)
        t->follow();
    auto& loaded = state().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
    if (impl_->widget)
        impl_->widget->hide();
    if (impl_->modalLoop)
        impl_->modalLoop->exit();
    retireInstance(this);
}

std::string Form::Caption() const {
    return keptSource(impl_->widget, impl_->widget->windowTitle());
}
void Form::SetCaption(const std::string& text) {
    keepSource(impl_->widget, text);
    impl_->widget->setWindowTitle(shown(*this, text));
}

void Form::SetClientSize(double widthTwips, double heightTwips) {
    const QSize s(toPixelsX(widthTwips), toPixelsY(heightTwips));
    if (impl_->widget->minimumSize() == impl_->widget->maximumSize() && impl_->widget->minimumWidth() > 0)
        impl_->widget->setFixedSize(s);
    else
        impl_->widget->resize(s);
}

double Form::ScaleWidth() const {
    return fromPixelsX(impl_->widget->width());
}
double Form::ScaleHeight() const {
    return fromPixelsY(impl_->widget->height());
}

void Form::SetBorderStyle(BorderStyle style, bool minButton, bool maxButton) {
    QWidget* w = impl_->widget;
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint;
    if (minButton)
        f |= Qt::WindowMinimizeButtonHint;
    if (maxButton)
        f |= Qt::WindowMaximizeButtonHint;
    w->setWindowFlags(f);
    if (style == BorderStyle::FixedSingle)
        w->setFixedSize(w->size());
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::SetBackColor(Color c) {
    backColor_ = c;
    QWidget* w = impl_->widget;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolor(c, w));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void Form::SetForeColor(Color c) {
    QWidget* w = impl_->widget;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, qcolor(c, w));
    w->setPalette(p);
}

void Form::SetFont(const Font& f) {
    font_ = f;
    impl_->widget->setFont(qfont(f));
}

void Form::SetCrossPointer(bool on) {
    if (on)
        impl_->widget->setCursor(Qt::CrossCursor);
    else
        impl_->widget->unsetCursor();
}

float Form::CurrentX() const {
    return impl_->currentX;
}
float Form::CurrentY() const {
    return impl_->currentY;
}
void Form::SetCurrentXY(float x, float y) {
    impl_->currentX = x;
    impl_->currentY = y;
}
void Form::SetDrawWidth(int pixels) {
    impl_->drawWidth = std::max(1, pixels);
}

void Form::Cls() {
    auto* fw = static_cast<FormWidget*>(impl_->widget.data());
    fw->figures.clear();
    fw->requestRepaint();
    impl_->currentX = 0;
    impl_->currentY = 0;
}

void Form::Line(float x1, float y1, float x2, float y2, Color color, LineKind kind) {
    auto* fw = static_cast<FormWidget*>(impl_->widget.data());
    const auto px = [this](float x, float y) { return QPointF(x / fromPixelsX(1), y / fromPixelsY(1)); };
    // A window that is not on screen keeps nothing of what is drawn on it: it opens without the figure.
    if (fw->isVisible()) {
        fw->figures.push_back(Figure{px(x1, y1), px(x2, y2), qcolor(color, fw), impl_->drawWidth, kind});
        fw->requestRepaint();
    }
    impl_->currentX = x2;
    impl_->currentY = y2;
}

void Form::ApplyTabOrder() {
    std::vector<Control*> order;
    for (Control* c : controls_)
        if (c->TabIndex() >= 0 && Access::widget(*c)->focusPolicy() != Qt::NoFocus)
            order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(Access::widget(*order[i - 1]), Access::widget(*order[i]));
}

// ---- coordinates ----------------------------------------------------------------------------------------------

namespace {
// The one rounding of a length in a container's scale to whole pixels: to the nearest, halves away from zero.
int wholePixels(ScaleMode scale, double v, float twipsPerPixel) {
    return int(std::lround(scale == ScaleMode::Pixels ? v : v / twipsPerPixel));
}
} // namespace

int Container::toPixelsX(double v) const {
    return wholePixels(ContainerScale(), v, Screen::TwipsPerPixelX());
}
int Container::toPixelsY(double v) const {
    return wholePixels(ContainerScale(), v, Screen::TwipsPerPixelY());
}
double Container::fromPixelsX(int px) const {
    return ContainerScale() == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelX());
}
double Container::fromPixelsY(int px) const {
    return ContainerScale() == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelY());
}

} // namespace forms
