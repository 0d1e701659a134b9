// The filter behind Stretch, fed row by row so that a decoder can stream into it.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include "failure.h"

#include <cstdint>

namespace imaging::detail {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Called once before any row: the filter will ask only for rows at most `ringRows` behind the newest one.
    virtual bool Prepare(int ringRows) = 0;
    // One opaque Format_RGB32 row of the source, valid until the next call; null on failure.
    virtual const uint32_t* Row(int y) = 0;
    // True for a source that can give its rows only once, in order (a decoder streaming into the filter).
    virtual bool Sequential() const { return false; }
};

// Stretches the part [0, extent) of a width x height source onto dst; a null image with `failure` set on failure.
// Lands in `into` when it is given and is a dst-sized Format_RGB32 image.
QImage StretchRows(int width, int height, QSizeF extent, RowSource& source, QSize dst, Failure* failure,
                   QImage* into = nullptr);

} // namespace imaging::detail
