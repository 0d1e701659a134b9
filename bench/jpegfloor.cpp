// One process of the long-lived floor of exportbench --scaling: libjpeg alone, no Qt, decoding photo after photo at
// the DCT scale M/8 the engine decodes it at, every row thrown away (floor.h).
//   Usage: jpegfloor LIST COUNTER
// LIST has a line "M<TAB>path" per photo; COUNTER is a file of eight zero bytes that all the processes of a run map,
// from which each takes the number of the next photo to decode, as the pool's workers take the next request. The
// process writes "r" when it is ready and starts when a byte comes on its standard input.
#include "floor.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    std::vector<std::pair<int, std::string>> items;
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            items.emplace_back(std::atoi(line.c_str()), line.substr(tab + 1));
    }
    const int fd = open(argv[2], O_RDWR);
    void* shared = fd >= 0 ? mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
    if (shared == MAP_FAILED)
        return 2;
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the counter is shared between processes");
    auto* next = static_cast<std::atomic<uint64_t>*>(shared);
    char go = 0;
    if (write(1, "r", 1) != 1 || read(0, &go, 1) != 1)
        return 2;
    for (uint64_t i; (i = next->fetch_add(1)) < items.size();)
        if (!bench::LibjpegDecode(items[i].second.c_str(), items[i].first))
            return 1;
    return 0;
}
