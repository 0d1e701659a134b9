// Inspect and Decode: the kind of picture by its content and the hand-over to the format readers.
#include "internal.h"
#include "stretchrows.h"

#include "files/hosttext.h"

#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace imaging::detail {

Kind Sniff(const QByteArray& head) {
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    const qint64 n = head.size();
    if (n == 0)
        return Kind::Empty;
    auto starts = [&](const char* magic, qint64 len) { return n >= len && std::memcmp(d, magic, size_t(len)) == 0; };
    if (starts("\xff\xd8\xff", 3))
        return Kind::Jpeg;
    if (starts("BM", 2) && n >= 18) {
        // OS/2 1.x (12), OS/2 2.x (16 to 64), Windows (40, 52, 56) and the V4 and V5 headers (108, 124).
        const uint32_t header = Le32(d + 14);
        if (header == 12 || (header >= 16 && header <= 64) || header == 108 || header == 124)
            return Kind::Bmp;
    }
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return Kind::Gif;
    if (starts("\0\0\1\0", 4))
        return Kind::Ico;
    if (starts("\xd7\xcd\xc6\x9a", 4))
        return Kind::Wmf;
    if (n >= 6 && (Le16(d) == 1 || Le16(d) == 2) && Le16(d + 2) == 9 &&
        (Le16(d + 4) == 0x0100 || Le16(d + 4) == 0x0300))
        return Kind::Wmf;
    if (n >= 44 && Le32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0)
        return Kind::Emf;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    bool text = true;
    for (qint64 i = 0; i < n && text; ++i)
        text = d[i] >= 0x20 || d[i] == '\t' || d[i] == '\n' || d[i] == '\r' || d[i] == '\f';
    return text ? Kind::Text : Kind::Unknown;
}

namespace {

// Files other than JPEG are read whole; none of the kinds they can be needs more than this to hold its pixels.
constexpr qint64 kMaxFileBytes = 640LL * 1024 * 1024;

Failure KindError(Kind kind) {
    switch (kind) {
    case Kind::Empty:
        return Refused(FailureKind::NotAPicture, UI_TEXT("failures", "the file is empty."));
    case Kind::Emf:
        return Unsupported(UI_TEXT("failures", "an enhanced metafile (EMF)"));
    case Kind::Png:
        return Unsupported(UI_TEXT("failures", "a PNG picture"));
    case Kind::Text:
        return Refused(FailureKind::NotAPicture, UI_TEXT("failures", "the file is not a picture (it holds text)."));
    default:
        return Refused(FailureKind::NotAPicture,
                       UI_TEXT("failures", "the file is not a picture of a kind this program reads (JPEG, BMP, GIF, "
                                           "icon or metafile)."));
    }
}

// Finds the kind of an opened file from its start; false with the reason set when it is none of the five. The
// QFile reads over the caller's descriptor, from the start of the file, and leaves the descriptor open.
bool Classify(int fd, QFile& file, Kind* kind, Decoded* result) {
    if (lseek(fd, 0, SEEK_SET) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        result->Refuse(OpenFailure(errno));
        return false;
    }
    *kind = Sniff(file.peek(512));
    if (*kind == Kind::Jpeg || *kind == Kind::Bmp || *kind == Kind::Gif || *kind == Kind::Ico || *kind == Kind::Wmf)
        return true;
    result->Refuse(KindError(*kind));
    return false;
}

// A file opened by its path for the calls that take one; closed with it.
class PathFile {
public:
    explicit PathFile(const QString& hostPath)
        : fd_(open(files::HostBytes(hostPath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~PathFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    PathFile(const PathFile&) = delete;
    PathFile& operator=(const PathFile&) = delete;
    // The descriptor, or -1 with the reason in `result`.
    int Fd(Decoded* result) const {
        if (fd_ < 0)
            result->Refuse(OpenFailure(errno_));
        return fd_;
    }

private:
    int fd_;
    int errno_ = errno;
};

bool ReadAll(QFile& file, QByteArray* data, Decoded* result) {
    if (file.size() > kMaxFileBytes) {
        result->Refuse(Refused(FailureKind::TooLarge, sentences::kFileTooLarge, {QString::number(file.size() >> 20)}));
        return false;
    }
    *data = file.readAll();
    if (data->size() != file.size()) {
        result->Refuse(Refused(FailureKind::CannotOpen, sentences::kFileUnreadable, {file.errorString()}));
        return false;
    }
    return true;
}

} // namespace
} // namespace imaging::detail

namespace imaging {

using namespace detail;

Decoded Inspect(int fd, double screenDpiX, double screenDpiY) {
    Decoded result;
    QFile file;
    Kind kind = Kind::Unknown;
    if (!Classify(fd, file, &kind, &result))
        return result;
    if (kind == Kind::Jpeg)
        return InspectJpeg(fd);
    QByteArray data;
    if (kind == Kind::Bmp || kind == Kind::Gif)
        data = file.read(64 * 1024); // the headers are all at the start
    else if (!ReadAll(file, &data, &result))
        return result;
    if (kind == Kind::Wmf)
        return InspectWmf(data, screenDpiX, screenDpiY);
    return InspectQt(kind, data);
}

Decoded Inspect(const QString& hostPath, double screenDpiX, double screenDpiY) {
    Decoded result;
    const PathFile file(hostPath);
    const int fd = file.Fd(&result);
    return fd < 0 ? result : Inspect(fd, screenDpiX, screenDpiY);
}

namespace {
// The decode of a file whose kind is already known from its content.
Decoded DecodeKind(int fd, QFile& file, Kind kind, QSize needed, QColor background, double screenDpiX,
                   double screenDpiY) {
    if (kind == Kind::Jpeg)
        return DecodeJpeg(fd, needed);
    Decoded result;
    QByteArray data;
    if (!ReadAll(file, &data, &result))
        return result;
    if (kind == Kind::Wmf)
        return DecodeWmf(data, needed, background, screenDpiX, screenDpiY);
    return DecodeQt(kind, data, background);
}

Decoded DecodeStretchedTo(int fd, QSize dst, QColor background, double screenDpiX, double screenDpiY,
                          QImage* into) {
    Decoded result;
    if (dst.isEmpty()) {
        result.Refuse(Refused(FailureKind::NoSize, UI_TEXT("failures", "the thumbnail has no size.")));
        return result;
    }
    if (const QString refused = CanvasRefusal(dst); !refused.isEmpty()) {
        result.Refuse(Refused(FailureKind::TooLarge, refused));
        return result;
    }
    QFile file;
    Kind kind = Kind::Unknown;
    if (!Classify(fd, file, &kind, &result))
        return result;
    if (kind == Kind::Jpeg) {
        file.close();
        return DecodeJpegStretched(fd, dst, into);
    }
    // The kind is known already: the file is not classified a second time.
    result = DecodeKind(fd, file, kind, dst, background, screenDpiX, screenDpiY);
    if (result.ok() && result.image.size() != dst) {
        Failure failure;
        // Straight into the caller's pixels where it gave them, rather than copied there afterwards.
        result.image = StretchExtent(result.image, result.extent, dst, &failure, into);
        result.extent = dst;
        if (result.image.isNull())
            result.Refuse(failure ? failure : NoMemoryToStretch());
    }
    return result;
}
} // namespace

Decoded Decode(const QString& hostPath, QSize needed, QColor background, double screenDpiX, double screenDpiY) {
    Decoded result;
    const PathFile path(hostPath);
    const int fd = path.Fd(&result);
    if (fd < 0)
        return result;
    QFile file;
    Kind kind = Kind::Unknown;
    if (!Classify(fd, file, &kind, &result))
        return result;
    return DecodeKind(fd, file, kind, needed, background, screenDpiX, screenDpiY);
}

Decoded DecodeStretched(const QString& hostPath, QSize dst, QColor background, double screenDpiX, double screenDpiY) {
    Decoded result;
    const PathFile file(hostPath);
    const int fd = file.Fd(&result);
    return fd < 0 ? result : DecodeStretchedTo(fd, dst, background, screenDpiX, screenDpiY, nullptr);
}

Decoded DecodeStretchedInto(int fd, QImage& target, QColor background, double screenDpiX, double screenDpiY) {
    Decoded result = DecodeStretchedTo(fd, target.size(), background, screenDpiX, screenDpiY, &target);
    if (!result.ok())
        return result;
    if (result.image.constBits() != target.constBits()) {
        const QImage opaque = LayOn(result.image, background);
        const QImage from = opaque.format() == target.format() ? opaque : opaque.convertToFormat(target.format());
        const qsizetype rowBytes = qsizetype(target.width()) * (target.format() == QImage::Format_BGR888 ? 3 : 4);
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(target.scanLine(y), from.constScanLine(y), size_t(rowBytes));
    }
    result.image = target;
    return result;
}

Decoded DecodeStretchedInto(const QString& hostPath, QImage& target, QColor background, double screenDpiX,
                            double screenDpiY) {
    Decoded result;
    const PathFile file(hostPath);
    const int fd = file.Fd(&result);
    return fd < 0 ? result : DecodeStretchedInto(fd, target, background, screenDpiX, screenDpiY);
}

} // namespace imaging
