// The pool: one thread of this process per worker process. The thread takes the next request, talks to its worker
// over a socket with a deadline on every answer, and ends and replaces the worker when it crashes, hangs or runs
// out of memory. The pixels come back through shared memory that both map (a memfd made here and handed to the
// worker when it starts), or inline on the socket when the pool is told so.
#include "pool.h"

#include "protocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

using namespace protocol;
using Clock = std::chrono::steady_clock;

Outcome Failed(FailureKind failure, QString reason) {
    Outcome o;
    o.failure = failure;
    o.reason = std::move(reason);
    return o;
}

QString ReasonFor(FailureKind failure) {
    switch (failure) {
    case FailureKind::ReaderCrashed:
        return QStringLiteral("The picture made the reader fail.");
    case FailureKind::TimedOut:
        return QStringLiteral("Reading it took too long.");
    case FailureKind::OutOfMemory:
        return QStringLiteral("Reading it needed more memory than a reader may take.");
    default:
        return QStringLiteral("The picture could not be read.");
    }
}

QString DefaultProgram() {
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return folder + QStringLiteral("/quavrel-decoder");
}

int WorkerCount(int asked) {
    if (asked <= 0) {
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("QUAVREL_WORKERS", &ok);
        asked = ok && fromEnvironment > 0 ? fromEnvironment : QThread::idealThreadCount();
    }
    return std::clamp(asked, 1, 256);
}

// The largest canvas a worker is asked to fill: the size of the largest image this program holds.
qint64 MaxPixelBytes() {
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

// Shared memory for the pixels of one picture: a memfd that this process maps and hands to a worker. A thumbnail
// is handed out as an image over the buffer itself, and the buffer goes back to the store when the last copy of
// that image is gone; so pixels are never copied on their way, and the pages, once touched, stay for the next
// picture instead of being faulted in anew.
struct PixelBuffer {
    uint32_t id = 0;
    int fd = -1;
    uchar* map = nullptr;
    size_t bytes = 0;
};

class BufferStore : public std::enable_shared_from_this<BufferStore> {
public:
    explicit BufferStore(size_t keep) : keep_(keep) {}
    ~BufferStore() {
        for (PixelBuffer* b : free_)
            Destroy(b);
    }

    // A buffer of at least `bytes`, or null when no memory can be had.
    PixelBuffer* Take(size_t bytes) {
        bytes = (bytes + kStep - 1) / kStep * kStep;
        PixelBuffer* b = nullptr;
        {
            std::lock_guard lock(mutex_);
            // The smallest that fits; otherwise the largest, grown.
            auto best = free_.end();
            for (auto it = free_.begin(); it != free_.end(); ++it)
                if ((*it)->bytes >= bytes && (best == free_.end() || (*it)->bytes < (*best)->bytes))
                    best = it;
            if (best == free_.end())
                for (auto it = free_.begin(); it != free_.end(); ++it)
                    if (best == free_.end() || (*it)->bytes > (*best)->bytes)
                        best = it;
            if (best != free_.end()) {
                b = *best;
                free_.erase(best);
            } else {
                b = new PixelBuffer;
                b->id = nextId_++;
            }
        }
        if (b->bytes >= bytes)
            return b;
        if (b->map)
            munmap(b->map, b->bytes);
        b->map = nullptr;
        if (b->fd < 0)
            b->fd = memfd_create("quavrel-pixels", MFD_CLOEXEC);
        void* p = MAP_FAILED;
        if (b->fd >= 0 && ftruncate(b->fd, off_t(bytes)) == 0)
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, b->fd, 0);
        if (p == MAP_FAILED) {
            b->bytes = 0;
            Destroy(b);
            return nullptr;
        }
        b->map = static_cast<uchar*>(p);
        b->bytes = bytes;
        return b;
    }

    void Give(PixelBuffer* b) {
        {
            std::lock_guard lock(mutex_);
            if (free_.size() < keep_) {
                free_.push_back(b);
                return;
            }
        }
        Destroy(b);
    }

    // An image over the buffer's first rows; the buffer comes back here with the image's last copy.
    QImage Image(PixelBuffer* b, QSize size, uint32_t layout) {
        auto* back = new std::pair<std::shared_ptr<BufferStore>, PixelBuffer*>(shared_from_this(), b);
        return QImage(
            b->map, size.width(), size.height(), qsizetype(RowBytes(size.width(), layout)), ImageFormat(layout),
            [](void* info) {
                auto* p = static_cast<std::pair<std::shared_ptr<BufferStore>, PixelBuffer*>*>(info);
                p->first->Give(p->second);
                delete p;
            },
            back);
    }

private:
    static constexpr size_t kStep = size_t(4) << 20;
    static void Destroy(PixelBuffer* b) {
        if (b->map)
            munmap(b->map, b->bytes);
        if (b->fd >= 0)
            close(b->fd);
        delete b;
    }
    std::mutex mutex_;
    std::vector<PixelBuffer*> free_;
    size_t keep_;
    uint32_t nextId_ = 1;
};

// One worker process and the thread-side end of its socket.
class Worker {
public:
    Worker(const QString& program, qint64 memoryLimit, bool inlinePixels)
        : program_(QFile::encodeName(program)), memoryLimit_(memoryLimit), inline_(inlinePixels) {}
    ~Worker() { Stop(); }

    bool Running() const { return pid_ > 0; }

    // Starts the worker; false with the reason when it cannot be started.
    bool Start(QString* reason) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            *reason = QStringLiteral("The pictures cannot be read: no socket for the decoding program.");
            return false;
        }
        socket_ = pair[0];
        int childSocket = pair[1];
        known_.clear();
        std::vector<QByteArray> args = {program_, "--worker", "--memory-limit=" + QByteArray::number(memoryLimit_)};
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Through a number above the target, so that the dup2 never lands on its own source.
        const int socketHigh = fcntl(childSocket, F_DUPFD_CLOEXEC, 10);
        close(childSocket);
        posix_spawn_file_actions_adddup2(&actions, socketHigh, kSocketFd);
        // A process group of its own: Ctrl+C at a terminal reaches the program, which finishes the pictures in
        // flight, and not the workers reading them. A worker ends anyway once its socket closes.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, program_.constData(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(socketHigh);
        if (failed != 0) {
            Stop();
            *reason = QStringLiteral("The pictures cannot be read: the decoding program %1 cannot be started (%2).")
                          .arg(QFile::decodeName(program_), QString::fromLocal8Bit(strerror(failed)));
            return false;
        }
        setPid(pid);
        return true;
    }

    // Ends the worker (if it runs) and forgets it; its status tells how it ended.
    // A worker that closed its socket is given a moment to end by itself, so that its own exit code tells why.
    int Stop(bool kill = true) {
        int status = 0;
        std::lock_guard lock(pidMutex_);
        if (pid_ > 0) {
            bool ended = false;
            for (int i = 0; !kill && i < 2000 && !ended; ++i) {
                ended = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!ended)
                    usleep(1000);
            }
            if (!ended) {
                ::kill(pid_, SIGKILL);
                while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }
        pid_ = -1;
        if (socket_ >= 0)
            close(socket_);
        socket_ = -1;
        known_.clear();
        return status;
    }

    // Ends the worker from another thread (the pool is going away); the thread then sees its socket close.
    void Interrupt() {
        std::lock_guard lock(pidMutex_);
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }

    // Sends a message, with a descriptor for the worker to keep when `fd` is not -1.
    bool Send(const Writer& message, int fd = -1) {
        const QByteArray framed = message.Framed();
        const char* p = framed.constData();
        size_t n = size_t(framed.size());
        if (fd >= 0) {
            iovec io{const_cast<char*>(p), n};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            msghdr msg{};
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
            ssize_t put;
            while ((put = sendmsg(socket_, &msg, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
            }
            if (put <= 0)
                return false;
            p += put;
            n -= size_t(put);
        }
        while (n > 0) {
            const ssize_t put = ::send(socket_, p, n, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            p += put;
            n -= size_t(put);
        }
        return true;
    }

    enum class Got { Ok, Closed, Late };

    Got ReadExactly(void* to, size_t n, Clock::time_point deadline) {
        auto* p = static_cast<char*>(to);
        while (n > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Got::Late;
            pollfd fd{socket_, POLLIN, 0};
            const int ready = poll(&fd, 1, int(std::min<long long>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                return Got::Closed;
            if (ready <= 0)
                continue;
            const ssize_t got = ::recv(socket_, p, n, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return Got::Closed;
            p += got;
            n -= size_t(got);
        }
        return Got::Ok;
    }

    Got Receive(QByteArray* body, Clock::time_point deadline) {
        uint32_t n = 0;
        Got got = ReadExactly(&n, 4, deadline);
        if (got != Got::Ok)
            return got;
        if (n > kMaxMessage)
            return Got::Closed;
        body->resize(qsizetype(n));
        return ReadExactly(body->data(), n, deadline);
    }

    // Whether the worker already holds this buffer's descriptor; notes that it will.
    bool Knows(uint32_t id) { return !known_.insert(id).second; }

    bool inlinePixels() const { return inline_; }
    void setPid(pid_t pid) {
        std::lock_guard lock(pidMutex_);
        pid_ = pid;
    }

private:
    QByteArray program_;
    qint64 memoryLimit_;
    bool inline_;
    std::mutex pidMutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::set<uint32_t> known_;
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
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    std::shared_ptr<BufferStore> buffers;
    // How many jobs have finished, for a caller waiting for any of them.
    std::mutex finishedMutex;
    std::condition_variable anyFinished;
    uint64_t finished = 0;

    void Finish(Job& job, Outcome outcome);
    void Serve(Worker& worker);
    Outcome Decode(Worker& worker, const Request& request);
    Outcome Ended(Worker& worker, Worker::Got got);
};

// How a worker that stopped answering ended, as the outcome of the picture it was on.
Outcome Pool::Impl::Ended(Worker& worker, Worker::Got got) {
    if (got == Worker::Got::Late) {
        worker.Stop();
        return Failed(FailureKind::TimedOut, ReasonFor(FailureKind::TimedOut));
    }
    bool stoppingNow = false;
    {
        std::lock_guard lock(mutex);
        stoppingNow = stopping;
    }
    const int status = worker.Stop(false);
    if (stoppingNow)
        return Failed(FailureKind::Internal, QStringLiteral("The picture was not read: the program is ending."));
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory)
        return Failed(FailureKind::OutOfMemory, ReasonFor(FailureKind::OutOfMemory));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return Failed(FailureKind::Internal,
                      QStringLiteral("The pictures cannot be read: the decoding program cannot shut itself off."));
    return Failed(FailureKind::ReaderCrashed, ReasonFor(FailureKind::ReaderCrashed));
}

Outcome Pool::Impl::Decode(Worker& worker, const Request& request) {
    QString reason;
    Writer job(Type::Job);
    job.U32(request.sizer ? 1 : 0)
        .U32(request.background.rgb())
        .F64(request.dpiX)
        .F64(request.dpiY)
        .Text(request.hostPath);
    // A worker that ended while it had nothing to do is replaced before the picture is blamed on it.
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (!worker.Running() && !worker.Start(&reason))
            return Failed(FailureKind::Internal, reason);
        sent = worker.Send(job);
        if (!sent)
            worker.Stop();
    }
    if (!sent)
        return Failed(FailureKind::Internal,
                      QStringLiteral("The pictures cannot be read: the decoding program does not "
                                     "take requests."));
    const auto limit = std::chrono::milliseconds(std::max(1, options.timeLimitMs));
    auto deadline = Clock::now() + limit;
    QByteArray body;
    if (const Worker::Got got = worker.Receive(&body, deadline); got != Worker::Got::Ok)
        return Ended(worker, got);
    Reader info(body);
    Outcome outcome;
    if (info.MessageType() != Type::Info)
        return Ended(worker, Worker::Got::Closed);
    outcome.failure = FailureKind(info.I32());
    outcome.reason = info.Text();
    const int w = info.I32(), h = info.I32();
    outcome.format = info.Text();
    if (!info.ok())
        return Ended(worker, Worker::Got::Closed);
    if (outcome.failure != FailureKind::None) {
        outcome.ownSize = QSize();
        return outcome;
    }
    outcome.ownSize = QSize(w, h);
    if (!request.sizer)
        return outcome;

    QString refusal;
    const auto asked = Clock::now();
    std::optional<QSize> size = request.sizer(outcome.ownSize, &refusal);
    deadline += Clock::now() - asked; // the sizer's time is not the worker's
    if (size && (size->width() < 1 || size->height() < 1)) {
        size.reset();
        refusal = QStringLiteral("The thumbnail would have no pixels.");
    }
    const uint32_t layout = request.layout == Layout::BmpRows ? kBmpRows : kRgb32;
    if (size && qint64(RowBytes(size->width(), layout)) * size->height() > MaxPixelBytes()) {
        refusal = QStringLiteral("The thumbnail is too large to make: it would be %1 x %2 pixels.")
                      .arg(size->width())
                      .arg(size->height());
        size.reset();
        outcome.failure = FailureKind::TooLarge;
    }
    const size_t bytes = size ? RowBytes(size->width(), layout) * size_t(size->height()) : 0;
    PixelBuffer* buffer = size ? buffers->Take(bytes) : nullptr;
    if (size && !buffer) {
        size.reset();
        outcome.failure = FailureKind::OutOfMemory;
        refusal = QStringLiteral("There is not enough memory for the thumbnail.");
    }
    if (!size) {
        if (!worker.Send(Writer(Type::Size).I32(0).I32(0).U32(0).U32(0)))
            worker.Stop();
        if (outcome.failure == FailureKind::None && !refusal.isEmpty())
            outcome.failure = FailureKind::NoSize;
        outcome.reason = refusal;
        return outcome;
    }
    // The image over the buffer gives the buffer back whichever way this ends.
    QImage image = buffers->Image(buffer, *size, layout);
    const bool shared = !worker.inlinePixels();
    const int fd = shared && !worker.Knows(buffer->id) ? buffer->fd : -1;
    if (!worker.Send(Writer(Type::Size).I32(size->width()).I32(size->height()).U32(layout).U32(shared ? buffer->id : 0),
                     fd))
        return Ended(worker, Worker::Got::Closed);
    if (const Worker::Got got = worker.Receive(&body, deadline); got != Worker::Got::Ok)
        return Ended(worker, got);
    Reader pixels(body);
    if (pixels.MessageType() != Type::Pixels)
        return Ended(worker, Worker::Got::Closed);
    const FailureKind failure = FailureKind(pixels.I32());
    const QString why = pixels.Text();
    const int gotWidth = pixels.I32();
    const int gotHeight = pixels.I32();
    const QSize got(gotWidth, gotHeight);
    const Where where = Where(pixels.U32());
    if (!pixels.ok() || (failure == FailureKind::None && got != *size))
        return Ended(worker, Worker::Got::Closed);
    if (failure != FailureKind::None) {
        outcome.failure = failure;
        outcome.reason = why;
        return outcome;
    }
    if (where == Where::Inline) {
        if (const Worker::Got r = worker.ReadExactly(buffer->map, bytes, deadline); r != Worker::Got::Ok)
            return Ended(worker, r);
    } else if (!shared) {
        return Ended(worker, Worker::Got::Closed);
    }
    outcome.image = std::move(image);
    return outcome;
}

void Pool::Impl::Finish(Job& job, Outcome outcome) {
    job.Finish(std::move(outcome));
    {
        std::lock_guard lock(finishedMutex);
        ++finished;
    }
    anyFinished.notify_all();
}

void Pool::Impl::Serve(Worker& worker) {
    QString reason;
    worker.Start(&reason); // ready before the first request; a failure shows with that request
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            work.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            job = std::move(queue.front());
            queue.pop_front();
        }
        Finish(*job, Decode(worker, job->request));
    }
    worker.Stop();
}

Pool::Pool() : Pool(Options{}) {}

Pool::Pool(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->program = options.program.isEmpty() ? DefaultProgram() : options.program;
    impl_->count = WorkerCount(options.workers);
    if (impl_->options.memoryLimitBytes <= 0)
        impl_->options.memoryLimitBytes = 3 * 1024LL * 1024 * 1024;
    // A picture waits in about two buffers per worker: one being filled, one ready for the program.
    impl_->buffers = std::make_shared<BufferStore>(size_t(2 * impl_->count + 2));
    const bool inlinePixels = qEnvironmentVariable("QUAVREL_PIXELS") == QLatin1String("pipe");
    for (int i = 0; i < impl_->count; ++i)
        impl_->workers.push_back(
            std::make_unique<Worker>(impl_->program, impl_->options.memoryLimitBytes, inlinePixels));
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
        impl_->Finish(*job,
                      Failed(FailureKind::Internal, QStringLiteral("The picture was not read: the program is ending.")));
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
        return Failed(FailureKind::Internal, QStringLiteral("No picture was asked for."));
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
        impl_->Finish(*job,
                      Failed(FailureKind::Internal, QStringLiteral("The picture was not read: it is no longer wanted.")));
}

Outcome Pool::Run(Request request) {
    return Wait(Submit(std::move(request)));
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
