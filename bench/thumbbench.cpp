// Thumbnail benchmark: the picture engine against the photos in the fixtures, at 10 % and 50 %, one thread.
//
// Prints, side by side: the engine's time (Inspect + Decode at the thumbnail size + Stretch + SaveBmp24, as the
// export runs them) and the same with the one-pass DecodeStretched; djpeg's DCT-scaled decoding alone at the scale
// the engine decodes at (the floor); vipsthumbnail and ImageMagick's convert -resize, one process per photo as they
// are used; the SSIM of each one's thumbnails against a Lanczos resize of the full decode; and the peak memory of
// one picture, the largest, against djpeg's at the same scale.
//
// Timings are rows of one table; another job is one more entry in Jobs() below. The whole export run of the
// window is timed by exportbench.cpp.
#include "imaging.h"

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
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const double kDpi = 96;
const int kPercents[] = {10, 50};

struct Photo {
    QString path;
    QString name;
    QSize size;
};

// The thumbnail size of the export's percentage mode: the whole part of the side times the fraction.
QSize ThumbSize(QSize own, int percent) {
    const double fraction = percent / 100.0;
    return QSize(std::max(1, int(std::floor(own.width() * fraction))),
                 std::max(1, int(std::floor(own.height() * fraction))));
}

// The DCT scale M/8 the engine decodes a JPEG at: the smallest at least twice the thumbnail on both axes.
int DecodeScale(QSize own, QSize thumb) {
    for (int m = 1; m <= 8; ++m)
        if (qint64(own.width()) * m >= 16LL * thumb.width() && qint64(own.height()) * m >= 16LL * thumb.height())
            return m;
    return 8;
}

// Runs a program with its output thrown away and waits for it; returns its exit status, -1 if it did not run.
int Spawn(const QStringList& args, const QStringList& extraEnv = {}) {
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStorage;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (const QString& e : extraEnv)
        envStorage.push_back(e.toLocal8Bit());
    for (QByteArray& e : envStorage)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int result = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

bool Have(const QString& program) {
    return Spawn({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("command -v ") + program}) == 0;
}

// ---- SSIM on luma, 11 x 11 Gaussian window with sigma 1.5, over the windows that fit inside the picture. ----------

std::vector<float> Luma(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<float> y(size_t(rgb.width()) * rgb.height());
    for (int j = 0; j < rgb.height(); ++j) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(j));
        for (int i = 0; i < rgb.width(); ++i)
            y[size_t(j) * rgb.width() + i] = 0.299f * qRed(row[i]) + 0.587f * qGreen(row[i]) + 0.114f * qBlue(row[i]);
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

double Ssim(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size() || a.width() < 11 || a.height() < 11)
        return NAN;
    const int w = a.width(), h = a.height();
    const std::vector<float> x = Luma(a), y = Luma(b);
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

// ---- Jobs ---------------------------------------------------------------------------------------------------------

struct Context {
    std::vector<Photo> photos;
    QString self;
    QString out; // a folder on a RAM disk where there is one
};

QString OutPath(const Context& c, const QString& job, const Photo& p, int percent, const QString& suffix) {
    return QStringLiteral("%1/%2_%3_%4.%5").arg(c.out, job, p.name).arg(percent).arg(suffix);
}

// What the export does with one picture; `onePass` uses DecodeStretched instead of Decode and Stretch.
bool Thumbnail(const QString& path, int percent, bool onePass, const QString& out) {
    const imaging::Decoded info = imaging::Inspect(path, kDpi, kDpi);
    if (!info.ok())
        return false;
    const QSize thumb = ThumbSize(info.info.ownSize, percent);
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
    std::function<bool(const Context&, const Photo&, int percent)> run; // false: the job is not available
    bool floor = false;
};

std::vector<Job> Jobs() {
    std::vector<Job> jobs;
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
    jobs.push_back({QStringLiteral("djpeg -scale M/8 -bmp (decoding alone)"), QString(), QString(),
                    [](const Context&, const Photo& p, int pct) {
                        const int m = DecodeScale(p.size, ThumbSize(p.size, pct));
                        return Spawn({QStringLiteral("djpeg"), QStringLiteral("-scale"), QStringLiteral("%1/8").arg(m),
                                      QStringLiteral("-bmp"), QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                                      p.path}) == 0;
                    },
                    true});
    jobs.push_back({QStringLiteral("vipsthumbnail --size WxH!"), QStringLiteral("vips"), QStringLiteral("ppm"),
                    [](const Context& c, const Photo& p, int pct) {
                        const QSize t = ThumbSize(p.size, pct);
                        return Spawn({QStringLiteral("vipsthumbnail"), p.path, QStringLiteral("--size"),
                                      QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()), QStringLiteral("-o"),
                                      OutPath(c, QStringLiteral("vips"), p, pct, QStringLiteral("ppm"))},
                                     {QStringLiteral("VIPS_CONCURRENCY=1")}) == 0;
                    }});
    jobs.push_back({QStringLiteral("convert -resize WxH!"), QStringLiteral("magick"), QStringLiteral("bmp"),
                    [](const Context& c, const Photo& p, int pct) {
                        const QSize t = ThumbSize(p.size, pct);
                        return Spawn({QStringLiteral("convert"), p.path, QStringLiteral("-resize"),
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
                const QSize t = ThumbSize(p.size, pct);
                Spawn({QStringLiteral("convert"), p.path, QStringLiteral("-filter"), QStringLiteral("Lanczos"),
                       QStringLiteral("-resize"), QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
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
        const QSize size = QImageReader(f.filePath()).size();
        c.photos.push_back({f.absoluteFilePath(), f.completeBaseName(), size});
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
    std::printf("Thumbnails of %zu photos (%.0f megapixels), one thread, outputs in %s\n", c.photos.size(),
                pixels / 1e6, qPrintable(QFileInfo(c.out).path()));

    const std::vector<Job> jobs = Jobs();
    for (const QString& tool : {QStringLiteral("djpeg"), QStringLiteral("vipsthumbnail"), QStringLiteral("convert")})
        if (!Have(tool))
            std::printf("(%s is missing: bench/run.sh installs it)\n", qPrintable(tool));

    // Timings first, with nothing else running.
    std::vector<std::vector<double>> seconds(jobs.size(), std::vector<double>(std::size(kPercents), NAN));
    for (size_t j = 0; j < jobs.size(); ++j)
        for (size_t k = 0; k < std::size(kPercents); ++k) {
            QElapsedTimer timer;
            timer.start();
            bool ok = true;
            for (const Photo& p : c.photos)
                ok = jobs[j].run(c, p, kPercents[k]) && ok;
            if (ok)
                seconds[j][k] = timer.nsecsElapsed() / 1e9;
        }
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
        std::printf("  %7s %7s %-15s", "s", "x djpeg", "SSIM mean/min");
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
    const long djpegIdle = PeakKb(c, {QStringLiteral("djpeg"), QStringLiteral("-bmp"), QStringLiteral("-outfile"),
                                      QStringLiteral("/dev/null"), tiny});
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
        {"djpeg -scale M/8 -bmp",
         [&](int pct) {
             const int m = DecodeScale(largest.size, ThumbSize(largest.size, pct));
             return PeakKb(c, {QStringLiteral("djpeg"), QStringLiteral("-scale"), QStringLiteral("%1/8").arg(m),
                               QStringLiteral("-bmp"), QStringLiteral("-outfile"), QStringLiteral("/dev/null"),
                               largest.path});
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
    for (size_t r = 0; r < 2; ++r) {
        std::printf("%-44s", qPrintable(QStringLiteral("ratio, %1 / djpeg").arg(r == 0 ? "two-step" : "one pass")));
        for (size_t k = 0; k < std::size(kPercents); ++k) {
            const double raw = double(measured[r][k]) / double(measured[2][k]);
            const double above = double(measured[r][k] - engineIdle) / double(measured[2][k] - djpegIdle);
            std::printf("  %-31s", qPrintable(QStringLiteral("%1 (%2)").arg(raw, 0, 'f', 2).arg(above, 0, 'f', 2)));
        }
        std::printf("\n");
    }
    std::printf("\nTargets: SSIM >= 0.995 at both sizes; time <= 1.2 x djpeg; memory <= 1.5 x djpeg.\n");
    return 0;
}
