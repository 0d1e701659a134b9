// The libFuzzer entry point of one reader's target: FUZZ_READER names the reader (jpeg, bmp, gif, ico, wmf each
// build this source into a target of their own, tests/fuzz/CMakeLists.txt).
#include "picture_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::FeedPicture(fuzz::Reader::FUZZ_READER, data, size);
}
