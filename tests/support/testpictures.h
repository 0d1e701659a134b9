// Pictures the tests make to show a fault.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// A JPEG whose frame header gives a length that does not fit its components, which libjpeg refuses in its own
// words ("Bogus marker length"); empty if the encoder wrote no baseline frame header.
inline QByteArray DamagedJpeg() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return {};
    bytes[frame + 2] = '\0';
    bytes[frame + 3] = '\x05';
    return bytes;
}
