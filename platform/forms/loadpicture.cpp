// The load of one picture: the pool's helper reads the file and gives its pixels, at most a preview's size for a
// picture loaded for no size in particular (the selection page's preview), or at its drawing size when the
// look-ahead made it ready for the export run. The program's thread paints its windows while it waits.
#include "pictures_p.h"

#include "imaging.h"
#include "sentences.h"

#include <optional>

namespace forms {
using namespace detail;

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;
bool Picture::IsNothing() const {
    return !data;
}
int Picture::Width() const {
    return data ? data->ownSize.width() : 0;
}
int Picture::Height() const {
    return data ? data->ownSize.height() : 0;
}

QImage Picture::Data::At(QSize size, Failure* failure) const {
    if (size.isEmpty())
        return {};
    if (pixels.isNull()) {
        if (failure)
            *failure =
                noPixels ? noPixels : Failure{FailureKind::NoSize, UI_TEXT("failures", "the picture has no pixels.")};
        return {};
    }
    return pixels.size() == size ? pixels : imaging::Stretch(pixels, size);
}

namespace {

// A picture loaded for no size in particular keeps its pixels at its own size, or within this box when it is
// larger: enough for any preview, small enough to keep.
constexpr int kLoadedSide = 1024;

std::optional<QSize> LoadedSize(QSize own) {
    if (own.width() <= kLoadedSide && own.height() <= kLoadedSide)
        return own;
    return own.scaled(kLoadedSide, kLoadedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

bool detail::takeOutcome(const decoding::Outcome& outcome, Picture& out, Failure* failure) {
    // Loaded when the picture was read, pixels or not; the sizer's refusal stays with the picture.
    if (!outcome.ok() && outcome.failure != FailureKind::NoSize) {
        if (failure)
            *failure = Failure{outcome.failure, ss(outcome.reason)};
        return false;
    }
    auto data = std::make_shared<Picture::Data>();
    data->ownSize = outcome.ownSize;
    data->format = outcome.format;
    data->pixels = outcome.image;
    if (!outcome.ok())
        data->noPixels = Failure{outcome.failure, ss(outcome.reason)};
    out.data = std::move(data);
    return true;
}

decoding::Request detail::pictureRequest(const QString& hostPath, decoding::Sizer sizer, QColor background) {
    decoding::Request r;
    r.hostPath = hostPath;
    r.sizer = std::move(sizer);
    r.background = background;
    r.dpiX = screenDpiX();
    r.dpiY = screenDpiY();
    return r;
}

bool LoadPicture(const std::string& path, Picture& out, Failure* failure) {
    bool prepared = false;
    const bool loaded = takePreparedPicture(path, out, failure, &prepared);
    if (prepared)
        return loaded;
    const auto host = toHostPath(path);
    if (!host) {
        if (failure)
            *failure = Failure{FailureKind::CannotOpen, texts::Fill(sentences::kFileNotFound, {path})};
        return false;
    }
    decoding::Pool& pool = decoding::Pool::Shared();
    const std::shared_ptr<decoding::Job> job = pool.Submit(pictureRequest(
        *host, [](QSize own, QString*) { return LoadedSize(own); }, Qt::white));
    if (!pool.Done(job))
        waitPainting([&] { pool.Wait(job); });
    return takeOutcome(pool.Wait(job), out, failure);
}

} // namespace forms
