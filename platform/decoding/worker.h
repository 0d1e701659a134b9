// The decoding worker: the program the pool starts (quavrel-decoder). Not part of the pool's interface.
#pragma once

#include <QString>

#include "failure.h"

#include <functional>

namespace decoding {

// Gives up what a worker does not need, for good: from here on files open for reading only; no file is created,
// written, renamed or removed; no socket is made; no program is started and no process is forked. Threads still
// start, and the process may still signal itself (abort). False with the reason when the filter cannot be set up.
bool EnterSandbox(QString* reason);

struct WorkerHooks {
    // Runs in the sandbox before a picture is read; true stops there with `failure` as the outcome's. Only the
    // tests' worker program sets it.
    std::function<bool(const QString& hostPath, Failure* failure)> beforeRead;
};

// The worker's main: serves the pool on the descriptors it was started with until the pool goes away.
int RunWorker(int argc, char** argv, const WorkerHooks& hooks);

} // namespace decoding
