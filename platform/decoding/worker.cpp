// The worker: started by the pool with its socket and its pixel memory, it limits its own memory, enters the
// sandbox before it reads anything, then reads, decodes and stretches one picture after another as asked.
#include "worker.h"

#include "imaging.h"
#include "pool.h"
#include "protocol.h"
#include "sentences.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace decoding {
namespace {

using namespace protocol;

bool ReadExactly(int fd, void* to, size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Reads a message; a descriptor that came with it lands in *fd (otherwise -1).
bool Receive(QByteArray* body, int* fd = nullptr) {
    uint32_t n = 0;
    if (fd)
        *fd = -1;
    iovec io{&n, 4};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = recvmsg(kSocketFd, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (got <= 0)
        return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            int passed = -1;
            std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
            if (fd)
                *fd = passed;
            else
                close(passed);
        }
    if ((got < 4 && !ReadExactly(kSocketFd, reinterpret_cast<char*>(&n) + got, size_t(4 - got))) || n > kMaxMessage)
        return false;
    body->resize(qsizetype(n));
    return ReadExactly(kSocketFd, body->data(), n);
}

bool Send(const Writer& message) {
    const QByteArray framed = message.Framed();
    return WriteAll(kSocketFd, framed.constData(), size_t(framed.size()));
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The pool's shared buffers, which come with each request for pixels. The last one stays mapped, known by its
// file's identity, so that a buffer the pool hands the same worker again is not mapped again. Only one: a mapping
// keeps its buffer alive after the program has let it go, and with the last three kept, buffers of 50 % thumbnails
// the program had already dropped held the export's peak some 35 MB higher and each worker about 5 MB higher after
// the run, for no time measurably saved (see bench/README.md).
class Buffers {
public:
    Buffers() = default;
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    ~Buffers() { Unmap(); }

    // The buffer behind `fd`, mapped with at least `bytes`; null when it is too small or cannot be mapped.
    uchar* Map(int fd, size_t bytes) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_size < 0)
            return nullptr;
        if (!map_ || device_ != st.st_dev || inode_ != st.st_ino) {
            Unmap();
            void* p = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
            if (p == MAP_FAILED)
                return nullptr;
            map_ = static_cast<uchar*>(p);
            mapped_ = size_t(st.st_size);
            device_ = st.st_dev;
            inode_ = st.st_ino;
        }
        return mapped_ >= bytes ? map_ : nullptr;
    }

private:
    void Unmap() {
        if (map_)
            munmap(map_, mapped_);
        map_ = nullptr;
    }

    dev_t device_ = 0;
    ino_t inode_ = 0;
    uchar* map_ = nullptr;
    size_t mapped_ = 0;
};

[[noreturn]] void OutOfMemory() {
    _exit(kExitOutOfMemory);
}

void LimitMemory(long long bytes) {
    if (bytes <= 0)
        return;
    rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_AS, &limit);
}

// After each picture the worker gives back to the system all that it freed: a worker at rest holds no more than
// it did before its first picture, and fifteen of them, each between two pictures or early in a small one, do not
// each sit on the buffers of its last large one. Keeping up to 16 MB free for the next picture (as the worker did)
// saved no measurable time and held 80 to 100 MB more over fifteen workers at 10 % (bench/README.md).
void GiveBackMemory() {
    malloc_trim(0);
}

int Serve(const WorkerHooks& hooks) {
    Buffers buffers;
    std::vector<uchar> socketBuffer;
    QByteArray body;
    for (;;) {
        GiveBackMemory();
        if (socketBuffer.size() > (size_t(64) << 20))
            std::vector<uchar>().swap(socketBuffer);
        int received = -1;
        if (!Receive(&body, &received))
            return 0;
        const Descriptor picture(received);
        Reader job(body);
        if (job.MessageType() != Type::Job)
            return 2;
        const uint32_t number = job.U32();
        const bool wantPixels = job.U32() != 0;
        const QColor background = QColor::fromRgb(job.U32());
        const double dpiX = job.F64(), dpiY = job.F64();
        const QString name = job.Text();
        if (!job.ok() || picture.get() < 0)
            return 2;

        imaging::Decoded info;
        if (Failure stopped; hooks.beforeRead && hooks.beforeRead(name, picture.get(), &stopped))
            info.Refuse(stopped);
        else
            info = imaging::Inspect(picture.get(), dpiX, dpiY);
        // The engine found the kind where it found the failure; it travels as it was given.
        if (!Send(Writer(Type::Info)
                      .U32(number)
                      .I32(int32_t(info.failure))
                      .Text(info.error)
                      .I32(info.info.ownSize.width())
                      .I32(info.info.ownSize.height())
                      .Text(info.info.format)))
            return 0;
        if (!info.ok() || !wantPixels)
            continue;

        int bufferFd = -1;
        if (!Receive(&body, &bufferFd))
            return 0;
        const Descriptor buffer(bufferFd);
        Reader size(body);
        if (size.MessageType() != Type::Size || size.U32() != number)
            return 2;
        const int width = size.I32();
        const int height = size.I32();
        const uint32_t layout = size.U32();
        const uint32_t bufferId = size.U32();
        const QSize dst(width, height);
        if (!size.ok() || (layout != kRgb32 && layout != kBmpRows))
            return 2;
        if (dst.isEmpty())
            continue;
        // The picture lands straight in the buffer the pool reads it from; for the socket, in one kept here.
        const size_t rowBytes = RowBytes(dst.width(), layout);
        const size_t bytes = rowBytes * size_t(dst.height());
        uchar* pixels = nullptr;
        if (bufferId != 0) {
            pixels = buffer.get() >= 0 ? buffers.Map(buffer.get(), bytes) : nullptr;
        } else {
            if (socketBuffer.size() < bytes)
                socketBuffer.resize(bytes);
            pixels = socketBuffer.data();
        }
        imaging::Decoded d;
        if (!pixels) {
            d.Refuse(Failure{FailureKind::Internal, UI_TEXT("failures", "the pixels cannot be handed over, because the "
                                                                        "shared memory is missing.")});
        } else {
            QImage target(pixels, dst.width(), dst.height(), qsizetype(rowBytes), ImageFormat(layout));
            d = imaging::DecodeStretchedInto(picture.get(), target, background, dpiX, dpiY);
            if (d.ok() && d.image.constBits() != pixels)
                d.Refuse(Failure{FailureKind::Internal,
                                 texts::Fill(sentences::kNotStretchedTo,
                                             {std::to_string(dst.width()), std::to_string(dst.height())})});
        }
        Writer reply(Type::Pixels);
        reply.U32(number)
            .I32(int32_t(d.failure))
            .Text(d.error)
            .I32(dst.width())
            .I32(dst.height())
            .U32(uint32_t(bufferId == 0 ? Where::Inline : Where::SharedMemory));
        if (!Send(reply))
            return 0;
        if (d.ok() && bufferId == 0 && !WriteAll(kSocketFd, pixels, bytes))
            return 0;
    }
}

} // namespace

int RunWorker(int argc, char** argv, const WorkerHooks& hooks) {
    bool worker = false;
    long long memoryLimit = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--worker")
            worker = true;
        else if (arg.startsWith("--memory-limit="))
            memoryLimit = arg.mid(15).toLongLong();
    }
    struct stat st {};
    if (!worker || fstat(kSocketFd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
        std::fprintf(stderr,
                     "%s decodes pictures for Quavrel Thumbnailer, which starts it; it is not started by "
                     "hand.\n",
                     argc > 0 ? argv[0] : "quavrel-decoder");
        return 2;
    }
    // The pool may end without a word; its workers end with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The allocator's setting the pool started the worker with has been read; the readers see no environment.
    clearenv();
    if (getppid() == 1)
        return 0;
    // Whatever else the starting process left open is no business of a worker; the standard descriptors are the
    // pool's (nothing to read, nothing to print, and a pipe for messages, which the pool reads).
    for (int fd = 0; fd < kSocketFd; ++fd)
        if (fcntl(fd, F_GETFD) < 0)
            return 2;
    if (syscall(SYS_close_range, kSocketFd + 1, ~0U, 0) != 0)
        for (int fd = kSocketFd + 1; fd < 1024; ++fd)
            close(fd);
    LimitMemory(memoryLimit);
    // A crash leaves no core file behind, and no other process of the user may look into the worker.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &none);
    prctl(PR_SET_DUMPABLE, 0);
    std::set_new_handler(OutOfMemory);
    // A block of 4 MB or more (a progressive JPEG's coefficients, up to 30 MB for the largest photo; a huge
    // metafile's picture) is mapped on its own and unmapped when freed, so that fifteen workers do not each keep
    // the coefficients of the worst photo they have read. The pool starts the worker with the C library's
    // allocator asked to back such mappings with huge pages where the system allows them (madvise): 512 times
    // fewer page faults for the same bytes, which cut the whole export's processor time by about a sixth at 10 %.
    // Then nothing freed is kept between pictures (GiveBackMemory).
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_ARENA_MAX, 1);

    QString reason;
    if (!EnterSandbox(&reason, hooks.landlock)) {
        std::fprintf(stderr, "quavrel-decoder: %s\n", qPrintable(reason));
        return 3;
    }
    return Serve(hooks);
}

} // namespace decoding
