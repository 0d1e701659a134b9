// Makes Windows metafiles record by record, for the record checker and the metafile player.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace wmfmaker {

inline QByteArray Words(std::initializer_list<int> words) {
    QByteArray out;
    for (int w : words) {
        out += char(w & 0xff);
        out += char((w >> 8) & 0xff);
    }
    return out;
}

// One record: its size in words, its function and its parameters (padded to whole words).
inline QByteArray Record(int function, QByteArray params = QByteArray()) {
    if (params.size() % 2)
        params += '\0';
    QByteArray r(6, '\0');
    qToLittleEndian<quint32>(quint32(3 + params.size() / 2), r.data());
    qToLittleEndian<quint16>(quint16(function), r.data() + 4);
    return r + params;
}

// A 24-bit device-independent bitmap of w x h pixels in one colour.
inline QByteArray Dib(int w, int h, int red, int green, int blue) {
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray d(40, '\0');
    qToLittleEndian<quint32>(40, d.data());
    qToLittleEndian<qint32>(w, d.data() + 4);
    qToLittleEndian<qint32>(h, d.data() + 8);
    qToLittleEndian<quint16>(1, d.data() + 12);
    qToLittleEndian<quint16>(24, d.data() + 14);
    qToLittleEndian<quint32>(quint32(stride * h), d.data() + 20);
    QByteArray row;
    for (int x = 0; x < w; ++x)
        row += char(blue), row += char(green), row += char(red);
    row += QByteArray(stride - 3 * w, '\0');
    for (int y = 0; y < h; ++y)
        d += row;
    return d;
}

// STRETCHDIB of a bitmap onto (x, y, w, h) in logical units.
inline QByteArray StretchDib(int x, int y, int w, int h, const QByteArray& dib) {
    const int bw = qFromLittleEndian<qint32>(dib.constData() + 4), bh = qFromLittleEndian<qint32>(dib.constData() + 8);
    return Record(0x0f43, Words({0x0020, 0x00cc, 0, bh, bw, 0, 0, h, w, y, x}) + dib);
}

// EXTTEXTOUT at (x, y) with `options`; a rectangle only where the options call for one, as Windows writes it.
inline QByteArray ExtTextOut(int x, int y, const QByteArray& text, int options) {
    QByteArray p = Words({y, x, int(text.size()), options});
    if (options & 6)
        p += Words({x, y - 400, x + 2000, y + 100});
    return Record(0x0a32, p + text);
}

inline QByteArray Font(int height, const QByteArray& face) {
    QByteArray name = face;
    name.resize(32, '\0');
    return Record(0x02fb, Words({-height, 0, 0, 0, 400, 0, 0, 0, 0}) + name);
}

// A solid brush of one colour (CREATEBRUSHINDIRECT).
inline QByteArray SolidBrush(int red, int green, int blue) {
    return Record(0x02fc, Words({0, red | (green << 8), blue, 0}));
}

// RECTANGLE from (left, top) to (right, bottom).
inline QByteArray Rectangle(int left, int top, int right, int bottom) {
    return Record(0x041b, Words({bottom, right, top, left}));
}

// CREATEREGION of one rectangle, one scan of one pair, as Windows writes it.
inline QByteArray Region(int left, int top, int right, int bottom) {
    const QByteArray scan = Words({2, top, bottom, left, right, 2});
    const int bytes = 22 + int(scan.size());
    return Record(0x06ff, Words({0, 6, 0x02f6, 0, bytes, 1, 2, left, top, right, bottom}) + scan);
}

struct Header {
    int objects = -1; // -1: what the records need
    int largest = -1; // -1: the largest record
};

// A placeable metafile of a frame of w x h units at `unitsPerInch`, with the records given (the closing record
// is added), and the standard header after the placeable one.
inline QByteArray Placeable(int w, int h, int unitsPerInch, const QList<QByteArray>& records, Header header = {}) {
    QByteArray body;
    int largest = 3, objects = 0;
    for (const QByteArray& r : records) {
        body += r;
        largest = std::max(largest, int(qFromLittleEndian<quint32>(r.constData())));
        const int f = qFromLittleEndian<quint16>(r.constData() + 4);
        if (f == 0x02fb || f == 0x02fa || f == 0x02fc || f == 0x0142 || f == 0x06ff)
            ++objects;
    }
    body += Record(0);
    QByteArray std(18, '\0');
    qToLittleEndian<quint16>(1, std.data());
    qToLittleEndian<quint16>(9, std.data() + 2);
    qToLittleEndian<quint16>(0x0300, std.data() + 4);
    qToLittleEndian<quint32>(quint32((18 + body.size()) / 2), std.data() + 6);
    qToLittleEndian<quint16>(quint16(header.objects >= 0 ? header.objects : objects), std.data() + 10);
    qToLittleEndian<quint32>(quint32(header.largest >= 0 ? header.largest : largest), std.data() + 12);
    QByteArray placeable(22, '\0');
    qToLittleEndian<quint32>(0x9ac6cdd7, placeable.data());
    qToLittleEndian<qint16>(qint16(w), placeable.data() + 10);
    qToLittleEndian<qint16>(qint16(h), placeable.data() + 12);
    qToLittleEndian<quint16>(quint16(unitsPerInch), placeable.data() + 14);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    qToLittleEndian<quint16>(sum, placeable.data() + 20);
    return placeable + std + body;
}

} // namespace wmfmaker
