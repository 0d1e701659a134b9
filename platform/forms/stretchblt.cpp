// Stretching onto the canvas: StretchBlt copies a picture box's picture, or a part of its image, onto another box's
// image at the size asked (the export window's thumbnail canvas takes each picture from its buffer this way), and
// CanvasTooLarge tells before the canvas is sized whether an image of that size can be made at all.
#include "pictures_p.h"

#include "imaging.h"

#include <QPainter>

namespace forms {
using namespace detail;

bool StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, PictureBox& src, int sx, int sy, int sw, int sh,
                uint32_t rop, Failure* failure) {
    (void)rop;
    PictureWidget* d = dst.impl().w;
    PictureWidget* s = src.impl().w;
    const auto noPixels = [failure] {
        if (failure)
            *failure = Failure{FailureKind::NoSize, UI_TEXT("failures", "the thumbnail would have no pixels.")};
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

} // namespace forms
