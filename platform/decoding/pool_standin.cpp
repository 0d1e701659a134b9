// A stand-in for the decoding pool until its worker processes land: the same interface, served by threads of this
// process that call the picture engine directly. It has neither the workers' isolation nor their limits (a picture
// that crashes the engine crashes the caller), but it keeps the pool's order, its outcomes and its worker count.
#include "pool.h"

#include "imaging.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace decoding {

// One request shared by the caller and the serving thread, each through its own shared_ptr, so it
// outlives whichever lets go first. The mutex guards done and outcome; request is set before the
// job is queued and only read after that.
class Job {
public:
    explicit Job(Request r) : request(std::move(r)) {}
    Request request;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Outcome outcome;

    void Finish(Outcome o) {
        {
            std::lock_guard lock(mutex);
            outcome = std::move(o);
            done = true;
        }
        // Notified after the lock is released, so a woken waiter need not block on the mutex
        // again. All waiters are woken, since several threads may wait for the same job.
        finished.notify_all();
    }
};

namespace {

// The engine answers with sentences only; their openings tell the kind of failure.
Failure Classify(const QString& reason) {
    if (reason.startsWith(QLatin1String("The file cannot be opened")) ||
        reason.startsWith(QLatin1String("The file cannot be read:")))
        return Failure::CannotOpen;
    if (reason.contains(QLatin1String("too large")))
        return Failure::TooLarge;
    if (reason.contains(QLatin1String("cannot be read by this program")))
        return Failure::Unsupported;
    if (reason.contains(QLatin1String("not a picture")) || reason.startsWith(QLatin1String("The file is empty")))
        return Failure::NotAPicture;
    return Failure::Damaged;
}

// Runs on a pool thread with no lock held, and so does the request's sizer. The size and format
// are stored before the sizer is asked, so a refusal or a failed decode still reports them.
Outcome Process(const Request& request) {
    Outcome outcome;
    const imaging::Decoded info = imaging::Inspect(request.hostPath, request.dpiX, request.dpiY);
    if (!info.ok()) {
        outcome.failure = Classify(info.error);
        outcome.reason = info.error;
        return outcome;
    }
    outcome.ownSize = info.info.ownSize;
    outcome.format = info.info.format;
    if (!request.sizer)
        return outcome;
    QString refusal;
    const std::optional<QSize> size = request.sizer(outcome.ownSize, &refusal);
    // No size and no refusal is a success with a null image: the caller wanted only the
    // inspection.
    if (!size) {
        if (!refusal.isEmpty()) {
            outcome.failure = Failure::NoSize;
            outcome.reason = refusal;
        }
        return outcome;
    }
    imaging::Decoded decoded =
        imaging::DecodeStretched(request.hostPath, *size, request.background, request.dpiX, request.dpiY);
    if (!decoded.ok()) {
        outcome.failure = Classify(decoded.error);
        outcome.reason = decoded.error;
        return outcome;
    }
    outcome.image = std::move(decoded.image);
    return outcome;
}

// An explicit count beats the environment: asked = 3 gives 3 whatever QUAVREL_WORKERS says. With
// asked = 0, a value of "4" gives 4, while "0" or "abc" falls through to the core count.
int WorkerCount(int asked) {
    if (asked > 0)
        return asked;
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("QUAVREL_WORKERS", &ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    // hardware_concurrency may return 0 when the count is unknown; without a thread, queued jobs
    // would never be served.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace

struct Pool::Impl {
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<std::shared_ptr<Job>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;

    void Serve() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                queued.wait(lock, [this] { return stopping || !queue.empty(); });
                // Tested before the queue is touched, because the destructor empties the queue and
                // front() would then be invalid.
                if (stopping)
                    return;
                job = std::move(queue.front());
                queue.pop_front();
            }
            // Outside the queue's lock, so other threads can take jobs while this one decodes.
            job->Finish(Process(job->request));
        }
    }
};

Pool::Pool() : Pool(Options{}) {}

Pool::Pool(Options options) : impl_(std::make_unique<Impl>()) {
    const int workers = WorkerCount(options.workers);
    for (int i = 0; i < workers; ++i)
        impl_->threads.emplace_back([this] { impl_->Serve(); });
}

Pool::~Pool() {
    std::deque<std::shared_ptr<Job>> left;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        // Taking the queue in the same locked step as setting stopping means no thread can start a
        // job left here.
        left.swap(impl_->queue);
    }
    impl_->queued.notify_all();
    for (std::thread& t : impl_->threads)
        t.join();
    // The remaining jobs must be finished too, or a caller blocked in Wait would never wake.
    for (const auto& job : left) {
        Outcome o;
        o.failure = Failure::Internal;
        o.reason = QStringLiteral("The decoding pool was ended before it read the picture.");
        job->Finish(std::move(o));
    }
}

std::shared_ptr<Job> Pool::Submit(Request request) {
    auto job = std::make_shared<Job>(std::move(request));
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(job);
    }
    impl_->queued.notify_one();
    return job;
}

Outcome Pool::Wait(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done; });
    // Returns a copy, so the job keeps its outcome for further calls.
    return job->outcome;
}

bool Pool::Done(const std::shared_ptr<Job>& job) const {
    std::lock_guard lock(job->mutex);
    return job->done;
}

Outcome Pool::Run(Request request) {
    return Wait(Submit(std::move(request)));
}

int Pool::Workers() const {
    // Needs no lock: the vector is filled in the constructor and its length does not change
    // afterwards.
    return int(impl_->threads.size());
}

Pool& Pool::Shared() {
    // Built on the first call, which C++ makes thread-safe, and destroyed at exit, when the
    // destructor joins the threads.
    static Pool pool;
    return pool;
}

} // namespace decoding
