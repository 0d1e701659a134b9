// The look-ahead: the pictures of the export run are made ready ahead, read and stretched to their canvas size by
// the pool's helpers on the other cores while the program's thread makes and saves the thumbnails before them, and
// LoadPicture takes each when the run comes to it.
#include "pictures_p.h"

#include <algorithm>
#include <deque>

namespace forms {
using namespace detail;

namespace {

// The pictures made ready ahead: those asked of the pool, in the order they will be loaded, and those still to be
// asked for. About two per worker are being read, so that every worker has the next one at hand; as many again
// may be ready and wait for their turn, so that the workers go on behind a picture that takes long, and few
// pictures wait in memory.
struct LookAhead {
    struct Entry {
        std::string path;
        std::shared_ptr<decoding::Job> job; // null: the path has no file on this machine
    };
    std::deque<Entry> onTheirWay;
    std::deque<std::string> toAsk;
    decoding::Sizer sizer;
    QColor background;

    void TopUp() {
        decoding::Pool& pool = decoding::Pool::Shared();
        const size_t reading = size_t(2 * pool.Workers());
        size_t unread = size_t(std::count_if(onTheirWay.begin(), onTheirWay.end(),
                                             [&](const Entry& e) { return !pool.Done(e.job); }));
        while (unread < reading && onTheirWay.size() < 2 * reading && !toAsk.empty()) {
            Entry e{std::move(toAsk.front()), nullptr};
            toAsk.pop_front();
            if (const auto host = toHostPath(e.path)) {
                decoding::Request request = pictureRequest(*host, sizer, background);
                // Made ahead for a canvas that is then saved: in the rows of the file, so that nothing converts them.
                request.layout = decoding::Layout::BmpRows;
                e.job = pool.Submit(std::move(request));
                ++unread;
            }
            onTheirWay.push_back(std::move(e));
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
            *refusal = QStringLiteral("The picture gets no thumbnail at the size chosen.");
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
            return takeOutcome(pool.Wait(e.job), out, failure);
        }
    } else if (!ahead.onTheirWay.empty()) {
        ahead.Clear();
    }
    return false;
}

} // namespace forms
