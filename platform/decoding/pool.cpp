// The pool: one thread of this process per worker process. The thread takes the next request, opens the picture
// and hands its descriptor to its worker over a socket, with a deadline on every answer, and ends and replaces the
// worker when it crashes, hangs, runs out of memory or says anything that is not an answer to the question asked.
// The pixels come back through shared memory that both map (a sealed memfd made here, which the worker can fill but
// neither shrink nor grow), or inline on the socket when the pool is told so. What the worker prints comes back on
// a pipe and goes to the pool's message handler, a line at a time.
#include "pool.h"

#include "protocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
        return QStringLiteral("the picture made the reader fail.");
    case FailureKind::TimedOut:
        return QStringLiteral("reading it took too long.");
    case FailureKind::OutOfMemory:
        return QStringLiteral("reading it needed more memory than a reader may take.");
    default:
        return QStringLiteral("the picture could not be read.");
    }
}

Q_LOGGING_CATEGORY(decoderMessages, "quavrel.decoder", QtWarningMsg)

// A program started with its standard descriptors closed (`prog >&- 2>&-`) would hand their numbers to the next
// files and sockets it opens, a worker's socket among them, and then print into them. Both programs use the pool, so
// before their main begins the numbers are taken by /dev/null.
const bool standardStreamsOpen = [] {
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    return true;
}();

QString Strerror(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Why a descriptor or a buffer could not be had, in the user's words.
QString NoResource(int error, const QString& what) {
    if (error == EMFILE || error == ENFILE)
        return QStringLiteral("the pictures cannot be read, because this program has too many open files for %1.")
            .arg(what);
    if (error == ENOMEM)
        return QStringLiteral("there is not enough memory for %1.").arg(what);
    return QStringLiteral("the pictures cannot be read, because %1 cannot be made (%2).").arg(what, Strerror(error));
}

// The worker program: once installed, in the package's folder of internal programs (PROGRAM_HELPER_DIR, relative to
// the programs' folder: ../libexec/quavrel-thumbnailer); in a build, beside the running program.
QString DefaultProgram() {
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QFileInfo installed(folder + QStringLiteral("/" PROGRAM_HELPER_DIR "/quavrel-decoder"));
    if (installed.isFile() && installed.isExecutable())
        return installed.canonicalFilePath();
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

    // A buffer of at least `bytes`, or null with the error number when none can be had. A buffer's size is sealed
    // before any worker sees it, so a larger one is a new buffer.
    PixelBuffer* Take(size_t bytes, int* error) {
        // In steps of an eighth of the power of two at or above the size, so that a buffer serves the next picture
        // of about the same size and a small thumbnail takes a small buffer (steps of 4 MB made every buffer of an
        // export at 10 % ten times its thumbnail, all of it touched); but never past the limit of a file's size,
        // which shared memory counts against.
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t step = std::max(page, std::bit_ceil(std::max(bytes, size_t(1))) / 8);
        const size_t stepped = (bytes + step - 1) / step * step;
        rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize);
        bytes = fileSize.rlim_cur == RLIM_INFINITY || stepped <= fileSize.rlim_cur ? stepped
                                                                                  : (bytes + page - 1) / page * page;
        {
            std::lock_guard lock(mutex_);
            // The smallest that fits; when none does, the largest makes room for a new one.
            auto best = free_.end();
            for (auto it = free_.begin(); it != free_.end(); ++it)
                if ((*it)->bytes >= bytes && (best == free_.end() || (*it)->bytes < (*best)->bytes))
                    best = it;
            if (best != free_.end()) {
                PixelBuffer* b = *best;
                free_.erase(best);
                return b;
            }
            if (free_.size() >= keep_) {
                auto largest = std::max_element(free_.begin(), free_.end(),
                                                [](PixelBuffer* a, PixelBuffer* b) { return a->bytes < b->bytes; });
                Destroy(*largest);
                free_.erase(largest);
            }
        }
        auto* b = new PixelBuffer;
        b->fd = memfd_create("quavrel-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        void* p = MAP_FAILED;
        if (b->fd >= 0 && ftruncate(b->fd, off_t(bytes)) == 0 &&
            fcntl(b->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, b->fd, 0);
        if (p == MAP_FAILED) {
            *error = errno;
            Destroy(b);
            return nullptr;
        }
        b->map = static_cast<uchar*>(p);
        b->bytes = bytes;
        std::lock_guard lock(mutex_);
        b->id = nextId_++;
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

// How long a worker may take over one picture: its processor time, which a loaded machine does not stretch, and
// a wall-clock time well above it, for a worker that stops without using the processor.
struct Budget {
    Clock::time_point wallEnd;
    double cpuLimit = 0; // seconds
    double cpuAtStart = 0;
};

// The processes of a worker: itself and its children (its reader, when it reads in a PID namespace of its own).
std::vector<pid_t> ChildrenOf(pid_t worker) {
    std::vector<pid_t> out;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(worker));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& word : children.readAll().split(' '))
            if (const int child = word.trimmed().toInt(); child > 0)
                out.push_back(child);
    return out;
}

// The processor time a process has used, in seconds, all its threads together; 0 when it cannot be read.
double CpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the name, which may hold spaces and brackets: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// Kills the children of a worker (its reader, when it reads in a PID namespace of its own); false when it has none.
bool KillReaders(pid_t worker) {
    bool killed = false;
    for (const pid_t child : ChildrenOf(worker))
        killed = ::kill(child, SIGKILL) == 0 || killed;
    return killed;
}

// One worker process, the thread-side end of its socket, and the pipe it prints on.
class Worker {
public:
    Worker(const QString& program, qint64 memoryLimit, bool inlinePixels,
           std::function<void(const QString&)> messages)
        : program_(QFile::encodeName(program)), memoryLimit_(memoryLimit), inline_(inlinePixels),
          messages_(std::move(messages)) {}
    ~Worker() { Stop(); }

    bool Running() const { return pid_ > 0; }

    // Starts the worker in a session of its own, with nothing to read, nothing to print to but a pipe of ours, an
    // empty environment, and its socket as descriptor 3; false with the reason when it cannot be started.
    bool Start(QString* reason) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            *reason = NoResource(errno, QStringLiteral("the socket to the decoding program"));
            return false;
        }
        socket_ = pair[0];
        int errors[2];
        if (pipe2(errors, O_CLOEXEC) != 0) {
            *reason = NoResource(errno, QStringLiteral("the pipe from the decoding program"));
            close(pair[1]);
            Stop();
            return false;
        }
        errors_ = errors[0];
        fcntl(errors_, F_SETFL, O_NONBLOCK);
        // Through numbers above the targets, so that no dup2 lands on its own source or on another's.
        const int socketHigh = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
        const int errorsHigh = fcntl(errors[1], F_DUPFD_CLOEXEC, 10);
        const int duplicated = errno;
        close(pair[1]);
        close(errors[1]);
        if (socketHigh < 0 || errorsHigh < 0) {
            *reason = NoResource(duplicated, QStringLiteral("the decoding program's descriptors"));
            if (socketHigh >= 0)
                close(socketHigh);
            if (errorsHigh >= 0)
                close(errorsHigh);
            Stop();
            return false;
        }
        std::vector<QByteArray> args = {program_, "--worker", "--memory-limit=" + QByteArray::number(memoryLimit_)};
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        char* noEnvironment[] = {nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errorsHigh, 2);
        posix_spawn_file_actions_adddup2(&actions, socketHigh, kSocketFd);
        // A session of its own: no controlling terminal to type into, and Ctrl+C at a terminal reaches the
        // program, which finishes the pictures in flight, and not the workers reading them. A worker ends anyway
        // once its socket closes.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t pid = -1;
        const int failed =
            posix_spawn(&pid, program_.constData(), &actions, &attributes, argv.data(), noEnvironment);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(socketHigh);
        close(errorsHigh);
        if (failed != 0) {
            Stop();
            *reason =
                QStringLiteral("the pictures cannot be read, because the decoding program %1 cannot be started (%2).")
                    .arg(QFile::decodeName(program_), Strerror(failed));
            return false;
        }
        setPid(pid);
        return true;
    }

    // Ends the worker (if it runs) and forgets it; its status tells how it ended.
    // A worker that closed its socket is given a moment to end by itself, so that its own exit code tells why.
    int Stop(bool kill = true) {
        int status = 0;
        {
            std::lock_guard lock(pidMutex_);
            killedByUs_ = false;
            if (pid_ > 0) {
                bool ended = false;
                for (int i = 0; !kill && i < 2000 && !ended; ++i) {
                    ended = waitpid(pid_, &status, WNOHANG) == pid_;
                    if (!ended)
                        usleep(1000);
                }
                if (!ended) {
                    killedByUs_ = true;
                    // A worker in a PID namespace of its own reads in a child and ends as that child did: the
                    // child goes first, so that the worker still collects it, and it is given a moment to end.
                    if (KillReaders(pid_))
                        for (int i = 0; i < 1000 && !ended; ++i) {
                            ended = waitpid(pid_, &status, WNOHANG) == pid_;
                            if (!ended)
                                usleep(1000);
                        }
                    if (!ended)
                        ::kill(pid_, SIGKILL);
                    while (!ended && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                    }
                }
            }
            pid_ = -1;
        }
        if (socket_ >= 0)
            close(socket_);
        socket_ = -1;
        if (errors_ >= 0) {
            ReadMessages();
            FlushMessages();
            close(errors_);
        }
        errors_ = -1;
        return status;
    }

    // The picture the worker is on, for its messages.
    void setPicture(const QString& name) {
        FlushMessages();
        picture_ = name;
        linesForPicture_ = 0;
    }

    // Ends the worker from another thread (the pool is going away); the thread then sees its socket close.
    void Interrupt() {
        std::lock_guard lock(pidMutex_);
        if (pid_ > 0 && !KillReaders(pid_))
            ::kill(pid_, SIGKILL);
    }

    // Sends a message, with a descriptor for the worker when `fd` is not -1.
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

    // Late: past the wall-clock limit; Spent: past the processor time.
    enum class Got { Ok, Closed, Late, Spent };

    // The processor time the worker has used so far, its reader's included.
    double CpuSeconds() {
        std::lock_guard lock(pidMutex_);
        if (pid_ <= 0)
            return 0;
        double total = decoding::CpuSeconds(pid_);
        for (const pid_t child : ChildrenOf(pid_))
            total += decoding::CpuSeconds(child);
        return total;
    }

    // Reads from the socket until `n` bytes are there, reading the worker's messages meanwhile.
    Got ReadExactly(void* to, size_t n, const Budget& budget) {
        auto* p = static_cast<char*>(to);
        const auto started = Clock::now();
        while (n > 0) {
            const auto now = Clock::now();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(budget.wallEnd - now).count();
            if (left <= 0)
                return Got::Late;
            // The processor time is looked at once the answer is a moment late; several threads can use it faster
            // than the clock runs.
            if (now - started > std::chrono::milliseconds(200) && CpuSeconds() - budget.cpuAtStart > budget.cpuLimit)
                return Got::Spent;
            pollfd fds[2] = {{socket_, POLLIN, 0}, {errors_, POLLIN, 0}};
            const int ready = poll(fds, errors_ >= 0 ? 2 : 1, int(std::min<long long>(left, 200)));
            if (ready < 0 && errno != EINTR)
                return Got::Closed;
            if (ready <= 0)
                continue;
            if (errors_ >= 0 && fds[1].revents != 0 && !ReadMessages()) {
                FlushMessages();
                close(errors_); // the worker closed its end: nothing more to read there
                errors_ = -1;
            }
            if (fds[0].revents == 0)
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

    Got Receive(QByteArray* body, const Budget& budget) {
        uint32_t n = 0;
        Got got = ReadExactly(&n, 4, budget);
        if (got != Got::Ok)
            return got;
        if (n > kMaxMessage)
            return Got::Closed;
        body->resize(qsizetype(n));
        return ReadExactly(body->data(), n, budget);
    }

    // Whether the last Stop ended the worker with our own SIGKILL (otherwise a SIGKILL came from outside).
    bool killedByUs() const { return killedByUs_; }

    // Whether the worker has said something that no question asked for.
    bool Unasked() const {
        pollfd fd{socket_, POLLIN, 0};
        return socket_ >= 0 && poll(&fd, 1, 0) > 0;
    }

    bool inlinePixels() const { return inline_; }
    void setPid(pid_t pid) {
        std::lock_guard lock(pidMutex_);
        pid_ = pid;
    }

private:
    static constexpr int kLinesPerPicture = 20;
    static constexpr qsizetype kLongestLine = 1000;

    // Reads what the worker printed; false once its end is closed.
    bool ReadMessages() {
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(errors_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0)
                return false;
            if (got < 0)
                return errno == EAGAIN;
            pending_.append(chunk, qsizetype(got));
            qsizetype end;
            while ((end = pending_.indexOf('\n')) >= 0 || pending_.size() > kLongestLine) {
                const qsizetype cut = end >= 0 ? std::min(end, kLongestLine) : kLongestLine;
                Message(pending_.left(cut));
                pending_.remove(0, end >= 0 && end <= kLongestLine ? end + 1 : cut);
            }
        }
    }
    void FlushMessages() {
        if (!pending_.isEmpty())
            Message(pending_);
        pending_.clear();
    }
    void Message(const QByteArray& raw) {
        const QString line = CleanSentence(QString::fromUtf8(raw));
        if (line.isEmpty() || ++linesForPicture_ > kLinesPerPicture + 1)
            return;
        const QString text = linesForPicture_ > kLinesPerPicture
                                 ? QStringLiteral("%1: (further messages left out)").arg(picture_)
                                 : QStringLiteral("%1: %2").arg(picture_, line);
        if (messages_)
            messages_(text);
        else
            qCInfo(decoderMessages).noquote() << text;
    }

    QByteArray program_;
    qint64 memoryLimit_;
    bool inline_;
    std::function<void(const QString&)> messages_;
    std::mutex pidMutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    int errors_ = -1;
    bool killedByUs_ = false;
    QByteArray pending_;
    QString picture_;
    int linesForPicture_ = 0;
};

// The picture file opened for the worker: for reading only, and only when it is a regular file (a FIFO would keep
// the worker waiting, a device read without end).
class PictureFile {
public:
    explicit PictureFile(const QString& hostPath) {
        fd_ = open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                failure_ = FailureKind::Internal;
                reason_ = NoResource(errno, QStringLiteral("the picture"));
            } else {
                Refuse(CannotOpen(Strerror(errno).toStdString()));
            }
            return;
        }
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            Refuse(CannotOpen(S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"));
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
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    std::shared_ptr<BufferStore> buffers;
    // How many jobs have finished, for a caller waiting for any of them.
    std::mutex finishedMutex;
    std::condition_variable anyFinished;
    uint64_t finished = 0;
    std::atomic<uint32_t> jobNumbers{0};

    // How one try at a picture ended: with its outcome, and whether the worker's end says nothing of the picture
    // (it crashed, was killed from outside, stopped answering or said what it was not asked), so that the picture
    // deserves a second try in a fresh worker.
    struct Try {
        Outcome outcome;
        bool again = false;
    };

    void Finish(Job& job, Outcome outcome);
    void Serve(Worker& worker);
    Outcome Decode(Worker& worker, const Request& request);
    Try DecodeOnce(Worker& worker, const Request& request, int fd, const QString& name);
    Try Ended(Worker& worker, Worker::Got got);
    // A worker that said what it was not asked is not believed any further.
    static Try Unbelievable() { return {Failed(FailureKind::ReaderCrashed, ReasonFor(FailureKind::ReaderCrashed)), true}; }
};

// How a worker that stopped answering ended, as the outcome of the picture it was on.
Pool::Impl::Try Pool::Impl::Ended(Worker& worker, Worker::Got got) {
    if (got == Worker::Got::Late || got == Worker::Got::Spent) {
        worker.Stop();
        // A worker that used up its processor time would use it up again; one that sat still may have been held
        // up by something else.
        return {Failed(FailureKind::TimedOut, ReasonFor(FailureKind::TimedOut)), got == Worker::Got::Late};
    }
    bool stoppingNow = false;
    {
        std::lock_guard lock(mutex);
        stoppingNow = stopping;
    }
    const int status = worker.Stop(false);
    if (stoppingNow)
        return {
            Failed(FailureKind::Internal, QStringLiteral("the picture was not read, because the program is ending."))};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory)
        return {Failed(FailureKind::OutOfMemory, ReasonFor(FailureKind::OutOfMemory))};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return {Failed(
            FailureKind::Internal,
            QStringLiteral("the pictures cannot be read, because the decoding program cannot shut itself off."))};
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !worker.killedByUs())
        return {Failed(FailureKind::ReaderCrashed,
                       QStringLiteral("the reader was ended from outside while it read this picture.")),
                true};
    return {Failed(FailureKind::ReaderCrashed, ReasonFor(FailureKind::ReaderCrashed)), true};
}

// The largest thumbnail a worker is asked to fill, in bytes; no product here can overflow.
static bool FitsInPixelLimit(QSize size, uint32_t layout) {
    if (size.width() < 1 || size.height() < 1)
        return false;
    qint64 bytes = 0;
    return !__builtin_mul_overflow(qint64(RowBytes(size.width(), layout)), qint64(size.height()), &bytes) &&
           bytes <= MaxPixelBytes();
}

Outcome Pool::Impl::Decode(Worker& worker, const Request& request) {
    const PictureFile file(request.hostPath);
    if (file.fd() < 0)
        return file.Refusal();
    const QString name = QFileInfo(request.hostPath).fileName();
    worker.setPicture(name);
    // A worker whose end says nothing of the picture (it crashed, was killed, sat still past its time, or answered
    // what it was not asked) is replaced, and the picture is tried once more in a fresh one before it is blamed.
    Try first = DecodeOnce(worker, request, file.fd(), name);
    if (!first.again)
        return first.outcome;
    worker.Stop();
    Try second = DecodeOnce(worker, request, file.fd(), name);
    if (second.again)
        worker.Stop();
    return second.outcome;
}

Pool::Impl::Try Pool::Impl::DecodeOnce(Worker& worker, const Request& request, int fd, const QString& name) {
    QString reason;
    const uint32_t number = ++jobNumbers;
    Writer job(Type::Job);
    job.U32(number)
        .U32(request.sizer ? 1 : 0)
        .U32(request.background.rgb())
        .F64(request.dpiX)
        .F64(request.dpiY)
        .Text(name);
    // A worker that ended while it had nothing to do, or that spoke unasked meanwhile, is replaced before the
    // picture is blamed on it.
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (worker.Running() && worker.Unasked())
            worker.Stop();
        if (!worker.Running() && !worker.Start(&reason))
            return {Failed(FailureKind::Internal, reason)};
        sent = worker.Send(job, fd);
        if (!sent)
            worker.Stop();
    }
    if (!sent)
        return {Failed(FailureKind::Internal,
                       QStringLiteral("the pictures cannot be read, because the decoding program does "
                                      "not take requests."))};
    Budget budget;
    budget.cpuLimit = std::max(1, options.timeLimitMs) / 1000.0;
    budget.cpuAtStart = worker.CpuSeconds();
    budget.wallEnd = Clock::now() + std::chrono::milliseconds(std::max(1, options.wallLimitMs));
    QByteArray body;
    if (const Worker::Got got = worker.Receive(&body, budget); got != Worker::Got::Ok)
        return Ended(worker, got);
    InfoReply info;
    if (!ParseInfo(body, number, &info))
        return Unbelievable();
    Outcome outcome;
    outcome.failure = info.failure;
    outcome.reason = info.reason;
    outcome.format = info.format;
    if (outcome.failure != FailureKind::None)
        return {outcome};
    outcome.ownSize = info.ownSize;
    if (!request.sizer)
        return {outcome};

    QString refusal;
    const auto asked = Clock::now();
    std::optional<QSize> size = request.sizer(outcome.ownSize, &refusal);
    budget.wallEnd += Clock::now() - asked; // the sizer's time is not the worker's
    if (size && (size->width() < 1 || size->height() < 1)) {
        size.reset();
        refusal = QStringLiteral("the thumbnail would have no pixels.");
    }
    const uint32_t layout = request.layout == Layout::BmpRows ? kBmpRows : kRgb32;
    if (size && !FitsInPixelLimit(*size, layout)) {
        refusal = QStringLiteral("the thumbnail is too large to make (it would be %1 x %2 pixels).")
                      .arg(size->width())
                      .arg(size->height());
        size.reset();
        outcome.failure = FailureKind::TooLarge;
    }
    const size_t bytes = size ? RowBytes(size->width(), layout) * size_t(size->height()) : 0;
    int bufferError = 0;
    PixelBuffer* buffer = size && !worker.inlinePixels() ? buffers->Take(bytes, &bufferError) : nullptr;
    // Shared memory counts against the limit of a file's size (ulimit -f); past it the pixels come on the socket,
    // into memory of this process's own, and the thumbnail's own write gives the reason if it is too large.
    QImage image;
    if (size && !buffer && (worker.inlinePixels() || bufferError == EFBIG)) {
        image = QImage(*size, ImageFormat(layout));
        if (image.isNull() || size_t(image.sizeInBytes()) != bytes)
            bufferError = ENOMEM;
    }
    if (size && !buffer && image.isNull()) {
        size.reset();
        outcome.failure = bufferError == EMFILE || bufferError == ENFILE ? FailureKind::Internal
                                                                          : FailureKind::OutOfMemory;
        refusal = bufferError == ENOMEM || bufferError == 0
                      ? QStringLiteral("there is not enough memory for the thumbnail.")
                      : NoResource(bufferError, QStringLiteral("the thumbnail"));
    }
    if (!size) {
        if (!worker.Send(Writer(Type::Size).U32(number).I32(0).I32(0).U32(0).U32(0)))
            worker.Stop();
        if (outcome.failure == FailureKind::None && !refusal.isEmpty())
            outcome.failure = FailureKind::NoSize;
        outcome.reason = refusal;
        return {outcome};
    }
    // The image over the buffer gives the buffer back whichever way this ends.
    const bool shared = buffer != nullptr;
    if (shared)
        image = buffers->Image(buffer, *size, layout);
    if (!worker.Send(Writer(Type::Size)
                         .U32(number)
                         .I32(size->width())
                         .I32(size->height())
                         .U32(layout)
                         .U32(shared ? buffer->id : 0),
                     shared ? buffer->fd : -1))
        return Ended(worker, Worker::Got::Closed);
    if (const Worker::Got got = worker.Receive(&body, budget); got != Worker::Got::Ok)
        return Ended(worker, got);
    PixelsReply pixels;
    if (!ParsePixels(body, number, *size, shared, &pixels))
        return Unbelievable();
    if (pixels.failure != FailureKind::None) {
        outcome.failure = pixels.failure;
        outcome.reason = pixels.reason;
        return {outcome};
    }
    if (pixels.where == Where::Inline) {
        if (const Worker::Got r = worker.ReadExactly(image.bits(), bytes, budget); r != Worker::Got::Ok)
            return Ended(worker, r);
    }
    outcome.image = std::move(image);
    return {outcome};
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
    // The worker is started with the first request this thread takes, so that a few pictures start as many workers
    // and no more.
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
    // Past the limit of a file's size (ulimit -f) a write or a truncate fails with EFBIG, which the program reports,
    // instead of the signal that would end it without a word.
    signal(SIGXFSZ, SIG_IGN);
    impl_->options = options;
    impl_->program = options.program.isEmpty() ? DefaultProgram() : options.program;
    impl_->count = WorkerCount(options.workers);
    if (impl_->options.wallLimitMs <= 0)
        impl_->options.wallLimitMs = 6 * std::max(1, impl_->options.timeLimitMs);
    if (impl_->options.memoryLimitBytes <= 0)
        impl_->options.memoryLimitBytes = 3 * 1024LL * 1024 * 1024;
    // A picture waits in about two buffers per worker: one being filled, one ready for the program.
    impl_->buffers = std::make_shared<BufferStore>(size_t(2 * impl_->count + 2));
    const bool inlinePixels = qEnvironmentVariable("QUAVREL_PIXELS") == QLatin1String("pipe");
    for (int i = 0; i < impl_->count; ++i)
        impl_->workers.push_back(std::make_unique<Worker>(impl_->program, impl_->options.memoryLimitBytes,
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
        impl_->Finish(*job, Failed(FailureKind::Internal,
                                   QStringLiteral("the picture was not read, because the program is ending.")));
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
        return Failed(FailureKind::Internal, QStringLiteral("no picture was asked for."));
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
                                   QStringLiteral("the picture was not read, because it is no longer wanted.")));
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
