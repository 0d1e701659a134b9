// One process of the long-lived floors of exportbench --scaling: libjpeg alone, no Qt, decoding photo after photo at
// the DCT scale M/8 the engine decodes it at (floor.h).
//   Usage: jpegfloor LIST COUNTER [FOLDER]
// LIST has a line "M<TAB>W<TAB>H<TAB>path" per photo: its DCT scale and its W x H thumbnail, in the orientation the
// photo is stored in. COUNTER is a file of eight zero bytes that all the processes of a run map, from which each
// takes the number of the next photo to decode, as the pool's workers take the next request. The process writes "r"
// when it is ready and starts when a byte comes on its standard input.
// Without FOLDER every row is thrown away. With it, each photo's thumbnail is made of the decoded pixels nearest to
// each of its own, with no filter and not turned, and written straight under its name (no temporary name, no flush)
// into FOLDER as a 24-bit BMP file of the canvas's pixels, named by the photo's line: the least a thumbnailer does
// that makes such files.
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

namespace {

struct Item {
    int m = 8;
    int width = 0, height = 0; // of the thumbnail, in the photo's stored orientation
    std::string path;
};

void Put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p + 2, v >> 16);
}

// The photo's thumbnail as a BMP file in memory: the header, then the rows bottom-up, each padded to four bytes.
class NearestBmp {
public:
    NearestBmp(int width, int height)
        : width_(width), height_(height), rowBytes_((size_t(width) * 3 + 3) / 4 * 4),
          file_(54 + rowBytes_ * size_t(height)) {
        unsigned char* h = file_.data();
        h[0] = 'B';
        h[1] = 'M';
        Put32(h + 2, uint32_t(file_.size()));
        Put32(h + 10, 54);
        Put32(h + 14, 40);
        Put32(h + 18, uint32_t(width));
        Put32(h + 22, uint32_t(height));
        Put16(h + 26, 1);
        Put16(h + 28, 24);
        Put32(h + 34, uint32_t(rowBytes_ * size_t(height)));
        Put32(h + 38, 3780); // 96 dots per inch
        Put32(h + 42, 3780);
    }

    // Takes from decoded row `y` (BGRX, `sourceWidth` pixels of `sourceHeight` rows) the thumbnail's rows whose
    // nearest source row it is.
    void Row(int y, const JSAMPLE* row, int sourceWidth, int sourceHeight) {
        if (columns_.empty()) // where each thumbnail column's pixel starts in a decoded row, the same for every row
            for (int x = 0; x < width_; ++x)
                columns_.push_back(size_t(4 * ((int64_t(2 * x + 1) * sourceWidth) / (2 * width_))));
        for (; next_ < height_ && (int64_t(2 * next_ + 1) * sourceHeight) / (2 * height_) == y; ++next_) {
            unsigned char* out = file_.data() + 54 + rowBytes_ * size_t(height_ - 1 - next_);
            for (int x = 0; x < width_; ++x) {
                const JSAMPLE* p = row + columns_[size_t(x)];
                out[3 * x] = p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = p[2];
            }
        }
    }

    bool WriteTo(const std::string& name) const {
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < file_.size()) {
            const ssize_t n = write(fd, file_.data() + done, file_.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        return close(fd) == 0 && done == file_.size();
    }

private:
    int width_, height_;
    size_t rowBytes_;
    std::vector<unsigned char> file_;
    std::vector<size_t> columns_;
    int next_ = 0;
};

bool Decode(const Item& item, const char* folder, uint64_t number) {
    if (!folder)
        return bench::LibjpegDecode(item.path.c_str(), item.m);
    if (item.width < 1 || item.height < 1)
        return false;
    NearestBmp bmp(item.width, item.height);
    const bool read = bench::LibjpegDecodeRows(
        item.path.c_str(), item.m, [&](const jpeg_decompress_struct& info, const JSAMPLE* row) {
            bmp.Row(int(info.output_scanline) - 1, row, int(info.output_width), int(info.output_height));
        });
    return read && bmp.WriteTo(std::string(folder) + "/" + std::to_string(number) + ".bmp");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4)
        return 2;
    const char* folder = argc == 4 ? argv[3] : nullptr;
    std::vector<Item> items;
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);) {
        // Three numbers, then the path, which may hold anything but a line break.
        Item item;
        const char* at = line.c_str();
        for (int* number : {&item.m, &item.width, &item.height}) {
            char* end = nullptr;
            *number = int(std::strtol(at, &end, 10));
            if (end == at || *end != '\t')
                return 2;
            at = end + 1;
        }
        item.path = at;
        items.push_back(std::move(item));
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
        if (!Decode(items[i], folder, i))
            return 1;
    return 0;
}
