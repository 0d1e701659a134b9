// One run of quavrel-thumbnails: the pictures named and found in folders, decoded by the pool, written as BMP files.
#pragma once

#include "options.h"

#include <functional>
#include <string>
#include <vector>

namespace cli {

// The exit status: 0 every thumbnail written, 1 some picture failed, 128 + the signal when SIGINT, SIGTERM, SIGHUP
// or SIGPIPE stopped the run (after the pictures already being decoded were finished).
int Run(const Options& options);

// Writes out what standard output holds; false when that or an earlier write to it failed (kept for the end).
bool FlushStandardOutput();
// At the end, as GNU programs end: a failed write to standard output is "write error" and status 1 (unless the
// status already says what went wrong). A reader that went away (EPIPE) is no error of ours.
int CloseStandardOutput(int status);

namespace Testing {
// The bound of the pixels of the pictures held ahead (decoded or being decoded, not yet written) for the runs that
// follow; 0: the program's own.
void SetBytesHeldAheadAtMost(long long bytes);
// Told the paths of the pictures held ahead each time the run has asked for more; empty: no one.
void SetHeldAheadHook(std::function<void(const std::vector<std::string>&)> hook);
} // namespace Testing

} // namespace cli
