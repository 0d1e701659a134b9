// The look-ahead: the pictures of the export run are made ready ahead, read and stretched to their canvas size by
// the pool's helpers on the other cores while the program's thread makes and saves the thumbnails before them, and
// LoadPicture takes each when the run comes to it.
#include "pictures_p.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

namespace forms {
using namespace detail;

namespace {

// The pixels the pictures made ready ahead may hold at once, on their way and ready together. Each picture of a run
// of photos can take several megabytes at its canvas size; without a bound the helpers of a many-core machine would
// fill the memory with thumbnails waiting for their turn. At 64 MB an export of photos at 50 % on 15 cores took a
// quarter longer than without a bound; at 128 MB it is as fast, with less than two thirds of the memory.
constexpr qint64 kBytesAheadAtMost = qint64(128) << 20;

qint64 BytesAheadAtMost() {
    return hooks().bytesAheadAtMost > 0 ? hooks().bytesAheadAtMost : kBytesAheadAtMost;
}

// The bytes of a picture made ready at `size` in the rows of a BMP file (each padded to four bytes).
qint64 BmpRowsBytes(QSize size) {
    return (qint64(size.width()) * 3 + 3) / 4 * 4 * size.height();
}

// The pictures made ready ahead: those asked of the pool, in the order they will be loaded, and those still to be
// asked for. About two per worker are being read, so that every worker has the next one at hand; as many again
// may be ready and wait for their turn, so that the workers go on behind a picture that takes long, and few
// pictures wait in memory: one picture per worker may always be ahead, so that no worker waits for work (and a run
// of pictures each larger than the bound still goes on); beyond that, never more pixels than the bound.
// A picture's pixels are known once its helper has read its size; until then it counts as much as the largest
// picture of the run so far, or as the whole bound before any size is known. A picture larger than every one before
// it can therefore take what is held past the bound by as much as it is larger.
struct LookAhead {
    struct Entry {
        std::string path;
        std::shared_ptr<decoding::Job> job; // null: the path has no file on this machine
        // The bytes of the pixels asked for, set on the pool's thread once the picture's size is known; -1 before.
        std::shared_ptr<std::atomic<qint64>> bytes;
    };
    std::deque<Entry> onTheirWay;
    std::deque<std::string> toAsk;
    decoding::Sizer sizer;
    QColor background;
    qint64 largest = 0; // the most bytes a picture of this run has taken so far

    // What a picture asked for still has to be counted as: its pixels once they or their size are known.
    qint64 Counted(const Entry& e) {
        if (!e.job)
            return 0;
        decoding::Pool& pool = decoding::Pool::Shared();
        const qint64 known = pool.Done(e.job) ? pool.Wait(e.job).image.sizeInBytes() : e.bytes->load();
        largest = std::max(largest, known);
        return known >= 0 ? known : largest > 0 ? largest : BytesAheadAtMost();
    }
    void Noted(const Entry& e) { largest = std::max(largest, e.bytes->load()); }

    void TopUp() {
        decoding::Pool& pool = decoding::Pool::Shared();
        const size_t reading = size_t(2 * pool.Workers());
        size_t unread = size_t(std::count_if(onTheirWay.begin(), onTheirWay.end(),
                                             [&](const Entry& e) { return !pool.Done(e.job); }));
        qint64 held = 0;
        for (const Entry& e : onTheirWay)
            held += Counted(e);
        // The next picture counts as the largest so far; when no size is known yet, as the whole bound.
        const qint64 next = largest > 0 ? largest : BytesAheadAtMost();
        const size_t everyWorker = size_t(pool.Workers());
        while (unread < reading && onTheirWay.size() < 2 * reading && !toAsk.empty() &&
               (onTheirWay.size() < everyWorker || held + next <= BytesAheadAtMost())) {
            Entry e{std::move(toAsk.front()), nullptr, std::make_shared<std::atomic<qint64>>(-1)};
            toAsk.pop_front();
            if (const auto host = toHostPath(e.path)) {
                decoding::Request request = pictureRequest(*host, CountingSizer(e.bytes), background);
                // Made ahead for a canvas that is then saved: in the rows of the file, so that nothing converts them.
                request.layout = decoding::Layout::BmpRows;
                e.job = pool.Submit(std::move(request));
                ++unread;
                held += next;
            }
            onTheirWay.push_back(std::move(e));
        }
        if (hooks().lookAheadHook) {
            std::vector<std::string> paths;
            for (const Entry& e : onTheirWay)
                if (e.job)
                    paths.push_back(e.path);
            hooks().lookAheadHook(paths);
        }
    }
    // The run's sizer, noting the bytes of the pixels it asks for.
    decoding::Sizer CountingSizer(std::shared_ptr<std::atomic<qint64>> bytes) const {
        return [sizer = sizer, bytes = std::move(bytes)](QSize own, QString* refusal) -> std::optional<QSize> {
            std::optional<QSize> size = sizer(own, refusal);
            bytes->store(size ? BmpRowsBytes(*size) : 0);
            return size;
        };
    }
    void Clear() {
        // Pictures no longer wanted are not read; those being read are dropped when they are done.
        for (const Entry& e : onTheirWay)
            if (e.job)
                decoding::Pool::Shared().Cancel(e.job);
        onTheirWay.clear();
        toAsk.clear();
        sizer = {};
        largest = 0;
    }
};

LookAhead& lookAhead() {
    static LookAhead ahead;
    return ahead;
}

} // namespace

void forgetPreparedPictures() {
    lookAhead().Clear();
}

void ForgetPreparedPictures() {
    forgetPreparedPictures();
}

void PreparePictures(const std::vector<std::string>& paths, DrawingSize drawingSize, Color background) {
    LookAhead& ahead = lookAhead();
    ahead.Clear();
    ahead.toAsk.assign(paths.begin(), paths.end());
    ahead.background = qcolor(background, nullptr);
    ahead.sizer = [drawingSize = std::move(drawingSize)](QSize own, QString* refusal) -> std::optional<QSize> {
        const auto size = drawingSize ? drawingSize(own.width(), own.height()) : std::nullopt;
        if (!size) {
            *refusal = QStringLiteral("the picture gets no thumbnail at the size chosen.");
            return std::nullopt;
        }
        return QSize(size->first, size->second);
    };
    ahead.TopUp();
}

bool detail::takePreparedPicture(const std::string& path, Picture& out, Failure* failure, bool* prepared) {
    *prepared = false;
    LookAhead& ahead = lookAhead();
    if (!ahead.onTheirWay.empty() && ahead.onTheirWay.front().path == path) {
        LookAhead::Entry e = std::move(ahead.onTheirWay.front());
        ahead.onTheirWay.pop_front();
        // Its size, when its helper has read it already, tells what the next pictures may take.
        ahead.Noted(e);
        ahead.TopUp();
        if (e.job) {
            *prepared = true;
            // While this picture is read, each one done makes room for another to be asked for; the windows paint.
            decoding::Pool& pool = decoding::Pool::Shared();
            while (!pool.Done(e.job)) {
                bool thisOne = false;
                waitPainting([&] { thisOne = pool.WaitForThisOrAnother(e.job); });
                if (!thisOne)
                    ahead.TopUp();
            }
            ahead.Noted(e);
            return takeOutcome(pool.Wait(e.job), out, failure);
        }
    } else if (!ahead.onTheirWay.empty()) {
        ahead.Clear();
    }
    return false;
}

namespace Testing {
void SetLookAheadHook(std::function<void(const std::vector<std::string>&)> hook) {
    hooks().lookAheadHook = std::move(hook);
}
long long BytesHeldAheadAtMost() {
    return BytesAheadAtMost();
}
void SetBytesHeldAheadAtMost(long long bytes) {
    hooks().bytesAheadAtMost = bytes;
}
} // namespace Testing

} // namespace forms
