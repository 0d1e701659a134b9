// What the fuzz targets of the picture readers share: the input's bytes fed to the engine as the helper process
// feeds it a file. Plain C++ here, so that each target's own source compiles without the Qt headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The reader a target exercises; inputs the engine takes for another kind are not fed to the engine.
enum class Reader { Jpeg, Bmp, Gif, Ico, Wmf };

// Writes the bytes to a file in memory and hands its path to the engine: Inspect, then, for a picture it takes,
// DecodeStretched to a small thumbnail and now and then to a larger one or into a buffer of BMP rows. Aborts
// where a result breaks what imaging.h promises. Returns 0, or -1 for an input the engine takes for another kind,
// which is not fed to it (libFuzzers newer than clang 14's then leave it out of the corpus; clang 14's keeps it).
int FeedPicture(Reader reader, const uint8_t* data, size_t size);

} // namespace fuzz
