// JPEG through libjpeg(-turbo) directly rather than through Qt's JPEG reader: Qt picks the DCT scale from the
// requested size and then smooth-scales the decoded rows to it, so any side not divisible by 8 gets an extra
// resample (a 3837-row photo decoded at 1/4 came out blurred, SSIM 0.991 against a full-size Lanczos reduce),
// and a truncated file comes back whole with only a log line. Here the decode lands exactly on the M/8 grid, its
// exact extent goes to the filter, and libjpeg's warnings are seen where they arise.
#include "internal.h"
#include "stretchrows.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace imaging::detail {
namespace {

// libjpeg reports a fatal error by longjmp; every jump target lives in a frame that holds nothing with a destructor
// between it and libjpeg, and all state that must survive the jump is reached through this struct.
struct Job {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    std::jmp_buf jump;
    bool created = false;
    bool damaged = false;
    int fatalCode = 0;
    char fatalText[JMSG_LENGTH_MAX] = {};
    FILE* file = nullptr;

    ~Job() {
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

Job* JobOf(j_common_ptr cinfo) {
    return static_cast<Job*>(cinfo->client_data);
}

void OnFatal(j_common_ptr cinfo) {
    Job* job = JobOf(cinfo);
    job->fatalCode = cinfo->err->msg_code;
    (*cinfo->err->format_message)(cinfo, job->fatalText);
    std::longjmp(job->jump, 1);
}

// Warnings that mean pixel data is missing or garbled; libjpeg carries on and fills the rest with grey. Others
// (extraneous bytes before a marker, an odd progression, an unknown JFIF revision, a bad colour profile) leave
// the picture whole.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    bool damaged = cinfo->err->msg_code == JWRN_JPEG_EOF;
    if (!damaged) {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        damaged = std::strncmp(text, "Corrupt JPEG data", 17) == 0 && !std::strstr(text, "extraneous bytes") &&
                  !std::strstr(text, "ICC");
    }
    if (damaged) {
        JobOf(cinfo)->damaged = true;
        std::longjmp(JobOf(cinfo)->jump, 1);
    }
}

// The most pixels a JPEG may have: it is decoded at 1/8 scale at the least, and the eighth of a picture this large,
// rounded up to whole pixels on both sides, still fits in one image.
qint64 MaxJpegPixels() {
    return 63 * MaxPixels();
}

// libjpeg-turbo 2.1 reads 8 bits per sample only; its 12-bit decoder is a separate build of the library, which
// Debian does not ship.
Failure TwelveBit() {
    return Unsupported(UI_TEXT("failures", "a 12-bit JPEG"));
}

// The frame header's precision, found by walking the markers from the start of the file up to the first frame
// header, before libjpeg is asked: 12 bits in a frame libjpeg would decode (sequential or progressive DCT, Huffman
// or arithmetic) is a 12-bit JPEG. Anything else (no frame header, stray bytes, lossless or hierarchical frames) is
// left to libjpeg, which gives its own reason. `read(at, out, n)` reads n bytes at `at`, false past the end.
template <typename Read> Failure PrecisionRefusal(Read read) {
    uchar b[5];
    if (!read(0, b, 2) || b[0] != 0xff || b[1] != 0xd8)
        return {};
    qint64 at = 2;
    while (read(at, b, 2) && b[0] == 0xff) {
        const int marker = b[1];
        if (marker == 0xff) { // a fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) { // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda || !read(at, b, 5))
            return {};
        const int length = (b[2] << 8) | b[3];
        if (length < 2)
            return {};
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            const bool dct = marker == 0xc0 || marker == 0xc1 || marker == 0xc2 || marker == 0xc9 || marker == 0xca;
            return dct && b[4] == 12 ? TwelveBit() : Failure();
        }
        at += 2 + length;
    }
    return {};
}

Failure PrecisionRefusal(int fd) {
    return PrecisionRefusal([fd](qint64 at, uchar* out, qint64 n) { return pread(fd, out, size_t(n), at) == n; });
}

Failure FatalReason(const Job& job) {
    if (job.damaged)
        return Damaged(UI_TEXT("failures", "its picture data ends early or is corrupt"));
    switch (job.fatalCode) {
    case JERR_BAD_PRECISION:
        if (job.info.data_precision == 12)
            return TwelveBit();
        return Unsupported(UI_TEXT("failures", "a JPEG picture with 12 (or other than 8) bits per sample"));
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
        return Unsupported(UI_TEXT("failures", "this kind of JPEG compression (lossless or hierarchical)"));
    case JERR_IMAGE_TOO_BIG: // a side above what libjpeg takes, found as it reads the frame header
        return TooLarge(job.info.image_width, job.info.image_height, MaxJpegPixels(), JPEG_MAX_DIMENSION,
                        sentences::kJpegTooLarge);
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        return NoMemoryToLoad();
    default:
        return Damaged(QString::fromLatin1(job.fatalText));
    }
}

// The EXIF orientation (1 to 8) from an APP1 marker, 1 when there is none or it is unreadable.
int ExifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        const uchar* tiff = m->data + 6;
        const qint64 size = qint64(m->data_length) - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
            return 1;
        auto u16 = [&](qint64 at) -> uint32_t {
            return little ? (tiff[at] | (tiff[at + 1] << 8)) : ((tiff[at] << 8) | tiff[at + 1]);
        };
        auto u32 = [&](qint64 at) -> uint32_t {
            return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
        };
        if (u16(2) != 42)
            return 1;
        const qint64 ifd = u32(4);
        if (ifd < 8 || ifd + 2 > size)
            return 1;
        const qint64 count = u16(ifd);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entry = ifd + 2 + 12 * i;
            if (entry + 12 > size)
                return 1;
            if (u16(entry) == 0x0112) {
                const uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : 0;
                return value >= 1 && value <= 8 ? int(value) : 1;
            }
        }
        return 1;
    }
    return 1;
}

bool SwapsSides(int orientation) {
    return orientation >= 5;
}

// Orient() of a w x h picture of opaque 32-bit pixels (`stride` pixels a row) written straight into `to`'s pixels
// (the oriented size, `toStride` bytes a row, Format_RGB32 or, with bgr, Format_BGR888) in one pass: each row of
// `to` walks the stored picture along a row or a column, forwards or backwards.
void OrientRect(const uint32_t* image, qsizetype stride, int w, int h, int orientation, uchar* to, qsizetype toStride,
                bool bgr) {
    // The stored pixel of to's (0, 0), and the steps in stored pixels along to's row and down to's column.
    struct Walk {
        int x0, y0, ax, ay, bx, by;
    };
    static const Walk walks[9] = {{0, 0, 1, 0, 0, 1},   {0, 0, 1, 0, 0, 1},   {1, 0, -1, 0, 0, 1},
                                  {1, 1, -1, 0, 0, -1}, {0, 1, 1, 0, 0, -1},  {0, 0, 0, 1, 1, 0},
                                  {0, 1, 0, -1, 1, 0},  {1, 1, 0, -1, -1, 0}, {1, 0, 0, 1, -1, 0}};
    const Walk& k = walks[orientation >= 1 && orientation <= 8 ? orientation : 1];
    const uint32_t* origin = image + qsizetype(k.y0 ? h - 1 : 0) * stride + (k.x0 ? w - 1 : 0);
    const qsizetype alongRow = k.ax + k.ay * stride, downColumn = k.bx + k.by * stride;
    const int toWidth = SwapsSides(orientation) ? h : w, toHeight = SwapsSides(orientation) ? w : h;
    // In tiles of 16 x 16 pixels: where a row of `to` walks a stored column, each pixel read is in a cache line of
    // its own, and the tile's next rows take the other pixels of those lines while they are still at hand (walked
    // whole, a column of a thumbnail at 50 % was out of the first cache by the next row).
    constexpr int kTile = 16;
    for (int ty = 0; ty < toHeight; ty += kTile) {
        const int yEnd = std::min(ty + kTile, toHeight);
        for (int tx = 0; tx < toWidth; tx += kTile) {
            const int xEnd = std::min(tx + kTile, toWidth);
            for (int y = ty; y < yEnd; ++y) {
                const uint32_t* p = origin + downColumn * y + alongRow * tx;
                uchar* row = to + qsizetype(y) * toStride;
                if (bgr) {
                    // Each pixel as four bytes, the fourth overwritten by the next pixel's (the next tile's pixels
                    // are written after this one's), but for the last of a row, which has no next.
                    const int wide = std::min(xEnd, toWidth - 1);
                    int x = tx;
                    for (; x < wide; ++x, p += alongRow)
                        std::memcpy(row + 3 * x, p, 4);
                    for (; x < xEnd; ++x, p += alongRow) {
                        row[3 * x] = uchar(*p);
                        row[3 * x + 1] = uchar(*p >> 8);
                        row[3 * x + 2] = uchar(*p >> 16);
                    }
                } else {
                    auto* out = reinterpret_cast<uint32_t*>(row);
                    for (int x = tx; x < xEnd; ++x, p += alongRow)
                        out[x] = *p | 0xff000000u;
                }
            }
        }
    }
}

// Orient(image, orientation) written straight into `to` (of the oriented size, Format_RGB32 or Format_BGR888). A
// thumbnail made into a caller's pixels (a helper's shared buffer) is so never held a second time turned, a third
// time mirrored and a fourth time converted, each as large as the thumbnail.
void OrientInto(const QImage& image, int orientation, QImage& to) {
    OrientRect(reinterpret_cast<const uint32_t*>(image.constBits()), image.bytesPerLine() / 4, image.width(),
               image.height(), orientation, to.bits(), to.bytesPerLine(), to.format() == QImage::Format_BGR888);
}

// The picture as its EXIF orientation says it is seen, turned in one pass into an image of the oriented size. The
// reader and the stretch give opaque 32-bit pixels; any other format is made so first.
QImage Orient(const QImage& image, int orientation) {
    if (orientation < 2 || orientation > 8)
        return image;
    const QImage opaque = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage out(SwapsSides(orientation) ? image.size().transposed() : image.size(), QImage::Format_RGB32);
    if (out.isNull() || opaque.isNull())
        return QImage();
    OrientInto(opaque, orientation, out);
    return out;
}

// The rows of a reduce turned into `to` (Format_RGB32 or Format_BGR888, of the oriented size of the stored `rows`
// rows) band by band as they are made, so that the thumbnail is never held in its stored orientation: a band of
// stored rows is a band of `to`'s rows or columns, from its top or left or from its bottom or right.
class OrientedBands : public BandSink {
public:
    OrientedBands(int orientation, int rows, QImage& to) : orientation_(orientation), rows_(rows), to_(to) {}
    void Take(const QImage& band, int first, int count) override {
        const bool backwards = orientation_ == 3 || orientation_ == 4 || orientation_ == 6 || orientation_ == 7;
        const int at = backwards ? rows_ - first - count : first;
        const bool bgr = to_.format() == QImage::Format_BGR888;
        uchar* into = SwapsSides(orientation_) ? to_.bits() + qsizetype(at) * (bgr ? 3 : 4)
                                               : to_.bits() + qsizetype(at) * to_.bytesPerLine();
        OrientRect(reinterpret_cast<const uint32_t*>(band.constBits()), band.bytesPerLine() / 4, band.width(), count,
                   orientation_, into, to_.bytesPerLine(), bgr);
        taken_ = true;
    }
    bool taken() const { return taken_; }

private:
    int orientation_, rows_;
    QImage& to_;
    bool taken_ = false;
};

// Starts libjpeg on `job` with the program's error handling, gives it its source with `attach` and reads the header;
// false with the failure in `failure`.
template <class Attach> bool ReadHeader(Job& job, Attach attach, Failure* failure) {
    job.info.err = jpeg_std_error(&job.err);
    job.err.error_exit = OnFatal;
    job.err.emit_message = OnMessage;
    job.info.client_data = &job;
    if (setjmp(job.jump)) {
        *failure = FatalReason(job);
        return false;
    }
    jpeg_create_decompress(&job.info);
    job.created = true;
    // A hostile header must not make libjpeg allocate without bound.
    job.info.mem->max_memory_to_use = 1024L * 1024 * 1024;
    attach(job.info);
    jpeg_read_header(&job.info, TRUE);
    return true;
}

// Opens the file and reads the header; false with the failure in `result` on failure.
bool Open(Job& job, int fd, Decoded* result) {
    if (Failure refused = PrecisionRefusal(fd)) {
        result->Refuse(refused);
        return false;
    }
    // A stream of its own over the descriptor, from the start of the file; the caller keeps its descriptor.
    const int own = lseek(fd, 0, SEEK_SET) == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    job.file = own >= 0 ? fdopen(own, "rb") : nullptr;
    if (!job.file) {
        if (own >= 0)
            close(own);
        result->Refuse(OpenFailure(errno));
        return false;
    }
    Failure failure;
    const bool read = ReadHeader(
        job,
        [&job](jpeg_decompress_struct& info) {
            jpeg_stdio_src(&info, job.file);
            jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
        },
        &failure);
    if (!read)
        result->Refuse(failure);
    return read;
}

// The size limit, judged from the header: the 1/8 decode must fit in an image, and a progressive file keeps all
// its DCT coefficients (two bytes each) in memory while it is decoded. The reason states the limit that refused it.
Failure CheckSize(const jpeg_decompress_struct& info) {
    const qint64 w = info.image_width, h = info.image_height;
    if (w < 1 || h < 1)
        return Damaged(sentences::kHeaderGivesSize, {QString::number(w), QString::number(h)});
    if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION || w * h > MaxJpegPixels())
        return TooLarge(w, h, MaxJpegPixels(), JPEG_MAX_DIMENSION, sentences::kJpegTooLarge);
    qint64 coefficients = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        const qint64 cw = (w * comp.h_samp_factor + info.max_h_samp_factor * 8 - 1) / (info.max_h_samp_factor * 8);
        const qint64 ch = (h * comp.v_samp_factor + info.max_v_samp_factor * 8 - 1) / (info.max_v_samp_factor * 8);
        coefficients += cw * ch * 64;
    }
    const qint64 budget = info.mem->max_memory_to_use / 4; // coefficients held, two bytes each, in half the memory
    if (info.progressive_mode && coefficients > budget) {
        // The pixels such a file may have for the coefficients it keeps per pixel.
        const qint64 limit = qint64(double(budget) * double(w * h) / double(coefficients));
        return TooLarge(w, h, limit, JPEG_MAX_DIMENSION, sentences::kProgressiveJpegTooLarge);
    }
    return {};
}

QSize ScaledSize(const jpeg_decompress_struct& info, int m) {
    return QSize(int((qint64(info.image_width) * m + 7) / 8), int((qint64(info.image_height) * m + 7) / 8));
}

// JpegScaleFor, lowered while the decoded picture would not fit the image allocation limit; 0 when even 1/8 does not.
int ChooseScale(const jpeg_decompress_struct& info, QSize needed) {
    int m = JpegScaleFor(QSize(int(info.image_width), int(info.image_height)), needed);
    for (; m >= 1; --m) {
        const QSize s = ScaledSize(info, m);
        if (qint64(s.width()) * s.height() * 4 <= MaxImageBytes())
            return m;
    }
    return 0;
}

PictureInfo InfoOf(const jpeg_decompress_struct& info, int orientation) {
    QSize own(int(info.image_width), int(info.image_height));
    return {SwapsSides(orientation) ? own.transposed() : own, QStringLiteral("jpeg")};
}

// Sets up the output for scale m: BGRX lands directly in a Format_RGB32 row; CMYK is converted row by row.
void StartScaled(Job& job, int m) {
    job.info.scale_num = unsigned(m);
    job.info.scale_denom = 8;
    const bool cmyk = job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK;
    job.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&job.info);
}

// Reads the next scanline into `row` (output_width pixels). CMYK files from Adobe software store the inks
// inverted, which the product below undoes, as Qt's reader does.
void ReadRow(Job& job, uint32_t* row, std::unique_ptr<uchar[]>& cmykRow) {
    if (job.info.out_color_space == JCS_CMYK) {
        if (!cmykRow)
            cmykRow.reset(new uchar[size_t(job.info.output_width) * 4]);
        JSAMPROW in = cmykRow.get();
        jpeg_read_scanlines(&job.info, &in, 1);
        for (JDIMENSION x = 0; x < job.info.output_width; ++x) {
            const uchar* p = in + 4 * x;
            const int k = p[3];
            row[x] = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
        }
    } else {
        JSAMPROW out = reinterpret_cast<JSAMPROW>(row);
        jpeg_read_scanlines(&job.info, &out, 1);
    }
}

// Decodes every row into `image`, which the caller allocates after start; returns false on a fatal error or
// damaged data. Kept apart so that its setjmp frame holds nothing with a destructor.
bool ReadAll(Job& job, QImage& image, std::unique_ptr<uchar[]>& cmykRow) {
    if (setjmp(job.jump))
        return false;
    while (job.info.output_scanline < job.info.output_height) {
        ReadRow(job, reinterpret_cast<uint32_t*>(image.scanLine(int(job.info.output_scanline))), cmykRow);
    }
    jpeg_finish_decompress(&job.info);
    return true;
}

bool Start(Job& job, int m) {
    if (setjmp(job.jump))
        return false;
    StartScaled(job, m);
    return true;
}

// Rows pulled one by one by the filter while libjpeg decodes them.
class JpegRows : public RowSource {
public:
    explicit JpegRows(Job& job) : job_(job) {}
    bool Prepare(int ringRows) override {
        ring_ = ringRows;
        // libjpeg-turbo's AVX2 code writes a row that starts on a 32-byte boundary with stores that go past the
        // cache, so the filter, which reads the row at once, would fetch it back from memory. The rows start 16
        // bytes past such a boundary: written through the cache, they are still there when the filter reads them.
        // (Measured over the benchmark photos at 50 %: an eighth of the whole decode and reduce.)
        stride_ = (size_t(job_.info.output_width) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        memory_ = AllocateAligned<uchar>(stride_ * size_t(ring_) + 16);
        base_ = memory_.get() + 16;
        return bool(memory_);
    }
    const uint32_t* Row(int y) override {
        if (y < next_ - ring_) // the filter went back to the top for another strip of columns
            rewound_ = true;
        if (failed_ || rewound_)
            return nullptr;
        while (next_ <= y) {
            if (!ReadOne(reinterpret_cast<uint32_t*>(base_ + stride_ * size_t(next_ % ring_)))) {
                failed_ = true;
                return nullptr;
            }
            ++next_;
        }
        return reinterpret_cast<const uint32_t*>(base_ + stride_ * size_t(y % ring_));
    }
    bool Sequential() const override { return true; }
    bool failed() const { return failed_; }
    bool rewound() const { return rewound_; }
    // Reads the rows the filter left (those past the extent) so that a file cut short is still noticed.
    bool Finish() {
        while (!failed_ && next_ < int(job_.info.output_height))
            Row(next_);
        if (failed_ || setjmp(job_.jump))
            return false;
        jpeg_finish_decompress(&job_.info);
        return true;
    }

private:
    bool ReadOne(uint32_t* row) {
        if (setjmp(job_.jump))
            return false;
        ReadRow(job_, row, cmykRow_);
        return true;
    }

    Job& job_;
    AlignedBuffer<uchar> memory_;
    uchar* base_ = nullptr;
    size_t stride_ = 0;
    std::unique_ptr<uchar[]> cmykRow_;
    int ring_ = 0;
    int next_ = 0;
    bool failed_ = false;
    bool rewound_ = false;
};

} // namespace

Decoded InspectJpeg(int fd) {
    Decoded result;
    Job job;
    if (!Open(job, fd, &result))
        return result;
    result.Refuse(CheckSize(job.info));
    result.info = InfoOf(job.info, ExifOrientation(job.info));
    return result;
}

namespace {
// Opens the file and reads its header for a decode: the picture's info, and its EXIF orientation. False with the
// failure in `result`.
bool OpenForDecode(Job& job, int fd, Decoded& result, int* orientation) {
    if (!Open(job, fd, &result))
        return false;
    result.Refuse(CheckSize(job.info));
    if (!result.ok())
        return false;
    *orientation = ExifOrientation(job.info);
    result.info = InfoOf(job.info, *orientation);
    return true;
}

// Starts the decode at the scale M/8 chosen for `storedNeeded` (in the file's stored orientation). Returns M, or 0
// with the failure in `result`.
int StartScaled(Job& job, QSize storedNeeded, Decoded& result) {
    const int m = ChooseScale(job.info, storedNeeded);
    if (m == 0) {
        result.Refuse(TooLarge(job.info.image_width, job.info.image_height, MaxJpegPixels(), JPEG_MAX_DIMENSION,
                               sentences::kJpegTooLarge));
        return 0;
    }
    if (!Start(job, m)) {
        result.Refuse(FatalReason(job));
        return 0;
    }
    return m;
}
} // namespace

Decoded DecodeJpeg(int fd, QSize needed) {
    Decoded result;
    auto job = std::make_unique<Job>();
    int orientation = 1;
    if (!OpenForDecode(*job, fd, result, &orientation))
        return result;
    if (SwapsSides(orientation))
        needed.transpose();
    const int m = StartScaled(*job, needed, result);
    if (m == 0)
        return result;
    QImage image(int(job->info.output_width), int(job->info.output_height), QImage::Format_RGB32);
    if (image.isNull()) {
        result.Refuse(NoMemoryToLoad());
        return result;
    }
    std::unique_ptr<uchar[]> cmykRow;
    if (!ReadAll(*job, image, cmykRow)) {
        result.Refuse(FatalReason(*job));
        return result;
    }
    const QSizeF extent(job->info.image_width * m / 8.0, job->info.image_height * m / 8.0);
    job.reset();
    result.image = Orient(image, orientation);
    if (result.image.isNull())
        result.Refuse(NoMemoryToLoad());
    result.extent = SwapsSides(orientation) ? extent.transposed() : extent;
    return result;
}

Decoded DecodeJpegStretched(int fd, QSize dst, QImage* into) {
    Decoded result;
    auto job = std::make_unique<Job>();
    int orientation = 1;
    if (!OpenForDecode(*job, fd, result, &orientation))
        return result;
    const QSize storedDst = SwapsSides(orientation) ? dst.transposed() : dst;
    const int m = StartScaled(*job, storedDst, result);
    if (m == 0)
        return result;
    JpegRows rows(*job);
    const QSizeF extent(job->info.image_width * m / 8.0, job->info.image_height * m / 8.0);
    Failure error;
    const bool intoSuits = into && into->size() == dst &&
                           (into->format() == QImage::Format_RGB32 || into->format() == QImage::Format_BGR888);
    std::optional<OrientedBands> bands;
    if (orientation != 1 && intoSuits)
        bands.emplace(orientation, storedDst.height(), *into);
    QImage stretched = StretchRows(int(job->info.output_width), int(job->info.output_height), extent, rows, storedDst,
                                   &error, orientation == 1 ? into : nullptr, bands ? &*bands : nullptr);
    if (rows.rewound()) {
        // For wide pictures zimg filters in strips of columns, each from the top, which a stream cannot give;
        // those are decoded whole first.
        job.reset();
        Decoded whole = DecodeJpeg(fd, dst);
        if (whole.ok()) {
            whole.image = StretchExtent(whole.image, whole.extent, dst);
            whole.extent = whole.image.size();
        }
        return whole;
    }
    if (rows.failed() || (!stretched.isNull() && !rows.Finish())) {
        result.Refuse(FatalReason(*job));
        return result;
    }
    if (stretched.isNull()) {
        result.Refuse(error);
        return result;
    }
    if (bands && bands->taken()) {
        result.image = *into;
    } else if (orientation != 1 && intoSuits && stretched.format() == QImage::Format_RGB32 &&
               stretched.size() == storedDst) {
        OrientInto(stretched, orientation, *into);
        result.image = *into;
    } else {
        result.image = Orient(stretched, orientation);
        if (result.image.isNull())
            result.Refuse(NoMemoryToLoad());
    }
    result.extent = result.image.size();
    return result;
}

namespace {
// Reads the header of a JPEG stream held in memory; false with the failure in `failure`.
bool OpenData(Job& job, const uchar* data, qint64 length, Failure* failure) {
    return ReadHeader(
        job,
        [data, length](jpeg_decompress_struct& info) { jpeg_mem_src(&info, data, static_cast<unsigned long>(length)); },
        failure);
}
} // namespace

Failure ReadJpegData(const uchar* data, qint64 length, QImage* image) {
    if (Failure refused = PrecisionRefusal([&](qint64 at, uchar* out, qint64 n) {
            if (at < 0 || n > length - at)
                return false;
            std::memcpy(out, data + at, size_t(n));
            return true;
        }))
        return refused;
    auto job = std::make_unique<Job>();
    Failure failure;
    if (!OpenData(*job, data, length, &failure))
        return failure;
    if ((failure = CheckSize(job->info)))
        return failure;
    if ((failure = SizeRefusal(job->info.image_width, job->info.image_height)))
        return failure;
    if (!Start(*job, 8))
        return FatalReason(*job);
    QImage out(int(job->info.output_width), int(job->info.output_height), QImage::Format_RGB32);
    if (out.isNull())
        return NoMemoryToLoad();
    std::unique_ptr<uchar[]> cmykRow;
    if (!ReadAll(*job, out, cmykRow))
        return FatalReason(*job);
    *image = std::move(out);
    return {};
}

} // namespace imaging::detail

namespace imaging {

int JpegScaleFor(QSize stored, QSize needed) {
    if (needed.isEmpty())
        return 8;
    for (int m = 1; m < 8; ++m)
        if (qint64(stored.width()) * m >= 24LL * needed.width() &&
            qint64(stored.height()) * m >= 24LL * needed.height())
            return m;
    return 8;
}

} // namespace imaging
