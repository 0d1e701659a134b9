#include "forms_p.h"

#include "imaging.h"
#include "pool.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>

namespace forms {
using namespace detail;

// ---- Picture --------------------------------------------------------------------------------------------------

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
bool Picture::IsNothing() const {
    return !data;
}
int Picture::Width() const {
    return data ? data->ownSize.width() : 0;
}
int Picture::Height() const {
    return data ? data->ownSize.height() : 0;
}

QImage Picture::Data::At(QSize size, Failure* failure) const {
    if (size.isEmpty())
        return {};
    if (pixels.isNull()) {
        if (failure)
            *failure = noPixels ? noPixels : Failure{FailureKind::NoSize, "The picture has no pixels."};
        return {};
    }
    return pixels.size() == size ? pixels : imaging::Stretch(pixels, size);
}

namespace {

// A picture loaded for no size in particular keeps its pixels at its own size, or within this box when it is
// larger: enough for any preview, small enough to keep.
constexpr int kLoadedSide = 1024;

std::optional<QSize> LoadedSize(QSize own) {
    if (own.width() <= kLoadedSide && own.height() <= kLoadedSide)
        return own;
    return own.scaled(kLoadedSide, kLoadedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool TakeOutcome(const decoding::Outcome& outcome, Picture& out, Failure* failure) {
    // Loaded when the picture was read, pixels or not; the sizer's refusal stays with the picture.
    if (!outcome.ok() && outcome.failure != FailureKind::NoSize) {
        if (failure)
            *failure = Failure{outcome.failure, ss(outcome.reason)};
        return false;
    }
    auto data = std::make_shared<Picture::Data>();
    data->ownSize = outcome.ownSize;
    data->format = outcome.format;
    data->pixels = outcome.image;
    if (!outcome.ok())
        data->noPixels = Failure{outcome.failure, ss(outcome.reason)};
    out.data = std::move(data);
    return true;
}

decoding::Request RequestFor(const QString& hostPath, decoding::Sizer sizer, QColor background) {
    decoding::Request r;
    r.hostPath = hostPath;
    r.sizer = std::move(sizer);
    r.background = background;
    r.dpiX = screenDpiX();
    r.dpiY = screenDpiY();
    return r;
}

// The pictures made ready ahead: those asked of the pool, in the order they will be loaded, and those still to be
// asked for. About two per worker are being read, so that every worker has the next one at hand; as many again
// may be ready and wait for their turn, so that the workers go on behind a picture that takes long, and few
// pictures wait in memory.
struct LookAhead {
    struct Entry {
        std::string path;
        std::shared_ptr<decoding::Job> job; // null: the path has no file on this machine
    };
    std::deque<Entry> onTheirWay;
    std::deque<std::string> toAsk;
    decoding::Sizer sizer;
    QColor background;

    void TopUp() {
        decoding::Pool& pool = decoding::Pool::Shared();
        const size_t reading = size_t(2 * pool.Workers());
        size_t unread = size_t(std::count_if(onTheirWay.begin(), onTheirWay.end(),
                                             [&](const Entry& e) { return !pool.Done(e.job); }));
        while (unread < reading && onTheirWay.size() < 2 * reading && !toAsk.empty()) {
            Entry e{std::move(toAsk.front()), nullptr};
            toAsk.pop_front();
            if (const auto host = toHostPath(e.path)) {
                decoding::Request request = RequestFor(*host, sizer, background);
                // Made ahead for a canvas that is then saved: in the rows of the file, so that nothing converts them.
                request.layout = decoding::Layout::BmpRows;
                e.job = pool.Submit(std::move(request));
                ++unread;
            }
            onTheirWay.push_back(std::move(e));
        }
    }
    void Clear() {
        // Pictures no longer wanted are not read; those being read are dropped when they are done.
        for (const Entry& e : onTheirWay)
            if (e.job)
                decoding::Pool::Shared().Cancel(e.job);
        onTheirWay.clear();
        toAsk.clear();
        sizer = {};
    }
};

LookAhead& lookAhead() {
    static LookAhead ahead;
    return ahead;
}

} // namespace

void forgetPreparedPictures() {
    lookAhead().Clear();
}

void ForgetPreparedPictures() {
    forgetPreparedPictures();
}

void PreparePictures(const std::vector<std::string>& paths, DrawingSize drawingSize, Color background) {
    LookAhead& ahead = lookAhead();
    ahead.Clear();
    ahead.toAsk.assign(paths.begin(), paths.end());
    ahead.background = qcolor(background, nullptr);
    ahead.sizer = [drawingSize = std::move(drawingSize)](QSize own, QString* refusal) -> std::optional<QSize> {
        const auto size = drawingSize ? drawingSize(own.width(), own.height()) : std::nullopt;
        if (!size) {
            *refusal = QStringLiteral("The picture gets no thumbnail at the size chosen.");
            return std::nullopt;
        }
        return QSize(size->first, size->second);
    };
    ahead.TopUp();
}

bool LoadPicture(const std::string& path, Picture& out, Failure* failure) {
    LookAhead& ahead = lookAhead();
    if (!ahead.onTheirWay.empty() && ahead.onTheirWay.front().path == path) {
        LookAhead::Entry e = std::move(ahead.onTheirWay.front());
        ahead.onTheirWay.pop_front();
        ahead.TopUp();
        if (e.job) {
            // While this picture is read, each one done makes room for another to be asked for; the windows paint.
            decoding::Pool& pool = decoding::Pool::Shared();
            while (!pool.Done(e.job)) {
                bool thisOne = false;
                waitPainting([&] { thisOne = pool.WaitForThisOrAnother(e.job); });
                if (!thisOne)
                    ahead.TopUp();
            }
            return TakeOutcome(pool.Wait(e.job), out, failure);
        }
    } else if (!ahead.onTheirWay.empty()) {
        ahead.Clear();
    }
    const auto host = toHostPath(path);
    if (!host) {
        if (failure)
            *failure = Failure{FailureKind::CannotOpen, "The file " + path + " cannot be found."};
        return false;
    }
    decoding::Pool& pool = decoding::Pool::Shared();
    const std::shared_ptr<decoding::Job> job = pool.Submit(RequestFor(
        *host, [](QSize own, QString*) { return LoadedSize(own); }, Qt::white));
    if (!pool.Done(job))
        waitPainting([&] { pool.Wait(job); });
    return TakeOutcome(pool.Wait(job), out, failure);
}

// ---- Image ----------------------------------------------------------------------------------------------------

namespace {
class ImageWidget : public QWidget {
public:
    Picture picture;
    QImage shown;
    bool stretch = true;
    bool border = false;
    std::function<void()>* click = nullptr;

    QRect area() const { return border ? rect().adjusted(1, 1, -1, -1) : rect(); }
    QColor background() const { return palette().color(QPalette::Window); }

    bool refresh(Failure* failure) {
        shown = QImage();
        if (picture.IsNothing())
            return true;
        const QSize size = stretch ? area().size() : QSize(picture.Width(), picture.Height());
        shown = picture.data->At(size, failure);
        return !shown.isNull();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!shown.isNull())
            p.drawImage(area().topLeft(), shown);
        if (border) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void resizeEvent(QResizeEvent*) override {
        if (stretch && !picture.IsNothing())
            refresh(nullptr);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            fire(*click);
    }
};
} // namespace

Image::Image(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new ImageWidget) {
    auto* w = static_cast<ImageWidget*>(peer_->widget);
    w->click = &Click;
    w->setFocusPolicy(Qt::NoFocus);
}
void Image::SetStretch(bool on) {
    static_cast<ImageWidget*>(peer_->widget)->stretch = on;
    static_cast<ImageWidget*>(peer_->widget)->refresh(nullptr);
}
void Image::SetBorder(bool on) {
    static_cast<ImageWidget*>(peer_->widget)->border = on;
    peer_->widget->update();
}
bool Image::SetPicture(const Picture& p, Failure* failure) {
    auto* w = static_cast<ImageWidget*>(peer_->widget);
    w->picture = p;
    const bool ok = w->refresh(failure);
    if (!ok)
        w->picture = Picture();
    w->update();
    return ok;
}
const Picture& Image::GetPicture() const {
    return static_cast<ImageWidget*>(peer_->widget)->picture;
}
void Image::SetPictureData(const unsigned char* data, unsigned long size) {
    auto* w = static_cast<ImageWidget*>(peer_->widget);
    const QImage img = QImage::fromData(data, int(size)).convertToFormat(QImage::Format_RGB32);
    w->picture = Picture();
    w->shown = img.isNull() || w->area().isEmpty() ? QImage() : imaging::Stretch(img, w->area().size());
    w->update();
}

// ---- PictureBox -----------------------------------------------------------------------------------------------

namespace {
constexpr int kBorder = 2;

class PictureWidget : public QWidget {
public:
    bool border = false;
    bool autoRedraw = false;
    Picture picture;
    // The persistent image; made on first use, so a hidden buffer for a huge picture costs nothing.
    QImage image;
    QSize area;
    QColor back = Qt::white;
    // A box given no colour of its own, with no border, picture or kept image, is a plain panel: the surface it
    // sits on shows through, as a frame's shaded inside does (a filled panel would stand out as a lighter patch).
    bool ownBack = false;
    std::function<void()>* click = nullptr;

    int inset() const { return border ? kBorder : 0; }

    QImage& ensureImage() {
        if (image.size() == area)
            return image;
        // A canvas above the limit is never allocated; StretchBlt gives the reason.
        if (!imaging::CanvasRefusal(area).isEmpty()) {
            image = QImage();
        } else {
            QImage fresh(area.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
            fresh.fill(back);
            if (!image.isNull() && !fresh.isNull()) {
                QPainter p(&fresh);
                p.drawImage(0, 0, image);
            }
            image = fresh;
        }
        return image;
    }
    // The cleared image is made, filled with the background, when it is next drawn on, shown or saved; a picture
    // copied over all of it then never needs it.
    void clearImage() { image = QImage(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect inner(inset(), inset(), area.width(), area.height());
        if (ownBack || border || autoRedraw || !picture.IsNothing())
            p.fillRect(inner, back);
        if (autoRedraw && !area.isEmpty()) {
            p.drawImage(inner.topLeft(), ensureImage());
        } else if (!picture.IsNothing()) {
            const QImage px = picture.data->At(QSize(picture.Width(), picture.Height()), nullptr);
            if (!px.isNull())
                p.drawImage(inner.topLeft(), px);
        }
        if (border) {
            // The classic sunken edge: dark outside, darker inside, on top and left; light on the other sides.
            const QRect r = rect();
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(palette().color(QPalette::Shadow));
            p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
            p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
            p.setPen(palette().color(QPalette::Midlight));
            p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
            p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            fire(*click);
    }
};
} // namespace

struct PictureBox::Impl {
    PictureWidget* w;
    bool autoSize = false;
};

PictureBox::PictureBox(Container& in, std::string name, Place place, int tabIndex, ScaleMode scale)
    : Control(in, std::move(name), place, tabIndex, new PictureWidget), pimpl_(std::make_unique<Impl>()),
      scale_(scale) {
    pimpl_->w = static_cast<PictureWidget*>(peer_->widget);
    pimpl_->w->click = &Click;
    pimpl_->w->setFocusPolicy(Qt::NoFocus);
    pimpl_->w->back = qcolor(SystemButtonFaceColor(), peer_->widget);
    applyGeometry();
}
PictureBox::~PictureBox() = default;

int PictureBox::childOffsetX() const {
    return pimpl_ ? pimpl_->w->inset() : 0;
}
int PictureBox::childOffsetY() const {
    return pimpl_ ? pimpl_->w->inset() : 0;
}

void PictureBox::applyGeometry() {
    Control::applyGeometry();
    if (!pimpl_)
        return;
    const int b = 2 * pimpl_->w->inset();
    pimpl_->w->area = QSize(std::max(0, peer_->widget->width() - b), std::max(0, peer_->widget->height() - b));
    if (pimpl_->w->autoRedraw && peer_->widget->isVisible())
        pimpl_->w->ensureImage();
    peer_->widget->update();
}

void PictureBox::applyColors() {
    Control::applyColors();
    if (pimpl_)
        pimpl_->w->back = qcolor(backColor_, peer_->widget);
}

void PictureBox::SetBorder(bool on) {
    pimpl_->w->border = on;
    applyGeometry();
}
void PictureBox::SetAutoRedraw(bool on) {
    pimpl_->w->autoRedraw = on;
    peer_->widget->update();
}
void PictureBox::SetAutoSize(bool on) {
    pimpl_->autoSize = on;
}
void PictureBox::SetBackColor(Color c) {
    Control::SetBackColor(c);
    pimpl_->w->ownBack = true;
    pimpl_->w->back = qcolor(c, peer_->widget);
    pimpl_->w->clearImage();
    peer_->widget->update();
}

double PictureBox::ScaleWidth() const {
    const int px = pimpl_->w->area.width();
    return scale_ == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelX());
}
double PictureBox::ScaleHeight() const {
    const int px = pimpl_->w->area.height();
    return scale_ == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelY());
}

bool PictureBox::SetImageWidth(double v) {
    if (!(v >= 0))
        return false;
    const int px = container_->toPixelsX(v);
    return SetWidth(container_->fromPixelsX(px + 2 * pimpl_->w->inset()));
}
bool PictureBox::SetImageHeight(double v) {
    if (!(v >= 0))
        return false;
    const int px = container_->toPixelsY(v);
    return SetHeight(container_->fromPixelsY(px + 2 * pimpl_->w->inset()));
}

void PictureBox::SetPicture(const Picture& p) {
    PictureWidget* w = pimpl_->w;
    w->picture = p;
    if (p.IsNothing()) {
        w->clearImage();
    } else if (pimpl_->autoSize) {
        const int b = 2 * w->inset();
        place_.width = container_->fromPixelsX(p.Width() + b);
        place_.height = container_->fromPixelsY(p.Height() + b);
        w->image = QImage();
        applyGeometry();
    }
    peer_->widget->update();
}
const Picture& PictureBox::GetPicture() const {
    return pimpl_->w->picture;
}

void PictureBox::Cls() {
    pimpl_->w->clearImage();
    peer_->widget->update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, Color color, LineKind kind) {
    PictureWidget* w = pimpl_->w;
    const auto px = [this](double x, double y) {
        if (scale_ == ScaleMode::Pixels)
            return QPointF(x, y);
        return QPointF(x / Screen::TwipsPerPixelX(), y / Screen::TwipsPerPixelY());
    };
    QImage& img = w->ensureImage();
    if (img.isNull())
        return;
    QPainter p(&img);
    const QColor c = qcolor(color, peer_->widget);
    const QRectF r = QRectF(px(x1, y1), px(x2, y2)).normalized();
    switch (kind) {
    case LineKind::Line:
        p.setPen(QPen(c, 1));
        p.drawLine(px(x1, y1), px(x2, y2));
        break;
    case LineKind::Box:
        p.setPen(QPen(c, 1));
        p.drawRect(r);
        break;
    case LineKind::BoxFilled:
        // Whole pixels from the left edge up to the extent, so the bar grows without a blurred edge.
        p.fillRect(QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                         QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1)),
                   c);
        break;
    }
    peer_->widget->update();
}

bool StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, PictureBox& src, int sx, int sy, int sw, int sh,
                uint32_t rop, Failure* failure) {
    (void)rop;
    PictureWidget* d = dst.impl().w;
    PictureWidget* s = src.impl().w;
    const auto noPixels = [failure] {
        if (failure)
            *failure = Failure{FailureKind::NoSize, "The thumbnail would have no pixels."};
        return false;
    };
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return noPixels();
    if (Failure refused = CanvasTooLarge(d->area.width(), d->area.height())) {
        if (failure)
            *failure = std::move(refused);
        return false;
    }
    if (d->area.isEmpty())
        return noPixels();
    QImage piece;
    const Picture& pic = s->picture;
    const bool whole = sx == 0 && sy == 0 && sw == pic.Width() && sh == pic.Height();
    if (!pic.IsNothing() && whole) {
        // The pixels the picture was loaded with; made for this size when it was prepared ahead.
        piece = pic.data->At(QSize(dw, dh), failure);
        if (piece.isNull())
            return false;
    } else {
        const QImage& from = s->ensureImage();
        piece = imaging::Stretch(from.copy(sx, sy, sw, sh), QSize(dw, dh));
    }
    if (dx == 0 && dy == 0 && piece.size() == d->area &&
        (piece.format() == QImage::Format_RGB32 || piece.format() == QImage::Format_BGR888)) {
        // Every pixel of the image is replaced: the image becomes the piece itself, shared until drawn on.
        d->image = piece;
    } else {
        QImage& target = d->ensureImage();
        if (target.isNull())
            return noPixels();
        QPainter p(&target);
        p.drawImage(dx, dy, piece);
    }
    dst.peer_->widget->update();
    return true;
}

Failure CanvasTooLarge(int32_t width, int32_t height) {
    const QString refused = imaging::CanvasRefusal(QSize(width, height));
    if (refused.isEmpty())
        return {};
    return Failure{FailureKind::TooLarge, ss(refused)};
}

namespace {
// What a save of the box's image takes from the box and the path now; false with the failure when there is
// nothing to save or nowhere to save it.
bool TakePictureSave(PictureWidget* w, const std::string& path, PictureSave* save, Failure* failure) {
    const auto host = toHostPath(path);
    if (!host) {
        if (failure)
            *failure = Failure{FailureKind::FolderMissing, "The folder of " + path + " cannot be found."};
        return false;
    }
    const QImage& img = w->ensureImage();
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
        if (failure)
            *failure = Failure{FailureKind::NoSize, "The thumbnail has no pixels."};
        return false;
    }
    save->image = img;
    save->hostPath = *host;
    // The sentence names the folder the way the user knows it.
    const auto shown = toSystemPath(QFileInfo(*host).absolutePath());
    save->shownFolder = shown ? qs(*shown) : QString();
    save->dpiX = screenDpiX();
    save->dpiY = screenDpiY();
    return true;
}
} // namespace

bool detail::writePictureSave(const PictureSave& save, Failure* failure) {
    return imaging::SaveBmp24(save.image, save.hostPath, save.dpiX, save.dpiY, failure, save.shownFolder);
}

bool SavePicture(const PictureBox& box, const std::string& path, Failure* failure) {
    PictureSave save;
    return TakePictureSave(box.impl().w, path, &save, failure) && writePictureSave(save, failure);
}

void SavePictureInTurn(const PictureBox& box, const std::string& path, std::function<void(const Failure&)> failed) {
    checkEnded();
    PictureSave save;
    Failure refused;
    if (TakePictureSave(box.impl().w, path, &save, &refused))
        queuePictureSave(std::move(save), Failure{}, std::move(failed));
    else
        queuePictureSave(std::nullopt, std::move(refused), std::move(failed));
}

} // namespace forms
