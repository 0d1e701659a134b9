/*
 * Tracks the bytes of pictures requested ahead, through a counter shared between the wrapped sizer
 * and Counted.
 */
#include "ahead.h"

#include "protocol.h"

#include <optional>

namespace decoding {

AheadBound::Bytes AheadBound::Unknown() {
    return std::make_shared<std::atomic<qint64>>(-1);
}

void AheadBound::Count(Request& request, Bytes bytes) {
    if (!request.sizer) {
        bytes->store(0);
        return;
    }
    const uint32_t wire = protocol::WireLayout(request.layout);
    // The wrapper owns the former sizer and a share of the counter, so both outlive this call.
    request.sizer = [sizer = std::move(request.sizer), wire,
                     bytes = std::move(bytes)](QSize own, QString* refusal) -> std::optional<QSize> {
        std::optional<QSize> size = sizer(own, refusal);
        bytes->store(size ? qint64(protocol::PictureBytes(*size, wire)) : 0);
        return size;
    };
}

qint64 AheadBound::Counted(Pool& pool, const std::shared_ptr<Job>& job, const Bytes& bytes) {
    // Wait is reached only once the job is done.
    return Counted(pool.Done(job) ? pool.Wait(job).image.sizeInBytes() : bytes->load());
}

} // namespace decoding
