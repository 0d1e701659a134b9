#include "run.h"

#include "export_reasons.h"
#include "folders.h"
#include "hostnames.h"
#include "inorderthread.h"
#include "pool.h"
#include "save.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

// The first error in writing to standard output, for the end of the run.
int outputError = 0;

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

// The selection page's pattern: the five kinds of picture the wizard lists in a folder (letter case ignored).
bool IsWizardPicture(std::string_view name) {
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    std::string extension(name.substr(name.size() - 3));
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == "jpg" || extension == "bmp" || extension == "gif" || extension == "ico" || extension == "wmf";
}

std::string Text(const QString& text) {
    return text.toStdString();
}

struct Picture {
    std::string path;    // as given, or the folder as given joined with the file's name
    std::string name;    // the thumbnail's file name
    std::string refusal; // why it is not made, found before any picture is read; empty when it is to be made
};

// What became of one picture.
struct Result {
    bool ok = false;
    std::string reason; // when not ok: the wizard's sentence
    std::string target;
    QSize size;
};

// The picture as the pool is to open it: by its path when Qt can carry the name, or else through a descriptor of
// this process, which then stays open until the picture is read.
class Source {
public:
    explicit Source(const std::string& path) {
        hostPath_ = ForQt(path);
        if (!hostPath_.isEmpty() || !DescriptorPathsWork())
            return;
        fd_ = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd_ < 0)
            error_ = errno;
        else
            hostPath_ = DescriptorPath(fd_);
    }
    ~Source() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    const QString& hostPath() const { return hostPath_; }
    // The engine's reason when the file cannot even be found; empty otherwise.
    std::string refusal() const {
        if (error_ == 0)
            return {};
        return FailureReason(
            ExportStep::Read,
            Failure{FailureKind::CannotOpen, std::string("The file cannot be opened: ") + std::strerror(error_) + "."});
    }

private:
    QString hostPath_;
    int fd_ = -1;
    int error_ = 0;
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

    void Failure(const std::string& path, const std::string& reason) {
        ClearBar();
        std::fprintf(stderr, "%s: %s\n", ShownText(path).c_str(), reason.c_str());
        std::fflush(stderr);
    }
    void Written(const std::string& picture, const std::string& thumbnail, QSize size) {
        if (verbosity_ != Verbosity::Verbose)
            return;
        ClearBar();
        std::fprintf(stdout, "%s -> %s (%d x %d)\n", ShownText(picture).c_str(), ShownText(thumbnail).c_str(),
                     size.width(), size.height());
        FlushStandardOutput();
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
        std::fprintf(stderr, "\r%s\033[K", Text(line).c_str());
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

// How many helpers to start: as many as asked (or one per core, or QUAVREL_WORKERS), never more than there are
// pictures to read.
int HelpersFor(int asked, std::size_t pictures) {
    if (asked <= 0) {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("QUAVREL_WORKERS", &ok);
        asked = ok && fromEnvironment > 0 ? fromEnvironment : QThread::idealThreadCount();
    }
    return int(std::clamp<std::size_t>(std::min<std::size_t>(std::size_t(asked), pictures), 1, 1024));
}

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator<(const FileId& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// A thumbnail of the run that would replace a picture the run reads (-o io io/x.jpg io/thumbnail_x.bmp, in either
// order) is not made: the picture whose thumbnail it is fails, naming the other.
void RefuseThumbnailsOverPictures(std::vector<Picture>& pictures, int outputFd) {
    std::map<FileId, std::size_t> read;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        struct stat st {};
        if (::stat(pictures[i].path.c_str(), &st) == 0)
            read.emplace(FileId{st.st_dev, st.st_ino}, i);
    }
    for (Picture& picture : pictures) {
        struct stat st {};
        if (!picture.refusal.empty() || ::fstatat(outputFd, picture.name.c_str(), &st, 0) != 0)
            continue;
        const auto other = read.find(FileId{st.st_dev, st.st_ino});
        if (other == read.end())
            continue;
        picture.refusal = "its thumbnail would replace " + ShownText(pictures[other->second].path) +
                          ", which this run also reads; it is not made.";
    }
}

} // namespace

int Run(const Options& options) {
    stopSignal = 0;
    CatchStopSignals();

    int failed = 0;
    std::vector<Picture> pictures;
    std::vector<std::pair<std::string, std::string>> earlyFailures;
    for (const std::string& input : options.inputs) {
        struct stat st {};
        if (::stat(input.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            pictures.push_back({input, {}, {}});
            continue;
        }
        const Listing listing = ListFolder(input, IsWizardPicture);
        if (listing.error != 0) {
            earlyFailures.emplace_back(input,
                                       "the folder cannot be read: " + AsSentenceEnd(std::strerror(listing.error)));
            continue;
        }
        for (const std::string& name : listing.files)
            pictures.push_back({JoinPath(input, name), {}, {}});
    }
    for (Picture& picture : pictures)
        picture.name = *ThumbnailFileName(BaseName(picture.path));

    Console console(options.verbosity, int(pictures.size()));
    for (const auto& [path, reason] : earlyFailures) {
        console.Failure(path, reason);
        ++failed;
    }
    // The destination is checked once, before any picture is read: a folder that cannot be used is one line.
    const OutputFolder output = OpenOutputFolder(options.output);
    if (output.fd < 0) {
        console.Failure(options.output, output.reason);
        return 1;
    }
    const std::unique_ptr<const OutputFolder, void (*)(const OutputFolder*)> closeOutput(
        &output, [](const OutputFolder* folder) { ::close(folder->fd); });
    if (const auto why = CannotWriteInto(output.fd)) {
        console.Failure(options.output, *why);
        return 1;
    }
    RefuseThumbnailsOverPictures(pictures, output.fd);

    const std::size_t toRead = std::size_t(
        std::count_if(pictures.begin(), pictures.end(), [](const Picture& p) { return p.refusal.empty(); }));
    decoding::Pool::Options poolOptions;
    poolOptions.workers = HelpersFor(options.jobs, toRead);
    // What the readers print inside the workers is for --verbose only, never the terminal's otherwise.
    if (options.verbosity == Verbosity::Verbose)
        poolOptions.messages = [](const QString& line) {
            std::fprintf(stderr, "quavrel-thumbnails: %s\n", Text(line).c_str());
            std::fflush(stderr);
        };
    else
        poolOptions.messages = [](const QString&) {};
    // No helper is started for a run that reads nothing.
    std::optional<decoding::Pool> pool;
    if (toRead > 0)
        pool.emplace(poolOptions);
    // Enough requests at the workers to keep every one busy, few enough that Ctrl+C ends soon; and apart from them
    // as many decoded thumbnails again waiting for their turn to be written (behind a large photo still decoding,
    // or behind the writing thread), so that the workers do not stand idle meanwhile. Over 336 photos at 50 % on
    // 16 cores that took 2.05 s down to 1.65 s (medians of six) for a peak of 430 MB instead of 320 MB.
    const std::size_t window = std::size_t(poolOptions.workers) * 2;
    const std::size_t waiting = window;
    const QString folderShown = Shown(options.output);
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
    // thread, in the order given, while the next pictures decode; the reports keep that order.
    InOrderWriter writer;
    struct Step {
        std::size_t index;
        std::shared_ptr<decoding::Job> job;
        std::shared_ptr<Source> source;    // open while the picture is read
        std::shared_future<Result> result; // valid once decoded
    };
    const auto ready = [](Result result) {
        std::promise<Result> promise;
        promise.set_value(std::move(result));
        return promise.get_future().share();
    };
    std::deque<Step> steps;
    const auto handOn = [&](Step& step) {
        const decoding::Outcome outcome = pool->Wait(step.job);
        step.job.reset();
        step.source.reset();
        const Picture& picture = pictures[step.index];
        if (!outcome.ok()) {
            // The sizer's refusal is the size chosen, not the picture.
            const ExportStep at = outcome.failure == FailureKind::NoSize ? ExportStep::Size : ExportStep::Read;
            step.result =
                ready(Result{false, FailureReason(at, Failure{outcome.failure, outcome.reason.toStdString()}), {}, {}});
            return;
        }
        const std::string target = JoinPath(options.output, picture.name);
        step.result = writer.Post([&, image = outcome.image, target, name = picture.name]() {
            Failure why;
            if (SaveThumbnail(image, output.fd, options.output, name, folderShown, options.dpi, &why))
                return Result{true, {}, target, image.size()};
            return Result{false, FailureReason(ExportStep::Save, why, ShownText(name), Text(folderShown)), target, {}};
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
                return !s.result.valid() && s.job && !pool->Done(s.job);
            }));
        };
        for (std::size_t inFlight = pool ? atWorkers() : 0;
             !stopSignal && next < pictures.size() && inFlight < window && steps.size() < window + waiting; ++inFlight)
            steps.push_back(Step{next++, nullptr, nullptr, {}});
        for (std::size_t k = first; k < steps.size(); ++k) {
            Step* step = &steps[k];
            const Picture& picture = pictures[step->index];
            if (!picture.refusal.empty()) {
                step->result = ready(Result{false, picture.refusal, {}, {}});
                continue;
            }
            step->source = std::make_shared<Source>(picture.path);
            if (const std::string refusal = step->source->refusal(); !refusal.empty()) {
                step->source.reset();
                step->result = ready(Result{false, refusal, {}, {}});
                continue;
            }
            decoding::Request request;
            request.hostPath = step->source->hostPath();
            request.sizer = sizer;
            request.background = Qt::white;
            request.dpiX = request.dpiY = options.dpi;
            // In the rows of the BMP file, so that writing it converts nothing.
            request.layout = decoding::Layout::BmpRows;
            step->job = pool->Submit(std::move(request));
        }
        if (steps.empty())
            break;
        // Hand on, in order, every picture decoded so far; report, in order, every picture finished.
        bool moved = false;
        for (Step& step : steps) {
            if (step.result.valid())
                continue;
            if (!pool->Done(step.job))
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

    // A signal that came when every picture was already done stopped nothing: the run ends as it would have.
    if (stopSignal && std::size_t(done) < pictures.size()) {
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

bool FlushStandardOutput() {
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && outputError == 0)
        outputError = EIO;
    return outputError == 0;
}

int CloseStandardOutput(int status) {
    FlushStandardOutput();
    if (std::fclose(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0 || outputError == EPIPE)
        return status;
    std::fprintf(stderr, "quavrel-thumbnails: write error: %s\n", std::strerror(outputError));
    return status == 0 ? 1 : status;
}

} // namespace cli
