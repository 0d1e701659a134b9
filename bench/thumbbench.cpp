// Thumbnail benchmark: the picture engine against the photos of a folder, at 10 % and 50 %, one picture at a time.
//
// Prints, side by side: the engine's time in this process (Inspect + Decode + Stretch + SaveBmp24, and the one-pass
// DecodeStretched); the decoding pool with one worker, one picture at a time (the worker's read, decode and stretch
// and the hand-over, no file written); the floor: libjpeg decoding each photo at the DCT scale the engine uses, in
// this process, rows thrown away; djpeg at that scale, one process per photo, writing a format that streams to
// /dev/null; libvips' vips_thumbnail over all photos in this process; ImageMagick over all photos in one convert
// and one convert per photo, both with the jpeg:size hint and auto-orient; vipsthumbnail one process per photo. Then
// the SSIM of each one's thumbnails against a Lanczos resize of the full decode with the EXIF orientation applied,
// on each colour channel; and the peak memory of one picture, the largest, against djpeg's at the same scale.
//
// Timings are rows of one table; another job is one more entry in Jobs() below. The whole export run of the
// window is timed by exportbench.cpp.
#include "median.h"
#include "floor.h"
#include "imaging.h"
#include "plan.h"
#include "pool.h"
#include "spawn.h"
#include "thumbnail_rules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#ifdef HAVE_VIPS
#include <vips/vips.h>
#endif

extern "C" {
#include <jpeglib.h>
}

namespace {

const double kDpi = 96;
const int kPercents[] = {10, 50};

struct Photo {
    QString path;
    QString name;
    QSize size;   // as a viewer shows it, EXIF orientation applied
    QSize stored; // as the file stores it
};

// The floor: libjpeg decoding the whole photo at scale M/8 in this process, every row thrown away (floor.h).
using bench::LibjpegDecode;

// ImageMagick as the benchmark calls it: Debian's binary by its own name, so that nothing stands in front of it.
QString Convert() {
    static const QString name = [] {
        for (const char* candidate : {"convert-im6.q16", "convert"})
            if (QProcess::execute(QStringLiteral("sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("command -v %1 >/dev/null").arg(QLatin1String(candidate))}) == 0)
                return QString::fromLatin1(candidate);
        return QStringLiteral("convert");
    }();
    return name;
}

using bench::Spawn;

bool Have(const QString& program) {
    return Spawn({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("command -v ") + program}) == 0;
}

// ---- SSIM on each colour channel, 11 x 11 Gaussian window with sigma 1.5, over the windows that fit inside. --------

// One colour channel (0 red, 1 green, 2 blue) as floats.
std::vector<float> Channel(const QImage& image, int channel) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<float> y(size_t(rgb.width()) * rgb.height());
    for (int j = 0; j < rgb.height(); ++j) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(j));
        for (int i = 0; i < rgb.width(); ++i)
            y[size_t(j) * rgb.width() + i] = float(channel == 0   ? qRed(row[i])
                                                   : channel == 1 ? qGreen(row[i])
                                                                  : qBlue(row[i]));
    }
    return y;
}

// Gaussian-weighted local means over the valid windows; the result is (w - 10) x (h - 10).
std::vector<float> Window(const std::vector<float>& in, int w, int h) {
    float g[11];
    float sum = 0;
    for (int k = 0; k < 11; ++k)
        sum += g[k] = std::exp(-float((k - 5) * (k - 5)) / (2 * 1.5f * 1.5f));
    for (float& v : g)
        v /= sum;
    const int ow = w - 10, oh = h - 10;
    std::vector<float> across(size_t(ow) * h), out(size_t(ow) * oh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < ow; ++x) {
            float a = 0;
            for (int k = 0; k < 11; ++k)
                a += g[k] * in[size_t(y) * w + x + k];
            across[size_t(y) * ow + x] = a;
        }
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            float a = 0;
            for (int k = 0; k < 11; ++k)
                a += g[k] * across[size_t(y + k) * ow + x];
            out[size_t(y) * ow + x] = a;
        }
    return out;
}

double ChannelSsim(const QImage& a, const QImage& b, int channel) {
    const int w = a.width(), h = a.height();
    const std::vector<float> x = Channel(a, channel), y = Channel(b, channel);
    std::vector<float> xx(x.size()), yy(x.size()), xy(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
        xy[i] = x[i] * y[i];
    }
    const auto mx = Window(x, w, h), my = Window(y, w, h), sxx = Window(xx, w, h), syy = Window(yy, w, h),
               sxy = Window(xy, w, h);
    const double c1 = 6.5025, c2 = 58.5225; // (0.01 * 255)^2, (0.03 * 255)^2
    double total = 0;
    for (size_t i = 0; i < mx.size(); ++i) {
        const double ux = mx[i], uy = my[i];
        const double vx = sxx[i] - ux * ux, vy = syy[i] - uy * uy, cxy = sxy[i] - ux * uy;
        total += ((2 * ux * uy + c1) * (2 * cxy + c2)) / ((ux * ux + uy * uy + c1) * (vx + vy + c2));
    }
    return total / double(mx.size());
}

// The mean of the SSIMs of the three colour channels.
double Ssim(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size() || a.width() < 11 || a.height() < 11)
        return NAN;
    return (ChannelSsim(a, b, 0) + ChannelSsim(a, b, 1) + ChannelSsim(a, b, 2)) / 3;
}

// ---- Jobs ---------------------------------------------------------------------------------------------------------

struct Context {
    std::vector<Photo> photos;
    QString self;
    QString out; // a folder on a RAM disk where there is one
    std::unique_ptr<decoding::Pool> pool;
    bool keepPoolOutputs = false;
};

QString OutPath(const Context& c, const QString& job, const Photo& p, int percent, const QString& suffix) {
    return QStringLiteral("%1/%2_%3_%4.%5").arg(c.out, job, p.name).arg(percent).arg(suffix);
}

// What the export does with one picture; `onePass` uses DecodeStretched instead of Decode and Stretch.
bool Thumbnail(const QString& path, int percent, bool onePass, const QString& out) {
    const imaging::Decoded info = imaging::Inspect(path, kDpi, kDpi);
    if (!info.ok())
        return false;
    const QSize thumb = bench::ThumbnailSize(info.info.ownSize, percent);
    QImage canvas;
    if (onePass) {
        canvas = imaging::DecodeStretched(path, thumb, Qt::white, kDpi, kDpi).image;
    } else {
        const imaging::Decoded picture = imaging::Decode(path, thumb, Qt::white, kDpi, kDpi);
        canvas = imaging::Stretch(picture, thumb);
    }
    return imaging::SaveBmp24(canvas, out, kDpi, kDpi, nullptr);
}

struct Job {
    QString name;
    QString outputs; // the job name in output files whose SSIM is measured; empty when it makes none
    QString suffix;
    std::function<bool(Context&, const Photo&, int percent)> run; // false: the job is not available
    bool floor = false;
    std::function<bool(Context&, int percent)> all = nullptr; // instead of `run`: every photo in one go
};

// The hint that lets ImageMagick's JPEG reader decode at a DCT scale: three times the thumbnail, as the engine asks.
QString JpegSizeHint(const Photo& p, int pct) {
    const QSize t = bench::ThumbnailSize(p.size, pct);
    QSize hint(3 * t.width(), 3 * t.height());
    if (p.stored != p.size)
        hint.transpose();
    // A hint above the photo's own size sends ImageMagick down a path many times slower; the whole photo it is.
    hint = hint.boundedTo(p.stored);
    return QStringLiteral("jpeg:size=%1x%2").arg(hint.width()).arg(hint.height());
}

std::vector<Job> Jobs() {
    std::vector<Job> jobs;
    jobs.push_back({QStringLiteral("libjpeg at M/8, this process (the floor)"), QString(), QString(),
                    [](Context&, const Photo& p, int pct) {
                        return LibjpegDecode(QFile::encodeName(p.path).constData(), bench::DecodeScale(p.stored, p.size, pct));
                    },
                    true});
    jobs.push_back({QStringLiteral("engine: Inspect+Decode+Stretch+SaveBmp24"), QStringLiteral("engine"),
                    QStringLiteral("bmp"), [](const Context& c, const Photo& p, int pct) {
                        return Thumbnail(p.path, pct, false,
                                         OutPath(c, QStringLiteral("engine"), p, pct, QStringLiteral("bmp")));
                    }});
    jobs.push_back({QStringLiteral("engine: Inspect+DecodeStretched+SaveBmp24"), QStringLiteral("onepass"),
                    QStringLiteral("bmp"), [](const Context& c, const Photo& p, int pct) {
                        return Thumbnail(p.path, pct, true,
                                         OutPath(c, QStringLiteral("onepass"), p, pct, QStringLiteral("bmp")));
                    }});
    jobs.push_back(
        {QStringLiteral("pool, one worker, one at a time (no file)"), QStringLiteral("pool"), QStringLiteral("bmp"),
         [](Context& c, const Photo& p, int pct) {
             decoding::Request r;
             r.hostPath = p.path;
             r.sizer = [pct](QSize own, QString*) { return std::optional<QSize>(bench::ThumbnailSize(own, pct)); };
             const decoding::Outcome o = c.pool->Run(r);
             // Kept only on the untimed run for the SSIM: a kept thumbnail holds its shared buffer.
             if (c.keepPoolOutputs)
                 imaging::SaveBmp24(o.image, OutPath(c, QStringLiteral("pool"), p, pct, QStringLiteral("bmp")), kDpi,
                                    kDpi, nullptr);
             return o.ok();
         }});
    jobs.push_back({QStringLiteral("djpeg -scale M/8 to /dev/null, per photo"), QString(), QString(),
                    [](Context&, const Photo& p, int pct) {
                        return Spawn({QStringLiteral("djpeg"), QStringLiteral("-scale"),
                                      QStringLiteral("%1/8").arg(bench::DecodeScale(p.stored, p.size, pct)),
                                      QStringLiteral("-outfile"), QStringLiteral("/dev/null"), p.path}) == 0;
                    }});
#ifdef HAVE_VIPS
    jobs.push_back({QStringLiteral("vips_thumbnail, this process"), QStringLiteral("libvips"), QStringLiteral("ppm"),
                    [](Context& c, const Photo& p, int pct) {
                        const QSize t = bench::ThumbnailSize(p.size, pct);
                        VipsImage* out = nullptr;
                        if (vips_thumbnail(QFile::encodeName(p.path).constData(), &out, t.width(), "height", t.height(),
                                           "size", VIPS_SIZE_FORCE, nullptr) != 0)
                            return false;
                        const QByteArray file =
                            QFile::encodeName(OutPath(c, QStringLiteral("libvips"), p, pct, QStringLiteral("ppm")));
                        const bool ok = vips_image_write_to_file(out, file.constData(), nullptr) == 0;
                        g_object_unref(out);
                        return ok;
                    }});
#endif
    jobs.push_back(
        {QStringLiteral("convert, all photos in one process"), QStringLiteral("magick1"), QStringLiteral("bmp"),
         nullptr, false, [](Context& c, int pct) {
             QStringList args = {Convert()};
             for (const Photo& p : c.photos) {
                 const QSize t = bench::ThumbnailSize(p.size, pct);
                 args << QStringLiteral("(") << QStringLiteral("-define") << JpegSizeHint(p, pct) << p.path
                      << QStringLiteral("-auto-orient") << QStringLiteral("-resize")
                      << QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()) << QStringLiteral("-write")
                      << OutPath(c, QStringLiteral("magick1"), p, pct, QStringLiteral("bmp"))
                      << QStringLiteral("+delete") << QStringLiteral(")");
             }
             args << QStringLiteral("null:");
             // It answers 1 for a mere warning about a photo's metadata; the thumbnails tell.
             if (Spawn(args, {QStringLiteral("MAGICK_THREAD_LIMIT=1")}) < 0)
                 return false;
             for (const Photo& p : c.photos)
                 if (!QFileInfo::exists(OutPath(c, QStringLiteral("magick1"), p, pct, QStringLiteral("bmp"))))
                     return false;
             return true;
         }});
    jobs.push_back({QStringLiteral("vipsthumbnail --size WxH!, per photo"), QStringLiteral("vips"),
                    QStringLiteral("ppm"), [](Context& c, const Photo& p, int pct) {
                        const QSize t = bench::ThumbnailSize(p.size, pct);
                        return Spawn({QStringLiteral("vipsthumbnail"), p.path, QStringLiteral("--size"),
                                      QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()), QStringLiteral("-o"),
                                      OutPath(c, QStringLiteral("vips"), p, pct, QStringLiteral("ppm"))},
                                     {QStringLiteral("VIPS_CONCURRENCY=1")}) == 0;
                    }});
    jobs.push_back({QStringLiteral("convert -resize WxH!, per photo"), QStringLiteral("magick"), QStringLiteral("bmp"),
                    [](Context& c, const Photo& p, int pct) {
                        const QSize t = bench::ThumbnailSize(p.size, pct);
                        return Spawn({Convert(), QStringLiteral("-define"), JpegSizeHint(p, pct), p.path,
                                      QStringLiteral("-auto-orient"), QStringLiteral("-resize"),
                                      QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                                      OutPath(c, QStringLiteral("magick"), p, pct, QStringLiteral("bmp"))},
                                     {QStringLiteral("MAGICK_THREAD_LIMIT=1")}) == 0;
                    }});
    return jobs;
}

// The references: a Lanczos resize of the full decode. Not timed, so made several at a time.
void MakeReferences(const Context& c) {
    std::vector<std::future<void>> pending;
    const unsigned parallel = std::max(1u, std::thread::hardware_concurrency());
    for (const Photo& p : c.photos)
        for (int pct : kPercents) {
            if (pending.size() >= parallel) {
                pending.front().get();
                pending.erase(pending.begin());
            }
            pending.push_back(std::async(std::launch::async, [&c, p, pct] {
                const QSize t = bench::ThumbnailSize(p.size, pct);
                Spawn({Convert(), p.path, QStringLiteral("-auto-orient"), QStringLiteral("-filter"),
                       QStringLiteral("Lanczos"), QStringLiteral("-resize"),
                       QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                       OutPath(c, QStringLiteral("reference"), p, pct, QStringLiteral("ppm"))});
            }));
        }
    for (auto& f : pending)
        f.get();
}

struct Quality {
    double mean = NAN, min = NAN;
};

Quality MeasureSsim(const Context& c, const Job& job, int pct) {
    std::vector<std::future<double>> scores;
    for (const Photo& p : c.photos)
        scores.push_back(std::async(std::launch::async, [&c, &job, p, pct] {
            return Ssim(QImage(OutPath(c, job.outputs, p, pct, job.suffix)),
                        QImage(OutPath(c, QStringLiteral("reference"), p, pct, QStringLiteral("ppm"))));
        }));
    Quality q{0, 1};
    for (auto& s : scores) {
        const double v = s.get();
        if (std::isnan(v))
            return {};
        q.mean += v / double(c.photos.size());
        q.min = std::min(q.min, v);
    }
    return q;
}

QString Cell(double v, const char* format) {
    return std::isnan(v) ? QStringLiteral("-") : QString::asprintf(format, v);
}

// The peak resident memory of a command in kilobytes, taken by memrun (built beside this program); 0 on failure.
long PeakKb(const Context& c, const QStringList& command) {
    QProcess process;
    process.start(QFileInfo(c.self).path() + QStringLiteral("/memrun"), command);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return 0;
    return process.readAllStandardOutput().trimmed().toLong();
}

// Child mode: one thumbnail of one photo, for its peak memory; "idle" only loads what the program loads.
int Child(const QStringList& args) {
    const QString what = args.value(2);
    if (what == QLatin1String("idle"))
        return imaging::Inspect(args.value(3), kDpi, kDpi).ok() ? 0 : 1;
    if (what == QLatin1String("worker")) {
        // As a worker makes a thumbnail: straight into the canvas (shared memory there), nothing written.
        const imaging::Decoded info = imaging::Inspect(args.value(3), kDpi, kDpi);
        QImage canvas(bench::ThumbnailSize(info.info.ownSize, args.value(4).toInt()), QImage::Format_RGB32);
        canvas.fill(Qt::white); // the pages of the canvas are the program's, as the shared buffer's are
        return info.ok() && imaging::DecodeStretchedInto(args.value(3), canvas, Qt::white, kDpi, kDpi).ok() ? 0 : 1;
    }
    return Thumbnail(args.value(3), args.value(4).toInt(), what == QLatin1String("onepass"), args.value(5)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return Child(args);

    Context c;
    c.self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString photos = args.size() > 1 ? args.value(1) : QStringLiteral(PHOTOS_DIR);
    for (const QFileInfo& f : QDir(photos).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        const imaging::Decoded info = imaging::Inspect(f.absoluteFilePath(), kDpi, kDpi);
        if (!info.ok())
            continue;
        c.photos.push_back(
            {f.absoluteFilePath(), f.completeBaseName(), info.info.ownSize, QImageReader(f.filePath()).size()});
    }
    if (c.photos.empty()) {
        std::fprintf(stderr, "No photos in %s\n", qPrintable(photos));
        return 1;
    }
    QTemporaryDir ram(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/thumbbench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/thumbbench-XXXXXX"));
    c.out = ram.path();
    qint64 pixels = 0;
    for (const Photo& p : c.photos)
        pixels += qint64(p.size.width()) * p.size.height();
    std::printf("Thumbnails of %zu photos (%.0f megapixels), one picture at a time, medians of 3 runs, outputs in %s\n",
                c.photos.size(), pixels / 1e6, qPrintable(QFileInfo(c.out).path()));

    const std::vector<Job> jobs = Jobs();
    decoding::Pool::Options one;
    one.workers = 1;
    c.pool = std::make_unique<decoding::Pool>(one);
#ifdef HAVE_VIPS
    // Its warnings about odd EXIF fields would bury the table.
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    if (VIPS_INIT(argv[0]) != 0)
        std::printf("(libvips cannot start)\n");
    vips_concurrency_set(1);
    vips_cache_set_max(0);
#endif
    for (const QString& tool : {QStringLiteral("djpeg"), QStringLiteral("vipsthumbnail"), Convert()})
        if (!Have(tool))
            std::printf("(%s is missing: bench/run.sh installs it)\n", qPrintable(tool));

    // Timings first, with nothing else running.
    std::vector<std::vector<double>> seconds(jobs.size(), std::vector<double>(std::size(kPercents), NAN));
    // Each job several times over, the runs of the jobs interleaved, and the median taken.
    constexpr int kRuns = 3;
    std::vector<std::vector<std::vector<double>>> runs(jobs.size(),
                                                       std::vector<std::vector<double>>(std::size(kPercents)));
    for (int r = 0; r < kRuns; ++r)
        for (size_t j = 0; j < jobs.size(); ++j)
            for (size_t k = 0; k < std::size(kPercents); ++k) {
                QElapsedTimer timer;
                timer.start();
                bool ok = true;
                if (jobs[j].all)
                    ok = jobs[j].all(c, kPercents[k]);
                else
                    for (const Photo& p : c.photos)
                        ok = jobs[j].run(c, p, kPercents[k]) && ok;
                if (ok)
                    runs[j][k].push_back(timer.nsecsElapsed() / 1e9);
            }
    for (size_t j = 0; j < jobs.size(); ++j)
        for (size_t k = 0; k < std::size(kPercents); ++k)
            if (int(runs[j][k].size()) == kRuns)
                seconds[j][k] = bench::Median(runs[j][k]);
    c.keepPoolOutputs = true;
    for (const Job& job : jobs)
        if (job.outputs == QLatin1String("pool"))
            for (const Photo& p : c.photos)
                for (int pct : kPercents)
                    job.run(c, p, pct);
    MakeReferences(c);
    size_t floor = 0;
    for (size_t j = 0; j < jobs.size(); ++j)
        if (jobs[j].floor)
            floor = j;

    std::printf("\n%-44s", "");
    for (int pct : kPercents)
        std::printf("  %-31s", qPrintable(QStringLiteral("%1 %").arg(pct)));
    std::printf("\n%-44s", "job");
    for (size_t k = 0; k < std::size(kPercents); ++k)
        std::printf("  %7s %7s %-15s", "s", "x floor", "SSIM mean/min");
    std::printf("\n");
    for (size_t j = 0; j < jobs.size(); ++j) {
        std::printf("%-44s", qPrintable(jobs[j].name));
        for (size_t k = 0; k < std::size(kPercents); ++k) {
            const Quality q = jobs[j].outputs.isEmpty() ? Quality{} : MeasureSsim(c, jobs[j], kPercents[k]);
            std::printf("  %7s %7s %7s/%-7s", qPrintable(Cell(seconds[j][k], "%.2f")),
                        qPrintable(Cell(seconds[j][k] / seconds[floor][k], "%.2f")), qPrintable(Cell(q.mean, "%.5f")),
                        qPrintable(Cell(q.min, "%.5f")));
        }
        std::printf("\n");
    }

    // Peak memory of one picture: the largest photo, each run alone in a child process.
    const Photo& largest = *std::max_element(c.photos.begin(), c.photos.end(), [](const Photo& a, const Photo& b) {
        return qint64(a.size.width()) * a.size.height() < qint64(b.size.width()) * b.size.height();
    });
    QImage(8, 8, QImage::Format_RGB32).save(c.out + QStringLiteral("/tiny.jpg"));
    const QString tiny = c.out + QStringLiteral("/tiny.jpg");
    const long engineIdle = PeakKb(c, {c.self, QStringLiteral("--child"), QStringLiteral("idle"), tiny});
    const long djpegIdle =
        PeakKb(c, {QStringLiteral("djpeg"), QStringLiteral("-outfile"), QStringLiteral("/dev/null"), tiny});
    std::printf("\nPeak memory (max RSS, MB; in brackets above the same program at rest) for the largest photo, %s "
                "(%dx%d):\n",
                qPrintable(largest.name), largest.size.width(), largest.size.height());
    std::printf("%-44s", "");
    for (int pct : kPercents)
        std::printf("  %-31s", qPrintable(QStringLiteral("%1 %").arg(pct)));
    std::printf("\n");
    struct MemoryRow {
        const char* name;
        std::function<long(int)> run;
        long idle;
    };
    const MemoryRow rows[] = {
        {"engine: Inspect+Decode+Stretch+SaveBmp24",
         [&](int pct) {
             return PeakKb(c, {c.self, QStringLiteral("--child"), QStringLiteral("engine"), largest.path,
                               QString::number(pct), c.out + QStringLiteral("/mem.bmp")});
         },
         engineIdle},
        {"engine: Inspect+DecodeStretched+SaveBmp24",
         [&](int pct) {
             return PeakKb(c, {c.self, QStringLiteral("--child"), QStringLiteral("onepass"), largest.path,
                               QString::number(pct), c.out + QStringLiteral("/mem.bmp")});
         },
         engineIdle},
        {"worker: DecodeStretchedInto the canvas",
         [&](int pct) {
             return PeakKb(
                 c, {c.self, QStringLiteral("--child"), QStringLiteral("worker"), largest.path, QString::number(pct)});
         },
         engineIdle},
        {"djpeg -scale M/8 to /dev/null",
         [&](int pct) {
             return PeakKb(c, {QStringLiteral("djpeg"), QStringLiteral("-scale"),
                               QStringLiteral("%1/8").arg(bench::DecodeScale(largest.stored, largest.size, pct)),
                               QStringLiteral("-outfile"), QStringLiteral("/dev/null"), largest.path});
         },
         djpegIdle},
    };
    std::vector<std::vector<long>> measured;
    for (const MemoryRow& row : rows) {
        measured.emplace_back();
        for (int pct : kPercents)
            measured.back().push_back(row.run(pct));
    }
    for (size_t r = 0; r < std::size(rows); ++r) {
        std::printf("%-44s", rows[r].name);
        for (size_t k = 0; k < std::size(kPercents); ++k) {
            const long m = measured[r][k];
            std::printf(
                "  %-31s",
                qPrintable(
                    QStringLiteral("%1 (%2)").arg(m / 1024.0, 0, 'f', 1).arg((m - rows[r].idle) / 1024.0, 0, 'f', 1)));
        }
        std::printf("\n");
    }
    std::printf("%-44s", "the canvas; canvas + 16 MB (the target)");
    for (int pct : kPercents) {
        const QSize t = bench::ThumbnailSize(largest.size, pct);
        const double canvas = double(t.width()) * t.height() * 4 / (1024.0 * 1024.0);
        std::printf("  %-31s", qPrintable(QStringLiteral("%1; %2").arg(canvas, 0, 'f', 1).arg(canvas + 16, 0, 'f', 1)));
    }
    std::printf("\n\nTargets: one worker, one picture at a time <= 1.1 x the floor at 10 %% and 50 %%; SSIM mean >= "
                "0.999 and worst photo >= 0.997; the worker's memory above rest <= the canvas + 16 MB at 50 %%.\n");
    return 0;
}
