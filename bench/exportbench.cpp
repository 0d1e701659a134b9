// The whole export run of the export window, under the offscreen platform, over the photos of a folder: the
// selection page selects every photo, the settings page chooses 10 % and then 50 %, and Next runs the export
// (loading, sizing, stretching, showing and saving each thumbnail, with one yield per picture). Prints the time of
// each run and the peak memory of the process; the pool has one worker per core unless QUAVREL_WORKERS says.
//
// With --plan PERCENT DIR, what bench/cli.sh hands djpeg and vipsthumbnail: each photo's DCT scale and canvas.
//
// With --scaling [DIR [ROUNDS]], the same photos repeated to about 350 files: the export run with 1, 2, 4, ... N
// workers (each in a process of its own), djpeg and vipsthumbnail with N processes at once (xargs -P), the medians
// of ROUNDS rounds (3 unless given) in which each of them runs once, and the ratios the pool is held to.
#include "files/drivetable.h"
#include "forms_testing.h"
#include "frmExport.h"
#include "frmMain.h"
#include "pool.h"
#include "wizard_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "imaging.h"
#include "plan.h"
#include "thumbnail_rules.h"

#include <QImageReader>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRuns = 3; // unless --scaling is given a number of rounds
constexpr int kFiles = 350;

double Median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a command line through the shell and gives its wall time in seconds; NAN when it fails.
double TimeShell(const QString& command, const QStringList& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    // vipsthumbnail warns about odd EXIF fields of some photos, thousands of lines over a run.
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return NAN;
    return t.nsecsElapsed() / 1e9;
}

QString Quoted(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

struct Photo {
    QString path;
    QSize own;    // as shown
    QSize stored; // as stored
};

// The JPEG photos of a folder, in name order.
std::vector<Photo> PhotosIn(const QString& folder) {
    std::vector<Photo> photos;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        const imaging::Decoded info = imaging::Inspect(f.absoluteFilePath(), 96, 96);
        if (info.ok())
            photos.push_back({f.absoluteFilePath(), info.info.ownSize, QImageReader(f.absoluteFilePath()).size()});
    }
    return photos;
}

// For the command line's benchmark (bench/cli.sh): a line per photo with its path, the DCT scale M the engine
// decodes it at and the canvas's width and height, tab-separated, by the program's own rules.
int Plan(int percent, const QString& folder) {
    for (const Photo& p : PhotosIn(folder)) {
        const QSize t = bench::ThumbnailSize(p.own, percent);
        std::printf("%s\t%d\t%d\t%d\n", QFile::encodeName(p.path).constData(),
                    bench::DecodeScale(p.stored, p.own, percent), t.width(), t.height());
    }
    return 0;
}

// Arguments for xargs -0 -n `per`, written to a file, one NUL after each.
QString ArgumentFile(const QString& folder, const QString& name, const QStringList& items) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        for (const QString& item : items)
            f.write(QFile::encodeName(item) + QByteArray(1, '\0'));
    return path;
}

// The export run of this program in a child with `workers` workers; its times at 10 % and 50 %.
std::pair<double, double> ExportRun(const QString& self, const QString& folder, int workers) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QUAVREL_WORKERS"), QString::number(workers));
    p.setProcessEnvironment(e);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(self, {folder});
    p.waitForFinished(-1);
    double ten = NAN, fifty = NAN;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        const double seconds = l.section(QLatin1Char(','), -1).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
        if (l.startsWith(QLatin1String("10 %:")))
            ten = seconds;
        else if (l.startsWith(QLatin1String("50 %:")))
            fifty = seconds;
    }
    return {ten, fifty};
}

int Scaling(const QString& self, const QString& photos, int rounds) {
    QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/exportscale-XXXXXX")
                                                                 : QString());
    const QString repeated = work.filePath(QStringLiteral("photos"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(repeated);
    QDir().mkpath(out);
    const std::vector<Photo> originals = PhotosIn(photos);
    if (originals.empty()) {
        std::fprintf(stderr, "No photos in %s\n", qPrintable(photos));
        return 1;
    }
    // Links to the photos, each copy under a name of its own, so that every tool reads the same bytes.
    std::vector<Photo> files;
    for (int k = 0; int(files.size()) + int(originals.size()) <= kFiles || files.empty(); ++k)
        for (const Photo& p : originals) {
            const QString link = QStringLiteral("%1/r%2_%3").arg(repeated).arg(k).arg(QFileInfo(p.path).fileName());
            QFile::link(p.path, link);
            files.push_back({link, p.own, p.stored});
        }
    const int n = std::max(1, QThread::idealThreadCount());
    std::printf(
        "Export run, djpeg and vipsthumbnail on %d cores, %zu files (%zu photos repeated), medians of %d runs\n", n,
        files.size(), originals.size(), rounds);

    std::vector<int> counts;
    for (int w = 1; w < n; w *= 2)
        counts.push_back(w);
    counts.push_back(n);
    const int percents[] = {10, 50};
    QString djpegArgs[2], vipsArgs[2];
    for (int k = 0; k < 2; ++k) {
        QStringList d, v;
        for (const Photo& p : files) {
            d << QStringLiteral("%1/8").arg(bench::DecodeScale(p.stored, p.own, percents[k]))
              << QStringLiteral("-outfile") << QStringLiteral("/dev/null") << p.path;
            const QSize t = bench::ThumbnailSize(p.own, percents[k]);
            v << p.path << QStringLiteral("--size") << QStringLiteral("%1x%2!").arg(t.width()).arg(t.height())
              << QStringLiteral("-o") << out + QStringLiteral("/%s.ppm");
        }
        djpegArgs[k] = ArgumentFile(work.path(), QStringLiteral("djpeg%1").arg(k), d);
        vipsArgs[k] = ArgumentFile(work.path(), QStringLiteral("vips%1").arg(k), v);
    }
    // Round by round, every job once per round: on a machine shared with other work a busy spell then slows one
    // round of all of them rather than all the runs of one.
    std::map<int, std::vector<double>> exportTen, exportFifty;
    std::vector<double> djpegRuns[2], vipsRuns[2];
    for (int r = 0; r < rounds; ++r) {
        for (int w : counts) {
            const auto [a, b] = ExportRun(self, repeated, w);
            exportTen[w].push_back(a);
            exportFifty[w].push_back(b);
        }
        for (int k = 0; k < 2; ++k) {
            djpegRuns[k].push_back(
                TimeShell(QStringLiteral("xargs -0 -P %1 -n 4 djpeg -scale < %2").arg(n).arg(Quoted(djpegArgs[k]))));
            vipsRuns[k].push_back(
                TimeShell(QStringLiteral("xargs -0 -P %1 -n 5 vipsthumbnail < %2").arg(n).arg(Quoted(vipsArgs[k])),
                          {QStringLiteral("VIPS_CONCURRENCY=1")}));
        }
    }
    std::map<int, std::pair<double, double>> exportTimes;
    for (int w : counts)
        exportTimes[w] = {Median(exportTen[w]), Median(exportFifty[w])};
    double djpeg[2], vips[2];
    for (int k = 0; k < 2; ++k) {
        djpeg[k] = Median(djpegRuns[k]);
        vips[k] = Median(vipsRuns[k]);
    }

    std::printf("\n%-40s %10s %10s\n", "", "10 %", "50 %");
    for (int w : counts)
        std::printf("%-40s %9.2fs %9.2fs\n",
                    qPrintable(QStringLiteral("export run, %1 worker%2").arg(w).arg(w == 1 ? "" : "s")),
                    exportTimes[w].first, exportTimes[w].second);
    std::printf("%-40s %9.2fs %9.2fs\n", qPrintable(QStringLiteral("djpeg, %1 processes (the floor)").arg(n)), djpeg[0],
                djpeg[1]);
    std::printf("%-40s %9.2fs %9.2fs\n", qPrintable(QStringLiteral("vipsthumbnail, %1 processes").arg(n)), vips[0],
                vips[1]);
    const auto all = exportTimes[n], one = exportTimes[1];
    std::printf("%-40s %10.2f %10.2f   (target <= 1.3)\n", "export, all workers / djpeg floor", all.first / djpeg[0],
                all.second / djpeg[1]);
    std::printf("%-40s %10.2f %10.2f   (target >= 2)\n", "vipsthumbnail / export, all workers", vips[0] / all.first,
                vips[1] / all.second);
    std::printf("%-40s %10.2f %10.2f   (target >= %.1f)\n", "speed-up, all workers over one", one.first / all.first,
                one.second / all.second, 0.7 * n);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--plan")
        return Plan(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc > 1 && QByteArray(argv[1]) == "--scaling")
        return Scaling(QCoreApplication::applicationFilePath(),
                       argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(PHOTOS_DIR),
                       argc > 3 ? std::max(1, std::atoi(argv[3])) : kRuns);
    forms::InitRuntime();
    const QString photos = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PHOTOS_DIR);
    QTemporaryDir out(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/exportbench-XXXXXX") : QString());

    // The photos are drive C:, the thumbnails go to drive D:.
    auto drives = std::make_shared<files::TestDriveTable>();
    drives->addDrive('C', photos);
    drives->addDrive('D', out.path());
    files::setDriveTable(drives);
    forms::Testing::SetMessageResponder([](const forms::Testing::MessageRecord&) { return forms::vbOK; });
    forms::Testing::SetEndHook([] {});

    std::printf("Whole export run of the export window (offscreen), photos in %s, %d workers\n",
                qPrintable(QDir(photos).dirName()), decoding::Pool::Shared().Workers());
    bool allWritten = true;
    for (int percent : {10, 50}) {
        forms::Testing::Reset();
        modGlobals = WizardState{};
        frmMain& main = forms::Instance<frmMain>();
        main.Load();
        main.Dir1.SetPath("C:\\");
        for (int i = 0; i < main.File1.ListCount(); ++i)
            main.File1.SetSelected(i, true);
        main.cmdOK_Click();
        main.optScale.SetValue(true);
        main.lstScales.SetListIndex(percent / 10 - 1);
        main.Drive2.SetDrive("d:");
        main.Dir2.SetPath("D:\\");

        QElapsedTimer timer;
        timer.start();
        main.cmdProcced_Click();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const int made = int(QDir(out.path()).entryList({"thumbnail_*.bmp"}, QDir::Files).size());
        allWritten = allWritten && made == modGlobals.SelectedCount;
        std::printf("  %2d %%: %2d photos, %2d thumbnails written, %.2f s\n", percent, int(modGlobals.SelectedCount),
                    made, seconds);
        for (const QString& f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory of the whole process (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    forms::Testing::Reset();
    files::setDriveTable(nullptr);
    return allWritten ? 0 : 1;
}
