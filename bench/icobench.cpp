// Icon benchmark: the engine and the command line against ImageMagick over a set of icon files it makes itself.
//
// The icons are made from the benchmark's photos (each scaled to 256 x 256 with a round transparent border): for
// each photo one icon of every kind an icon file holds, a bitmap of 32 bits with alpha (in one file of four sizes,
// 16, 32, 48 and 256, as icons are made), of 24, 8, 4 and 1 bits with an AND mask, and a PNG image. Then, at 10 %
// and 50 %, in rounds whose order turns by one job each round, the time of:
//
// - the engine in this process: Inspect + DecodeStretched + SaveBmp24 of each icon;
// - `quavrel-thumbnails --scale P --jobs 1` over all icons (one helper), and one such command per icon;
// - ImageMagick over all icons in one `convert` (a parenthesised sequence per icon), and one `convert` per icon,
//   each `convert ICON[N] -background white -alpha remove -resize WxH! BMP3:OUT` with N the image the engine
//   takes (the largest), single-threaded as the engine is.
//
// Printed: the medians in milliseconds per megapixel of the icons' largest images, and each as a ratio to the
// ImageMagick job of the same kind (one process over all icons, or one process per icon).
#include "imaging.h"
#include "median.h"
#include "plan.h"
#include "spawn.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <vector>

namespace {

const double kDpi = 96;

using bench::Spawn;

// ImageMagick by its Debian binary's own name, so that nothing stands in front of it.
QString Convert() {
    for (const char* candidate : {"convert-im6.q16", "convert"})
        if (Spawn({QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("command -v %1").arg(QLatin1String(candidate))}) == 0)
            return QString::fromLatin1(candidate);
    return {};
}

void Put16(QByteArray& b, int v) {
    b.append(char(v & 255)).append(char((v >> 8) & 255));
}
void Put32(QByteArray& b, uint32_t v) {
    Put16(b, int(v & 0xffff));
    Put16(b, int(v >> 16));
}

// One image of an icon file: a bitmap (BITMAPINFOHEADER, palette, colour rows and AND mask, bottom-up) of `bits`
// bits, or the PNG file of the image.
QByteArray IconImage(const QImage& argb, int bits) {
    if (bits == 0) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        argb.save(&buffer, "PNG");
        return png;
    }
    const int w = argb.width(), h = argb.height();
    QByteArray b;
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(2 * h));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    const int stride = (w * bits + 31) / 32 * 4, maskStride = (w + 31) / 32 * 4;
    Put32(b, uint32_t((stride + maskStride) * h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    QImage indexed;
    if (bits <= 8) {
        if (bits == 8) {
            indexed = argb.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
        } else {
            QList<QRgb> table;
            if (bits == 1) {
                table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
            } else {
                for (int i = 0; i < 16; ++i) // the 16 colours of the VGA palette
                    table << qRgb((i & 4) ? ((i & 8) ? 255 : 128) : 0, (i & 2) ? ((i & 8) ? 255 : 128) : 0,
                                  (i & 1) ? ((i & 8) ? 255 : 128) : 0);
                table[8] = qRgb(192, 192, 192);
            }
            indexed = argb.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, table);
        }
        QList<QRgb> table = indexed.colorTable();
        table.resize(1 << bits, 0);
        for (QRgb c : table) {
            b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        auto* r = reinterpret_cast<uchar*>(row.data());
        const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool clear = qAlpha(px[x]) == 0;
            if (bits == 32) {
                r[4 * x] = uchar(qBlue(px[x]));
                r[4 * x + 1] = uchar(qGreen(px[x]));
                r[4 * x + 2] = uchar(qRed(px[x]));
                r[4 * x + 3] = uchar(qAlpha(px[x]));
            } else if (bits == 24) {
                const QRgb c = clear ? 0 : px[x];
                r[3 * x] = uchar(qBlue(c));
                r[3 * x + 1] = uchar(qGreen(c));
                r[3 * x + 2] = uchar(qRed(c));
            } else {
                const int index = clear ? 0 : indexed.pixelIndex(x, y);
                const int bit = x * bits;
                r[bit >> 3] |= uchar(index << (8 - bits - (bit & 7)));
            }
        }
        b.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(px[x]) == 0)
                row[x >> 3] = char(row[x >> 3] | (0x80 >> (x & 7)));
        b.append(row);
    }
    return b;
}

// An icon file of the given images (each a size and its bits, 0 for PNG).
QByteArray IconFile(const QImage& argb, const std::vector<std::pair<int, int>>& images) {
    std::vector<QByteArray> data;
    for (auto [size, bits] : images)
        data.push_back(IconImage(argb.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), bits));
    QByteArray file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, int(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const auto [size, bits] = images[i];
        file.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        file.append(char(bits > 0 && bits < 8 ? 1 << bits : 0)).append(char(0));
        Put16(file, 1);
        Put16(file, bits == 0 ? 32 : bits);
        Put32(file, uint32_t(data[i].size()));
        Put32(file, offset);
        offset += uint32_t(data[i].size());
    }
    for (const QByteArray& d : data)
        file.append(d);
    return file;
}

struct Icon {
    QString path;
    int largest = 0; // the index of the image the engine takes
    QSize size;
};

std::vector<Icon> MakeIcons(const QString& photos, const QString& into) {
    std::vector<Icon> icons;
    const QStringList names = QDir(photos).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("oriented"))) // the same photos again
            continue;
        QImage photo(QDir(photos).filePath(name));
        if (photo.isNull())
            continue;
        QImage argb(256, 256, QImage::Format_ARGB32);
        argb.fill(Qt::transparent);
        {
            QPainter p(&argb);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath round;
            round.addRoundedRect(QRectF(4, 4, 248, 248), 48, 48);
            p.setClipPath(round);
            p.drawImage(QRect(0, 0, 256, 256),
                        photo.scaled(256, 256, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        }
        const QString base = QFileInfo(name).completeBaseName();
        const std::vector<std::pair<QString, std::vector<std::pair<int, int>>>> kinds = {
            {QStringLiteral("32"), {{16, 32}, {32, 32}, {48, 32}, {256, 32}}},
            {QStringLiteral("24"), {{256, 24}}},
            {QStringLiteral("8"), {{256, 8}}},
            {QStringLiteral("4"), {{256, 4}}},
            {QStringLiteral("1"), {{256, 1}}},
            {QStringLiteral("png"), {{256, 0}}},
        };
        for (const auto& [kind, images] : kinds) {
            const QString path = QDir(into).filePath(base + QLatin1Char('_') + kind + QStringLiteral(".ico"));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(IconFile(argb, images)) < 0)
                continue;
            icons.push_back({path, int(images.size()) - 1, QSize(256, 256)});
        }
    }
    return icons;
}

using bench::Median;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString photos = args.size() > 1 ? args[1] : QStringLiteral(PHOTOS_DIR);
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir work;
    const QString iconDir = work.filePath(QStringLiteral("icons"));
    QDir().mkpath(iconDir);
    const std::vector<Icon> icons = MakeIcons(photos, iconDir);
    if (icons.empty()) {
        std::fprintf(stderr, "icobench: no photos in %s\n", qPrintable(photos));
        return 1;
    }
    double megapixels = 0;
    for (const Icon& i : icons)
        megapixels += i.size.width() * double(i.size.height()) / 1e6;
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quavrel-thumbnails"));
    const QString convert = Convert();
    std::printf("%zu icons of 256 x 256 (%.2f megapixels), %d rounds; ms per megapixel, medians\n", icons.size(),
                megapixels, rounds);

    for (int percent : {10, 50}) {
        const QSize dst = bench::ThumbnailSize(QSize(256, 256), percent);
        const QString geometry = QStringLiteral("%1x%2!").arg(dst.width()).arg(dst.height());
        const QString out = work.filePath(QStringLiteral("out%1").arg(percent));
        struct Job {
            QString name;
            std::function<bool()> run;
            std::vector<double> ms = {};
        };
        auto fresh = [&] {
            QDir(out).removeRecursively();
            QDir().mkpath(out);
        };
        auto magick = [&](const Icon& i, const QString& to) {
            return QStringList{QStringLiteral("%1[%2]").arg(i.path).arg(i.largest),
                               QStringLiteral("-background"),
                               QStringLiteral("white"),
                               QStringLiteral("-alpha"),
                               QStringLiteral("remove"),
                               QStringLiteral("-resize"),
                               geometry,
                               QStringLiteral("BMP3:") + to};
        };
        auto outFile = [&](const Icon& i) { return QDir(out).filePath(QFileInfo(i.path).completeBaseName() + ".bmp"); };
        std::vector<Job> jobs;
        jobs.push_back({QStringLiteral("the engine in this process (Inspect, DecodeStretched, SaveBmp24)"), [&] {
                            for (const Icon& i : icons) {
                                const imaging::Decoded info = imaging::Inspect(i.path, kDpi, kDpi);
                                const imaging::Decoded d = imaging::DecodeStretched(i.path, dst, Qt::white, kDpi, kDpi);
                                if (!info.ok() || !d.ok() ||
                                    !imaging::SaveBmp24(d.image, outFile(i), kDpi, kDpi, nullptr))
                                    return false;
                            }
                            return true;
                        }});
        QStringList all = {cli,
                           QStringLiteral("--scale"),
                           QString::number(percent),
                           QStringLiteral("--jobs"),
                           QStringLiteral("1"),
                           QStringLiteral("-q"),
                           QStringLiteral("-o"),
                           out};
        for (const Icon& i : icons)
            all << i.path;
        jobs.push_back({QStringLiteral("quavrel-thumbnails --jobs 1, all icons"), [&] { return Spawn(all) == 0; }});
        jobs.push_back(
            {QStringLiteral("quavrel-thumbnails --jobs 1, one process per icon"), [&] {
                 for (const Icon& i : icons)
                     if (Spawn({cli, QStringLiteral("--scale"), QString::number(percent), QStringLiteral("--jobs"),
                                QStringLiteral("1"), QStringLiteral("-q"), QStringLiteral("-o"), out, i.path}) != 0)
                         return false;
                 return true;
             }});
        if (!convert.isEmpty()) {
            jobs.push_back({QStringLiteral("convert, all icons in one process"), [&] {
                                QStringList a = {convert};
                                for (const Icon& i : icons)
                                    a << QStringLiteral("(") << magick(i, outFile(i)).mid(0, 7)
                                      << QStringLiteral("-write") << QStringLiteral("BMP3:") + outFile(i)
                                      << QStringLiteral("+delete") << QStringLiteral(")");
                                a << QStringLiteral("xc:white") << QStringLiteral("null:");
                                return Spawn(a, {QStringLiteral("MAGICK_THREAD_LIMIT=1")}) == 0;
                            }});
            jobs.push_back({QStringLiteral("convert, one process per icon"), [&] {
                                for (const Icon& i : icons)
                                    if (Spawn(QStringList{convert} + magick(i, outFile(i)),
                                              {QStringLiteral("MAGICK_THREAD_LIMIT=1")}) != 0)
                                        return false;
                                return true;
                            }});
        }
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < jobs.size(); ++k) {
                Job& job = jobs[(k + size_t(round)) % jobs.size()];
                fresh();
                QElapsedTimer t;
                t.start();
                const bool ok = job.run();
                const double ms = double(t.nsecsElapsed()) / 1e6;
                if (ok)
                    job.ms.push_back(ms / megapixels);
                else // a round that failed says nothing of the time; a job with none gives nan
                    std::fprintf(stderr, "icobench: %s failed\n", qPrintable(job.name));
            }
        }
        std::printf("\n%d %% (thumbnails of %d x %d)\n", percent, dst.width(), dst.height());
        const double magickOne = jobs.size() > 3 ? Median(jobs[3].ms) : 0;
        const double magickEach = jobs.size() > 4 ? Median(jobs[4].ms) : 0;
        for (size_t k = 0; k < jobs.size(); ++k) {
            const double m = Median(jobs[k].ms);
            const double against = k == 2 || k == 4 ? magickEach : magickOne;
            std::printf("  %-66s %8.1f", qPrintable(jobs[k].name), m);
            if (against > 0 && k != 3 && k != 4)
                std::printf("  (%.2f x ImageMagick's %s)", m / against, k == 2 ? "one per icon" : "one process");
            std::printf("\n");
        }
    }
    return 0;
}
