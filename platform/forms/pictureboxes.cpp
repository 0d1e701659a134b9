// The controls that show pictures: the image control, which shows a picture at its own size or stretched over
// itself, and the picture box, which shows a picture or keeps an image of its own that the program draws lines and
// boxes on (the export window's progress bar, its thumbnail canvas and the buffer behind it).
#include "pictures_p.h"

#include "imaging.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace forms {
using namespace detail;

// ---- Image ----------------------------------------------------------------------------------------------------

namespace {
// Keeps the source picture apart from `shown`, the pixels already brought to the size they are
// drawn at. Scaling happens in refresh, so a paint only copies. `shown` can also be filled without
// a picture, by Image::SetPictureData.
class ImageWidget : public QWidget {
public:
    Picture picture;
    QImage shown;
    bool stretch = true;
    bool border = false;
    // Points at the owning control's Click member, so a handler assigned there later is the one
    // that runs; null until the constructor sets it.
    std::function<void()>* click = nullptr;

    // The frame takes one pixel on each side: a 100 by 80 widget with a border leaves 98 by 78 for
    // the picture, starting at (1, 1).
    QRect area() const { return border ? rect().adjusted(1, 1, -1, -1) : rect(); }
    QColor background() const { return palette().color(QPalette::Window); }

    // Rebuilds `shown` from the picture. No picture counts as success, with nothing to show; false
    // means that a picture is there but gave no pixels at the size wanted.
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
            // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's
            // size, so it is made one smaller to stay inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void resizeEvent(QResizeEvent*) override {
        // Only a stretched picture depends on the widget's size. Without a picture, refresh would
        // wipe pixels that came from SetPictureData.
        if (stretch && !picture.IsNothing())
            refresh(nullptr);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so letting go outside cancels the click.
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
    // A picture that cannot be shown is not kept: GetPicture then returns an empty one, and a
    // later resize does not try it again.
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
    // Data that cannot be decoded gives a null image, which stays null through the conversion and
    // leaves the control blank.
    const QImage img = QImage::fromData(data, int(size)).convertToFormat(QImage::Format_RGB32);
    // The bytes replace any earlier picture; were it kept, the next resize would bring it back
    // over them.
    w->picture = Picture();
    w->shown = img.isNull() || w->area().isEmpty() ? QImage() : imaging::Stretch(img, w->area().size());
    w->update();
}

// ---- PictureBox -----------------------------------------------------------------------------------------------

QImage& PictureWidget::ensureImage() {
    // Gives the kept image at the current area, making or resizing it when needed. What was drawn
    // stays at the top left: going from 100 to 120 pixels wide adds 20 columns in the background
    // colour, and shrinking cuts off the right and bottom. The result is null for an empty area or
    // a refused canvas, so callers must allow for that.
    if (image.size() == area)
        return image;
    // A canvas above the limit is never allocated; StretchBlt gives the reason.
    if (!imaging::CanvasRefusal(area).isEmpty()) {
        image = QImage();
    } else {
        // An area not yet set is -1 by -1; this raises it to an empty size.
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

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner(inset(), inset(), area.width(), area.height());
    if (ownBack || border || autoRedraw || !picture.IsNothing())
        p.fillRect(inner, back);
    // With autoRedraw the kept image is what the box shows, and a picture set on it is not drawn
    // here.
    if (autoRedraw && !area.isEmpty()) {
        p.drawImage(inner.topLeft(), ensureImage());
    } else if (!picture.IsNothing()) {
        // The pixels may be kept smaller than the picture's own size, in which case At stretches
        // them on each paint: a 4000 by 3000 picture held at 1024 by 768 is drawn at 4000 by 3000
        // again.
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
        // Drawn after the dark lines, so the corners they share at the bottom left and top right
        // come out light.
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::Shadow));
        // The second ring lies one pixel further in; together the two fill the kBorder pixels that
        // inset() keeps free.
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        p.setPen(palette().color(QPalette::Midlight));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        fire(*click);
}

PictureBox::PictureBox(Container& in, std::string name, Place place, int tabIndex, ScaleMode scale)
    : Control(in, std::move(name), place, tabIndex, new PictureWidget), pimpl_(std::make_unique<Impl>()),
      scale_(scale) {
    pimpl_->w = static_cast<PictureWidget*>(peer_->widget);
    pimpl_->w->click = &Click;
    pimpl_->w->setFocusPolicy(Qt::NoFocus);
    pimpl_->w->back = qcolor(SystemButtonFaceColor(), peer_->widget);
    // While the base class is being built, its calls cannot reach this class's override, so the
    // drawing area gets its first size here.
    applyGeometry();
}
PictureBox::~PictureBox() = default;

// Moves child controls in past the border. It answers 0 while pimpl_ does not exist yet.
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
    // The area is what the border leaves: 104 pixels wide becomes 100. A bordered box only 3
    // pixels wide gets 0, not -1.
    pimpl_->w->area = QSize(std::max(0, peer_->widget->width() - b), std::max(0, peer_->widget->height() - b));
    // A hidden box waits for its first drawing or paint before it allocates an image of the new
    // size.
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
    // The border changes the inset, so the area has to be worked out again.
    applyGeometry();
}
void PictureBox::SetAutoRedraw(bool on) {
    pimpl_->w->autoRedraw = on;
    peer_->widget->update();
}
void PictureBox::SetAutoSize(bool on) {
    // Takes effect at the next SetPicture; a picture already in the box does not resize it.
    pimpl_->autoSize = on;
}
void PictureBox::SetBackColor(Color c) {
    Control::SetBackColor(c);
    pimpl_->w->ownBack = true;
    pimpl_->w->back = qcolor(c, peer_->widget);
    // Drops the drawings along with the old colour; ensureImage fills the next image with the new
    // one.
    pimpl_->w->clearImage();
    peer_->widget->update();
}

double PictureBox::ScaleWidth() const {
    const int px = pimpl_->w->area.width();
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so an area 100 pixels wide reports
    // 1500.
    return scale_ == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelX());
}
double PictureBox::ScaleHeight() const {
    const int px = pimpl_->w->area.height();
    return scale_ == ScaleMode::Pixels ? px : px * double(Screen::TwipsPerPixelY());
}

bool PictureBox::SetImageWidth(double v) {
    // Written this way round so that NaN is refused along with negative values.
    if (!(v >= 0))
        return false;
    const int px = container_->toPixelsX(v);
    // The caller gives the width of the image, so the border is added on top: 100 pixels ask for a
    // bordered box 104 wide. The value is in the container's units, not the box's own scale.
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
        // Taking the picture away also erases the drawings, while a new picture without autoSize
        // leaves them in the kept image.
        w->clearImage();
    } else if (pimpl_->autoSize) {
        const int b = 2 * w->inset();
        place_.width = container_->fromPixelsX(p.Width() + b);
        place_.height = container_->fromPixelsY(p.Height() + b);
        // Must come before applyGeometry, which may call ensureImage and would copy the old
        // drawings into the resized image.
        w->image = QImage();
        applyGeometry();
    }
    peer_->widget->update();
}
const Picture& PictureBox::GetPicture() const {
    return pimpl_->w->picture;
}

void PictureBox::Cls() {
    // Erases only the kept image; the picture stays.
    pimpl_->w->clearImage();
    peer_->widget->update();
}

// Draws into the kept image, not onto the widget, so the result is seen only in a box with
// autoRedraw. Coordinates are in the box's scale: with 15 twips to a pixel, 1500 lands on pixel
// 100.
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
    // Normalized, so the two corners may come in either order.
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
    // A box from 0 to 50.4 fills columns 0 to 49. One from 0 to 0.4 would end at column -1, an
    // empty rectangle that paints nothing.
    case LineKind::BoxFilled:
        // Whole pixels from the left edge up to the extent, so the bar grows without a blurred edge.
        p.fillRect(QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                         QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1)),
                   c);
        break;
    }
    peer_->widget->update();
}

} // namespace forms
