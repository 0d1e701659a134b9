#include "run.h"

#include "ahead.h"
#include "collect.h"
#include "console.h"
#include "export_reasons.h"
#include "hostnames.h"
#include "imaging.h"
#include "inorderthread.h"
#include "manifest.h"
#include "pool.h"
#include "save.h"
#include "texts.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

using texts::Fill;
using texts::Translate;

volatile std::sig_atomic_t stopSignal = 0;

// The first error in writing to standard output, for the end of the run.
int outputError = 0;

// The pixels of the pictures not yet written that a run may hold beyond one per helper (ahead.h): more than the
// export's 128 MB. The command line writes each thumbnail as soon as its turn comes, so its helpers are the limit,
// and behind a photo that takes long the others decoded meanwhile wait for their turn; whenever the bound keeps
// the helpers from going on meanwhile, the run takes longer. With 15 helpers at 50 %, against no bound (medians of
// interleaved rounds on a shared machine): over 350 links to the benchmark's photos (3 to 7 MB each at 50 %),
// 128 MB took 1.09 to 1.17 times as long, 192 MB 1.02 to 1.08, 256 MB 0.95 to 1.01; over 175 links to the same
// photos at twice their size (12 to 29 MB at 50 %), 128 MB took 2.0 times as long, 256 MB 1.5, 512 MB 1.03 to
// 1.15 (510 MB in the program's own process against 913 MB), 768 MB 0.85 to 1.02 (790 MB). The count of pictures
// (window_) bounds the smaller ones first.
constexpr long long kBytesAheadAtMost = 768LL << 20;

// What the tests set: the bound of the pixels held ahead (0: the program's own), and who is told what is held.
long long bytesAheadAtMost = 0;
std::function<void(const std::vector<std::string>&)> heldAheadHook;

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

std::string Text(const QString& text) {
    return text.toStdString();
}

// What became of one picture.
struct Result {
    enum Status { Written, Skipped, Failed } status = Failed;
    std::string reason; // when failed: the wizard's sentence
    QSize size;         // the thumbnail's, when written or kept
};

const char* StatusWord(Result::Status status) {
    switch (status) {
    case Result::Written:
        return "written";
    case Result::Skipped:
        return "skipped";
    case Result::Failed:
        break;
    }
    return "failed";
}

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
        return FailureReason(ExportStep::Read, CannotOpen(std::strerror(error_)));
    }

private:
    QString hostPath_;
    int fd_ = -1;
    int error_ = 0;
};

// One thread that writes the thumbnails one after another, in the order they are handed to it, while the helpers
// decode: the helpers are the limit, and two writing threads were measured no faster (bench/README.md).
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

std::shared_future<Result> Ready(Result result) {
    std::promise<Result> promise;
    promise.set_value(std::move(result));
    return promise.get_future().share();
}

// How many helpers to start: as many as the pool starts for `asked` (one per core for none, or QUAVREL_WORKERS),
// never more than there are pictures to read.
int HelpersFor(int asked, std::size_t pictures) {
    const std::size_t count = std::min(std::size_t(decoding::Pool::WorkerCount(asked)), pictures);
    return int(std::max<std::size_t>(count, 1));
}

// The names of --files-from, one a line or NUL-separated, empty entries left out; or why the list cannot be read.
std::optional<std::string> ReadList(const std::string& list, bool nul, std::vector<std::string>& names) {
    const bool standardInput = list == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(list.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Fill(Translate("quavrel-thumbnails", "the list cannot be read: %1"),
                    {AsSentenceEnd(std::strerror(errno))});
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR && !stopSignal)
            continue;
        if (n < 0) {
            const int error = errno;
            if (!standardInput)
                ::close(fd);
            return Fill(Translate("quavrel-thumbnails", "the list cannot be read: %1"),
                        {AsSentenceEnd(std::strerror(error))});
        }
        if (n == 0)
            break;
        all.append(buffer, std::size_t(n));
    }
    if (!standardInput)
        ::close(fd);
    const char separator = nul ? '\0' : '\n';
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find(separator, at);
        if (end == std::string::npos)
            end = all.size();
        if (end > at)
            names.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return std::nullopt;
}

// The last line of a run that went to its end, when there is something to say (or with --verbose).
std::string Summary(std::size_t total, int written, int skipped, int failed, std::size_t leftOut) {
    const std::string all = std::to_string(total);
    std::string text;
    if (skipped == 0 && leftOut == 0 && failed > 0) {
        text = Fill(Translate("quavrel-thumbnails", "%n of %1 thumbnails could not be made", nullptr, failed), {all});
    } else {
        text = Fill(Translate("quavrel-thumbnails", "%n of %1 thumbnails written", nullptr, written), {all});
        if (skipped > 0)
            text += Translate("quavrel-thumbnails", ", %n up to date", nullptr, skipped);
        if (failed > 0)
            text += Translate("quavrel-thumbnails", ", %n could not be made", nullptr, failed);
    }
    if (leftOut > 0)
        text += Fill(leftOut == 1 ? Translate("quavrel-thumbnails", " (%1 thumbnail of the destination left out)")
                                  : Translate("quavrel-thumbnails", " (%1 thumbnails of the destination left out)"),
                     {std::to_string(leftOut)});
    return text;
}

// A tree's folders below the destination stay open for the run (save.h): as many as the system lets a process
// have, not the 1024 a shell starts with. Nothing here waits on descriptors with select(), which stops at 1024.
void AllowManyOpenFolders() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 20);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// What a run has done so far.
struct Counts {
    int done = 0, written = 0, skipped = 0, failed = 0;
};

// The pool of `helpers` helpers for a run that reads `toRead` pictures, its helpers started; none for a run that
// reads nothing.
void StartHelpers(std::optional<decoding::Pool>& pool, const Options& options, int helpers, std::size_t toRead) {
    decoding::Pool::Options poolOptions;
    poolOptions.workers = helpers;
    // What the readers print inside the workers is for --verbose only, never the terminal's otherwise.
    if (options.verbosity == Verbosity::Verbose)
        poolOptions.messages = [](const QString& line) {
            std::fprintf(stderr, "quavrel-thumbnails: %s\n", Text(line).c_str());
            std::fflush(stderr);
        };
    else
        poolOptions.messages = [](const QString&) {};
    // No helper is started for a run that reads nothing. The others start now, all at once, while the run reports
    // what it found and opens its first pictures, rather than each with the first picture it is given.
    if (toRead > 0) {
        pool.emplace(poolOptions);
        pool->WarmUp(helpers);
    }
}

// Each picture in the order given: with --update its old thumbnail's header read first, then the picture decoded,
// written and reported. Files are written by one thread, in the order given, while the next pictures decode; the
// reports keep that order.
class Batch {
public:
    Batch(const Options& options, const std::vector<Picture>& pictures, decoding::Pool* pool, int helpers, int outputFd,
          Console& console, Manifest& manifest)
        : options_(options), chosen_(std::make_shared<const Options>(options)), pictures_(pictures), pool_(pool), helpers_(std::size_t(helpers)),
          window_(std::size_t(helpers) * 2), bound_(bytesAheadAtMost > 0 ? bytesAheadAtMost : kBytesAheadAtMost),
          console_(console), manifest_(manifest), destination_(outputFd, options.output, Shown(options.output)) {}

    // Goes through the pictures until every one is reported, or a signal stops the run between pictures.
    Counts Go();

private:
    struct Step {
        std::size_t index;
        std::shared_ptr<Source> source;     // open while the picture or its old thumbnail is read
        std::shared_ptr<decoding::Job> old; // --update: the old thumbnail's own size, read by a helper
        std::shared_ptr<decoding::Job> job; // the picture
        std::optional<QSize> keep;          // the old thumbnail's size, when it may be kept
        std::shared_future<Result> result;  // valid once decoded
        // The bytes of the pixels asked for, set on the pool's thread once the picture's size is known; -1 before.
        decoding::AheadBound::Bytes bytes = decoding::AheadBound::Unknown();
        qint64 writing = 0; // the bytes of the thumbnail handed to the writer, until it is written
    };

    decoding::Sizer SizerKeeping(std::optional<QSize> keep) const;
    std::shared_ptr<decoding::Job> Submit(Step& step, const std::string& path, decoding::Sizer sizer,
                                          decoding::AheadBound::Bytes counted, std::string* refusal);
    void Decode(Step& step);
    void Start(Step& step);
    void OldRead(Step& step);
    void HandOn(Step& step);
    std::size_t AtWorkers() const;
    qint64 Counted(const Step& step);
    void AskForMore();
    bool MoveOn();
    bool ReportFinished();
    void Report(const Step& step);
    void WaitForAny();

    const Options& options_;
    // A copy for the sizers, which run on the pool's threads, made once and shared by all (the inputs it holds are
    // every path given).
    const std::shared_ptr<const Options> chosen_;
    const std::vector<Picture>& pictures_;
    decoding::Pool* pool_;
    const std::size_t helpers_;
    // Enough requests at the workers to keep every one busy, few enough that Ctrl+C ends soon; and apart from them
    // as many decoded thumbnails again waiting for their turn to be written (behind a large photo still decoding,
    // or behind the writing thread), so that the workers do not stand idle meanwhile. Over 336 photos at 50 % on
    // 16 cores that took 2.05 s down to 1.65 s (medians of six) for a peak of 430 MB instead of 320 MB. Within
    // that, the pixels of the pictures not yet written keep to the export's rule (ahead.h), with a bound of their own.
    const std::size_t window_;
    decoding::AheadBound bound_;
    Console& console_;
    Manifest& manifest_;
    Destination destination_;
    InOrderWriter writer_;
    std::deque<Step> steps_;
    std::size_t next_ = 0;
    Counts counts_;
};

// The size chosen for a picture of this own size; with `keep`, no pixels when the old thumbnail has that size.
decoding::Sizer Batch::SizerKeeping(std::optional<QSize> keep) const {
    return [chosen = chosen_, keep](QSize own, QString* refusal) -> std::optional<QSize> {
        const CanvasPixels canvas = CanvasSize(InputsFor(*chosen, own.width(), own.height()));
        if (!canvas.ok()) {
            *refusal = QString::fromStdString(CanvasRefused(canvas.refusal).sentence);
            return std::nullopt;
        }
        const QSize size(canvas.width, canvas.height);
        if (keep && *keep == size)
            return std::nullopt;
        return size;
    };
}

// A picture (or old thumbnail) to a helper; none when the file cannot even be found, and then why.
// With `counted`, the pixels it asks for are noted there (AheadBound::Count).
std::shared_ptr<decoding::Job> Batch::Submit(Step& step, const std::string& path, decoding::Sizer sizer,
                                             decoding::AheadBound::Bytes counted, std::string* refusal) {
    step.source = std::make_shared<Source>(path);
    if (*refusal = step.source->refusal(); !refusal->empty()) {
        step.source.reset();
        return std::shared_ptr<decoding::Job>();
    }
    decoding::Request request;
    request.hostPath = step.source->hostPath();
    request.sizer = std::move(sizer);
    request.background = Qt::white;
    request.dpiX = request.dpiY = options_.dpi;
    // In the rows of the BMP file, so that writing it converts nothing.
    request.layout = decoding::Layout::BmpRows;
    if (counted)
        decoding::AheadBound::Count(request, std::move(counted));
    return pool_->Submit(std::move(request));
}

void Batch::Decode(Step& step) {
    const Picture& picture = pictures_[step.index];
    std::string refusal;
    step.job = Submit(step, picture.path, SizerKeeping(step.keep), step.bytes, &refusal);
    if (!step.job)
        step.result = Ready(Result{Result::Failed, refusal, {}});
}

// --update: a thumbnail newer than its picture may be kept; a helper reads its size.
void Batch::Start(Step& step) {
    const Picture& picture = pictures_[step.index];
    if (!picture.refusal.empty()) {
        step.result = Ready(Result{Result::Failed, picture.refusal, {}});
        return;
    }
    if (options_.update) {
        const std::string thumbnail = JoinPath(options_.output, picture.target());
        struct stat own {
        }, old{};
        if (::stat(picture.path.c_str(), &own) == 0 && ::lstat(thumbnail.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
            std::chrono::seconds(old.st_mtim.tv_sec) + std::chrono::nanoseconds(old.st_mtim.tv_nsec) >
                std::chrono::seconds(own.st_mtim.tv_sec) + std::chrono::nanoseconds(own.st_mtim.tv_nsec)) {
            std::string refusal;
            step.old = Submit(step, thumbnail, {}, nullptr, &refusal);
            if (step.old)
                return;
        }
    }
    Decode(step);
}

void Batch::OldRead(Step& step) {
    const decoding::Outcome outcome = pool_->Wait(step.old);
    step.old.reset();
    step.source.reset();
    if (outcome.ok() && outcome.format == QLatin1String("bmp"))
        step.keep = outcome.ownSize;
    Decode(step);
}

void Batch::HandOn(Step& step) {
    const decoding::Outcome outcome = pool_->Wait(step.job);
    step.job.reset();
    step.source.reset();
    const Picture& picture = pictures_[step.index];
    if (!outcome.ok()) {
        // The sizer's refusal is the size chosen, not the picture.
        const ExportStep at = outcome.failure == FailureKind::NoSize ? ExportStep::Size : ExportStep::Read;
        step.result = Ready(
            Result{Result::Failed, FailureReason(at, Failure{outcome.failure, outcome.reason.toStdString()}), {}});
        return;
    }
    if (outcome.image.isNull()) { // the sizer found the old thumbnail of the size chosen
        step.result = Ready(Result{Result::Skipped, {}, step.keep.value_or(QSize())});
        return;
    }
    step.writing = outcome.image.sizeInBytes();
    step.result = writer_.Post([this, image = outcome.image, folder = picture.folder, name = picture.name]() {
        Failure why;
        if (destination_.Save(image, folder, name, options_.dpi, &why))
            return Result{Result::Written, {}, image.size()};
        return Result{Result::Failed,
                      FailureReason(ExportStep::Save, why, ShownText(name), Text(destination_.Shown(folder))),
                      {}};
    });
}

std::size_t Batch::AtWorkers() const {
    return std::size_t(std::count_if(steps_.begin(), steps_.end(), [&](const Step& s) {
        return (s.old && !pool_->Done(s.old)) || (s.job && !s.result.valid() && !pool_->Done(s.job));
    }));
}

// What a picture not yet written counts for (ahead.h): the pixels at a helper or at the writer, once their size is
// known; none once written, or when it failed.
qint64 Batch::Counted(const Step& step) {
    if (step.result.valid())
        return step.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? 0 : step.writing;
    return step.job ? bound_.Counted(*pool_, step.job, step.bytes) : bound_.Counted(step.bytes->load());
}

// In the order given: the pictures are written and reported in that order, so the first one is the one waited for
// (sending the largest of each batch first was measured slower). The pictures not yet written keep to the rule of
// the export's look-ahead: one per helper always, beyond that within the bound's pixels.
void Batch::AskForMore() {
    const std::size_t waiting = window_;
    std::size_t ahead = 0;
    qint64 held = 0;
    for (const Step& step : steps_)
        if (const qint64 bytes = Counted(step); bytes > 0 || !step.result.valid()) {
            ++ahead;
            held += bytes;
        }
    for (std::size_t inFlight = pool_ ? AtWorkers() : 0;
         !stopSignal && next_ < pictures_.size() && inFlight < window_ && steps_.size() < window_ + waiting &&
         bound_.MayAskAnother(ahead, helpers_, held);
         ++inFlight) {
        steps_.push_back(Step{next_++, nullptr, nullptr, nullptr, std::nullopt, {}});
        Start(steps_.back());
        if (!steps_.back().result.valid()) {
            ++ahead;
            held += bound_.Next();
        }
    }
    if (heldAheadHook) {
        std::vector<std::string> paths;
        for (const Step& step : steps_)
            if (Counted(step) > 0 || !step.result.valid())
                paths.push_back(pictures_[step.index].path);
        heldAheadHook(paths);
    }
}

// Every old thumbnail read so far lets its picture go to a helper, in any order; every picture decoded so far is
// handed on, in order. False when nothing moved.
bool Batch::MoveOn() {
    bool moved = false;
    for (Step& step : steps_)
        if (step.old && pool_->Done(step.old)) {
            OldRead(step);
            moved = true;
        }
    for (Step& step : steps_) {
        if (step.result.valid())
            continue;
        if (step.old || !pool_->Done(step.job))
            break;
        HandOn(step);
        moved = true;
    }
    return moved;
}

// Reports, in order, every picture finished; false when there was none.
bool Batch::ReportFinished() {
    bool moved = false;
    while (!steps_.empty() && steps_.front().result.valid() &&
           steps_.front().result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        Report(step);
        moved = true;
    }
    return moved;
}

void Batch::Report(const Step& step) {
    const Result& result = step.result.get();
    const Picture& picture = pictures_[step.index];
    const std::string thumbnail = JoinPath(options_.output, picture.target());
    ++counts_.done;
    switch (result.status) {
    case Result::Written:
        ++counts_.written;
        console_.Written(picture.path, thumbnail, result.size);
        break;
    case Result::Skipped:
        ++counts_.skipped;
        console_.Written(picture.path, thumbnail, result.size, true);
        break;
    case Result::Failed:
        ++counts_.failed;
        console_.Failure(picture.path, result.reason);
        break;
    }
    manifest_.Line(picture.path, thumbnail, StatusWord(result.status), result.size,
                   result.status == Result::Skipped ? "up to date" : result.reason);
    console_.Progress(counts_.done);
}

// Nothing moved: waits for a helper to finish (the first picture still at one, or any other), or else for the first
// picture still being written.
void Batch::WaitForAny() {
    const auto atHelper = std::find_if(steps_.begin(), steps_.end(), [](const Step& s) { return !s.result.valid(); });
    if (atHelper != steps_.end())
        pool_->WaitForThisOrAnother(atHelper->old ? atHelper->old : atHelper->job);
    else
        steps_.front().result.wait();
}

Counts Batch::Go() {
    console_.Progress(0);
    while (next_ < pictures_.size() || !steps_.empty()) {
        AskForMore();
        if (steps_.empty())
            break;
        const bool moved = MoveOn();
        if (!ReportFinished() && !moved)
            WaitForAny();
    }
    console_.ClearBar();
    return counts_;
}

// The names of the run: those given and those of --files-from. A status when the run ends here.
std::optional<int> ReadNames(const Options& options, Console& console, std::vector<std::string>& names) {
    names = options.inputs;
    if (!options.filesFrom)
        return std::nullopt;
    const auto why = ReadList(*options.filesFrom, options.nullSeparated, names);
    if (!why)
        return std::nullopt;
    if (stopSignal) // Ctrl+C while the list was awaited
        return 128 + stopSignal;
    console.Failure(*options.filesFrom == "-" ? Translate("quavrel-thumbnails", "standard input") : *options.filesFrom,
                    *why);
    return 1;
}

// The destination is checked once, before any picture is read: a folder that cannot be used is one line. A status
// when the run ends here.
std::optional<int> CheckDestination(const Options& options, Console& console, const OutputFolder& output) {
    if (output.fd < 0) {
        console.Failure(options.output, output.reason);
        return 1;
    }
    if (const auto why = CannotWriteInto(output.fd)) {
        console.Failure(options.output, *why);
        return 1;
    }
    return std::nullopt;
}

// The pictures of the names, found in the folders below the destination opened as `outputFd`; the folders that
// gave none and the thumbnails of the destination left out are said at once.
Collected CollectPictures(const std::vector<std::string>& names, const Options& options, int outputFd,
                          Console& console) {
    // The output folder is opened once for the whole run: a folder swapped for a link meanwhile changes nothing.
    struct stat outputStat {};
    ::fstat(outputFd, &outputStat);
    Collected collected = Collect(names, options.recursive, FileId{outputStat.st_dev, outputStat.st_ino});
    RefuseClashes(collected.pictures, outputFd, options.output);

    for (const auto& [path, reason] : collected.failures)
        console.Failure(path, reason);
    for (const std::string& file : collected.ownThumbnails)
        console.LeftOut(file, "a thumbnail of the destination");
    console.SetTotal(int(collected.pictures.size()));
    return collected;
}

// The end of the run: what went wrong with the manifest, the note of a run stopped by a signal, the last line, and
// the exit status.
int Conclude(const Options& options, Console& console, const Manifest& manifest, const Collected& collected,
             const Counts& counts) {
    const std::vector<Picture>& pictures = collected.pictures;
    // A folder that gave no pictures has been said; the run fails for it.
    int status = collected.failures.empty() ? 0 : 1;
    if (!manifest.writeError().empty()) {
        console.Failure(*options.manifest == "-" ? std::string() : *options.manifest,
                        Fill(Translate("quavrel-thumbnails", "write error: %1"), {manifest.writeError()}));
        status = 1;
    }
    // A signal that came when every picture was already done or at a helper stopped nothing: the run ends as it
    // would have.
    if (stopSignal && std::size_t(counts.done) < pictures.size()) {
        std::string text =
            Fill(Translate("quavrel-thumbnails", "stopped: %n of %1 thumbnails written", nullptr, counts.written),
                 {std::to_string(pictures.size())});
        if (counts.skipped > 0)
            text += Translate("quavrel-thumbnails", ", %n up to date", nullptr, counts.skipped);
        console.Note(text);
        return 128 + stopSignal;
    }
    // Failures and thumbnails kept are counted at the end; the thumbnails of the destination left out only with
    // --verbose, which names them.
    const bool verbose = options.verbosity == Verbosity::Verbose;
    if (!pictures.empty() && (counts.failed > 0 || counts.skipped > 0 || (verbose && !collected.ownThumbnails.empty())))
        console.Note(
            Summary(pictures.size(), counts.written, counts.skipped, counts.failed, collected.ownThumbnails.size()));
    return counts.failed > 0 ? 1 : status;
}

} // namespace

int Run(const Options& options) {
    stopSignal = 0;
    CatchStopSignals();
    if (options.recursive)
        AllowManyOpenFolders();
    Console console(options.verbosity, 0);

    std::vector<std::string> names;
    if (const auto status = ReadNames(options, console, names))
        return *status;
    // A list with no names is nothing to do, as for xargs.
    if (names.empty())
        return 0;

    const OutputFolder output = OpenOutputFolder(options.output);
    const std::unique_ptr<const OutputFolder, void (*)(const OutputFolder*)> closeOutput(
        output.fd >= 0 ? &output : nullptr, [](const OutputFolder* folder) { ::close(folder->fd); });
    if (const auto status = CheckDestination(options, console, output))
        return *status;
    Manifest manifest(options.manifest);
    if (!manifest.openError().empty()) {
        console.Failure(*options.manifest, manifest.openError());
        return 1;
    }

    const imaging::KeepFolders keepFolders;
    const Collected collected = CollectPictures(names, options, output.fd, console);
    const std::vector<Picture>& pictures = collected.pictures;
    const std::size_t toRead = std::size_t(
        std::count_if(pictures.begin(), pictures.end(), [](const Picture& p) { return p.refusal.empty(); }));
    const int helpers = HelpersFor(options.jobs, toRead);
    std::optional<decoding::Pool> pool;
    StartHelpers(pool, options, helpers, toRead);
    Batch batch(options, pictures, pool ? &*pool : nullptr, helpers, output.fd, console, manifest);
    const Counts counts = batch.Go();
    return Conclude(options, console, manifest, collected, counts);
}

namespace Testing {
void SetBytesHeldAheadAtMost(long long bytes) {
    bytesAheadAtMost = bytes;
}
void SetHeldAheadHook(std::function<void(const std::vector<std::string>&)> hook) {
    heldAheadHook = std::move(hook);
}
} // namespace Testing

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
    std::fprintf(stderr, "quavrel-thumbnails: %s\n",
                 Fill(Translate("quavrel-thumbnails", "write error: %1"), {std::strerror(outputError)}).c_str());
    return status == 0 ? 1 : status;
}

} // namespace cli
