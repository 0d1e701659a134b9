// The decoding worker: the program the pool starts (quavrel-decoder). Not part of the pool's interface.
#pragma once

#include <QString>

#include "failure.h"

#include <functional>

namespace decoding {

// Gives up what a worker does not need, for good (sandbox.cpp tells how): no privileges, no file outside /usr read,
// no file created, written, renamed or removed, no network, no program started and no process forked, no signal
// but to itself, and only the system calls the readers need. Threads still start. False with the reason when it
// cannot be done.
// `landlock` false leaves that layer out, for the tests that check the layers below it hold on their own.
bool EnterSandbox(QString* reason, bool landlock = true);

struct WorkerHooks {
    // Runs in the sandbox before a picture is read, with the file's name (no folder) and its open descriptor; true
    // stops there with `failure` as the outcome's. Only the tests' worker program sets it.
    std::function<bool(const QString& name, int fd, Failure* failure)> beforeRead;
    // False: the sandbox without Landlock, as on a kernel that lacks it (the tests' worker only).
    bool landlock = true;
};

// The worker's main: serves the pool on the descriptors it was started with until the pool goes away.
int RunWorker(int argc, char** argv, const WorkerHooks& hooks);

} // namespace decoding
