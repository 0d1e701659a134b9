#include "ahead.h"

#include "protocol.h"

#include <optional>

namespace decoding {

AheadBound::Bytes AheadBound::Unknown() {
    return std::make_shared<std::atomic<qint64>>(-1);
}

Sizer AheadBound::Counting(Sizer sizer, Layout layout, Bytes bytes) {
    return [sizer = std::move(sizer), layout, bytes = std::move(bytes)](QSize own,
                                                                        QString* refusal) -> std::optional<QSize> {
        std::optional<QSize> size = sizer ? sizer(own, refusal) : std::nullopt;
        const uint32_t wire = protocol::WireLayout(layout);
        bytes->store(size ? qint64(protocol::RowBytes(size->width(), wire)) * size->height() : 0);
        return size;
    };
}

qint64 AheadBound::Counted(Pool& pool, const std::shared_ptr<Job>& job, const Bytes& bytes) {
    return Counted(pool.Done(job) ? pool.Wait(job).image.sizeInBytes() : bytes->load());
}

} // namespace decoding
