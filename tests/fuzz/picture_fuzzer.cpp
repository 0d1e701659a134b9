// The engine as the helper process drives it, fed from libFuzzer: the bytes become a file (a memfd, opened by the
// engine through its /proc/self/fd path, since the engine reads pictures by path), Inspect judges it, and a picture
// it takes is decoded and stretched to the sizes an export asks for. Qt's image allocation limit stays as it is.
#include "picture_fuzzer.h"

#include "imaging.h"
#include "internal.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {
namespace {

using imaging::Decoded;
using imaging::detail::Kind;

constexpr double kDpi = 96;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "picture fuzzer: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what) {
    if (!holds)
        Fail(what);
}

// One file in memory for the whole run, rewritten for each input.
class MemoryFile {
public:
    MemoryFile() {
        fd_ = memfd_create("picture", MFD_CLOEXEC);
        if (fd_ < 0)
            Fail("memfd_create failed");
        path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    // Holds exactly these bytes; returns the path the engine opens.
    const QString& Hold(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0)
            Fail("ftruncate failed");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail("writing the memfd failed");
            done += size_t(n);
        }
        return path_;
    }

private:
    int fd_ = -1;
    QString path_;
};

Kind KindOf(Reader reader) {
    switch (reader) {
    case Reader::Jpeg:
        return Kind::Jpeg;
    case Reader::Bmp:
        return Kind::Bmp;
    case Reader::Gif:
        return Kind::Gif;
    case Reader::Ico:
        return Kind::Ico;
    case Reader::Wmf:
        return Kind::Wmf;
    }
    return Kind::Unknown;
}

const char* FormatOf(Reader reader) {
    switch (reader) {
    case Reader::Jpeg:
        return "jpeg";
    case Reader::Bmp:
        return "bmp";
    case Reader::Gif:
        return "gif";
    case Reader::Ico:
        return "ico";
    case Reader::Wmf:
        return "wmf";
    }
    return "";
}

// FNV-1a: which of the occasional decodes an input gets, the same every time it is run.
uint32_t Hash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

int Side(qint64 side, qint64 most) {
    return int(std::clamp<qint64>(side, 1, most));
}

// An export's usual thumbnail: a tenth of the picture, 1 to 256 pixels a side.
QSize Small(QSize own) {
    return QSize(Side(own.width() / 10, 256), Side(own.height() / 10, 256));
}

// Twice the picture, up to 512 pixels a side: grown for the small pictures, a milder reduce for the others.
QSize Large(QSize own) {
    return QSize(Side(qint64(own.width()) * 2, 512), Side(qint64(own.height()) * 2, 512));
}

void CheckRefusal(const Decoded& d) {
    Expect(!d.error.isEmpty(), "a refusal without a sentence for the user");
    Expect(d.image.isNull() || d.ok(), "a refusal with pixels");
}

// A stretched result: refused with a reason, or exactly dst, opaque, and of the picture Inspect described.
void CheckStretched(const Decoded& d, const Decoded& inspected, QSize dst) {
    if (!d.ok()) {
        CheckRefusal(d);
        return;
    }
    Expect(!d.image.isNull(), "a success without pixels");
    Expect(d.image.size() == dst, "a stretched picture of another size than asked");
    Expect(!d.image.hasAlphaChannel(), "a stretched picture with transparency");
    Expect(d.info.ownSize == inspected.info.ownSize, "the decode gives another own size than Inspect");
    Expect(d.info.format == inspected.info.format, "the decode gives another kind than Inspect");
}

} // namespace

int FeedPicture(Reader reader, const uint8_t* data, size_t size) {
    const QByteArray head =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 512)));
    if (imaging::detail::Sniff(head) != KindOf(reader))
        return -1;

    static MemoryFile file;
    const QString& path = file.Hold(data, size);
    const uint32_t h = Hash(data, size);
    const QColor background = QColor::fromRgb(h >> 8 & 0xffffff);

    const Decoded inspected = imaging::Inspect(path, kDpi, kDpi);
    Expect(inspected.image.isNull(), "Inspect returns pixels");
    if (!inspected.ok()) {
        CheckRefusal(inspected);
        return 0;
    }
    const QSize own = inspected.info.ownSize;
    Expect(!own.isEmpty(), "Inspect takes a picture without a size");
    Expect(inspected.info.format == QLatin1String(FormatOf(reader)), "Inspect names another kind");

    const QSize small = Small(own);
    CheckStretched(imaging::DecodeStretched(path, small, background, kDpi, kDpi), inspected, small);

    switch (h & 7) {
    case 0: { // as the helper fills the rows of a BMP file in shared memory: 24 bits, rows padded to 32 bits
        const qsizetype rowBytes = (qsizetype(small.width()) * 3 + 3) / 4 * 4;
        std::vector<uchar> rows(size_t(rowBytes) * size_t(small.height()));
        QImage target(rows.data(), small.width(), small.height(), rowBytes, QImage::Format_BGR888);
        const Decoded into = imaging::DecodeStretchedInto(path, target, background, kDpi, kDpi);
        if (into.ok())
            Expect(into.image.constBits() == rows.data(), "DecodeStretchedInto leaves its target");
        CheckStretched(into, inspected, small);
        break;
    }
    case 1: {
        const QSize large = Large(own);
        CheckStretched(imaging::DecodeStretched(path, large, background, kDpi, kDpi), inspected, large);
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace fuzz

// Qt's warnings (a damaged PNG inside an icon, say) would fill the log and slow the run; the engine catches those
// it needs while it reads, and the rest are dropped. The image allocation limit must be on, as in the helper:
// the engine's size checks are made against it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (QImageReader::allocationLimit() <= 0)
        fuzz::Fail("Qt's image allocation limit is off (QT_IMAGEIO_MAXALLOC=0?); the engine is fuzzed with it on");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    return 0;
}
