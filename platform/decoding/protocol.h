// What the pool and its workers say to each other over the worker's socket; not part of the pool's interface.
//
// One picture: the pool sends a Job; the worker answers Info (the kind and the own size, or why not). When pixels
// are wanted the pool then sends Size (0 x 0: none after all) with the layout of the rows and the shared buffer to
// fill (its number, and its descriptor the first time this worker gets it), and the worker answers Pixels, whose rows
// lie in that buffer or, for buffer number 0, follow the message on the socket.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>

namespace decoding::protocol {

// The descriptor a worker is started with.
constexpr int kSocketFd = 3;

// A worker that ran out of memory under its limit ends with this code, so that the pool can say so.
constexpr int kExitOutOfMemory = 86;

enum class Type : uint32_t { Job = 1, Size = 2, Info = 3, Pixels = 4 };

// pool.h's Layout as a number on the wire; the bytes of one row of pixels in it, and the image format it is.
constexpr uint32_t kRgb32 = 0, kBmpRows = 1;
constexpr size_t RowBytes(int width, uint32_t layout) {
    return layout == kBmpRows ? (size_t(width) * 3 + 3) / 4 * 4 : size_t(width) * 4;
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

// The largest message body either side accepts (paths and reasons are short).
constexpr uint32_t kMaxMessage = 1 << 20;

} // namespace decoding::protocol
