#include "run.h"

#include "export_reasons.h"
#include "files/listing_p.h"
#include "imaging.h"
#include "inorderthread.h"
#include "pool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace cli {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
}

// Ctrl+C, a polite kill, a closed terminal and a reader of the output that went away stop the run between
// pictures, never in the middle of writing one.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signal, &action, nullptr);
}

// The selection page's pattern: the five kinds of picture the wizard lists in a folder.
const QStringList& PicturePatterns() {
    static const QStringList patterns = files::detail::splitPatterns(QStringLiteral("*.jpg;*.bmp;*.gif;*.ico;*.wmf"));
    return patterns;
}

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

std::string Local(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

struct Picture {
    QString path; // as given, or the folder as given joined with the file's name
};

// What became of one picture.
struct Result {
    bool ok = false;
    std::string reason; // when not ok: the wizard's sentence
    QString target;
    QSize size;
};

// One thread that writes the thumbnails one after another, in the order they are handed to it. Several files
// written at once contend in the kernel and were measured slower than one after another, while the helpers decode.
class InOrderWriter {
public:
    std::shared_future<Result> Post(std::function<Result()> write) {
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(write));
        std::shared_future<Result> result = task->get_future().share();
        thread_.Post([task] { (*task)(); });
        return result;
    }

private:
    imaging::InOrderThread thread_; // its end writes what is still queued
};

// The standard streams: failures and the progress line on standard error, the written files on standard output.
class Console {
public:
    Console(Verbosity verbosity, int total) : verbosity_(verbosity), total_(total) {
        barShown_ = verbosity != Verbosity::Quiet && isatty(STDERR_FILENO) == 1;
        clock_.start();
    }

    void Failure(const QString& path, const std::string& reason) {
        ClearBar();
        std::fprintf(stderr, "%s: %s\n", Local(path).c_str(), reason.c_str());
        std::fflush(stderr);
    }
    void Written(const QString& picture, const QString& thumbnail, QSize size) {
        if (verbosity_ != Verbosity::Verbose)
            return;
        ClearBar();
        std::fprintf(stdout, "%s -> %s (%d x %d)\n", Local(picture).c_str(), Local(thumbnail).c_str(), size.width(),
                     size.height());
        std::fflush(stdout);
    }
    void Note(const std::string& text) {
        if (verbosity_ == Verbosity::Quiet)
            return;
        ClearBar();
        std::fprintf(stderr, "quavrel-thumbnails: %s\n", text.c_str());
        std::fflush(stderr);
    }
    // Redrawn at most ten times a second, and always for the last picture.
    void Progress(int done) {
        if (!barShown_)
            return;
        const qint64 now = clock_.elapsed();
        if (done < total_ && drawnAt_ >= 0 && now - drawnAt_ < 100)
            return;
        drawnAt_ = now;
        const double seconds = now / 1000.0;
        const double rate = seconds > 0 ? done / seconds : 0;
        // Fields of a fixed width, so that the bar keeps its length from one redraw to the next.
        const int digits = int(QString::number(total_).size());
        const QString count =
            QStringLiteral("%1/%2 %3 %").arg(done, digits).arg(total_).arg(100 * done / std::max(1, total_), 3);
        QString tail = rate > 0 ? QStringLiteral(" %1/s").arg(rate, 0, 'f', 1) : QString();
        if (rate > 0 && done < total_)
            tail += QStringLiteral(" %1 left").arg(Duration((total_ - done) / rate));
        constexpr int kTailWidth = 24;
        tail = tail.leftJustified(kTailWidth);
        const int columns = Columns();
        const int barWidth = std::max(0, columns - 1 - int(count.size()) - kTailWidth - 3);
        QString bar;
        if (barWidth >= 10) {
            const int filled = int(qint64(barWidth) * done / std::max(1, total_));
            bar = QStringLiteral(" [") + QString(filled, u'#') + QString(barWidth - filled, u'.') + u']';
        }
        QString line = count + bar + tail;
        line.truncate(columns - 1);
        std::fprintf(stderr, "\r%s\033[K", Local(line).c_str());
        std::fflush(stderr);
        onScreen_ = true;
    }
    void ClearBar() {
        if (!onScreen_)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        onScreen_ = false;
    }

private:
    static QString Duration(double seconds) {
        const qint64 s = qint64(seconds + 0.5);
        if (s >= 3600)
            return QStringLiteral("%1:%2:%3")
                .arg(s / 3600)
                .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(s % 60, 2, 10, QLatin1Char('0'));
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    }
    static int Columns() {
        winsize size{};
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
            return size.ws_col;
        return 80;
    }

    Verbosity verbosity_;
    int total_;
    bool barShown_ = false;
    bool onScreen_ = false;
    qint64 drawnAt_ = -1;
    QElapsedTimer clock_;
};

// mkdir -p: every missing folder on the way is made.
std::optional<std::string> MakeFolder(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    if (std::filesystem::is_directory(path))
        return std::nullopt;
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error.message();
}

} // namespace

int Run(const Options& options) {
    stopSignal = 0;
    CatchStopSignals();

    int failed = 0;
    std::vector<Picture> pictures;
    std::vector<std::pair<QString, std::string>> earlyFailures;
    for (const QString& input : options.inputs) {
        const QFileInfo info(input);
        if (!info.isDir()) {
            pictures.push_back({input});
            continue;
        }
        if (!QDir(input).isReadable()) {
            earlyFailures.emplace_back(input, "the folder cannot be read.");
            continue;
        }
        for (const QString& name : files::detail::matchingFiles(input, PicturePatterns())) {
            pictures.push_back({JoinPath(input, name)});
        }
    }

    Console console(options.verbosity, int(pictures.size()));
    for (const auto& [path, reason] : earlyFailures) {
        console.Failure(path, reason);
        ++failed;
    }
    if (const auto why = MakeFolder(options.output)) {
        console.Failure(options.output, "the folder could not be made: " + AsSentenceEnd(*why));
        return 1;
    }

    // The output folder is opened once for the whole run: a folder swapped for a link meanwhile changes nothing.
    const imaging::KeepFolders keepFolders;
    decoding::Pool::Options poolOptions;
    poolOptions.workers = options.jobs;
    // What the readers print inside the workers is for --verbose only, never the terminal's otherwise.
    if (options.verbosity == Verbosity::Verbose)
        poolOptions.messages = [](const QString& line) {
            std::fprintf(stderr, "quavrel-thumbnails: %s\n", Local(line).c_str());
            std::fflush(stderr);
        };
    else
        poolOptions.messages = [](const QString&) {};
    decoding::Pool pool(poolOptions);
    // Enough requests at the workers to keep every one busy, few enough that Ctrl+C ends soon; and apart from them
    // as many decoded thumbnails again waiting for their turn to be written (behind a large photo still decoding,
    // or behind the writing thread), so that the workers do not stand idle meanwhile. Over 336 photos at 50 % on
    // 16 cores that took 2.05 s down to 1.65 s (medians of six) for a peak of 430 MB instead of 320 MB.
    const std::size_t window = std::size_t(pool.Workers()) * 2;
    const std::size_t waiting = window;
    const std::string folderShown = Local(options.output);
    const Options chosen = options;
    const decoding::Sizer sizer = [chosen](QSize own, QString* refusal) -> std::optional<QSize> {
        const CanvasPixels canvas = CanvasSize(InputsFor(chosen, own.width(), own.height()));
        if (!canvas.ok()) {
            *refusal = QString::fromStdString(CanvasRefused(canvas.refusal).sentence);
            return std::nullopt;
        }
        return QSize(canvas.width, canvas.height);
    };

    // Each picture in the order given: decoding, then being written, then reported. Files are written by one
    // thread, in the order given, while the next pictures decode; the reports keep that order, and of two pictures
    // with the same thumbnail name the later is written after the earlier, as the wizard does.
    InOrderWriter writer;
    struct Step {
        std::size_t index;
        std::shared_ptr<decoding::Job> job;
        std::shared_future<Result> result; // valid once decoded
    };
    std::deque<Step> steps;
    const auto handOn = [&](Step& step) {
        const decoding::Outcome outcome = pool.Wait(step.job);
        step.job.reset();
        const Picture& picture = pictures[step.index];
        if (!outcome.ok()) {
            std::promise<Result> failure;
            // The sizer's refusal is the size chosen, not the picture.
            const ExportStep at = outcome.failure == FailureKind::NoSize ? ExportStep::Size : ExportStep::Read;
            failure.set_value(
                Result{false, FailureReason(at, Failure{outcome.failure, outcome.reason.toStdString()}), {}, {}});
            step.result = failure.get_future().share();
            return;
        }
        const std::string name = *ThumbnailFileName(QFileInfo(picture.path).fileName().toStdString());
        const QString target = JoinPath(options.output, QString::fromStdString(name));
        step.result = writer.Post([image = outcome.image, target, name, &folderShown, dpi = options.dpi]() {
            Failure why;
            if (imaging::SaveBmp24(image, target, dpi, dpi, &why))
                return Result{true, {}, target, image.size()};
            return Result{false, FailureReason(ExportStep::Save, why, name, folderShown), target, {}};
        });
    };

    std::size_t next = 0;
    int done = 0, written = 0;
    console.Progress(0);
    while (next < pictures.size() || !steps.empty()) {
        // In the order given: the pictures are written and reported in that order, so the first one is the one
        // waited for (sending the largest of each batch first was measured slower).
        const std::size_t first = steps.size();
        const auto atWorkers = [&] {
            return std::size_t(std::count_if(steps.begin(), steps.end(), [&](const Step& s) {
                return !s.result.valid() && s.job && !pool.Done(s.job);
            }));
        };
        for (std::size_t inFlight = atWorkers();
             !stopSignal && next < pictures.size() && inFlight < window && steps.size() < window + waiting;
             ++inFlight)
            steps.push_back(Step{next++, nullptr, {}});
        for (std::size_t k = first; k < steps.size(); ++k) {
            Step* step = &steps[k];
            decoding::Request request;
            request.hostPath = pictures[step->index].path;
            request.sizer = sizer;
            request.background = Qt::white;
            request.dpiX = request.dpiY = options.dpi;
            // In the rows of the BMP file, so that writing it converts nothing.
            request.layout = decoding::Layout::BmpRows;
            step->job = pool.Submit(std::move(request));
        }
        if (steps.empty())
            break;
        // Hand on, in order, every picture decoded so far; report, in order, every picture finished.
        bool moved = false;
        for (Step& step : steps) {
            if (step.result.valid())
                continue;
            if (!pool.Done(step.job))
                break;
            handOn(step);
            moved = true;
        }
        while (!steps.empty() && steps.front().result.valid() &&
               steps.front().result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            const Step step = std::move(steps.front());
            steps.pop_front();
            const Result& result = step.result.get();
            const Picture& picture = pictures[step.index];
            ++done;
            if (result.ok) {
                ++written;
                console.Written(picture.path, result.target, result.size);
            } else {
                ++failed;
                console.Failure(picture.path, result.reason);
            }
            console.Progress(done);
            moved = true;
        }
        if (moved)
            continue;
        // Nothing moved: wait for the first picture still decoding, or else for the first still being written.
        const auto firstDecoding =
            std::find_if(steps.begin(), steps.end(), [](const Step& s) { return !s.result.valid(); });
        if (firstDecoding != steps.end())
            handOn(*firstDecoding);
        else
            steps.front().result.wait();
    }
    console.ClearBar();

    if (stopSignal) {
        console.Note("stopped: " + std::to_string(written) + " of " + std::to_string(pictures.size()) +
                     " thumbnails written");
        return 128 + stopSignal;
    }
    if (failed > 0) {
        const std::size_t total = pictures.size() + earlyFailures.size();
        console.Note(std::to_string(failed) + " of " + std::to_string(total) + " thumbnails could not be made");
        return 1;
    }
    return 0;
}

} // namespace cli
