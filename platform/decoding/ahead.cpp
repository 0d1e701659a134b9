#include "ahead.h"

#include <optional>

namespace decoding {

namespace {

// The bytes of pixels of `size` in `layout`: the rows of a BMP file are padded to four bytes.
qint64 PixelBytes(QSize size, Layout layout) {
    switch (layout) {
    case Layout::BmpRows:
        return (qint64(size.width()) * 3 + 3) / 4 * 4 * size.height();
    case Layout::Rgb32:
        break;
    }
    return qint64(size.width()) * 4 * size.height();
}

} // namespace

AheadBound::Bytes AheadBound::Unknown() {
    return std::make_shared<std::atomic<qint64>>(-1);
}

Sizer AheadBound::Counting(Sizer sizer, Layout layout, Bytes bytes) {
    return [sizer = std::move(sizer), layout, bytes = std::move(bytes)](QSize own,
                                                                        QString* refusal) -> std::optional<QSize> {
        std::optional<QSize> size = sizer ? sizer(own, refusal) : std::nullopt;
        bytes->store(size ? PixelBytes(*size, layout) : 0);
        return size;
    };
}

} // namespace decoding
