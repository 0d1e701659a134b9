// The pool (pool.h): one thread of this process per helper process. The thread takes the next request in the
// order they were submitted, opens the picture, and has its helper read it (client.h speaks to the helper,
// helperprocess.h starts and ends it); when the helper's end says nothing of the picture, the picture is tried once
// more in a fresh helper. A helper is started with the first request its thread takes, or before when the program
// warms the pool up. Callers wait for a job, for any job, or take back one not yet begun.
#include "pool.h"

#include "client.h"
#include "helperprocess.h"
#include "reasons.h"

#include "files/hosttext.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace decoding {

class Job {
public:
    Request request;
    mutable std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Outcome outcome;

    void Finish(Outcome o) {
        std::lock_guard lock(mutex);
        outcome = std::move(o);
        finished = true;
        done.notify_all();
    }
};

namespace {

// The picture file opened for the worker: for reading only, and only when it is a regular file (a FIFO would keep
// the worker waiting, a device read without end).
class PictureFile {
public:
    explicit PictureFile(const QString& hostPath) {
        fd_ = open(files::HostBytes(hostPath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                failure_ = FailureKind::Internal;
                reason_ = NoResource(errno, UI_TEXT("failures", "the picture"));
            } else {
                Refuse(CannotOpen(Strerror(errno).toStdString()));
            }
            return;
        }
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            Refuse(CannotOpen(S_ISDIR(st.st_mode) ? UI_TEXT("failures", "it is a folder")
                                                  : UI_TEXT("failures", "it is not a regular file")));
            close(fd_);
            fd_ = -1;
            return;
        }
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~PictureFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    int fd() const { return fd_; }
    Outcome Refusal() const { return Failed(failure_, reason_); }

private:
    void Refuse(const Failure& why) {
        failure_ = why.kind;
        reason_ = QString::fromStdString(why.sentence);
    }
    int fd_ = -1;
    FailureKind failure_ = FailureKind::None;
    QString reason_;
};

} // namespace

struct Pool::Impl {
    Options options;
    QString program;
    int count = 1;
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::shared_ptr<Job>> queue;
    bool stopping = false;
    // Warming up: how many threads are yet to start their helper before any request comes, and how many threads
    // have begun (started their helper, for a request or to warm up), which the warming up counts.
    int warmUps = 0;
    int begun = 0;
    std::vector<std::unique_ptr<HelperProcess>> workers;
    std::vector<std::thread> threads;
    std::unique_ptr<Client> client;
    // How many jobs have finished, for a caller waiting for any of them.
    std::mutex finishedMutex;
    std::condition_variable anyFinished;
    uint64_t finished = 0;

    void Finish(Job& job, Outcome outcome);
    void Serve(HelperProcess& worker);
    Outcome Decode(HelperProcess& worker, const Request& request);
    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

Outcome Pool::Impl::Decode(HelperProcess& worker, const Request& request) {
    const PictureFile file(request.hostPath);
    if (file.fd() < 0)
        return file.Refusal();
    const QString name = QFileInfo(request.hostPath).fileName();
    worker.setPicture(name);
    // A worker whose end says nothing of the picture (it crashed, was killed, sat still past its time, or answered
    // what it was not asked) is replaced, and the picture is tried once more in a fresh one before it is blamed.
    Try first = client->DecodeOnce(worker, request, file.fd(), name);
    if (!first.again)
        return first.outcome;
    worker.Stop();
    Try second = client->DecodeOnce(worker, request, file.fd(), name);
    if (second.again)
        worker.Stop();
    return second.outcome;
}

void Pool::Impl::Finish(Job& job, Outcome outcome) {
    job.Finish(std::move(outcome));
    {
        std::lock_guard lock(finishedMutex);
        ++finished;
    }
    anyFinished.notify_all();
}

void Pool::Impl::Serve(HelperProcess& worker) {
    // The worker is started with the first request this thread takes, so that a few pictures start as many workers
    // and no more; or before it, when the pool is warmed up and this thread's turn has come.
    bool begunHere = false;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            work.wait(lock, [&] { return stopping || !queue.empty() || (warmUps > 0 && !begunHere); });
            if (stopping)
                break;
            if (!begunHere) {
                // A thread that begins with a request answers the warming up too.
                begunHere = true;
                ++begun;
                warmUps = std::max(0, warmUps - 1);
            }
            if (!queue.empty()) {
                job = std::move(queue.front());
                queue.pop_front();
            }
        }
        if (job) {
            Finish(*job, Decode(worker, job->request));
        } else if (!worker.Running()) {
            QString reason; // a helper that cannot be started says why with its first request
            worker.Start(&reason);
        }
    }
    worker.Stop();
}

Pool::Pool() : Pool(Options{}) {}

Pool::Pool(Options options) : impl_(std::make_unique<Impl>()) {
    // Past the limit of a file's size (ulimit -f) a write or a truncate fails with EFBIG, which the program reports,
    // instead of the signal that would end it without a word.
    signal(SIGXFSZ, SIG_IGN);
    impl_->options = options;
    impl_->program = options.program.isEmpty() ? DefaultProgram() : options.program;
    impl_->count = Pool::WorkerCount(options.workers);
    if (impl_->options.wallLimitMs <= 0)
        impl_->options.wallLimitMs = 6 * std::max(1, impl_->options.timeLimitMs);
    if (impl_->options.memoryLimitBytes <= 0)
        impl_->options.memoryLimitBytes = 3 * 1024LL * 1024 * 1024;
    // A picture waits in about two buffers per worker: one being filled, one ready for the program.
    impl_->client =
        std::make_unique<Client>(impl_->options.timeLimitMs, impl_->options.wallLimitMs, size_t(2 * impl_->count + 2),
                                 [impl = impl_.get()] { return impl->Stopping(); });
    const bool inlinePixels = qEnvironmentVariable("QUAVREL_PIXELS") == QLatin1String("pipe");
    for (int i = 0; i < impl_->count; ++i)
        impl_->workers.push_back(std::make_unique<HelperProcess>(impl_->program, impl_->options.memoryLimitBytes,
                                                                 inlinePixels, impl_->options.messages));
    for (int i = 0; i < impl_->count; ++i)
        impl_->threads.emplace_back([this, i] { impl_->Serve(*impl_->workers[size_t(i)]); });
}

Pool::~Pool() {
    std::deque<std::shared_ptr<Job>> left;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        left.swap(impl_->queue);
    }
    impl_->work.notify_all();
    for (auto& w : impl_->workers)
        w->Interrupt();
    for (std::thread& t : impl_->threads)
        t.join();
    for (auto& job : left)
        impl_->Finish(
            *job,
            Failed(FailureKind::Internal,
                   QString::fromUtf8(UI_TEXT("failures", "the picture was not read, because the program is ending."))));
}

std::shared_ptr<Job> Pool::Submit(Request request) {
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(job);
    }
    impl_->work.notify_one();
    return job;
}

Outcome Pool::Wait(const std::shared_ptr<Job>& job) {
    if (!job)
        return Failed(FailureKind::Internal, QString::fromUtf8(UI_TEXT("failures", "no picture was asked for.")));
    std::unique_lock lock(job->mutex);
    job->done.wait(lock, [&] { return job->finished; });
    return job->outcome;
}

bool Pool::WaitForThisOrAnother(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(impl_->finishedMutex);
    const uint64_t seen = impl_->finished;
    if (Done(job))
        return true;
    impl_->anyFinished.wait(lock, [&] { return impl_->finished != seen; });
    return Done(job);
}

bool Pool::Done(const std::shared_ptr<Job>& job) const {
    if (!job)
        return true;
    std::lock_guard lock(job->mutex);
    return job->finished;
}

void Pool::Cancel(const std::shared_ptr<Job>& job) {
    bool taken = false;
    {
        std::lock_guard lock(impl_->mutex);
        const auto it = std::find(impl_->queue.begin(), impl_->queue.end(), job);
        if (it != impl_->queue.end()) {
            impl_->queue.erase(it);
            taken = true;
        }
    }
    if (taken)
        impl_->Finish(*job, Failed(FailureKind::Internal,
                                   QString::fromUtf8(UI_TEXT(
                                       "failures", "the picture was not read, because it is no longer wanted."))));
}

Outcome Pool::Run(Request request) {
    return Wait(Submit(std::move(request)));
}

void Pool::WarmUp(int workers) {
    {
        std::lock_guard lock(impl_->mutex);
        const int wanted = std::clamp(workers, 0, impl_->count);
        impl_->warmUps = std::max(impl_->warmUps, wanted - impl_->begun);
    }
    impl_->work.notify_all();
}

int Pool::WorkerCount(int asked) {
    if (asked <= 0) {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("QUAVREL_WORKERS", &ok);
        asked = ok && fromEnvironment > 0 ? fromEnvironment : QThread::idealThreadCount();
    }
    return std::clamp(asked, 1, kMostWorkers);
}

int Pool::Workers() const {
    return impl_->count;
}

namespace {
std::mutex sharedMutex;
std::unique_ptr<Pool> sharedPool;
std::optional<Pool::Options> sharedOptions;
} // namespace

Pool& Pool::Shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedPool)
        sharedPool = std::make_unique<Pool>(sharedOptions.value_or(Options{}));
    return *sharedPool;
}

void Pool::SetSharedOptions(Options options) {
    std::unique_ptr<Pool> old;
    {
        std::lock_guard lock(sharedMutex);
        old = std::move(sharedPool);
        sharedOptions = std::move(options);
    }
}

} // namespace decoding
