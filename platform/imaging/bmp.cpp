// The BMP reader: every variant Windows reads, decoded here rather than by Qt's reader. Qt's reader returns a file
// cut short as a whole picture of zeros, leaves the pixels an RLE picture does not set as whatever memory held,
// refuses valid variants (52- and 56-byte headers, OS/2 2.x headers, RLE24, 2 bits per pixel, short OS/2 1.x
// palettes) and accepts runs that leave the bitmap. Debian has no library that reads these better.
//
// Pixels the file does not set (an RLE picture that ends early or skips with a delta) all get the first colour of
// the palette, or black where there is none, whatever was decoded before.
//
// A BMP file may hold a whole JPEG or PNG file as its pixel data (compression 4 and 5, meant for printers): the
// stream is read by the JPEG reader (libjpeg) and Qt's PNG reader, and shown as it is stored, whatever the sign of
// the height; its size must be the header's.
#include "internal.h"

#include <cstring>

namespace imaging::detail {
namespace {

enum class Coding { Rgb, Rle8, Rle4, Rle24, Bitfields, Jpeg, Png };

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

Failure RunsOutside() {
    return Damaged(UI_TEXT("failures", "its compressed data runs outside the picture"));
}

Failure BadIndex() {
    return Damaged(UI_TEXT("failures", "it uses colours its palette does not hold"));
}

// One colour channel given by a bit mask: where it lies and how wide it is.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    // The channel's value scaled to 0..255.
    int Of(uint32_t pixel) const {
        if (bits == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return int(v >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return int((v * 255 + max / 2) / max);
    }
};

// What the header says, for every header size.
struct Header {
    qint64 size = 0; // of the header itself
    qint64 width = 0, height = 0;
    bool topDown = false;
    int bpp = 0;
    Coding coding = Coding::Rgb;
    bool os2 = false, core = false;
    uint32_t masks[4] = {}; // red, green, blue, alpha
    qint64 maskBytes = 0;   // bit masks stored after the header
    uint32_t colorsUsed = 0;
    uint32_t imageBytes = 0; // the pixel data's size as the header gives it, 0 when it does not
};

bool ContiguousOrZero(uint32_t m) {
    if (!m)
        return true;
    while (!(m & 1))
        m >>= 1;
    return (m & (m + 1)) == 0;
}

// Reads and checks the header at h (available bytes: `length`). `inIcon`: the height counts the picture and its
// mask, and the variants are those icons use.
Failure ParseHeader(const uchar* h, qint64 length, bool inIcon, Header* out) {
    if (length < 4)
        return Damaged(UI_TEXT("failures", "its BMP header is cut short"));
    Header& x = *out;
    x.size = Le32(h);
    x.core = x.size == 12;
    // 40 is Windows' BITMAPINFOHEADER, 52 and 56 the same with the colour (and alpha) masks in it, 108 and 124 the
    // V4 and V5 headers; every other size from 16 to 64 bytes is an OS/2 2.x header, cut after any field.
    x.os2 = !x.core && x.size >= 16 && x.size <= 64 && x.size != 40 && x.size != 52 && x.size != 56;
    if (!x.core && !x.os2 && x.size != 40 && x.size != 52 && x.size != 56 && x.size != 108 && x.size != 124)
        return Damaged(sentences::kBmpHeaderOfSize, {QString::number(x.size)});
    if (x.size > length)
        return Damaged(UI_TEXT("failures", "its BMP header is cut short"));
    // An OS/2 2.x header may stop after any field; the fields it leaves out are 0.
    uchar full[124] = {};
    std::memcpy(full, h, size_t(x.size));
    const uchar* f = full;
    qint64 rawHeight = 0;
    uint32_t compression = kRgb;
    if (x.core) {
        x.width = Le16(f + 4);
        rawHeight = Le16(f + 6);
        x.bpp = Le16(f + 10);
    } else {
        x.width = LeS32(f + 4);
        rawHeight = LeS32(f + 8);
        x.bpp = Le16(f + 14);
        compression = Le32(f + 16);
        x.imageBytes = Le32(f + 20);
        x.colorsUsed = Le32(f + 32);
    }
    if (inIcon)
        rawHeight /= 2;
    x.topDown = rawHeight < 0;
    x.height = x.topDown ? -rawHeight : rawHeight;

    if (x.os2 && compression == kBitfields && x.bpp == 1)
        return Unsupported(UI_TEXT("failures", "an OS/2 2.x bitmap with Huffman compression"));
    if (!x.core && !x.os2 && (compression == kJpeg || compression == kPng)) {
        // The stream gives its own pixel format: the bit count may be 0.
        x.coding = compression == kJpeg ? Coding::Jpeg : Coding::Png;
        if (inIcon)
            return Damaged(UI_TEXT("failures", "its header gives a compression that does not fit its pixels"));
        if (x.width <= 0 || x.height == 0)
            return Damaged(sentences::kHeaderGivesSize, {QString::number(x.width), QString::number(rawHeight)});
        return SizeRefusal(x.width, x.height);
    }
    if (compression == kJpeg && !(x.os2 && x.bpp == 24))
        return Damaged(UI_TEXT("failures", "its header gives a compression that does not fit its pixels"));
    if (x.bpp != 1 && x.bpp != 2 && x.bpp != 4 && x.bpp != 8 && x.bpp != 16 && x.bpp != 24 && x.bpp != 32)
        return Damaged(sentences::kHeaderGivesBits, {QString::number(x.bpp)});
    if (x.width <= 0 || x.height == 0)
        return Damaged(sentences::kHeaderGivesSize, {QString::number(x.width), QString::number(rawHeight)});

    bool fits = true;
    switch (compression) {
    case kRgb:
        x.coding = Coding::Rgb;
        break;
    case kRle8:
        x.coding = Coding::Rle8;
        fits = x.bpp == 8;
        break;
    case kRle4:
        x.coding = Coding::Rle4;
        fits = x.bpp == 4;
        break;
    case kJpeg: // OS/2 2.x with 24 bits: RLE24
        x.coding = Coding::Rle24;
        break;
    case kBitfields:
    case kAlphaBitfields:
        x.coding = Coding::Bitfields;
        fits = !x.os2 && (x.bpp == 16 || x.bpp == 32);
        break;
    default:
        fits = false;
        break;
    }
    // Compressed pictures are stored bottom-up only.
    if (!fits || (x.coding != Coding::Rgb && x.coding != Coding::Bitfields && x.topDown) ||
        (inIcon && x.coding != Coding::Rgb && x.coding != Coding::Bitfields))
        return Damaged(UI_TEXT("failures", "its header gives a compression that does not fit its pixels"));
    // The limits hold before anything is allocated: a few bytes of RLE may declare a picture millions of pixels wide.
    if (Failure tooLarge = SizeRefusal(x.width, x.height))
        return tooLarge;

    if (x.coding == Coding::Bitfields) {
        const bool alpha = compression == kAlphaBitfields;
        if (x.size == 40) {
            x.maskBytes = alpha ? 16 : 12; // the masks follow the header
            if (length < 40 + x.maskBytes)
                return CutShort();
            for (int i = 0; i < (alpha ? 4 : 3); ++i)
                x.masks[i] = Le32(h + 40 + 4 * i);
        } else {
            for (int i = 0; i < 4; ++i)
                x.masks[i] = Le32(f + 40 + 4 * i);
            // The alpha mask is part of the 56-byte and larger headers only.
            if (x.size < 56)
                x.masks[3] = 0;
        }
        for (uint32_t m : x.masks)
            if (!ContiguousOrZero(m) || (x.bpp == 16 && (m >> 16)))
                return Damaged(UI_TEXT("failures", "its colour masks are not valid"));
    } else if (x.bpp == 16) {
        x.masks[0] = 0x7c00;
        x.masks[1] = 0x03e0;
        x.masks[2] = 0x001f;
    } else if (x.bpp == 32) {
        x.masks[0] = 0xff0000;
        x.masks[1] = 0x00ff00;
        x.masks[2] = 0x0000ff;
    }
    return {};
}

qint64 Stride(const Header& x) {
    return (x.width * x.bpp + 31) / 32 * 4;
}

// The pixels' rows, bottom-up or top-down, as image rows.
QRgb* Row(QImage& image, const Header& x, qint64 y) {
    return reinterpret_cast<QRgb*>(image.scanLine(int(x.topDown ? y : x.height - 1 - y)));
}

Failure DecodeUncompressed(const Header& x, const QList<QRgb>& palette, const uchar* bits, qint64 length,
                           QImage& image) {
    const qint64 stride = Stride(x);
    if (stride * x.height > length)
        return CutShort();
    const Channel r(x.masks[0]), g(x.masks[1]), b(x.masks[2]), a(x.masks[3]);
    const int colors = int(palette.size());
    const QRgb* colour = palette.constData();
    // The usual 32-bit layout, blue, green, red and a fourth byte: no masks to apply.
    const bool plain32 = x.bpp == 32 && x.masks[0] == 0xff0000 && x.masks[1] == 0xff00 && x.masks[2] == 0xff &&
                         (x.masks[3] == 0 || x.masks[3] == 0xff000000u);
    const qint64 width = x.width;
    for (qint64 y = 0; y < x.height; ++y) {
        const uchar* in = bits + stride * y;
        QRgb* out = Row(image, x, y);
        switch (x.bpp) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int bpp = x.bpp, top = 8 - bpp, valueMask = (1 << bpp) - 1;
            for (qint64 i = 0; i < width; ++i) {
                const qint64 bit = i * bpp;
                const int index = (in[bit >> 3] >> (top - (bit & 7))) & valueMask;
                if (index >= colors)
                    return BadIndex();
                out[i] = colour[index];
            }
            break;
        }
        case 24:
            for (qint64 i = 0; i < width; ++i)
                out[i] = qRgb(in[3 * i + 2], in[3 * i + 1], in[3 * i]);
            break;
        default:
            if (plain32) {
                const bool alpha = x.masks[3] != 0;
                for (qint64 i = 0; i < width; ++i) {
                    const uint32_t px = Le32(in + 4 * i);
                    out[i] = alpha ? px : (px | 0xff000000u);
                }
                break;
            }
            for (qint64 i = 0; i < width; ++i) {
                const uint32_t px = x.bpp == 16 ? Le16(in + 2 * i) : Le32(in + 4 * i);
                out[i] = qRgba(r.Of(px), g.Of(px), b.Of(px), a.bits ? a.Of(px) : 255);
            }
            break;
        }
    }
    return {};
}

// RLE8, RLE4 and OS/2's RLE24, as the format defines them: a run of one value (RLE4: two alternating values), and
// the escapes end of line, end of bitmap, delta (move right and up) and a literal stretch padded to 16 bits. A run
// may cover the row's padding to whole 32-bit words, as encoders that compress the padded rows write it; those
// pixels are dropped. Pixels below the last row or past the padding are damage. The data may end without an
// end-of-bitmap code once the last row is complete.
Failure DecodeRle(const Header& x, const QList<QRgb>& palette, const uchar* p, qint64 length, QImage& image) {
    const uchar* end = p + length;
    const int colors = int(palette.size());
    const qint64 width = x.width, height = x.height;
    const qint64 room = x.coding == Coding::Rle24 ? width : Stride(x) * 8 / x.bpp; // pixels up to the padding
    qint64 col = 0, row = 0;
    auto put = [&](qint64 at, QRgb colour) {
        if (at < width)
            Row(image, x, row)[at] = colour;
    };
    auto index = [&](int i, QRgb* colour) {
        if (i >= colors)
            return false;
        *colour = palette[i];
        return true;
    };
    while (true) {
        if (end - p < 2)
            return (row >= height || (row == height - 1 && col >= width)) ? Failure() : CutShort();
        const int count = p[0], value = p[1];
        p += 2;
        if (count > 0) {
            if (row >= height || col + count > room)
                return RunsOutside();
            if (x.coding == Coding::Rle24) {
                if (end - p < 2) // the run's value is three bytes, blue, green, red: value and the next two
                    return CutShort();
                const QRgb c = qRgb(p[1], p[0], value);
                p += 2;
                for (int i = 0; i < count; ++i)
                    put(col + i, c);
            } else if (x.coding == Coding::Rle8) {
                QRgb c;
                if (!index(value, &c))
                    return BadIndex();
                for (int i = 0; i < count; ++i)
                    put(col + i, c);
            } else {
                QRgb c[2];
                if (!index(value >> 4, &c[0]) || (count > 1 && !index(value & 15, &c[1])))
                    return BadIndex();
                for (int i = 0; i < count; ++i)
                    put(col + i, c[i & 1]);
            }
            col += count;
        } else if (value == 0) { // end of line
            col = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            return {};
        } else if (value == 2) { // delta
            if (end - p < 2)
                return CutShort();
            col += p[0];
            row += p[1];
            p += 2;
            if (col > room || row > height)
                return RunsOutside();
        } else { // a literal stretch of `value` pixels
            const qint64 bytes = x.coding == Coding::Rle8   ? value
                                 : x.coding == Coding::Rle4 ? (value + 1) / 2
                                                            : 3 * qint64(value);
            const qint64 padded = (bytes + 1) & ~qint64(1);
            if (end - p < bytes)
                return CutShort();
            if (row >= height || col + value > room)
                return RunsOutside();
            for (int i = 0; i < value; ++i) {
                QRgb c;
                if (x.coding == Coding::Rle24)
                    c = qRgb(p[3 * i + 2], p[3 * i + 1], p[3 * i]);
                else if (!index(x.coding == Coding::Rle8 ? p[i] : ((i & 1) ? (p[i / 2] & 15) : (p[i / 2] >> 4)), &c))
                    return BadIndex();
                put(col + i, c);
            }
            col += value;
            // The padding byte of the last stretch may be missing where the data ends.
            p += qMin<qint64>(padded, end - p);
        }
    }
}

// The palette: 3-byte entries for OS/2 1.x, 4-byte ones otherwise. `room`: bytes between the header (and masks)
// and the pixel data, where the file says where its data is; -1 where it does not (a DIB in an icon or metafile).
Failure ReadPalette(const Header& x, const uchar* at, qint64 available, qint64 room, QList<QRgb>* palette) {
    if (x.bpp > 8)
        return {};
    const qint64 entry = x.core ? 3 : 4;
    qint64 count = 1 << x.bpp;
    if (x.core) {
        // OS/2 1.x has no count of colours: the palette fills the room before the pixel data, up to 2^bpp.
        if (room >= entry)
            count = qMin(count, room / entry);
    } else if (x.colorsUsed != 0 && x.colorsUsed < uint32_t(count)) {
        count = x.colorsUsed;
    }
    if (count * entry > available)
        return CutShort();
    palette->reserve(int(count));
    for (qint64 i = 0; i < count; ++i)
        palette->append(qRgb(at[i * entry + 2], at[i * entry + 1], at[i * entry]));
    return {};
}

// The JPEG or PNG stream that is the pixel data: at the file's data offset (right after the header where the file
// gives none), as long as the header's image size, or up to the end where it gives none.
Failure ReadStream(const Header& x, const uchar* d, qint64 length, qint64 bitsAt, QImage* image) {
    const qint64 start = bitsAt >= x.size ? bitsAt : x.size;
    const qint64 bytes = x.imageBytes ? qint64(x.imageBytes) : length - start;
    if (start >= length || bytes > length - start)
        return CutShort();
    QImage out;
    Failure error =
        x.coding == Coding::Jpeg
            ? ReadJpegData(d + start, bytes, &out)
            : ReadWithQt(QByteArray::fromRawData(reinterpret_cast<const char*>(d + start), bytes), "png", &out);
    if (error)
        return error;
    *image = out.convertToFormat(out.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return {};
}

// Header, palette and pixels of a device-independent bitmap at d (length bytes). `bitsAt`: where the pixels start,
// counted from d, or -1 when they follow the palette directly.
Failure ReadDib(const uchar* d, qint64 length, qint64 bitsAt, bool inIcon, QSize* size, QImage* image, Header* header) {
    Header& x = *header;
    Failure error = ParseHeader(d, length, inIcon, &x);
    if (error)
        return error;
    if (size)
        *size = QSize(int(x.width), int(x.height));
    if (!image)
        return {};
    if (x.coding == Coding::Jpeg || x.coding == Coding::Png)
        return ReadStream(x, d, length, bitsAt, image);
    const qint64 paletteAt = x.size + x.maskBytes;
    QList<QRgb> palette;
    error = ReadPalette(x, d + paletteAt, length - paletteAt, bitsAt >= 0 ? bitsAt - paletteAt : -1, &palette);
    if (error)
        return error;
    const qint64 paletteEnd = paletteAt + qint64(palette.size()) * (x.core ? 3 : 4);
    // A data offset inside the headers is wrong; the data then follows the palette, as in a packed DIB.
    const qint64 start = bitsAt >= paletteEnd ? bitsAt : paletteEnd;
    if (start >= length)
        return CutShort();
    const bool alpha = x.bpp == 32 && x.masks[3] != 0;
    QImage out(int(x.width), int(x.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return NoMemoryToLoad();
    // Only compressed pixels may leave some unset; uncompressed ones set every pixel or fail.
    const bool rle = x.coding == Coding::Rle8 || x.coding == Coding::Rle4 || x.coding == Coding::Rle24;
    if (rle)
        out.fill(palette.isEmpty() ? qRgb(0, 0, 0) : palette[0]);
    error = rle ? DecodeRle(x, palette, d + start, length - start, out)
                : DecodeUncompressed(x, palette, d + start, length - start, out);
    if (error)
        return error;
    *image = out;
    return {};
}

} // namespace

Failure ReadBmp(const QByteArray& file, QSize* size, QImage* image) {
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const qint64 length = file.size();
    if (length < 14 + 12)
        return Damaged(UI_TEXT("failures", "its BMP header is cut short"));
    const qint64 dataOffset = Le32(d + 10);
    Header header;
    return ReadDib(d + 14, length - 14, dataOffset >= 14 ? dataOffset - 14 : -1, false, size, image, &header);
}

Failure ReadPackedDib(const uchar* dib, qint64 length, QImage* image) {
    Header header;
    QSize size;
    return ReadDib(dib, length, -1, false, &size, image, &header);
}

Failure ReadIconDib(const uchar* dib, qint64 length, QSize* size, QImage* image) {
    Header x;
    Failure error = ReadDib(dib, length, -1, true, size, image, &x);
    if (error || !image)
        return error;
    // The AND mask follows the colour bits: one bit a pixel, set where the icon is transparent. A 32-bit image
    // whose alpha is used carries its transparency in the alpha and the mask is ignored.
    qint64 paletteCount = 0;
    if (x.bpp <= 8) {
        paletteCount = 1 << x.bpp;
        if (x.colorsUsed != 0 && x.colorsUsed < uint32_t(paletteCount))
            paletteCount = x.colorsUsed;
    }
    const qint64 maskAt = x.size + x.maskBytes + paletteCount * (x.core ? 3 : 4) + Stride(x) * x.height;
    const qint64 maskStride = (x.width + 31) / 32 * 4;
    QImage& out = *image;
    // The colour image is RGB32 (or ARGB32 for a 32-bit image whose header names an alpha mask), every pixel's
    // fourth byte 255: the same pixels as ARGB32, so it is taken as that in place rather than copied.
    if (out.format() == QImage::Format_RGB32)
        out.reinterpretAsFormat(QImage::Format_ARGB32);
    bool alphaUsed = false;
    if (x.bpp == 32) {
        // Icons store their alpha in the fourth byte whatever the header's masks say.
        const uchar* bits = dib + x.size + x.maskBytes;
        uchar used = 0;
        for (qint64 y = 0; y < x.height; ++y) {
            QRgb* row = Row(out, x, y);
            const uchar* in = bits + Stride(x) * y;
            for (qint64 i = 0; i < x.width; ++i) {
                const uchar a = in[4 * i + 3];
                row[i] = (row[i] & 0x00ffffff) | (uint32_t(a) << 24);
                used |= a;
            }
        }
        alphaUsed = used != 0;
    }
    if (alphaUsed)
        return {};
    for (qint64 y = 0; y < x.height; ++y) {
        QRgb* row = Row(out, x, y);
        const qint64 at = maskAt + maskStride * y;
        // A mask missing from the file (or cut short) leaves its pixels opaque.
        if (at + maskStride > length) {
            for (qint64 i = 0; i < x.width; ++i)
                row[i] |= 0xff000000;
            continue;
        }
        const uchar* mask = dib + at;
        for (qint64 i = 0; i < x.width; ++i) {
            const bool clear = (mask[i >> 3] >> (7 - (i & 7))) & 1;
            row[i] = clear ? 0 : (row[i] | 0xff000000);
        }
    }
    return {};
}

} // namespace imaging::detail
