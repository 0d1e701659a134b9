// Pictures are decoded in helper processes, never in the program's own: a pool of long-lived workers, each a small
// program of ours that gives up what it does not need before it reads a picture. A worker that crashes, hangs or
// takes too much memory costs one picture; it is ended and replaced, and the pool goes on. A worker whose end says
// nothing of the picture (killed from outside, sitting still past its time) gets the picture once more in a fresh
// worker first. Workers start as requests come, one per request at the most, or before when the pool is warmed up.
//
// Used by the forms run time (loading, previewing and stretching pictures) and by the command-line program. Qt Core
// and Gui only: no widgets.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "failure.h"

#include <functional>
#include <memory>
#include <optional>

namespace decoding {

// What became of one picture. The failure's kind is the program's own (failure.h): the engine's, or ReaderCrashed,
// TimedOut, OutOfMemory, NoSize or Internal from the pool; the sentence for the user travels beside it.
struct Outcome {
    FailureKind failure = FailureKind::None;
    QString reason; // a sentence for the user when failure != None ("the file is damaged (...)."), as a reason joins it
    QSize ownSize;  // the picture's own size as a viewer shows it (EXIF orientation applied), when it was read
    QString format; // "jpeg", "bmp", "gif", "ico" or "wmf", found from the content
    QImage
        image; // opaque, exactly the size the sizer gave, in the request's layout; null when only inspected or failed
    bool ok() const { return failure == FailureKind::None; }
};

// Told the picture's own size, answers the size the picture is to be stretched to, or nullopt for "no pixels
// wanted" (inspect only). It may also refuse with a reason: set *refusal and return nullopt; the outcome then has
// failure NoSize and that reason. Runs in the calling process on any thread: it must only compute.
using Sizer = std::function<std::optional<QSize>(QSize ownSize, QString* refusal)>;

// How the pixels come back: Format_RGB32, or Format_BGR888 with each row padded to four bytes, the rows of a 24-bit
// BMP file, for a picture that is to be written as one without being converted first.
enum class Layout { Rgb32, BmpRows };

struct Request {
    QString hostPath;
    Layout layout = Layout::Rgb32;
    Sizer sizer;                   // empty: only the kind and the own size are read
    QColor background = Qt::white; // transparent parts are laid on it
    double dpiX = 96, dpiY = 96;   // the screen's resolution, for a metafile's own size
};

class Job; // one request on its way; opaque

class Pool {
public:
    struct Options {
        int workers = 0;             // 0: one per core (QUAVREL_WORKERS overrides); at least one
        QString program;             // the worker program; empty: the one installed beside this program
        int timeLimitMs = 10000;     // the processor time a worker may use per picture (a loaded machine does
                                     // not stretch it)
        int wallLimitMs = 0;         // per picture on the clock, for a worker that stops without using the
                                     // processor; 0: six times timeLimitMs
        qint64 memoryLimitBytes = 0; // 0: a default that fits the largest picture the program holds
        // What the readers print inside the workers (libjpeg's warnings, say), one line at a time, named after the
        // picture and with control characters taken out; called on the pool's threads. Empty: the lines go to
        // the logging category "quavrel.decoder" at info level, which shows only when QT_LOGGING_RULES turns it on.
        std::function<void(const QString& line)> messages;
    };
    // Two constructors rather than a default argument {}: a nested struct with member initializers is not complete
    // until the class is, and GCC refuses such a default argument.
    Pool();
    explicit Pool(Options options);
    ~Pool(); // ends the workers; jobs still queued fail with Internal
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Queues a request and returns at once. Requests are taken by free workers in the order they were submitted.
    std::shared_ptr<Job> Submit(Request request);
    // Waits until the job is done (a job already done returns at once). Safe to call more than once.
    Outcome Wait(const std::shared_ptr<Job>& job);
    // Whether the job is done, without waiting.
    bool Done(const std::shared_ptr<Job>& job) const;
    // Waits until the job or any other of the pool's jobs is done; true when it is this one. For a caller that
    // asks for more while it waits.
    bool WaitForThisOrAnother(const std::shared_ptr<Job>& job);
    // Submit and Wait in one call.
    Outcome Run(Request request);
    // Takes a job that no worker has begun off the queue; it is then done, failed with Internal. A job already
    // begun runs to its end. For requests made ahead that are no longer wanted.
    void Cancel(const std::shared_ptr<Job>& job);

    // Starts workers now rather than with the first requests they take, so that their start-up overlaps what the
    // caller does before it asks for pictures: as many as make `workers` started in all (those a request or an
    // earlier call started count), never more than Workers(). Returns at once. A worker that cannot be started says
    // why with the first request it takes.
    void WarmUp(int workers);

    int Workers() const;
    // The most workers a pool has.
    static constexpr int kMostWorkers = 256;
    // How many workers a pool started with Options::workers = `asked` has: one per core for 0 (QUAVREL_WORKERS
    // overrides), and from 1 to kMostWorkers.
    static int WorkerCount(int asked);

    // The program's pool, started on first use with the default options, ended at exit.
    static Pool& Shared();
    // Ends the program's pool (if it runs); the next Shared() starts one with these options. For tests, which
    // run the program with a worker of their own.
    static void SetSharedOptions(Options options);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace decoding
