// What the export makes of a photo, by the program's own rules, for the benchmarks to compare with: the canvas of
// the percentage mode, and the DCT scale the engine decodes the photo at.
#pragma once

#include "imaging.h"
#include "thumbnail_rules.h"

#include <QSize>

#include <string>

namespace bench {

// The canvas of the export's percentage mode, as the export computes it from the photo's own size.
inline QSize ThumbnailSize(QSize own, int percent) {
    const CanvasPixels canvas = CanvasSize(
        SizeInputs{own.width(), own.height(), true, std::to_string(percent) + "%", 0, 0, TwipsPerPixel{15, 15}, false});
    return QSize(canvas.width, canvas.height);
}

// That canvas in the orientation the photo is stored in, stored as `stored` and shown as `own`.
inline QSize StoredThumbnailSize(QSize stored, QSize own, int percent) {
    const QSize thumbnail = ThumbnailSize(own, percent);
    return stored != own ? thumbnail.transposed() : thumbnail;
}

// The DCT scale M/8 the engine decodes such a photo at, for that canvas.
inline int DecodeScale(QSize stored, QSize own, int percent) {
    return imaging::JpegScaleFor(stored, StoredThumbnailSize(stored, own, percent));
}

} // namespace bench
