// The worker: started by the pool with its socket and its pixel memory, it limits its own memory, enters the
// sandbox before it reads anything, then reads, decodes and stretches one picture after another as asked.
#include "worker.h"

#include "imaging.h"
#include "pool.h"
#include "protocol.h"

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
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// The pool's shared buffers this worker was given, by number. A few stay mapped (the pool hands the same ones
// round); the others keep only their descriptor.
class Buffers {
public:
    void Add(uint32_t id, int fd) {
        Forget(id);
        entries_.push_back({id, fd, nullptr, 0});
    }
    // The buffer, mapped with at least `bytes`; null when the worker does not have it or it is too small.
    uchar* Map(uint32_t id, size_t bytes) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
        if (it == entries_.end())
            return nullptr;
        Entry e = *it;
        entries_.erase(it);
        if (e.mapped < bytes) {
            if (e.map)
                munmap(e.map, e.mapped);
            e.map = nullptr;
            e.mapped = 0;
            struct stat st {};
            if (fstat(e.fd, &st) == 0 && size_t(st.st_size) >= bytes) {
                void* p = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, e.fd, 0);
                if (p != MAP_FAILED) {
                    e.map = static_cast<uchar*>(p);
                    e.mapped = size_t(st.st_size);
                }
            }
        }
        entries_.insert(entries_.begin(), e); // most recently used first
        int mapped = 0;
        for (Entry& other : entries_)
            if (other.map && ++mapped > kMapped) {
                munmap(other.map, other.mapped);
                other.map = nullptr;
                other.mapped = 0;
            }
        return e.mapped >= bytes ? e.map : nullptr;
    }

private:
    static constexpr int kMapped = 3;
    struct Entry {
        uint32_t id;
        int fd;
        uchar* map;
        size_t mapped;
    };
    void Forget(uint32_t id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                if (it->map)
                    munmap(it->map, it->mapped);
                close(it->fd);
                entries_.erase(it);
                return;
            }
    }
    std::vector<Entry> entries_;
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

int Serve(const WorkerHooks& hooks) {
    Buffers buffers;
    std::vector<uchar> socketBuffer;
    QByteArray body;
    while (Receive(&body)) {
        Reader job(body);
        if (job.MessageType() != Type::Job)
            return 2;
        const bool wantPixels = job.U32() != 0;
        const QColor background = QColor::fromRgb(job.U32());
        const double dpiX = job.F64(), dpiY = job.F64();
        const QString path = job.Text();
        if (!job.ok())
            return 2;

        imaging::Decoded info;
        if (Failure stopped; hooks.beforeRead && hooks.beforeRead(path, &stopped))
            info.Refuse(stopped);
        else
            info = imaging::Inspect(path, dpiX, dpiY);
        // The engine found the kind where it found the failure; it travels as it was given.
        if (!Send(Writer(Type::Info)
                      .I32(int32_t(info.failure))
                      .Text(info.error)
                      .I32(info.info.ownSize.width())
                      .I32(info.info.ownSize.height())
                      .Text(info.info.format)))
            return 0;
        if (!info.ok() || !wantPixels)
            continue;

        int fd = -1;
        if (!Receive(&body, &fd))
            return 0;
        Reader size(body);
        if (size.MessageType() != Type::Size)
            return 2;
        const int width = size.I32();
        const int height = size.I32();
        const uint32_t layout = size.U32();
        const uint32_t bufferId = size.U32();
        const QSize dst(width, height);
        if (!size.ok() || (layout != kRgb32 && layout != kBmpRows))
            return 2;
        if (fd >= 0)
            buffers.Add(bufferId, fd);
        if (dst.isEmpty())
            continue;
        // The picture lands straight in the buffer the pool reads it from; for the socket, in one kept here.
        const size_t rowBytes = RowBytes(dst.width(), layout);
        const size_t bytes = rowBytes * size_t(dst.height());
        uchar* pixels = nullptr;
        if (bufferId != 0) {
            pixels = buffers.Map(bufferId, bytes);
        } else {
            if (socketBuffer.size() < bytes)
                socketBuffer.resize(bytes);
            pixels = socketBuffer.data();
        }
        imaging::Decoded d;
        if (!pixels) {
            d.Refuse(Failure{FailureKind::Internal, "The pixels cannot be handed over: the shared memory is missing."});
        } else {
            QImage target(pixels, dst.width(), dst.height(), qsizetype(rowBytes), ImageFormat(layout));
            d = imaging::DecodeStretchedInto(path, target, background, dpiX, dpiY);
            if (d.ok() && d.image.constBits() != pixels)
                d.Refuse(Failure{FailureKind::Internal,
                                 QStringLiteral("The picture could not be stretched to %1 x %2 pixels.")
                                     .arg(dst.width())
                                     .arg(dst.height())
                                     .toStdString()});
        }
        Writer reply(Type::Pixels);
        reply.I32(int32_t(d.failure))
            .Text(d.error)
            .I32(dst.width())
            .I32(dst.height())
            .U32(uint32_t(bufferId == 0 ? Where::Inline : Where::SharedMemory));
        if (!Send(reply))
            return 0;
        if (d.ok() && bufferId == 0 && !WriteAll(kSocketFd, pixels, bytes))
            return 0;
    }
    return 0;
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
    if (getppid() == 1)
        return 0;
    // Whatever else the starting process left open is no business of a worker.
    for (int fd = kSocketFd + 1; fd < 1024; ++fd)
        close(fd);
    LimitMemory(memoryLimit);
    std::set_new_handler(OutOfMemory);
    // The worker lives long and decodes picture after picture: freed buffers stay with it for the next one,
    // instead of going back to the kernel and being faulted in again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20); // the most glibc takes
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_ARENA_MAX, 1);

    QString reason;
    if (!EnterSandbox(&reason)) {
        std::fprintf(stderr, "quavrel-decoder: %s\n", qPrintable(reason));
        return 3;
    }
    return Serve(hooks);
}

} // namespace decoding
