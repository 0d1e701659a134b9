// The look-ahead: the pictures of the export run are made ready ahead, read and stretched to their canvas size by
// the pool's helpers on the other cores while the program's thread makes and saves the thumbnails before them, and
// LoadPicture takes each when the run comes to it.
#include "pictures_p.h"

#include "ahead.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

namespace forms {
using namespace detail;

namespace {

// The pictures made ready ahead: those asked of the pool, in the order they will be loaded, and those still to be
// asked for. About two per worker are being read, so that every worker has the next one at hand; as many again
// may be ready and wait for their turn, so that the workers go on behind a picture that takes long, and few
// pictures wait in memory: one picture per worker may always be ahead, so that no worker waits for work (and a run
// of pictures each larger than the bound still goes on); beyond that, never more pixels than the bound: the rule of
// decoding::AheadBound, which the command line keeps to as well.
struct LookAhead {
    struct Entry {
        std::string path;
        std::shared_ptr<decoding::Job> job; // null: the path has no file on this machine
        // The bytes of the pixels asked for, set on the pool's thread once the picture's size is known; -1 before.
        decoding::AheadBound::Bytes bytes;
    };
    std::deque<Entry> onTheirWay;
    std::deque<std::string> toAsk;
    decoding::Sizer sizer;
    QColor background;
    decoding::AheadBound bound;

    // What a picture asked for still has to be counted as: its pixels once they or their size are known.
    qint64 Counted(const Entry& e) {
        if (!e.job)
            return 0;
        return bound.Counted(decoding::Pool::Shared(), e.job, e.bytes);
    }
    void Noted(const Entry& e) { bound.Note(e.bytes->load()); }

    void TopUp() {
        decoding::Pool& pool = decoding::Pool::Shared();
        const size_t reading = size_t(2 * pool.Workers());
        size_t unread = size_t(std::count_if(onTheirWay.begin(), onTheirWay.end(),
                                             [&](const Entry& e) { return !pool.Done(e.job); }));
        bound.SetBytesAtMost(hooks().bytesAheadAtMost);
        qint64 held = 0;
        for (const Entry& e : onTheirWay)
            held += Counted(e);
        const qint64 next = bound.Next();
        while (unread < reading && onTheirWay.size() < 2 * reading && !toAsk.empty() &&
               bound.MayAskAnother(onTheirWay.size(), size_t(pool.Workers()), held)) {
            Entry e{std::move(toAsk.front()), nullptr, decoding::AheadBound::Unknown()};
            toAsk.pop_front();
            if (const auto host = toHostPath(e.path)) {
                decoding::Request request = pictureRequest(*host, sizer, background);
                // Made ahead for a canvas that is then saved: in the rows of the file, so that nothing converts them.
                request.layout = decoding::Layout::BmpRows;
                decoding::AheadBound::Count(request, e.bytes);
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
    void Clear() {
        // Pictures no longer wanted are not read; those being read are dropped when they are done.
        for (const Entry& e : onTheirWay)
            if (e.job)
                decoding::Pool::Shared().Cancel(e.job);
        onTheirWay.clear();
        toAsk.clear();
        sizer = {};
        bound.Forget();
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
            *refusal = QString::fromUtf8(UI_TEXT("failures", "the picture gets no thumbnail at the size chosen."));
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
    return decoding::AheadBound(hooks().bytesAheadAtMost).BytesAtMost();
}
void SetBytesHeldAheadAtMost(long long bytes) {
    hooks().bytesAheadAtMost = bytes;
}
} // namespace Testing

} // namespace forms
