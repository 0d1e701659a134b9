// The pool's protocol client (client.h): the messages of one picture to a helper and its answers back, read within
// the picture's time limits, and the sealed shared memory its pixels come in. Nothing a helper says is believed
// before protocol.h's parsers have checked it against the question asked.
#include "client.h"

#include "protocol.h"
#include "reasons.h"

#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace decoding {
namespace {

using namespace protocol;
using Clock = std::chrono::steady_clock;

// The largest canvas a worker is asked to fill: the size of the largest image this program holds.
qint64 MaxPixelBytes() {
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

} // namespace

// Shared memory for the pixels of one picture: a memfd that this process maps and hands to a helper. A thumbnail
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

namespace {

// How long a worker may take over one picture: its processor time, which a loaded machine does not stretch, and
// a wall-clock time well above it, for a worker that stops without using the processor.
struct Budget {
    Clock::time_point wallEnd;
    double cpuLimit = 0; // seconds
    double cpuAtStart = 0;
};

// Late: past the wall-clock limit; Spent: past the processor time.
enum class Got { Ok, Closed, Late, Spent };

// Sends a message, with a descriptor for the helper when `fd` is not -1.
bool Send(HelperProcess& helper, const Writer& message, int fd = -1) {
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
        while ((put = sendmsg(helper.socket(), &msg, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
        }
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    while (n > 0) {
        const ssize_t put = ::send(helper.socket(), p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// Reads from the socket until `n` bytes are there, reading the helper's messages meanwhile.
Got ReadExactly(HelperProcess& helper, void* to, size_t n, const Budget& budget) {
    auto* p = static_cast<char*>(to);
    const auto started = Clock::now();
    while (n > 0) {
        const auto now = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(budget.wallEnd - now).count();
        if (left <= 0)
            return Got::Late;
        // The processor time is looked at once the answer is a moment late; several threads can use it faster
        // than the clock runs.
        if (now - started > std::chrono::milliseconds(200) && helper.CpuSeconds() - budget.cpuAtStart > budget.cpuLimit)
            return Got::Spent;
        const int messages = helper.messagesPipe();
        pollfd fds[2] = {{helper.socket(), POLLIN, 0}, {messages, POLLIN, 0}};
        const int ready = poll(fds, messages >= 0 ? 2 : 1, int(std::min<long long>(left, 200)));
        if (ready < 0 && errno != EINTR)
            return Got::Closed;
        if (ready <= 0)
            continue;
        if (messages >= 0 && fds[1].revents != 0)
            helper.TakeMessages();
        if (fds[0].revents == 0)
            continue;
        const ssize_t got = ::recv(helper.socket(), p, n, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return Got::Closed;
        p += got;
        n -= size_t(got);
    }
    return Got::Ok;
}

Got Receive(HelperProcess& helper, QByteArray* body, const Budget& budget) {
    uint32_t n = 0;
    Got got = ReadExactly(helper, &n, 4, budget);
    if (got != Got::Ok)
        return got;
    if (n > kMaxMessage)
        return Got::Closed;
    body->resize(qsizetype(n));
    return ReadExactly(helper, body->data(), n, budget);
}

// Whether the helper has said something that no question asked for.
bool Unasked(const HelperProcess& helper) {
    pollfd fd{helper.socket(), POLLIN, 0};
    return helper.socket() >= 0 && poll(&fd, 1, 0) > 0;
}

// A helper that said what it was not asked is not believed any further.
Try Unbelievable() {
    return {Failed(FailureKind::ReaderCrashed, ReasonFor(FailureKind::ReaderCrashed)), true};
}

// How a helper that stopped answering ended, as the outcome of the picture it was on.
Try Ended(HelperProcess& helper, Got got, const std::function<bool()>& ending) {
    if (got == Got::Late || got == Got::Spent) {
        helper.Stop();
        // A helper that used up its processor time would use it up again; one that sat still may have been held
        // up by something else.
        return {Failed(FailureKind::TimedOut, ReasonFor(FailureKind::TimedOut)), got == Got::Late};
    }
    const bool stoppingNow = ending();
    const int status = helper.Stop(false);
    if (stoppingNow)
        return {
            Failed(FailureKind::Internal,
                   QString::fromUtf8(UI_TEXT("failures", "the picture was not read, because the program is ending.")))};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory)
        return {Failed(FailureKind::OutOfMemory, ReasonFor(FailureKind::OutOfMemory))};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return {Failed(
            FailureKind::Internal,
            QString::fromUtf8(UI_TEXT(
                "failures", "the pictures cannot be read, because the decoding program cannot shut itself off.")))};
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !helper.killedByUs())
        return {Failed(FailureKind::ReaderCrashed,
                       QString::fromUtf8(
                           UI_TEXT("failures", "the reader was ended from outside while it read this picture."))),
                true};
    return {Failed(FailureKind::ReaderCrashed, ReasonFor(FailureKind::ReaderCrashed)), true};
}

// The largest thumbnail a worker is asked to fill, in bytes; no product here can overflow.
bool FitsInPixelLimit(QSize size, uint32_t layout) {
    if (size.width() < 1 || size.height() < 1)
        return false;
    qint64 bytes = 0;
    return !__builtin_mul_overflow(qint64(RowBytes(size.width(), layout)), qint64(size.height()), &bytes) &&
           bytes <= MaxPixelBytes();
}

// Sends the job to the helper, started first when it does not run; nullopt once it is sent, or how the try ended.
// A helper that ended while it had nothing to do, or that spoke unasked meanwhile, is replaced before the picture is
// blamed on it.
std::optional<Try> SendJob(HelperProcess& helper, const Request& request, uint32_t number, int fd,
                           const QString& name) {
    Writer job(Type::Job);
    job.U32(number)
        .U32(request.sizer ? 1 : 0)
        .U32(request.background.rgb())
        .F64(request.dpiX)
        .F64(request.dpiY)
        .Text(name);
    QString reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (helper.Running() && Unasked(helper))
            helper.Stop();
        if (!helper.Running() && !helper.Start(&reason))
            return Try{Failed(FailureKind::Internal, reason)};
        if (Send(helper, job, fd))
            return std::nullopt;
        helper.Stop();
    }
    return Try{
        Failed(FailureKind::Internal,
               QString::fromUtf8(UI_TEXT(
                   "failures", "the pictures cannot be read, because the decoding program does not take requests.")))};
}

// The size the sizer chooses for the picture's own size, or nullopt with why not in `refusal` (and TooLarge in
// `failure` for a thumbnail past the limit). The sizer's time is not the helper's.
std::optional<QSize> WantedSize(const Request& request, QSize ownSize, uint32_t layout, Budget& budget,
                                QString* refusal, FailureKind* failure) {
    const auto asked = Clock::now();
    std::optional<QSize> size = request.sizer(ownSize, refusal);
    budget.wallEnd += Clock::now() - asked;
    if (size && (size->width() < 1 || size->height() < 1)) {
        size.reset();
        *refusal = QString::fromUtf8(UI_TEXT("failures", "the thumbnail would have no pixels."));
    }
    if (size && !FitsInPixelLimit(*size, layout)) {
        *refusal = QString::fromStdString(texts::Fill(sentences::kThumbnailTooLarge,
                                                      {std::to_string(size->width()), std::to_string(size->height())}));
        size.reset();
        *failure = FailureKind::TooLarge;
    }
    return size;
}

// Where the helper is to put the pixels: a shared buffer, or memory of this process's own when the pixels come on
// the socket. Neither when no memory can be had, and then why in `refusal` and `failure`.
struct Canvas {
    PixelBuffer* buffer = nullptr;
    QImage image;
    bool made() const { return buffer || !image.isNull(); }
};

Canvas MakeCanvas(BufferStore& buffers, bool inlinePixels, QSize size, uint32_t layout, QString* refusal,
                  FailureKind* failure) {
    const size_t bytes = PictureBytes(size, layout);
    Canvas canvas;
    int bufferError = 0;
    if (!inlinePixels)
        canvas.buffer = buffers.Take(bytes, &bufferError);
    // Shared memory counts against the limit of a file's size (ulimit -f); past it the pixels come on the socket,
    // into memory of this process's own, and the thumbnail's own write gives the reason if it is too large.
    if (!canvas.buffer && (inlinePixels || bufferError == EFBIG)) {
        canvas.image = QImage(size, ImageFormat(layout));
        if (canvas.image.isNull() || size_t(canvas.image.sizeInBytes()) != bytes)
            bufferError = ENOMEM;
    }
    if (!canvas.made()) {
        *failure = bufferError == EMFILE || bufferError == ENFILE ? FailureKind::Internal : FailureKind::OutOfMemory;
        *refusal = NoResource(bufferError != 0 ? bufferError : ENOMEM, UI_TEXT("failures", "the thumbnail"));
    }
    return canvas;
}

// Asks the helper, which has said the picture's kind and own size (`outcome`), for its pixels at the size chosen, and
// receives them; or tells it that none are wanted after all.
Try ReceivePixels(HelperProcess& helper, const Request& request, uint32_t number, Budget& budget, Outcome outcome,
                  BufferStore& buffers, const std::function<bool()>& ending) {
    const uint32_t layout = WireLayout(request.layout);
    QString refusal;
    std::optional<QSize> size = WantedSize(request, outcome.ownSize, layout, budget, &refusal, &outcome.failure);
    Canvas canvas;
    if (size &&
        !(canvas = MakeCanvas(buffers, helper.inlinePixels(), *size, layout, &refusal, &outcome.failure)).made())
        size.reset();
    if (!size) {
        if (!Send(helper, Writer(Type::Size).U32(number).I32(0).I32(0).U32(0).U32(0)))
            helper.Stop();
        if (outcome.failure == FailureKind::None && !refusal.isEmpty())
            outcome.failure = FailureKind::NoSize;
        outcome.reason = refusal;
        return {outcome};
    }
    // The image over the buffer gives the buffer back whichever way this ends.
    const bool shared = canvas.buffer != nullptr;
    QImage image = shared ? buffers.Image(canvas.buffer, *size, layout) : std::move(canvas.image);
    if (!Send(helper,
              Writer(Type::Size)
                  .U32(number)
                  .I32(size->width())
                  .I32(size->height())
                  .U32(layout)
                  .U32(shared ? canvas.buffer->id : 0),
              shared ? canvas.buffer->fd : -1))
        return Ended(helper, Got::Closed, ending);
    QByteArray body;
    if (const Got got = Receive(helper, &body, budget); got != Got::Ok)
        return Ended(helper, got, ending);
    PixelsReply pixels;
    if (!ParsePixels(body, number, *size, shared, &pixels))
        return Unbelievable();
    if (pixels.failure != FailureKind::None) {
        outcome.failure = pixels.failure;
        outcome.reason = pixels.reason;
        return {outcome};
    }
    if (pixels.where == Where::Inline) {
        const size_t bytes = PictureBytes(*size, layout);
        if (const Got r = ReadExactly(helper, image.bits(), bytes, budget); r != Got::Ok)
            return Ended(helper, r, ending);
    }
    outcome.image = std::move(image);
    return {outcome};
}

} // namespace

Client::Client(int timeLimitMs, int wallLimitMs, std::size_t buffersKept, std::function<bool()> ending)
    : buffers_(std::make_shared<BufferStore>(buffersKept)), timeLimitMs_(timeLimitMs), wallLimitMs_(wallLimitMs),
      ending_(std::move(ending)) {}

Client::~Client() = default;

Try Client::DecodeOnce(HelperProcess& helper, const Request& request, int fd, const QString& name) {
    const uint32_t number = ++jobNumbers_;
    if (std::optional<Try> unsent = SendJob(helper, request, number, fd, name))
        return *unsent;
    Budget budget;
    budget.cpuLimit = std::max(1, timeLimitMs_) / 1000.0;
    budget.cpuAtStart = helper.CpuSeconds();
    budget.wallEnd = Clock::now() + std::chrono::milliseconds(std::max(1, wallLimitMs_));
    QByteArray body;
    if (const Got got = Receive(helper, &body, budget); got != Got::Ok)
        return Ended(helper, got, ending_);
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
    return ReceivePixels(helper, request, number, budget, std::move(outcome), *buffers_, ending_);
}

} // namespace decoding
