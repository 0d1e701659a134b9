// What Qt's BMP reader does not check: it returns a file cut short as a whole picture of zeros, reads RLE runs that
// leave the bitmap and palette indices past the palette without complaint, and refuses several valid variants with
// no reason a user could act on. The header and data are therefore checked here first.
#include "internal.h"

namespace imaging::detail {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

QString CutShort() {
    return Damaged(QStringLiteral("it ends before its picture data is complete"));
}

// Walks RLE8 or RLE4 data, checking that every run stays inside the bitmap, every index is in the palette and
// the data ends with its end-of-bitmap code.
QString CheckRle(const uchar* p, const uchar* end, int width, int height, int bpp, int colors) {
    int x = 0, y = 0;
    auto badIndex = [&](int index) { return index >= colors; };
    while (true) {
        if (end - p < 2)
            return CutShort();
        const int count = p[0], value = p[1];
        p += 2;
        if (count > 0) { // a run of one index (RLE8) or of two alternating indices (RLE4)
            if (x + count > width || y >= height)
                return Damaged(QStringLiteral("its compressed data runs outside the picture"));
            if (bpp == 8 ? badIndex(value) : (badIndex(value >> 4) || (count > 1 && badIndex(value & 15))))
                return Damaged(QStringLiteral("it uses colours its palette does not hold"));
            x += count;
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return {};
        } else if (value == 2) { // delta
            if (end - p < 2)
                return CutShort();
            x += p[0];
            y += p[1];
            p += 2;
            if (x > width || y > height)
                return Damaged(QStringLiteral("its compressed data runs outside the picture"));
        } else { // literal pixels, padded to a 16-bit boundary
            const int bytes = bpp == 8 ? value : (value + 1) / 2;
            const int padded = (bytes + 1) & ~1;
            if (end - p < padded)
                return CutShort();
            if (x + value > width || y >= height)
                return Damaged(QStringLiteral("its compressed data runs outside the picture"));
            for (int i = 0; i < value; ++i) {
                const int index = bpp == 8 ? p[i] : ((i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4));
                if (badIndex(index))
                    return Damaged(QStringLiteral("it uses colours its palette does not hold"));
            }
            x += value;
            p += padded;
        }
    }
}

QString CheckIndices(const uchar* data, qint64 stride, int width, int height, int bpp, int colors) {
    if (colors >= (1 << bpp))
        return {};
    for (int y = 0; y < height; ++y) {
        const uchar* row = data + stride * y;
        for (int x = 0; x < width; ++x) {
            const int bit = x * bpp;
            const int index = (row[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1 << bpp) - 1);
            if (index >= colors)
                return Damaged(QStringLiteral("it uses colours its palette does not hold"));
        }
    }
    return {};
}

} // namespace

QString CheckBmp(const QByteArray& file, QSize* size, bool checkData) {
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const qint64 length = file.size();
    if (length < 14 + 12)
        return Damaged(QStringLiteral("its BMP header is cut short"));
    const uint32_t dataOffset = Le32(d + 10);
    const uint32_t headerSize = Le32(d + 14);
    if (headerSize == 16)
        return Unsupported(QStringLiteral("An OS/2 2.x bitmap with a 16-byte header"));
    if (headerSize == 52 || headerSize == 56)
        return Unsupported(QStringLiteral("A BMP file with a %1-byte header").arg(headerSize));
    const bool core = headerSize == 12;
    // The 64-byte OS/2 2.x header begins as the 40-byte Windows one does, and Qt reads it as such.
    const bool os2 = headerSize == 64;
    if (!core && !os2 && headerSize != 40 && headerSize != 108 && headerSize != 124)
        return Damaged(QStringLiteral("its BMP header has an unknown size of %1 bytes").arg(headerSize));
    if (14 + qint64(headerSize) > length)
        return Damaged(QStringLiteral("its BMP header is cut short"));

    const uchar* h = d + 14;
    const qint64 width = core ? Le16(h + 4) : LeS32(h + 4);
    const qint64 rawHeight = core ? Le16(h + 6) : LeS32(h + 8);
    const int bpp = core ? Le16(h + 10) : Le16(h + 14);
    const uint32_t compression = core ? kRgb : Le32(h + 16);
    const uint32_t colorsUsed = core ? 0 : Le32(h + 32);
    const qint64 height = rawHeight < 0 ? -rawHeight : rawHeight;

    if (os2 && compression == kBitfields && bpp == 1)
        return Unsupported(QStringLiteral("An OS/2 2.x bitmap with Huffman compression"));
    if (os2 && compression == kJpeg && bpp == 24)
        return Unsupported(QStringLiteral("An OS/2 2.x bitmap with RLE24 compression"));
    if (compression == kJpeg || compression == kPng)
        return Unsupported(QStringLiteral("A BMP file holding a %1 picture")
                               .arg(compression == kJpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG")));
    if (compression == kAlphaBitfields)
        return Unsupported(QStringLiteral("A BMP file with alpha bit fields"));
    if (bpp == 2)
        return Unsupported(QStringLiteral("A BMP file with 2 bits per pixel"));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Damaged(QStringLiteral("its header gives %1 bits per pixel").arg(bpp));
    if (width <= 0 || height == 0)
        return Damaged(QStringLiteral("its header gives a size of %1 x %2 pixels").arg(width).arg(rawHeight));
    const bool rle = compression == kRle8 || compression == kRle4;
    if (compression > kBitfields || (compression == kRle8 && bpp != 8) || (compression == kRle4 && bpp != 4) ||
        (compression == kBitfields && bpp != 16 && bpp != 32) || (rle && rawHeight < 0))
        return Damaged(QStringLiteral("its header gives a compression that does not fit its pixels"));
    if (width * height > MaxPixels())
        return TooLarge(width, height);
    if (size)
        *size = QSize(int(width), int(height));
    if (!checkData)
        return {};

    // Palette (and the bit masks that follow a 40-byte header), then the pixel data.
    const qint64 masks = (compression == kBitfields && headerSize == 40) ? 12 : 0;
    int colors = 0;
    if (bpp <= 8) {
        colors = (colorsUsed == 0 || colorsUsed > (1u << bpp)) ? (1 << bpp) : int(colorsUsed);
    }
    const qint64 paletteEnd = 14 + qint64(headerSize) + masks + qint64(colors) * (core ? 3 : 4);
    if (paletteEnd > length)
        return CutShort();
    const qint64 start = qMax<qint64>(paletteEnd, dataOffset);
    if (start >= length)
        return CutShort();
    if (rle)
        return CheckRle(d + start, d + length, int(width), int(height), bpp, colors);
    const qint64 stride = (width * bpp + 31) / 32 * 4;
    if (start + stride * height > length)
        return CutShort();
    if (bpp <= 8)
        return CheckIndices(d + start, stride, int(width), int(height), bpp, colors);
    return {};
}

} // namespace imaging::detail
