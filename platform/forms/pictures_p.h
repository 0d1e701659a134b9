// Inside the run time's pictures: the picture box's widget, which the boxes, the stretch onto a canvas and the saves
// all reach into, and what the load of one picture and the look-ahead share of their requests to the decoding pool.
#pragma once

#include "forms_p.h"

#include "pool.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace forms {
namespace detail {

// A picture box's widget (pictureboxes.cpp).
class PictureWidget : public QWidget {
public:
    static constexpr int kBorder = 2;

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

    QImage& ensureImage();
    // The cleared image is made, filled with the background, when it is next drawn on, shown or saved; a picture
    // copied over all of it then never needs it.
    void clearImage() { image = QImage(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The request for one picture, at the screen's resolution (loadpicture.cpp).
decoding::Request pictureRequest(const QString& hostPath, decoding::Sizer sizer, QColor background);
// Takes what the pool made of a picture into `out`; false with the failure when the picture was not read.
bool takeOutcome(const decoding::Outcome& outcome, Picture& out, Failure* failure);

// When `path` is the next picture made ready ahead (lookahead.cpp), loads it as LoadPicture does and sets
// `*prepared`. Any other path forgets the pictures prepared and leaves `*prepared` false: the caller loads it.
bool takePreparedPicture(const std::string& path, Picture& out, Failure* failure, bool* prepared);

} // namespace detail

struct PictureBox::Impl {
    detail::PictureWidget* w;
    bool autoSize = false;
};

} // namespace forms
