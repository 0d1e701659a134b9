// Shared by the engine's sources; not part of its interface.
#pragma once

#include "imaging.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace imaging::detail {

enum class Kind { Empty, Jpeg, Bmp, Gif, Ico, Wmf, Emf, Png, Text, Unknown };

// The kind of picture, judged from the first bytes of the file.
Kind Sniff(const QByteArray& head);

// The most bytes one decoded image may take: Qt's image allocation limit, which stays on.
qint64 MaxImageBytes();
// The most pixels a picture decoded at its own size may have (four bytes each within MaxImageBytes()).
qint64 MaxPixels();

QString TooLarge(qint64 width, qint64 height);
QString Damaged(const QString& why);      // "The file is damaged: <why>."
QString Unsupported(const QString& what); // "<what> cannot be read by this program."

// Makes any image opaque Format_RGB32, laying transparent parts on `background`.
QImage LayOn(const QImage& image, QColor background);

inline uint16_t Le16(const uchar* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uchar* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int16_t LeS16(const uchar* p) {
    return int16_t(Le16(p));
}
inline int32_t LeS32(const uchar* p) {
    return int32_t(Le32(p));
}

// Per format. Each Inspect sets info and error; each Decode also sets image and extent.
Decoded InspectJpeg(const QString& path);
Decoded DecodeJpeg(const QString& path, QSize needed);
Decoded DecodeJpegStretched(const QString& path, QSize dst, QImage* into = nullptr);

// BMP, GIF and icon files, read whole into `data` by the caller, decoded through Qt's readers.
Decoded InspectQt(Kind kind, const QByteArray& data);
Decoded DecodeQt(Kind kind, const QByteArray& data, QColor background);

// Checks a BMP file (or a device-independent bitmap with a file header put in front of it): the header, the
// variant, the size limit and, when `checkData` is set, that the pixel data is all there and uses only colours
// the palette holds. Returns the reason it is refused, or an empty text.
QString CheckBmp(const QByteArray& file, QSize* size, bool checkData);

Decoded InspectWmf(const QByteArray& data, double dpiX, double dpiY);
Decoded DecodeWmf(const QByteArray& data, QSize needed, QColor background, double dpiX, double dpiY);

// A decoded image carries its extent along, so that stretching the image alone (without its Decoded) still lands
// the picture exactly; a copy of part of it, or a scaled copy, no longer fits the extent and is stretched whole.
void MarkExtent(QImage& image, QSizeF extent);
QSizeF ExtentOf(const QImage& image);

// Stretches the part [0, extent) of `source` (already opaque Format_RGB32) onto dst.
QImage StretchExtent(const QImage& source, QSizeF extent, QSize dst);

} // namespace imaging::detail
