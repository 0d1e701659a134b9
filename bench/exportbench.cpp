// The whole export run of the export window, under the offscreen platform, over the photos of a folder: the
// selection page selects every photo, the settings page chooses 10 % and then 50 %, and Next runs the export
// (loading, sizing, stretching, showing and saving each thumbnail, with one yield per picture). Prints the time of
// each run, the program thread's time on a core and waiting for one, and the peak memory of the process; the pool
// has one worker per core unless QUAVREL_WORKERS says.
//
// With --plan PERCENT DIR, what bench/cli.sh hands djpeg and vipsthumbnail: each photo's DCT scale and canvas.
//
// With --scaling [DIR [ROUNDS [MEMORY_ROUNDS]]], the same photos repeated to about 350 files: the export run with
// 1, 2, 4, ... N workers (each in a process of its own), the command line, libjpeg alone in N long-lived processes
// (the floor) and the same writing each thumbnail (jpegfloor.cpp), djpeg and vipsthumbnail with N processes at once
// (xargs -P), the medians of ROUNDS rounds (3 unless given) in which each of them runs once, and the ratios the pool is
// held to; then the peak memory of each job, the median of MEMORY_ROUNDS runs (3 unless given).
#include "files/drivetable.h"
#include "forms_testing.h"
#include "frmExport.h"
#include "frmMain.h"
#include "median.h"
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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 3; // unless --scaling is given a number of rounds
constexpr int kFiles = 350;

using bench::Median;

// The proportional set size of a process (its own pages, and its share of those it shares), from
// /proc/PID/smaps_rollup, in bytes; -1 when it cannot be read (the process ended, or may not be looked into).
long long PssOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long long kb = 0;
    while (in >> key) {
        if (key == "Pss:" && in >> kb)
            return kb * 1024;
        in.ignore(1 << 20, '\n');
    }
    return -1;
}

// The given processes and every process below them (children, their children, ...).
std::vector<pid_t> Tree(const std::vector<pid_t>& roots) {
    std::multimap<pid_t, pid_t> children;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const pid_t pid = pid_t(std::atoi(e->d_name));
            if (pid <= 0)
                continue;
            std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
            std::string stat;
            std::getline(in, stat);
            const size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            if (rest >> state >> parent)
                children.emplace(parent, pid);
        }
        closedir(d);
    }
    std::vector<pid_t> all(roots.begin(), roots.end());
    for (size_t i = 0; i < all.size(); ++i) {
        const auto [from, to] = children.equal_range(all[i]);
        for (auto it = from; it != to; ++it)
            all.push_back(it->second);
    }
    return all;
}

// Samples the sum of PSS over the processes of a tree every 20 ms while a job runs, on a thread of its own, and
// keeps the peak, of the whole tree and of its first root alone.
class PssSampler {
public:
    explicit PssSampler(std::vector<pid_t> roots)
        : thread_([this, roots] {
              while (!stop_) {
                  long long sum = 0;
                  for (pid_t pid : Tree(roots))
                      if (const long long pss = PssOf(pid); pss > 0) {
                          sum += pss;
                          if (pid == roots.front())
                              rootPeak_ = std::max(rootPeak_.load(), pss);
                      }
                  peak_ = std::max(peak_.load(), sum);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~PssSampler() { Stop(); }
    long long Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }
    long long RootPeak() const { return rootPeak_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long long> peak_{0}, rootPeak_{0};
    std::thread thread_; // last: it starts once the others are there
};

// What a job's run gives: its wall time, and when sampled, the peak of the sum of PSS over its processes.
struct Run {
    double seconds = NAN;
    double peakMB = NAN;     // the whole tree
    double rootPeakMB = NAN; // the first process alone
};

double MB(long long bytes) {
    return bytes > 0 ? bytes / 1048576.0 : NAN;
}

// Starts the program and gives its wall time in seconds (NAN when it fails), and with `sample` the peak of the sum of
// PSS over it and what it starts.
Run Timed(QProcess& p, const QString& program, const QStringList& args, bool sample) {
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    std::unique_ptr<PssSampler> sampler;
    if (sample && p.waitForStarted(-1))
        sampler = std::make_unique<PssSampler>(std::vector<pid_t>{pid_t(p.processId())});
    const bool finished = p.waitForFinished(-1);
    Run run;
    run.seconds = t.nsecsElapsed() / 1e9;
    if (sampler) {
        run.peakMB = MB(sampler->Stop());
        run.rootPeakMB = MB(sampler->RootPeak());
    }
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        run.seconds = NAN;
    return run;
}

// Runs a command line through the shell and gives its wall time in seconds (NAN when it fails), and with `sample`
// the peak of the sum of PSS over the shell and what it starts.
Run TimeShell(const QString& command, const QStringList& env = {}, bool sample = false) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    // vipsthumbnail warns about odd EXIF fields of some photos, thousands of lines over a run.
    p.setStandardErrorFile(QProcess::nullDevice());
    return Timed(p, QStringLiteral("sh"), {QStringLiteral("-c"), command}, sample);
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

// The export run of this program in a child with `workers` workers, of both percentages or only the one given: its
// times at 10 % and 50 %, with `sample` the peaks of its PSS (the program and its workers; the program alone), and
// how far its workers stand above their rest after the run (median and most, in MB).
struct ExportResult {
    double ten = NAN, fifty = NAN;
    Run memory;
    double helpersMedianMB = NAN, helpersMostMB = NAN;
};

ExportResult ExportRun(const QString& self, const QString& folder, int workers, int onlyPercent = 0,
                       bool sample = false) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QUAVREL_WORKERS"), QString::number(workers));
    p.setProcessEnvironment(e);
    p.setStandardErrorFile(QProcess::nullDevice());
    QStringList args{folder};
    if (onlyPercent)
        args << QString::number(onlyPercent);
    p.start(self, args);
    std::unique_ptr<PssSampler> sampler;
    if (sample && p.waitForStarted(-1))
        sampler = std::make_unique<PssSampler>(std::vector<pid_t>{pid_t(p.processId())});
    p.waitForFinished(-1);
    ExportResult result;
    if (sampler) {
        result.memory.peakMB = MB(sampler->Stop());
        result.memory.rootPeakMB = MB(sampler->RootPeak());
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        const double seconds = l.section(QLatin1Char(','), -1).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
        if (l.startsWith(QLatin1String("10 %:")))
            result.ten = seconds;
        else if (l.startsWith(QLatin1String("50 %:")))
            result.fifty = seconds;
        else if (l.startsWith(QLatin1String("workers above their rest after the run:"))) {
            const QStringList w = l.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w.size() >= 4) {
                result.helpersMedianMB = w[1].toDouble();
                result.helpersMostMB = w[3].toDouble();
            }
        }
    }
    return result;
}

// libjpeg at the engine's DCT scale in n long-lived processes of jpegfloor (a small program of libjpeg alone): they
// start, read the list, map the counter and wait; the clock runs from the word to go until the last one has ended.
// With a folder, each also writes every photo's thumbnail there, made of the nearest pixels (jpegfloor.cpp); the
// folder is emptied first.
Run FloorRun(const QString& floor, const QString& list, const QString& counter, int n, bool sample,
             const QString& folder = {}) {
    QStringList arguments{list, counter};
    if (!folder.isEmpty()) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        arguments << folder;
    }
    {
        QFile c(counter);
        if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        c.write(QByteArray(sizeof(std::atomic<uint64_t>), '\0'));
    }
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(floor, arguments);
    }
    for (auto& p : processes) {
        if (!p->waitForStarted(-1))
            return {};
        while (p->bytesAvailable() < 1 && p->waitForReadyRead(-1)) {
        }
        pids.push_back(pid_t(p->processId()));
    }
    std::unique_ptr<PssSampler> sampler;
    if (sample)
        sampler = std::make_unique<PssSampler>(pids);
    QElapsedTimer t;
    t.start();
    for (auto& p : processes) {
        p->write("g", 1);
        p->waitForBytesWritten(-1);
    }
    bool ok = true;
    for (auto& p : processes)
        ok = p->waitForFinished(-1) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    Run run;
    run.seconds = ok ? t.nsecsElapsed() / 1e9 : NAN;
    if (sampler)
        run.peakMB = MB(sampler->Stop());
    return run;
}

// The command line on n cores over the files into an empty folder.
Run CliRun(const QString& cli, const QStringList& files, const QString& out, int percent, int n, bool sample) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QStringList args{QStringLiteral("--scale"), QString::number(percent), QStringLiteral("--jobs"), QString::number(n),
                     QStringLiteral("--quiet"), QStringLiteral("--output"), out};
    args << files;
    return Timed(p, cli, args, sample);
}

int Scaling(const QString& self, const QString& photos, int rounds, int memoryRounds) {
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
    const QString cli = QFileInfo(self).absolutePath() + QStringLiteral("/quavrel-thumbnails");
    const QString floorProgram = QFileInfo(self).absolutePath() + QStringLiteral("/jpegfloor");
    // Links to the photos, each copy under a name of its own, so that every tool reads the same bytes.
    std::vector<Photo> files;
    QStringList paths;
    double megapixels = 0;
    for (int k = 0; int(files.size()) + int(originals.size()) <= kFiles || files.empty(); ++k)
        for (const Photo& p : originals) {
            const QString link = QStringLiteral("%1/r%2_%3").arg(repeated).arg(k).arg(QFileInfo(p.path).fileName());
            QFile::link(p.path, link);
            files.push_back({link, p.own, p.stored});
            paths << link;
            megapixels += p.own.width() * double(p.own.height()) / 1e6;
        }
    const int n = std::max(1, QThread::idealThreadCount());
    std::printf("Export run, the command line, libjpeg, djpeg and vipsthumbnail on %d cores, %zu files (%zu photos "
                "repeated, %.0f megapixels), medians of %d interleaved rounds\n",
                n, files.size(), originals.size(), megapixels, rounds);

    std::vector<int> counts;
    for (int w = 1; w < n; w *= 2)
        counts.push_back(w);
    counts.push_back(n);
    const int percents[] = {10, 50};
    QString djpegArgs[2], vipsArgs[2], floorList[2];
    for (int k = 0; k < 2; ++k) {
        QStringList d, v;
        QFile list(work.filePath(QStringLiteral("floor%1").arg(k)));
        list.open(QIODevice::WriteOnly);
        for (const Photo& p : files) {
            const int m = bench::DecodeScale(p.stored, p.own, percents[k]);
            d << QStringLiteral("%1/8").arg(m) << QStringLiteral("-outfile") << QStringLiteral("/dev/null") << p.path;
            const QSize t = bench::ThumbnailSize(p.own, percents[k]);
            const QSize stored = bench::StoredThumbnailSize(p.stored, p.own, percents[k]);
            list.write(QByteArray::number(m) + '\t' + QByteArray::number(stored.width()) + '\t' +
                       QByteArray::number(stored.height()) + '\t' + QFile::encodeName(p.path) + '\n');
            v << p.path << QStringLiteral("--size") << QStringLiteral("%1x%2!").arg(t.width()).arg(t.height())
              << QStringLiteral("-o") << out + QStringLiteral("/%s.ppm");
        }
        floorList[k] = list.fileName();
        djpegArgs[k] = ArgumentFile(work.path(), QStringLiteral("djpeg%1").arg(k), d);
        vipsArgs[k] = ArgumentFile(work.path(), QStringLiteral("vips%1").arg(k), v);
    }
    const QString counter = work.filePath(QStringLiteral("counter"));

    // The jobs, each of one percentage (k) but the export's, which runs both in one process as the window does.
    enum Kind { Export, Cli, Floor, FloorWriting, Djpeg, Vips, kKinds };
    // The jobs other than the export, each run at each percentage.
    constexpr Kind kJobs[] = {Cli, Floor, FloorWriting, Djpeg, Vips};
    auto runJob = [&](Kind kind, int k, bool sample) -> Run {
        switch (kind) {
        case Cli:
            return CliRun(cli, paths, out + QStringLiteral("/cli"), percents[k], n, sample);
        case Floor:
            return FloorRun(floorProgram, floorList[k], counter, n, sample);
        case FloorWriting:
            return FloorRun(floorProgram, floorList[k], counter, n, sample, out + QStringLiteral("/floor"));
        case Djpeg:
            return TimeShell(QStringLiteral("xargs -0 -P %1 -n 4 djpeg -scale < %2").arg(n).arg(Quoted(djpegArgs[k])),
                             {}, sample);
        case Vips: {
            const Run r =
                TimeShell(QStringLiteral("xargs -0 -P %1 -n 5 vipsthumbnail < %2").arg(n).arg(Quoted(vipsArgs[k])),
                          {QStringLiteral("VIPS_CONCURRENCY=1")}, sample);
            for (const QString& f : QDir(out).entryList({QStringLiteral("*.ppm")}, QDir::Files))
                QFile::remove(QDir(out).filePath(f));
            return r;
        }
        case Export:
        case kKinds:
            break;
        }
        return {};
    };
    // Round by round, every job once per round, the order turning by one each round: on a machine shared with
    // other work a busy spell then slows one round of all of them rather than all the runs of one.
    struct Entry {
        Kind kind;
        int arg; // the workers of an export run, the percentage's index otherwise
    };
    std::vector<Entry> order;
    for (int w : counts)
        order.push_back({Export, w});
    for (Kind kind : kJobs)
        for (int k = 0; k < 2; ++k)
            order.push_back({kind, k});
    std::map<int, std::vector<double>> exportTen, exportFifty;
    std::vector<double> times[kKinds][2];
    for (int r = 0; r < rounds; ++r)
        for (size_t j = 0; j < order.size(); ++j) {
            const Entry& e = order[(j + size_t(r)) % order.size()];
            if (e.kind == Export) {
                const ExportResult x = ExportRun(self, repeated, e.arg);
                exportTen[e.arg].push_back(x.ten);
                exportFifty[e.arg].push_back(x.fifty);
            } else {
                times[e.kind][e.arg].push_back(runJob(e.kind, e.arg, false).seconds);
            }
        }
    std::map<int, std::pair<double, double>> exportTimes;
    for (int w : counts)
        exportTimes[w] = {Median(exportTen[w]), Median(exportFifty[w])};
    double median[kKinds][2];
    for (Kind kind : kJobs)
        for (int k = 0; k < 2; ++k)
            median[kind][k] = Median(times[kind][k]);
    median[Export][0] = exportTimes[n].first;
    median[Export][1] = exportTimes[n].second;

    // With no timed rounds (ROUNDS 0) only the memory rows are printed.
    if (rounds > 0) {
        std::printf("\n%-52s %10s %10s\n", "", "10 %", "50 %");
        for (int w : counts)
            std::printf("%-52s %9.2fs %9.2fs\n",
                        qPrintable(QStringLiteral("export run, %1 worker%2").arg(w).arg(w == 1 ? "" : "s")),
                        exportTimes[w].first, exportTimes[w].second);
        auto row = [&](const QString& name, Kind kind) {
            std::printf("%-52s %9.2fs %9.2fs\n", qPrintable(name), median[kind][0], median[kind][1]);
        };
        row(QStringLiteral("quavrel-thumbnails --jobs %1").arg(n), Cli);
        row(QStringLiteral("libjpeg at M/8, %1 long-lived processes (the floor)").arg(n), Floor);
        row(QStringLiteral("  the same, nearest pixels written as BMP files"), FloorWriting);
        row(QStringLiteral("djpeg -scale M/8, %1 processes (one per photo)").arg(n), Djpeg);
        row(QStringLiteral("vipsthumbnail, %1 processes").arg(n), Vips);
        auto ratio = [&](const char* name, Kind a, Kind b, const char* target) {
            std::printf("%-52s %10.2f %10.2f   %s\n", name, median[a][0] / median[b][0], median[a][1] / median[b][1],
                        target);
        };
        ratio("export, all workers / the floor", Export, Floor, "(target <= 1.1)");
        ratio("command line / the floor", Cli, Floor, "");
        ratio("export, all workers / the floor that writes", Export, FloorWriting, "");
        ratio("command line / the floor that writes", Cli, FloorWriting, "");
        ratio("command line / export, all workers", Cli, Export, "(target <= 1.05)");
        ratio("djpeg one per photo / the floor", Djpeg, Floor, "");
        ratio("vipsthumbnail / export, all workers", Vips, Export, "(target >= 2)");
        const auto one = exportTimes[1];
        std::printf("%-52s %10.2f %10.2f   (target >= %.1f)\n", "speed-up, all workers over one",
                    one.first / median[Export][0], one.second / median[Export][1], 0.7 * n);
    }

    // Memory, in runs of their own after the timed ones (sampling costs a little processor time): each job at each
    // percentage once per memory round, the sum of PSS over its processes sampled every 20 ms; the medians of the
    // rounds' peaks, with their lowest and highest. A single run's peak is the sum at one moment of fifteen helpers,
    // each at some point of its picture, and moves by a fifth from run to run.
    std::vector<double> peaks[kKinds][2], programPeaks[2], cliPeaks[2], helpersMedians[2], helpersMosts[2];
    // Each job at each percentage (its index in `arg`), the order turning as the timed rounds' does.
    std::vector<Entry> memoryOrder;
    for (int k = 0; k < 2; ++k)
        memoryOrder.push_back({Export, k});
    for (Kind kind : kJobs)
        for (int k = 0; k < 2; ++k)
            memoryOrder.push_back({kind, k});
    for (int r = 0; r < memoryRounds; ++r)
        for (size_t j = 0; j < memoryOrder.size(); ++j) {
            const Entry& e = memoryOrder[(j + size_t(r)) % memoryOrder.size()];
            const Kind kind = e.kind;
            const int k = e.arg;
            if (kind == Export) {
                const ExportResult x = ExportRun(self, repeated, n, percents[k], true);
                peaks[Export][k].push_back(x.memory.peakMB);
                programPeaks[k].push_back(x.memory.rootPeakMB);
                helpersMedians[k].push_back(x.helpersMedianMB);
                helpersMosts[k].push_back(x.helpersMostMB);
                continue;
            }
            const Run run = runJob(kind, k, true);
            peaks[kind][k].push_back(run.peakMB);
            if (kind == Cli)
                cliPeaks[k].push_back(run.rootPeakMB);
        }
    auto spread = [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return QStringLiteral("%1 (%2-%3)").arg(Median(v), 4, 'f', 0).arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
    };
    std::printf("\nPeak memory in MB, the sum of PSS over all processes of a job (sampled every 20 ms), median of %d "
                "runs (lowest-highest)\n",
                memoryRounds);
    auto memRow = [&](const QString& name, const std::vector<double>* v) {
        std::printf("%-52s %-20s %-20s\n", qPrintable(name), qPrintable(spread(v[0])), qPrintable(spread(v[1])));
    };
    memRow(QStringLiteral("export run, the program and its %1 workers").arg(n), peaks[Export]);
    memRow(QStringLiteral("  the program alone"), programPeaks);
    memRow(QStringLiteral("quavrel-thumbnails --jobs %1 and its workers").arg(n), peaks[Cli]);
    memRow(QStringLiteral("  the command line alone"), cliPeaks);
    memRow(QStringLiteral("libjpeg at M/8, %1 long-lived processes").arg(n), peaks[Floor]);
    memRow(QStringLiteral("  the same, nearest pixels written as BMP files"), peaks[FloorWriting]);
    memRow(QStringLiteral("djpeg -P %1").arg(n), peaks[Djpeg]);
    memRow(QStringLiteral("vipsthumbnail -P %1").arg(n), peaks[Vips]);
    auto ratioOfMedians = [&](Kind a, Kind b, int k) { return Median(peaks[a][k]) / Median(peaks[b][k]); };
    std::printf("%-52s %10.2f %10.2f   (target <= 1.3)\n", "export / vipsthumbnail -P N",
                ratioOfMedians(Export, Vips, 0), ratioOfMedians(Export, Vips, 1));
    std::printf("%-52s %10.2f %10.2f\n", "command line / vipsthumbnail -P N", ratioOfMedians(Cli, Vips, 0),
                ratioOfMedians(Cli, Vips, 1));
    std::printf("%-52s %7.1f/%-4.1f %6.1f/%-4.1f (target: most <= 32 MB)\n",
                "workers above their rest after the run, median/most", Median(helpersMedians[0]),
                Median(helpersMosts[0]), Median(helpersMedians[1]), Median(helpersMosts[1]));
    return 0;
}

// Starts every worker of the pool by asking each for one photo's kind and size at once, and gives the PSS of each
// then, by process id.
std::map<pid_t, long long> WarmWorkers(const QString& folder) {
    const QFileInfoList photos = QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    std::map<pid_t, long long> rest;
    if (photos.isEmpty())
        return rest;
    decoding::Pool& pool = decoding::Pool::Shared();
    std::vector<std::shared_ptr<decoding::Job>> jobs;
    for (int i = 0; i < pool.Workers(); ++i) {
        decoding::Request r;
        r.hostPath = photos[i % photos.size()].absoluteFilePath();
        jobs.push_back(pool.Submit(r));
    }
    for (const auto& j : jobs)
        pool.Wait(j);
    for (pid_t pid : Tree({getpid()}))
        if (pid != getpid())
            rest[pid] = PssOf(pid);
    return rest;
}

// The calling thread's time on a core and its time ready to run but waiting for one, in seconds, as the scheduler
// counts them (/proc/thread-self/schedstat); zeros where the system does not keep them.
struct ThreadTimes {
    double running = 0, waiting = 0;
};
ThreadTimes ThisThreadTimes() {
    ThreadTimes t;
    std::ifstream stat("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    if (stat >> running >> waiting)
        t = {running / 1e9, waiting / 1e9};
    return t;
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
                       argc > 3 ? std::max(0, std::atoi(argv[3])) : kRuns,
                       argc > 4 ? std::max(1, std::atoi(argv[4])) : kRuns);
    forms::InitRuntime();
    const QString photos = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PHOTOS_DIR);
    const int onlyPercent = argc > 2 ? std::atoi(argv[2]) : 0;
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
    // The workers are long-lived: all of them are started (each reads one photo's header) before the clock runs,
    // and what each holds then is its rest.
    const std::map<pid_t, long long> rest = WarmWorkers(photos);
    bool allWritten = true;
    for (int percent : {10, 50}) {
        if (onlyPercent && percent != onlyPercent)
            continue;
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

        const ThreadTimes before = ThisThreadTimes();
        QElapsedTimer timer;
        timer.start();
        main.cmdProcced_Click();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const ThreadTimes after = ThisThreadTimes();
        const int made = int(QDir(out.path()).entryList({"thumbnail_*.bmp"}, QDir::Files).size());
        allWritten = allWritten && made == modGlobals.SelectedCount;
        // Each on a line of its own: --scaling reads the time at the end of the first.
        std::printf("  %2d %%: %2d photos, %2d thumbnails written, %.2f s\n", percent, int(modGlobals.SelectedCount),
                    made, seconds);
        std::printf("        the program's thread on a core %.2f s, ready but waiting for one %.2f s\n",
                    after.running - before.running, after.waiting - before.waiting);
        for (const QString& f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(f));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory of the whole process (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::vector<double> above, atRest;
    for (const auto& [pid, before] : rest)
        if (const long long now = PssOf(pid); now > 0) {
            above.push_back((now - before) / 1048576.0);
            atRest.push_back(before / 1048576.0);
        }
    if (!above.empty()) {
        std::sort(atRest.begin(), atRest.end());
        std::printf("  workers at rest: median %.1f MB, all %.1f MB (PSS, %zu processes)\n", atRest[atRest.size() / 2],
                    std::accumulate(atRest.begin(), atRest.end(), 0.0), atRest.size());
        std::sort(above.begin(), above.end());
        std::printf("  workers above their rest after the run: median %.1f most %.1f MB (PSS, %zu workers)\n",
                    above[above.size() / 2], above.back(), above.size());
    }
    forms::Testing::Reset();
    files::setDriveTable(nullptr);
    return allWritten ? 0 : 1;
}
