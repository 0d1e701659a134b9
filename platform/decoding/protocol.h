// What the pool and its workers say to each other over the worker's socket; not part of the pool's interface.
//
// One picture: the pool opens the file and sends a Job with its descriptor; the worker answers Info (the kind and
// the own size, or why not). When pixels are wanted the pool then sends Size (0 x 0: none after all) with the layout
// of the rows and the shared buffer to fill (its descriptor comes with the message), and the worker answers Pixels,
// whose rows lie in that buffer or, for buffer number 0, follow the message on the socket. Every message carries the
// number of its job, so that an answer that is not to the question asked (late, repeated, made up) is seen as such.
//
// The pool trusts nothing a worker says: the parsers below check every field against the question.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QSize>

#include "failure.h"
#include "pool.h"

#include <cstdint>
#include <cstring>
#include <algorithm>

namespace decoding::protocol {

// The descriptor a worker is started with.
constexpr int kSocketFd = 3;

// A worker that ran out of memory under its limit ends with this code, so that the pool can say so.
constexpr int kExitOutOfMemory = 86;

enum class Type : uint32_t { Job = 1, Size = 2, Info = 3, Pixels = 4 };

// pool.h's Layout as a number on the wire; the bytes of one row of pixels in it, and the image format it is.
constexpr uint32_t kRgb32 = 0, kBmpRows = 1;
constexpr uint32_t WireLayout(Layout layout) {
    return layout == Layout::BmpRows ? kBmpRows : kRgb32;
}
constexpr size_t RowBytes(int width, uint32_t layout) {
    return layout == kBmpRows ? (size_t(width) * 3 + 3) / 4 * 4 : size_t(width) * 4;
}
// The bytes of a whole picture of `size` in the layout; the caller has held the size to the pixel limit.
constexpr size_t PictureBytes(QSize size, uint32_t layout) {
    return RowBytes(size.width(), layout) * size_t(size.height());
}
inline QImage::Format ImageFormat(uint32_t layout) {
    return layout == kBmpRows ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// Where a Pixels message put its rows.
enum class Where : uint32_t { SharedMemory = 0, Inline = 1 };

// A message: its type, then fields appended in order. Numbers in the machine's own byte order (both ends are the
// same program's build).
class Writer {
public:
    explicit Writer(Type type) { U32(uint32_t(type)); }
    Writer& U32(uint32_t v) { return Raw(&v, sizeof v); }
    Writer& I32(int32_t v) { return Raw(&v, sizeof v); }
    Writer& F64(double v) { return Raw(&v, sizeof v); }
    Writer& Text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        U32(uint32_t(utf8.size()));
        body_.append(utf8);
        return *this;
    }
    // The framed message: its length, then its body.
    QByteArray Framed() const {
        QByteArray out(4, '\0');
        const uint32_t n = uint32_t(body_.size());
        std::memcpy(out.data(), &n, 4);
        return out + body_;
    }

private:
    Writer& Raw(const void* p, size_t n) {
        body_.append(static_cast<const char*>(p), qsizetype(n));
        return *this;
    }
    QByteArray body_;
};

class Reader {
public:
    explicit Reader(QByteArray body) : body_(std::move(body)) {}
    Type MessageType() { return Type(U32()); }
    uint32_t U32() { return Raw<uint32_t>(); }
    int32_t I32() { return Raw<int32_t>(); }
    double F64() { return Raw<double>(); }
    QString Text() {
        const uint32_t n = U32();
        if (!ok_ || n > uint32_t(body_.size() - at_)) {
            ok_ = false;
            return {};
        }
        const QString s = QString::fromUtf8(body_.constData() + at_, qsizetype(n));
        at_ += n;
        return s;
    }
    bool ok() const { return ok_; }
    bool AtEnd() const { return at_ == body_.size(); }

private:
    template <class T> T Raw() {
        T v{};
        if (!ok_ || at_ + qsizetype(sizeof v) > body_.size()) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, body_.constData() + at_, sizeof v);
        at_ += qsizetype(sizeof v);
        return v;
    }
    QByteArray body_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// The largest message body either side accepts (names and reasons are short).
constexpr uint32_t kMaxMessage = 1 << 16;

// A worker's sentence as the user may read it: on one line, no control characters, not without end.
inline QString CleanSentence(const QString& text) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), 500));
    for (const QChar c : text) {
        if (out.size() >= 500)
            break;
        const auto category = c.category();
        out.append(category == QChar::Other_Control || category == QChar::Other_Format ||
                           category == QChar::Separator_Line || category == QChar::Separator_Paragraph
                       ? QChar(u' ')
                       : c);
    }
    return out.trimmed();
}

inline bool KnownFailure(int32_t kind) {
    return kind >= int32_t(FailureKind::None) && kind <= int32_t(FailureKind::Internal);
}

// The kind and the sentence of a worker's answer; false for a kind that is not on the program's list.
inline bool TakeFailure(int32_t kind, const QString& sentence, FailureKind* failure, QString* reason) {
    if (!KnownFailure(kind))
        return false;
    *failure = FailureKind(kind);
    if (*failure != FailureKind::None) {
        *reason = CleanSentence(sentence);
        if (reason->isEmpty())
            *reason = QString::fromUtf8(UI_TEXT("failures", "the picture could not be read."));
    }
    return true;
}

// A worker's answer to a Job.
struct InfoReply {
    FailureKind failure = FailureKind::None;
    QString reason;
    QSize ownSize;
    QString format;
};

// False when `body` is not a well-formed Info for job `job`: the worker is then not to be believed any further.
inline bool ParseInfo(const QByteArray& body, uint32_t job, InfoReply* out) {
    Reader r(body);
    if (r.MessageType() != Type::Info || r.U32() != job)
        return false;
    const int32_t failure = r.I32();
    const QString reason = r.Text();
    const int32_t w = r.I32(), h = r.I32();
    const QString format = r.Text();
    if (!r.ok() || !r.AtEnd() || !TakeFailure(failure, reason, &out->failure, &out->reason))
        return false;
    if (out->failure != FailureKind::None)
        return true;
    static const QStringList kFormats = {QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                         QStringLiteral("ico"), QStringLiteral("wmf")};
    if (w < 1 || h < 1 || !kFormats.contains(format))
        return false;
    out->ownSize = QSize(w, h);
    out->format = format;
    return true;
}

// A worker's answer to a Size.
struct PixelsReply {
    FailureKind failure = FailureKind::None;
    QString reason;
    Where where = Where::SharedMemory;
};

// False when `body` is not a well-formed Pixels for job `job` of `asked` pixels handed over the way `shared` says.
inline bool ParsePixels(const QByteArray& body, uint32_t job, QSize asked, bool shared, PixelsReply* out) {
    Reader r(body);
    if (r.MessageType() != Type::Pixels || r.U32() != job)
        return false;
    const int32_t failure = r.I32();
    const QString reason = r.Text();
    const int32_t w = r.I32(), h = r.I32();
    const uint32_t where = r.U32();
    if (!r.ok() || !r.AtEnd() || !TakeFailure(failure, reason, &out->failure, &out->reason))
        return false;
    if (out->failure != FailureKind::None)
        return true;
    const Where expected = shared ? Where::SharedMemory : Where::Inline;
    if (QSize(w, h) != asked || where != uint32_t(expected))
        return false;
    out->where = expected;
    return true;
}

} // namespace decoding::protocol
