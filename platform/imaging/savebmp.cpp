// The thumbnail writer: a 24-bit bottom-up BMP with a BITMAPINFOHEADER, the form every viewer reads.
#include "internal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace imaging {
namespace {

void Put16(uchar*& p, uint32_t v) {
    *p++ = uchar(v);
    *p++ = uchar(v >> 8);
}

void Put32(uchar*& p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p, v >> 16);
}

uint32_t PixelsPerMetre(double dpi) {
    return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
}

// QSaveFile reports the system's words for the failure; a few common ones get the user's words.
QString Reason(const QSaveFile& file, const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("The folder %1 does not exist.").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder.").arg(folderName);
    const QString text = file.errorString();
    auto is = [&](int code) { return text.contains(QString::fromLocal8Bit(std::strerror(code))); };
    if (is(ENOSPC) || is(EDQUOT))
        return QStringLiteral("The disk is full.");
    if (is(EACCES) || is(EPERM) || is(EROFS))
        return QStringLiteral("The folder %1 cannot be written to.").arg(folderName);
    if (is(ENAMETOOLONG) || is(EINVAL) || is(EILSEQ))
        return QStringLiteral("The file system refuses the name %1.").arg(target.fileName());
    return QStringLiteral("The thumbnail cannot be saved: %1.").arg(text);
}

} // namespace

bool SaveBmp24(const QImage& image, const QString& hostPath, double dpiX, double dpiY, QString* error) {
    QString ignored;
    QString& why = error ? *error : ignored;
    if (image.isNull()) {
        why = QStringLiteral("There is no picture to save.");
        return false;
    }
    const QImage rgb = detail::LayOn(image, Qt::white);
    const int w = rgb.width(), h = rgb.height();
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 fileSize = 54 + stride * h;
    if (fileSize > 0xffffffffLL) {
        why = QStringLiteral("The picture is too large for a BMP file.");
        return false;
    }

    uchar header[54];
    uchar* p = header;
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, uint32_t(fileSize));
    Put32(p, 0);  // reserved
    Put32(p, 54); // offset of the pixels
    Put32(p, 40); // BITMAPINFOHEADER
    Put32(p, uint32_t(w));
    Put32(p, uint32_t(h)); // positive: bottom-up
    Put16(p, 1);           // planes
    Put16(p, 24);
    Put32(p, 0); // BI_RGB
    Put32(p, uint32_t(stride * h));
    Put32(p, PixelsPerMetre(dpiX));
    Put32(p, PixelsPerMetre(dpiY));
    Put32(p, 0); // colours used
    Put32(p, 0); // colours important

    QSaveFile file(hostPath);
    if (QFileInfo(hostPath).fileName().isEmpty() || !file.open(QIODevice::WriteOnly)) {
        why = QFileInfo(hostPath).fileName().isEmpty() ? QStringLiteral("The thumbnail has no file name.")
                                                       : Reason(file, hostPath);
        return false;
    }
    bool written = file.write(reinterpret_cast<const char*>(header), sizeof header) == sizeof header;
    std::vector<uchar> row(size_t(stride), 0);
    for (int y = h - 1; y >= 0 && written; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = row.data();
        for (int x = 0; x < w; ++x) {
            const QRgb px = in[x];
            *out++ = uchar(qBlue(px));
            *out++ = uchar(qGreen(px));
            *out++ = uchar(qRed(px));
        }
        written = file.write(reinterpret_cast<const char*>(row.data()), stride) == stride;
    }
    if (!written) {
        why = Reason(file, hostPath);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        why = Reason(file, hostPath);
        return false;
    }
    return true;
}

} // namespace imaging
