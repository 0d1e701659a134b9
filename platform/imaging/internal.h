// Shared by the engine's sources; not part of its interface.
#pragma once

#include "imaging.h"
#include "sentences.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <initializer_list>

#include <sys/types.h>

struct iovec;

namespace imaging::detail {

enum class Kind { Empty, Jpeg, Bmp, Gif, Ico, Wmf, Emf, Png, Text, Unknown };

// The kind of picture, judged from the first bytes of the file.
Kind Sniff(const QByteArray& head);

// The most bytes one decoded image may take: Qt's image allocation limit, which stays on.
qint64 MaxImageBytes();
// The most pixels a picture decoded at its own size may have (four bytes each within MaxImageBytes()).
qint64 MaxPixels();

// The most pixels a side may have: of a picture decoded at its own size, of a canvas, and of either end of a
// stretch. The stretch filter's taps and rows grow with the sides, not with the pixels, so a picture of few pixels
// but an endless side would cost the filter without bound. 65535 is the most a GIF, an icon image or a metafile can
// have, and more than JPEG's own 65500.
constexpr qint64 kMaxSide = 65535;

// Whether width x height pixels lie within maxPixels and, when maxSide is above 0, within maxSide a side. Sides
// below 0 count as 0; no product of the sides can overflow.
bool WithinLimits(qint64 width, qint64 height, qint64 maxPixels, qint64 maxSide);

// A failure of `kind` with the sentence for the user: one marked UI_TEXT("failures", ...) where it is written, the
// library's words, or one of sentences.h with its words put in.
Failure Refused(FailureKind kind, const QString& sentence);
Failure Refused(FailureKind kind, const char* sentence);
Failure Refused(FailureKind kind, const char* pattern, std::initializer_list<QString> words);
// `pattern` (sentences.h) with `words` put in for %1, %2, ... in one pass.
QString Said(const char* pattern, std::initializer_list<QString> words);
// A file that cannot be opened, with the system's words for `error`.
Failure OpenFailure(int error);
// "the picture is too large to load (...)": its size, and the limits of a picture decoded at its own size (MaxPixels()
// and kMaxSide a side), which are what the check refuses.
Failure TooLarge(qint64 width, qint64 height);
// TooLarge(width, height) when a picture of that size cannot be held at its own size; no failure when it can.
Failure SizeRefusal(qint64 width, qint64 height);
// For a kind with limits of its own: `sentence` is sentences::kJpegTooLarge or kProgressiveJpegTooLarge.
Failure TooLarge(qint64 width, qint64 height, qint64 maxPixels, qint64 maxSide, const char* sentence);
// "the file is damaged (<why>).": `why` a library's words, a phrase marked UI_TEXT("failures", ...), or a pattern of
// sentences.h with its words.
Failure Damaged(const QString& why);
Failure Damaged(const char* why);
Failure Damaged(const char* pattern, std::initializer_list<QString> words);
// Damaged(...) for a file that ends before its picture data is complete.
Failure CutShort();
// "<what> cannot be read by this program.", `what` a phrase marked UI_TEXT("failures", ...), in lower case.
Failure Unsupported(const char* what);
// "there is not enough memory to load the picture."
Failure NoMemoryToLoad();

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
// JPEG files are read through a stream of their own over the file's descriptor, from the start of the file.
Decoded InspectJpeg(int fd);
Decoded DecodeJpeg(int fd, QSize needed);
Decoded DecodeJpegStretched(int fd, QSize dst, QImage* into = nullptr);
// A JPEG stream held in memory (inside a BMP file), decoded whole at its own size as it is stored (no EXIF
// rotation) into a Format_RGB32 image; why it is refused, or no failure.
Failure ReadJpegData(const uchar* data, qint64 length, QImage* image);

// BMP, GIF and icon files, read whole into `data` by the caller: BMP files and the bitmap images of icons by
// bmp.cpp, GIF files and the PNG images of icons through Qt's readers.
Decoded InspectQt(Kind kind, const QByteArray& data);
// One picture read through Qt's reader for `format` ("png"); a warning Qt only logs counts as damage.
Failure ReadWithQt(const QByteArray& data, const char* format, QImage* image);
Decoded DecodeQt(Kind kind, const QByteArray& data, QColor background);

// BMP files, read here for every variant Windows reads (bmp.cpp). Each returns why the file is refused, or no
// failure; `size` gets the picture's size once the header is read, `image` (when given) the whole picture,
// Format_RGB32, or Format_ARGB32 where the file has alpha. Pixels the file does not set are its first colour.
Failure ReadBmp(const QByteArray& file, QSize* size, QImage* image);
// A device-independent bitmap without a file header, its pixels right after its palette (inside a metafile).
Failure ReadPackedDib(const uchar* dib, qint64 length, QImage* image);
// A bitmap image of an icon: its height counts the colour image and the transparency mask that follows it.
Failure ReadIconDib(const uchar* dib, qint64 length, QSize* size, QImage* image);

Decoded InspectWmf(const QByteArray& data, double dpiX, double dpiY);
Decoded DecodeWmf(const QByteArray& data, QSize needed, QColor background, double dpiX, double dpiY);


// Why a stretch of a `from`-sized source onto `to` is not made, asked before the filter is set up: TooLarge for a
// source with a side above kMaxSide, or a destination CanvasRefusal refuses; no failure when it can be made.
Failure StretchRefusal(QSize from, QSize to);

// The calls by which the BMP writer makes, writes, flushes and closes a thumbnail's file: the system's own. A test
// replaces one to fail as a failing disk does (-1 with errno set), and sets them back to SystemWriterCalls().
struct WriterCalls {
    int (*openUnnamed)(int dirFd); // an unnamed file in the folder (O_TMPFILE), for writing
    ssize_t (*writev)(int fd, const iovec* iov, int count);
    int (*fdatasync)(int fd);
    int (*close)(int fd); // of the file written
};
WriterCalls SystemWriterCalls();
WriterCalls& BmpWriterCalls();

// Stretches the part [0, extent) of `source` (already opaque Format_RGB32) onto dst. A null image when the source
// is null, dst is empty or StretchRefusal refuses the sizes (`failure`, when given, then says why). The filter's
// rows land in `into` when it is given and is a dst-sized Format_RGB32 or Format_BGR888 image (the result is then
// over its pixels); otherwise, and where the filter is not used, in an image of its own.
QImage StretchExtent(const QImage& source, QSizeF extent, QSize dst, Failure* failure = nullptr,
                     QImage* into = nullptr);

} // namespace imaging::detail
