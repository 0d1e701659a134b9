// A libFuzzer target of the pool's side of the protocol: whatever a worker, hostile or broken, sends as an answer
// is parsed as the pool parses it. The first byte chooses the question (the job's number, the size asked for and
// how the pixels were to come); the rest is the message body. A parser must refuse or accept without fault, and an
// accepted answer must be one the question allows.
#include "protocol.h"

#include <cstdint>
#include <cstdlib>

using namespace decoding::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint32_t job = data[0] % 4;
    const QSize asked(1 + data[0] % 16, 1 + data[0] / 16);
    const bool shared = (data[0] & 8) != 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    InfoReply info;
    if (ParseInfo(body, job, &info)) {
        if (info.failure == FailureKind::None && (info.ownSize.width() < 1 || info.ownSize.height() < 1))
            std::abort();
        if (info.failure != FailureKind::None && info.reason.isEmpty())
            std::abort();
        for (const QChar c : info.reason)
            if (c.category() == QChar::Other_Control)
                std::abort();
    }
    PixelsReply pixels;
    if (ParsePixels(body, job, asked, shared, &pixels) && pixels.failure == FailureKind::None &&
        pixels.where != (shared ? Where::SharedMemory : Where::Inline))
        std::abort();
    return 0;
}
