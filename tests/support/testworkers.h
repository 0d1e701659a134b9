// The program's decoding pool with the tests' worker program, which misbehaves when a picture file asks for it
// ("QUAVREL-TEST crash", "hang", "hog" as its first line) and reads files named "*_slow*" late. For the life of
// the object; afterwards the program's own worker comes back.
#pragma once

#include "pool.h"

struct TestWorkers {
    explicit TestWorkers(int workers, int timeLimitMs = 10000) {
        decoding::Pool::Options o;
        o.program = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-test-decoder");
        o.workers = workers;
        o.timeLimitMs = timeLimitMs;
        o.wallLimitMs = timeLimitMs; // a worker that hangs is seen as soon as one that spins
        o.memoryLimitBytes = 768LL << 20;
        decoding::Pool::SetSharedOptions(o);
    }
    ~TestWorkers() { decoding::Pool::SetSharedOptions({}); }
    TestWorkers(const TestWorkers&) = delete;
    TestWorkers& operator=(const TestWorkers&) = delete;
};
