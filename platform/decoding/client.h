// The protocol client of the pool: one picture asked of one helper over its socket (protocol.h), each answer awaited
// within the picture's time limits and checked field by field, and the pixels received in sealed shared memory made
// here (or inline on the socket). Private to the pool: pool.cpp decides which helper gets which picture, and whether
// a picture is tried again.
#pragma once

#include "helperprocess.h"
#include "pool.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace decoding {

class BufferStore; // the shared memory the pixels come in, kept for the next pictures

// How one try at a picture ended: with its outcome, and whether the helper's end says nothing of the picture (it
// crashed, was killed from outside, stopped answering or said what it was not asked), so that the picture deserves a
// second try in a fresh helper.
struct Try {
    Outcome outcome;
    bool again = false;
};

class Client {
public:
    // The limits of one picture (Pool::Options); `buffersKept` the shared buffers kept for the next pictures;
    // `ending` tells whether the pool is going away, so that a helper ended for it does not blame the picture.
    Client(int timeLimitMs, int wallLimitMs, std::size_t buffersKept, std::function<bool()> ending);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Asks the helper (started first when it does not run, replaced when it spoke unasked) for the picture open as
    // `fd`, named `name` for its messages, and waits for its answers. Safe to call from several threads at once, each
    // with a helper of its own.
    Try DecodeOnce(HelperProcess& helper, const Request& request, int fd, const QString& name);

private:
    std::shared_ptr<BufferStore> buffers_;
    int timeLimitMs_;
    int wallLimitMs_;
    std::function<bool()> ending_;
    std::atomic<uint32_t> jobNumbers_{0};
};

} // namespace decoding
