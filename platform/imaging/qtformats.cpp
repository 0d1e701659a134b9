// GIF and icon files: the structural checks Qt's readers leave out, then Qt's GIF and PNG readers, and the BMP
// reader of bmp.cpp for BMP files and the bitmap images of icons.
#include "internal.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace imaging::detail {
namespace {

// Qt's readers report some damage only as a log warning; the warnings are caught while one file is read.
class ScopedWarnings {
public:
    ScopedWarnings() {
        current_ = this;
        previous_ = qInstallMessageHandler(&ScopedWarnings::Handle);
    }
    ~ScopedWarnings() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    ScopedWarnings(const ScopedWarnings&) = delete;
    ScopedWarnings& operator=(const ScopedWarnings&) = delete;
    const QStringList& texts() const { return texts_; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current_ && type != QtDebugMsg && type != QtInfoMsg)
            current_->texts_ << text;
        else if (current_ && current_->previous_)
            current_->previous_(type, context, text);
    }
    static inline ScopedWarnings* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList texts_;
};

// Where the first frame of a GIF lies on its logical screen, and what the file holds for it besides.
struct GifFrame {
    QRect rect;                  // as its image descriptor gives it: it may reach past the screen, or be empty
    qint64 globalTableBytes = 0; // the global colour table, right after the logical screen descriptor
    bool ownTable = false;       // the frame has a colour table of its own, and so does not use the global one
};

// The logical screen and, with `first`, that the first frame's data is all there (Qt returns the rows it did not
// get as transparent, with no error), and where the frame lies.
Failure CheckGif(const QByteArray& file, QSize* size, GifFrame* first) {
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const qint64 length = file.size();
    if (length < 13)
        return Damaged(UI_TEXT("failures", "its GIF header is cut short"));
    const int width = Le16(d + 6), height = Le16(d + 8);
    if (width == 0 || height == 0)
        return Damaged(sentences::kHeaderGivesSize, {QString::number(width), QString::number(height)});
    if (Failure tooLarge = SizeRefusal(width, height))
        return tooLarge;
    *size = QSize(width, height);
    if (!first)
        return {};
    qint64 p = 13;
    if (d[10] & 0x80)
        first->globalTableBytes = qint64(3) << ((d[10] & 7) + 1);
    p += first->globalTableBytes;
    auto skipBlocks = [&]() {
        while (p < length) {
            const int n = d[p++];
            if (n == 0)
                return true;
            p += n;
        }
        return false;
    };
    while (p < length) {
        const int block = d[p++];
        if (block == 0x21) { // extension: label, then data sub-blocks
            if (++p > length || !skipBlocks())
                return CutShort();
        } else if (block == 0x2c) { // the first frame
            if (p + 9 > length)
                return CutShort();
            const int flags = d[p + 8];
            first->rect = QRect(Le16(d + p), Le16(d + p + 2), Le16(d + p + 4), Le16(d + p + 6));
            first->ownTable = flags & 0x80;
            p += 9;
            if (flags & 0x80)
                p += qint64(3) << ((flags & 7) + 1);
            if (++p > length || !skipBlocks()) // the LZW code size, then the data
                return CutShort();
            return {};
        } else if (block == 0x3b) {
            return Damaged(UI_TEXT("failures", "it holds no picture"));
        } else {
            return Damaged(UI_TEXT("failures", "its data is corrupt"));
        }
    }
    return CutShort();
}

// Picks the largest and then deepest image of an icon (Qt's reader would give the first) and checks that every
// image the directory lists lies inside the file and holds the pixels its header declares.
struct IconEntry {
    qint64 offset = 0, bytes = 0;
    bool png = false;
};

Failure CheckIco(const QByteArray& file, int* best, QSize* size, IconEntry* chosen) {
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const qint64 length = file.size();
    if (length < 6)
        return Damaged(UI_TEXT("failures", "its icon header is cut short"));
    const int count = Le16(d + 4);
    if (count == 0)
        return Damaged(UI_TEXT("failures", "it holds no image"));
    if (6 + 16 * qint64(count) > length)
        return CutShort();
    qint64 bestArea = -1;
    int bestDepth = -1;
    for (int i = 0; i < count; ++i) {
        const uchar* e = d + 6 + 16 * i;
        const qint64 bytes = Le32(e + 8), offset = Le32(e + 12);
        if (offset + bytes > length || bytes < 16)
            return Damaged(UI_TEXT("failures", "an image of the icon lies outside the file"));
        const uchar* image = d + offset;
        qint64 w = 0, h = 0;
        int depth = 0;
        if (std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0) {
            if (bytes < 33)
                return CutShort();
            auto be32 = [](const uchar* p) { return (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
            w = be32(image + 16);
            h = be32(image + 20);
            static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
            const int type = image[25];
            depth = image[24] * (type <= 6 ? channels[type] : 0);
        } else {
            if (bytes < 40)
                return CutShort();
            w = LeS32(image + 4);
            h = LeS32(image + 8) / 2; // the height counts the colour image and its mask
            depth = Le16(image + 14);
            const uint32_t used = Le32(image + 32);
            const qint64 colors = depth <= 8 ? ((used == 0 || used > (1u << depth)) ? (1 << depth) : used) : 0;
            if (w <= 0 || h <= 0 || depth <= 0 || depth > 32 || w > 65535 || h > 65535)
                return Damaged(sentences::kIconImageOfSizeAndBits,
                               {QString::number(w), QString::number(h), QString::number(depth)});
            const qint64 needed = qint64(Le32(image)) + colors * 4 + (w * depth + 31) / 32 * 4 * h;
            if (needed > bytes)
                return Damaged(UI_TEXT("failures", "an image of the icon is larger than its directory declares"));
        }
        if (w <= 0 || h <= 0 || depth <= 0 || w > 65535 || h > 65535)
            return Damaged(sentences::kIconImageOfSize, {QString::number(w), QString::number(h)});
        if (Failure tooLarge = SizeRefusal(w, h))
            return tooLarge;
        if (w * h > bestArea || (w * h == bestArea && depth > bestDepth)) {
            bestArea = w * h;
            bestDepth = depth;
            *best = i;
            *size = QSize(int(w), int(h));
            *chosen = IconEntry{offset, bytes, std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0};
        }
    }
    return {};
}

const char* Format(Kind kind) {
    switch (kind) {
    case Kind::Bmp:
        return "bmp";
    case Kind::Gif:
        return "gif";
    default:
        return "ico";
    }
}

// Reads one picture through Qt's reader for `format`; a warning Qt only logs counts as damage.
Failure QtRead(const QByteArray& data, const char* format, QImage* image) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QString readError;
    QStringList warnings;
    {
        ScopedWarnings scoped;
        QImageReader reader(&buffer, format);
        *image = reader.read();
        if (image->isNull())
            readError = reader.errorString();
        warnings = scoped.texts();
    }
    if (image->isNull())
        return Damaged(readError.isEmpty() ? QString::fromUtf8(UI_TEXT("failures", "its picture data cannot be read"))
                                           : readError.left(1).toLower() + readError.mid(1));
    if (!warnings.isEmpty())
        return Damaged(warnings.first());
    return {};
}

// Qt's GIF reader fills the screen under a first frame that does not cover it with the colour of the screen's
// background index, which it looks up in the frame's own colour table before it has read that table: whatever
// memory the table was given held, which depends on what the process did before. Without a global colour table
// there is no background index and the screen stays as Qt clears it. A first frame with a table of its own does not
// use the global one, so Qt is given the file without it; every other byte is as it was. (Under a frame with a
// transparent colour Qt lays that colour, looked up the same way; but its alpha is 0 whatever the memory held, and
// LayOn shows the background there.)
QByteArray WithoutUnusedGlobalTable(const QByteArray& file, const GifFrame& first) {
    if (!first.ownTable || first.globalTableBytes == 0)
        return file;
    QByteArray copy = file;
    copy[10] = char(uchar(copy[10]) & 0x7f);
    copy.remove(13, first.globalTableBytes);
    return copy;
}

// The screen outside the first frame shows nothing of the picture: it is transparent, and so is laid on the
// background like the frame's transparent pixels, the same every time.
void ClearOutside(QImage* image, QRect frame) {
    const QRect inside = frame & image->rect();
    if (inside == image->rect())
        return;
    *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        if (y < inside.top() || y > inside.bottom() || inside.isEmpty()) {
            std::fill(row, row + image->width(), QRgb(0));
            continue;
        }
        std::fill(row, row + inside.left(), QRgb(0));
        std::fill(row + inside.right() + 1, row + image->width(), QRgb(0));
    }
}

} // namespace

Failure ReadWithQt(const QByteArray& data, const char* format, QImage* image) {
    return QtRead(data, format, image);
}

Decoded InspectQt(Kind kind, const QByteArray& data) {
    Decoded result;
    QSize size;
    int index = 0;
    IconEntry entry;
    result.Refuse(kind == Kind::Bmp   ? ReadBmp(data, &size, nullptr)
                  : kind == Kind::Gif ? CheckGif(data, &size, nullptr)
                                      : CheckIco(data, &index, &size, &entry));
    result.info = {size, QString::fromLatin1(Format(kind))};
    return result;
}

Decoded DecodeQt(Kind kind, const QByteArray& data, QColor background) {
    Decoded result;
    QSize size;
    QImage image;
    if (kind == Kind::Bmp) {
        result.Refuse(ReadBmp(data, &size, &image));
    } else if (kind == Kind::Gif) {
        GifFrame first;
        result.Refuse(CheckGif(data, &size, &first));
        if (result.ok())
            result.Refuse(QtRead(WithoutUnusedGlobalTable(data, first), "gif", &image));
        if (result.ok())
            ClearOutside(&image, first.rect);
    } else {
        int index = 0;
        IconEntry entry;
        result.Refuse(CheckIco(data, &index, &size, &entry));
        const auto* at = reinterpret_cast<const uchar*>(data.constData()) + entry.offset;
        if (result.ok() && entry.png)
            result.Refuse(QtRead(data.mid(entry.offset, entry.bytes), "png", &image));
        else if (result.ok())
            result.Refuse(ReadIconDib(at, entry.bytes, nullptr, &image));
    }
    result.info = {size, QString::fromLatin1(Format(kind))};
    if (!result.ok())
        return result;
    if (image.size() != size) {
        // The size the header promised is the size the buffer takes; a reader that disagrees read something else.
        result.Refuse(
            Damaged(sentences::kSizeNotAsDeclared, {QString::number(image.width()), QString::number(image.height()),
                                                    QString::number(size.width()), QString::number(size.height())}));
        return result;
    }
    result.image = LayOn(image, background);
    result.extent = result.image.size();
    return result;
}

} // namespace imaging::detail
