// Makes BMP files of every variant from a picture of known pixels, the way the encoders that write them do.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <cstdint>

namespace bmpmaker {

enum class Rle {
    EveryRowEnded, // an end of line after every row, then the end of bitmap
    LastRowOpen,   // no end of line after the last row: the end of bitmap follows its pixels
    PaddedRows,    // the rows compressed with their padding to 32 bits, as some encoders write them
    NoEndOfBitmap, // the data stops after the last row
    Literals,      // literal stretches wherever a run would be short
};

struct Spec {
    int header = 40;      // 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108, 124
    int bpp = 24;         // 1, 2, 4, 8, 16, 24, 32; with a JPEG or PNG inside also 0
    int compression = 0;  // as stored: 0 none, 1 RLE8, 2 RLE4, 3 bit fields (OS/2 2.x: Huffman), 4 JPEG (OS/2:
                          // RLE24), 5 PNG, 6 bit fields with alpha
    int paletteSize = -1; // entries stored; -1: 2 to the power of bpp
    bool topDown = false;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha, for bit fields
    Rle rle = Rle::EveryRowEnded;
};

inline void Put16(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}
inline void Put32(QByteArray& b, int at, uint32_t v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

// The palette of `count` distinct colours used by the makers below.
inline QList<QRgb> Palette(int count) {
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << qRgb((37 * i + 11) & 255, (255 - 29 * i) & 255, (83 * i + 40) & 255);
    return colours;
}

// Palette indices of a picture of w x h with `colours` colours: short and long runs of equal pixels, and stretches
// where every pixel differs from the next.
inline QList<int> Indices(int w, int h, int colours) {
    QList<int> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out << ((x < w / 2 ? x / 5 + y : x * 7 + y * 3) % colours);
    return out;
}

inline uint32_t Pack(QRgb c, const uint32_t* masks, int bpp) {
    auto put = [](int value, uint32_t mask) {
        if (!mask)
            return 0u;
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
            ++bits;
        const uint32_t max = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
        return (uint32_t((uint64_t(value) * max + 127) / 255) << shift) & mask;
    };
    uint32_t m[4] = {masks[0], masks[1], masks[2], masks[3]};
    if (!m[0] && !m[1] && !m[2]) {
        m[0] = bpp == 16 ? 0x7c00 : 0xff0000;
        m[1] = bpp == 16 ? 0x03e0 : 0x00ff00;
        m[2] = bpp == 16 ? 0x001f : 0x0000ff;
    }
    return put(qRed(c), m[0]) | put(qGreen(c), m[1]) | put(qBlue(c), m[2]) | put(qAlpha(c), m[3]);
}

struct Made {
    QByteArray file;
    QImage expected; // what a reader must give: Format_ARGB32
};

// Compressed rows of one palette (or, for RLE24, colour) value per pixel.
inline QByteArray Compress(const QList<QList<uint32_t>>& rows, int bpp, Rle rle) {
    QByteArray out;
    auto runByte = [&](uint32_t v, int count) {
        out += char(count);
        if (bpp == 24) {
            out += char(v & 255);
            out += char((v >> 8) & 255);
            out += char((v >> 16) & 255);
        } else {
            out += char(bpp == 4 ? ((v << 4) | v) : v);
        }
    };
    for (int y = 0; y < rows.size(); ++y) {
        const QList<uint32_t>& row = rows[y];
        int x = 0;
        while (x < row.size()) {
            int run = 1;
            while (x + run < row.size() && run < 255 && row[x + run] == row[x])
                ++run;
            if (rle == Rle::Literals && run < 3) {
                int n = 0;
                while (x + n < row.size() && n < 255 && !(x + n + 1 < row.size() && row[x + n + 1] == row[x + n]))
                    ++n;
                if (n >= 3) {
                    out += char(0);
                    out += char(n);
                    QByteArray bytes;
                    for (int i = 0; i < n; ++i) {
                        if (bpp == 24) {
                            bytes += char(row[x + i] & 255);
                            bytes += char((row[x + i] >> 8) & 255);
                            bytes += char((row[x + i] >> 16) & 255);
                        } else if (bpp == 8) {
                            bytes += char(row[x + i]);
                        } else if (i % 2 == 0) {
                            bytes += char(row[x + i] << 4);
                        } else {
                            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] | row[x + i]);
                        }
                    }
                    if (bytes.size() % 2)
                        bytes += char(0);
                    out += bytes;
                    x += n;
                    continue;
                }
            }
            runByte(row[x], run);
            x += run;
        }
        const bool last = y == rows.size() - 1;
        if (!(last && (rle == Rle::LastRowOpen || rle == Rle::NoEndOfBitmap))) {
            out += char(0);
            out += char(0);
        }
    }
    if (rle != Rle::NoEndOfBitmap) {
        out += char(0);
        out += char(1);
    }
    return out;
}

// A BMP file whose pixel data is a JPEG (compression 4) or PNG (5) file Qt makes of a w x h picture, the image
// size in the header the stream's length; with 32 bits, the PNG's picture has alpha.
inline Made MakeWithStream(const Spec& spec, int w, int h) {
    const QList<QRgb> palette = Palette(64);
    const QList<int> indices = Indices(w, h, 64);
    const bool alpha = spec.compression == 5 && spec.bpp == 32;
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = indices[y * w + x];
            picture.setPixel(
                x, y, qRgba(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]), alpha ? (i * 40) & 255 : 255));
        }
    QByteArray stream;
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    const bool png = spec.compression == 5;
    if (!(png ? picture : picture.convertToFormat(QImage::Format_RGB32)).save(&buffer, png ? "PNG" : "JPEG", 90))
        return {};
    Made made;
    // A JPEG is lossy: the picture it holds is what libjpeg, under Qt's reader too, decodes from it.
    made.expected = png ? picture : QImage::fromData(stream, "JPEG").convertToFormat(QImage::Format_ARGB32);
    const int offset = 14 + spec.header;
    QByteArray info(124, '\0');
    Put32(info, 0, uint32_t(spec.header));
    Put32(info, 4, uint32_t(w));
    Put32(info, 8, uint32_t(spec.topDown ? -h : h));
    Put16(info, 12, 1);
    Put16(info, 14, uint32_t(spec.bpp));
    Put32(info, 16, uint32_t(spec.compression));
    Put32(info, 20, uint32_t(stream.size()));
    QByteArray& f = made.file;
    f = QByteArray(14, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(offset + stream.size()));
    Put32(f, 10, uint32_t(offset));
    f += info.left(spec.header) + stream;
    return made;
}

// A BMP file of w x h pixels made to `spec`, and the picture it holds.
inline Made Make(const Spec& spec, int w, int h) {
    const bool os2 = spec.header != 12 && spec.header != 40 && spec.header != 52 && spec.header != 56 &&
                     spec.header != 108 && spec.header != 124;
    if (spec.compression == 5 || (spec.compression == 4 && !(os2 && spec.bpp == 24)))
        return MakeWithStream(spec, w, h);
    const bool core = spec.header == 12;
    const bool indexed = spec.bpp <= 8;
    const int full = indexed ? (1 << spec.bpp) : 0;
    const int stored = spec.paletteSize >= 0 ? spec.paletteSize : full;
    const int colours = indexed ? qMax(stored, 1) : 64;
    const QList<QRgb> palette = Palette(colours);
    const QList<int> indices = Indices(w, h, colours);
    const bool alpha = spec.masks[3] != 0;

    Made made;
    made.expected = QImage(w, h, QImage::Format_ARGB32);
    QList<QList<uint32_t>> values(h); // stored rows, bottom-up unless top-down
    for (int y = 0; y < h; ++y) {
        const int fileRow = spec.topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const int i = indices[y * w + x];
            QRgb colour = palette[i];
            if (!indexed) {
                // Colours the stored bits hold exactly.
                colour = spec.bpp == 16 ? qRgb((i & 1) ? 255 : 0, (i & 2) ? 255 : 0, (i & 4) ? 255 : 0)
                                        : qRgba(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]),
                                                alpha ? (i * 40) & 255 : 255);
                values[fileRow] << (spec.bpp == 24 ? (qRed(colour) << 16 | qGreen(colour) << 8 | qBlue(colour))
                                                   : Pack(colour, spec.masks, spec.bpp));
            } else {
                values[fileRow] << uint32_t(i);
            }
            made.expected.setPixel(x, y, colour);
        }
    }

    const bool maskAfter = spec.header == 40 && (spec.compression == 3 || spec.compression == 6);
    const int maskBytes = maskAfter ? (spec.compression == 6 ? 16 : 12) : 0;
    const int entry = core ? 3 : 4;
    const int offset = 14 + spec.header + maskBytes + stored * entry;
    QByteArray bits;
    const bool rle = spec.compression == 1 || spec.compression == 2 || (spec.compression == 4 && spec.bpp == 24);
    if (rle) {
        QList<QList<uint32_t>> rows = values;
        if (spec.rle == Rle::PaddedRows) {
            const int room = spec.bpp == 24 ? w : ((w * spec.bpp + 31) / 32 * 4) * 8 / spec.bpp;
            for (auto& r : rows)
                while (r.size() < room)
                    r << 0;
        }
        bits = Compress(rows, spec.bpp, spec.rle);
    } else {
        const int stride = (w * spec.bpp + 31) / 32 * 4;
        bits = QByteArray(stride * h, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = values[y][x];
                char* p = bits.data() + y * stride;
                if (spec.bpp <= 8) {
                    const int bit = x * spec.bpp;
                    p[bit / 8] = char(uchar(p[bit / 8]) | (v << (8 - spec.bpp - bit % 8)));
                } else {
                    for (int k = 0; k < spec.bpp / 8; ++k)
                        p[x * (spec.bpp / 8) + k] = char(v >> (8 * k));
                }
            }
    }

    QByteArray& f = made.file;
    f = QByteArray(offset, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(offset + bits.size()));
    Put32(f, 10, uint32_t(offset));
    Put32(f, 14, uint32_t(spec.header));
    if (core) {
        Put16(f, 18, uint32_t(w));
        Put16(f, 20, uint32_t(h));
        Put16(f, 22, 1);
        Put16(f, 24, uint32_t(spec.bpp));
    } else {
        // An OS/2 2.x header shorter than 40 bytes holds only the fields that fit in it.
        QByteArray info(124, '\0');
        Put32(info, 0, uint32_t(spec.header));
        Put32(info, 4, uint32_t(w));
        Put32(info, 8, uint32_t(spec.topDown ? -h : h));
        Put16(info, 12, 1);
        Put16(info, 14, uint32_t(spec.bpp));
        Put32(info, 16, uint32_t(spec.compression));
        Put32(info, 20, uint32_t(bits.size()));
        Put32(info, 32, uint32_t(indexed && stored != full ? stored : 0));
        for (int i = 0; i < 4; ++i)
            Put32(info, 40 + 4 * i, spec.masks[i]);
        f.replace(14, spec.header, info.left(spec.header));
        if (maskAfter)
            for (int i = 0; i < maskBytes / 4; ++i)
                Put32(f, 14 + 40 + 4 * i, spec.masks[i]);
    }
    for (int i = 0; i < stored; ++i) {
        const int at = 14 + spec.header + maskBytes + i * entry;
        f[at] = char(qBlue(palette[i]));
        f[at + 1] = char(qGreen(palette[i]));
        f[at + 2] = char(qRed(palette[i]));
    }
    f += bits;
    return made;
}

} // namespace bmpmaker
