// One run of quavrel-thumbnails: the pictures named and found in folders, decoded by the pool, written as BMP files.
#pragma once

#include "options.h"

namespace cli {

// The exit status: 0 every thumbnail written, 1 some picture failed, 128 + the signal when SIGINT, SIGTERM, SIGHUP
// or SIGPIPE stopped the run (after the pictures already being decoded were finished).
int Run(const Options& options);

} // namespace cli
