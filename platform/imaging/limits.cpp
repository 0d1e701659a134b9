// The engine's limits and refusals, and laying transparent pixels on a background: what the programs need of the
// engine without its readers (the canvas check, the stretch, the BMP writer) as well as the readers themselves.
#include "internal.h"

#include <QImageReader>

#include <cstring>
#include <string>
#include <vector>

namespace imaging::detail {

qint64 MaxImageBytes() {
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

qint64 MaxPixels() {
    return MaxImageBytes() / 4;
}

Failure Refused(FailureKind kind, const QString& sentence) {
    return Failure{kind, sentence.toStdString()};
}

Failure Refused(FailureKind kind, const char* sentence) {
    return Failure{kind, sentence};
}

namespace {

// `pattern` with `words` put in, as the failures carry it.
std::string Filled(const char* pattern, std::initializer_list<QString> words) {
    std::vector<std::string> given;
    for (const QString& word : words)
        given.push_back(word.toStdString());
    return texts::Fill(pattern, given);
}

} // namespace

QString Said(const char* pattern, std::initializer_list<QString> words) {
    return QString::fromStdString(Filled(pattern, words));
}

Failure Refused(FailureKind kind, const char* pattern, std::initializer_list<QString> words) {
    return Failure{kind, Filled(pattern, words)};
}

Failure OpenFailure(int error) {
    return CannotOpen(QString::fromLocal8Bit(std::strerror(error)).toStdString());
}

Failure TooLarge(qint64 width, qint64 height, qint64 maxPixels, qint64 maxSide, const char* sentence) {
    return Refused(FailureKind::TooLarge, sentence,
                   {QString::number(width), QString::number(height), QString::number(maxPixels / 1000000),
                    QString::number(maxSide)});
}

bool WithinLimits(qint64 width, qint64 height, qint64 maxPixels, qint64 maxSide) {
    width = qMax<qint64>(width, 0);
    height = qMax<qint64>(height, 0);
    if (maxSide > 0 && (width > maxSide || height > maxSide))
        return false;
    qint64 pixels = 0;
    return !__builtin_mul_overflow(width, height, &pixels) && pixels <= maxPixels;
}

Failure TooLarge(qint64 width, qint64 height) {
    return TooLarge(width, height, MaxPixels(), kMaxSide, sentences::kPictureTooLarge);
}

Failure SizeRefusal(qint64 width, qint64 height) {
    return WithinLimits(width, height, MaxPixels(), kMaxSide) ? Failure() : TooLarge(width, height);
}

Failure Damaged(const QString& why) {
    return DamagedFile(why.toStdString());
}

Failure Damaged(const char* why) {
    return DamagedFile(why);
}

Failure Damaged(const char* pattern, std::initializer_list<QString> words) {
    return DamagedFile(Filled(pattern, words));
}

Failure CutShort() {
    return Damaged(UI_TEXT("failures", "it ends before its picture data is complete"));
}

Failure Unsupported(const char* what) {
    return Failure{FailureKind::Unsupported, texts::Fill(sentences::kUnsupported, {what})};
}

Failure NoMemoryToLoad() {
    return Refused(FailureKind::OutOfMemory, UI_TEXT("failures", "there is not enough memory to load the picture."));
}

QImage LayOn(const QImage& image, QColor background) {
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Converting straight to RGB32 would keep the colour stored under transparent pixels, which is mostly black.
    // One pass: each pixel premultiplied as Qt premultiplies it (opaque and clear ones need no arithmetic), then the
    // background added in the part the pixel leaves uncovered.
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage source =
        premultiplied || image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRgb bg = background.rgb() | 0xff000000u;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            const int alpha = qAlpha(p);
            if (alpha == 255) {
                o[x] = p;
                continue;
            }
            if (alpha == 0 && (!premultiplied || (p & 0x00ffffffu) == 0)) {
                o[x] = bg;
                continue;
            }
            const QRgb q = premultiplied ? p : qPremultiply(p);
            const int rest = 255 - alpha;
            o[x] = qRgb(qRed(q) + (qRed(bg) * rest + 127) / 255, qGreen(q) + (qGreen(bg) * rest + 127) / 255,
                        qBlue(q) + (qBlue(bg) * rest + 127) / 255);
        }
    }
    return out;
}

} // namespace imaging::detail

namespace imaging {

using namespace detail;

QString CanvasRefusal(QSize size) {
    const qint64 w = size.width(), h = size.height();
    if (WithinLimits(w, h, MaxPixels(), kMaxSide))
        return {};
    return Said(sentences::kCanvasTooLarge, {QString::number(w), QString::number(h),
                                             QString::number(MaxPixels() / 1000000), QString::number(kMaxSide)});
}

} // namespace imaging
