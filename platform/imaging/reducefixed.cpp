// The reduce of a JPEG streamed from the decoder, in fixed point. The decoder's rows are taken across as they come,
// straight from its blue-green-red-pad pixels, into a ring of 16-bit rows of the final width; each output row is
// then made down from the ring as soon as its rows are in. The weights are the Lanczos taps that zimg would use
// (ReduceTaps), in 14-bit fixed point and summing to exactly one, so a flat area comes out exactly flat; the rows
// between the passes keep six bits below the level. The result is within a level of the floating-point filter.
// Written here rather than left to zimg because this pass runs over every pixel of a full-size decode, and zimg
// takes planes: splitting each row and zimg's float passes cost about a third of the decode again, this a little
// under a quarter with AVX2 and about an eighth with AVX-512.
//
// The arithmetic is integer throughout, so the AVX-512, AVX2 and portable loops give the same bytes.
#include "internal.h"
#include "stretchrows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 takes the undefined vectors of the AVX-512 casts and broadcasts for uninitialised variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define IMAGING_X86 1
#endif

namespace imaging::detail {
namespace {

constexpr int kWeightBits = 14;       // a weight of 1 is 1 << 14
constexpr int kAcrossBits = 6;        // the rows between the passes hold the level times 64
constexpr int kAcrossShift = kWeightBits - kAcrossBits;
constexpr int kDownShift = kWeightBits + kAcrossBits;
constexpr int kGroup = 4;             // taps across are taken four at a time
constexpr int kMaxDown = 64;          // taps down: a reduce by up to ten
constexpr int kPlainTaps = 16;        // taps across that the vector loop can keep in registers

std::atomic<FixedReduce> mode{FixedReduce::Vector};

// Weights to fixed point, rounded, with the rounding's remainder laid on the largest so that they sum to one.
void Quantize(const float* w, int n, int16_t* out) {
    int sum = 0, largest = 0;
    for (int k = 0; k < n; ++k) {
        out[k] = int16_t(std::lround(double(w[k]) * (1 << kWeightBits)));
        sum += out[k];
        if (std::abs(out[k]) > std::abs(out[largest]))
            largest = k;
    }
    out[largest] = int16_t(out[largest] + ((1 << kWeightBits) - sum));
}

// The pass across, for the output pixels of one row: each starts at source pixel first[j] and takes `count` taps
// (a multiple of four, never reading past the row). Weights are kept per output pixel, each pair of taps
// repeated for the four channels, which is the order the vector loop reads them in.
struct Across {
    int outWidth = 0; // rounded up to four; the pixels past the real width have no weight
    int count = 0;
    std::vector<int> first;
    AlignedBuffer<int16_t> weights; // outWidth * count * 4
    // Most output pixels of a reduce by a whole factor share one kernel: for each group of four that does (with
    // its pixels `step` source pixels apart), plain[j / 4] is set and the vector loop keeps the kernel in registers.
    std::vector<uint8_t> plain;
    int plainStep = 0;
    const int16_t* kernel() const { return weights.get() + size_t(outWidth / 2) * size_t(count) * 4; }
    // The same weights for the AVX-512 loop, which takes four output pixels at a time, one in each 128-bit lane,
    // and four taps at a time with byte multiply-adds: per four output pixels and group of four taps, 64 bytes of
    // the weights' high parts (w >> 7) and 64 of their low seven bits, each pixel's four in its lane, repeated for
    // the four channels. Empty when the loop is not used, or when a weight is too large to split so.
    AlignedBuffer<uint8_t> wide;
    // For the plain groups in that loop, made once with the weights: the shared kernel's groups split so, and, when
    // the four pixels are at most four source pixels apart (their taps then lie within 64 bytes), where each lane's
    // bytes lie in one load of them (`gather`) and which bytes that load takes (`taken`; 0: the pixels are loaded
    // one by one).
    alignas(16) uint8_t kernelHigh[kPlainTaps / kGroup][16] = {}, kernelLow[kPlainTaps / kGroup][16] = {};
    alignas(64) uint8_t gather[64] = {};
    uint64_t taken = 0;
};

// Tap k's weight of output pixel j.
inline int16_t Weight(const Across& a, int j, int k) {
    return a.weights.get()[size_t(j) * size_t(a.count) * 4 + size_t(k / 2) * 8 + size_t(k % 2)];
}

bool UseAvx512();

// Group g of output pixel j's weights as the byte dot product takes them: the high parts of its four taps, repeated
// for the four channels, and their low seven bits.
void SplitGroup(const Across& a, int j, int g, uint8_t* high, uint8_t* low) {
    for (int k = 0; k < kGroup; ++k) {
        const int16_t w = Weight(a, j, kGroup * g + k);
        for (int c = 0; c < 4; ++c) {
            high[4 * c + k] = uint8_t(w >> 7);
            low[4 * c + k] = uint8_t(w & 127);
        }
    }
}

// The byte dot product takes a high part of -128 to 127: weights of -1 to just under 1.
void MakeWide(Across& a) {
    const int groups = a.count / kGroup;
    for (int j = 0; j < a.outWidth; ++j)
        for (int k = 0; k < a.count; ++k)
            if (Weight(a, j, k) < -(1 << kWeightBits) || Weight(a, j, k) >= (1 << kWeightBits))
                return;
    a.wide = AllocateAligned<uint8_t>(size_t(a.outWidth / 4) * size_t(groups) * 128);
    if (!a.wide)
        return;
    for (int j = 0; j < a.outWidth; ++j)
        for (int g = 0; g < groups; ++g) {
            uint8_t* block = a.wide.get() + (size_t(j / 4) * size_t(groups) + size_t(g)) * 128 + size_t(j % 4) * 16;
            SplitGroup(a, j, g, block, block + 64);
        }
    if (a.count > kPlainTaps)
        return;
    for (int g = 0; g < groups; ++g)
        SplitGroup(a, a.outWidth / 2, g, a.kernelHigh[g], a.kernelLow[g]); // the pixel kernel() is taken from
    const int step = a.plainStep;
    if (step < 1 || step > 4)
        return;
    for (int m = 0; m < 4; ++m)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < kGroup; ++k)
                a.gather[16 * m + 4 * c + k] = uint8_t(4 * (m * step + k) + c);
    a.taken = ~uint64_t(0) >> (64 - 4 * (3 * step + kGroup));
}

bool MakeAcross(const Taps& t, int width, int outWidth, Across& a) {
    a.count = (t.count + kGroup - 1) / kGroup * kGroup;
    if (a.count > width)
        return false;
    a.outWidth = (outWidth + 3) / 4 * 4;
    a.first.assign(size_t(a.outWidth), 0);
    a.weights = AllocateAligned<int16_t>(size_t(a.outWidth) * size_t(a.count) * 4);
    if (!a.weights)
        return false;
    std::memset(a.weights.get(), 0, size_t(a.outWidth) * size_t(a.count) * 4 * sizeof(int16_t));
    std::vector<int16_t> q(size_t(t.count));
    for (int j = 0; j < outWidth; ++j) {
        Quantize(&t.weights[size_t(j) * size_t(t.count)], t.count, q.data());
        // Moved left where the padded taps would run past the row, the weights shifted to stay on their pixels.
        const int first = std::min(t.first[size_t(j)], width - a.count);
        const int skip = t.first[size_t(j)] - first;
        a.first[size_t(j)] = first;
        int16_t* w = a.weights.get() + size_t(j) * size_t(a.count) * 4;
        // Taps 2m and 2m+1 sit side by side, four times over, in the group of the tap's pair. The span of taps
        // may run past the row's end only with weights of nothing, which have no place to go.
        for (int k = 0; k < t.count && k + skip < a.count; ++k)
            w[((k + skip) / 2) * 8 + ((k + skip) % 2)] = q[size_t(k)];
        for (int pair = 0; pair < a.count / 2; ++pair)
            for (int c = 1; c < 4; ++c) {
                w[pair * 8 + 2 * c] = w[pair * 8];
                w[pair * 8 + 2 * c + 1] = w[pair * 8 + 1];
            }
    }
    const size_t bytes = size_t(a.count) * 4 * sizeof(int16_t);
    const int middle = a.outWidth / 2;
    a.plain.assign(size_t(a.outWidth / 4), 0);
    a.plainStep = middle + 1 < outWidth ? a.first[size_t(middle + 1)] - a.first[size_t(middle)] : 0;
    for (int j = 0; j + 4 <= outWidth && a.count <= kPlainTaps; j += 4) {
        bool same = true;
        for (int k = j; k < j + 4 && same; ++k)
            same = a.first[size_t(k)] == a.first[size_t(j)] + (k - j) * a.plainStep &&
                   std::memcmp(a.weights.get() + size_t(k) * size_t(a.count) * 4, a.kernel(), bytes) == 0;
        a.plain[size_t(j / 4)] = uint8_t(same);
    }
    if (UseAvx512())
        MakeWide(a);
    return true;
}

// One source row of blue-green-red-pad pixels across into 16-bit samples of the same order.
void AcrossPortable(const uint8_t* row, const Across& a, int16_t* out) {
    for (int j = 0; j < a.outWidth; ++j) {
        const uint8_t* p = row + size_t(a.first[size_t(j)]) * 4;
        const int16_t* w = a.weights.get() + size_t(j) * size_t(a.count) * 4;
        int32_t sum[4] = {};
        for (int k = 0; k < a.count; ++k) {
            const int16_t wk = w[(k / 2) * 8 + (k % 2)];
            for (int c = 0; c < 4; ++c)
                sum[c] += int32_t(p[4 * k + c]) * wk;
        }
        for (int c = 0; c < 4; ++c)
            out[4 * j + c] = int16_t((sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift);
    }
}

// One output pixel's channels down from `rows` at sample x (count rows, weights w), as bytes.
inline void DownPixel(const int16_t* const* rows, const int16_t* w, int count, int x, uint8_t* out) {
    for (int c = 0; c < 4; ++c) {
        int32_t sum = 0;
        for (int k = 0; k < count; ++k)
            sum += int32_t(rows[k][x + c]) * w[k];
        out[c] = uint8_t(std::clamp((sum + (1 << (kDownShift - 1))) >> kDownShift, 0, 255));
    }
}

// Pixel x of an output row from its four bytes: an opaque Format_RGB32 pixel, or three of Format_BGR888.
inline void Put(const uint8_t* bgrx, bool bgr, uchar* row, int x) {
    uint32_t v;
    std::memcpy(&v, bgrx, 4); // the order of a Format_RGB32 pixel in memory, whatever the byte order
    if (bgr) {
        row[3 * x] = uint8_t(v);
        row[3 * x + 1] = uint8_t(v >> 8);
        row[3 * x + 2] = uint8_t(v >> 16);
    } else {
        v |= 0xff000000u;
        std::memcpy(row + 4 * x, &v, 4);
    }
}

// Output pixels [from, to) of a row down from `rows`.
void DownPortable(const int16_t* const* rows, const int16_t* w, int count, int from, int to, bool bgr, uchar* out) {
    for (int x = from; x < to; ++x) {
        uint8_t px[4];
        DownPixel(rows, w, count, 4 * x, px);
        Put(px, bgr, out, x);
    }
}

#ifdef IMAGING_X86
// The rows down in pairs, for the vector loops' multiply-adds: rows 2k and 2k + 1 with their two 16-bit weights in
// one 32-bit word, made once for the whole row; an odd last row pairs with the row after it (or itself) at no
// weight. One plan may make two output rows whose first rows are an even number of rows apart (at a reduce by two,
// every pair of rows): they share the pairs they both take, so each pair is loaded and interleaved once for both.
constexpr int kMaxPairs = kMaxDown; // the ring's rows, in pairs
struct DownPlan {
    // One output row from its taps (rows, weights w).
    DownPlan(const int16_t* const* rows, const int16_t* w, int taps) : pairs((taps + 1) / 2) {
        for (int k = 0; k < pairs; ++k) {
            const bool whole = 2 * k + 1 < taps;
            first[k] = rows[2 * k];
            second[k] = whole ? rows[2 * k + 1] : rows[2 * k];
            weights[0][k] = Pack(w[2 * k], whole ? w[2 * k + 1] : 0);
        }
        to[0] = pairs;
    }
    // Two output rows: `rows` from the first one's first row on, at least shift + taps + 1 of them, the second's
    // taps starting `shift` (even) rows after the first's.
    DownPlan(const int16_t* const* rows, const int16_t* w0, const int16_t* w1, int taps, int shift)
        : pairs((shift + taps + 1) / 2) {
        const int own = (taps + 1) / 2;
        from[1] = shift / 2;
        to[0] = own;
        to[1] = from[1] + own;
        for (int k = 0; k < pairs; ++k) {
            first[k] = rows[2 * k];
            second[k] = rows[2 * k + 1];
            for (int r = 0; r < 2; ++r) {
                const int16_t* w = r == 0 ? w0 : w1;
                const int t = 2 * (k - from[r]); // this row's tap of the pair's first row
                weights[r][k] = k >= from[r] && k < to[r] ? Pack(w[t], t + 1 < taps ? w[t + 1] : 0) : 0;
            }
        }
    }
    static int32_t Pack(int16_t a, int16_t b) { return int32_t(uint16_t(a)) | (int32_t(uint16_t(b)) << 16); }
    int pairs;
    int from[2] = {0, 0}, to[2] = {0, 0}; // the pairs row r takes
    int32_t weights[2][kMaxPairs];
    const int16_t* first[kMaxPairs];
    const int16_t* second[kMaxPairs];
};

// Four source pixels from p0 in the low half and four from p1 in the high half, each half's channels paired:
// blue of pixel 0 beside blue of pixel 1, ..., then the same for pixels 2 and 3.
__attribute__((target("avx2"))) inline __m256i PairedPixels(const uint8_t* p0, const uint8_t* p1) {
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, //
                                           0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    return _mm256_shuffle_epi8(
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1)), 1),
        pairs);
}

// Four taps on paired pixels: pixels 0 and 1 times the pair of weights in wa, pixels 2 and 3 times those in wb.
__attribute__((target("avx2"))) inline __m256i AddFourTaps(__m256i sum, __m256i px, __m256i wa, __m256i wb) {
    const __m256i zero = _mm256_setzero_si256();
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpacklo_epi8(px, zero), wa));
    return _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpackhi_epi8(px, zero), wb));
}

__attribute__((target("avx2"))) inline __m256i AcrossRounded(__m256i sum) {
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (kAcrossShift - 1))), kAcrossShift);
}

// Eight weights for the low half and eight for the high half.
__attribute__((target("avx2"))) inline __m256i BothHalves(const int16_t* low, const int16_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Two output pixels, j and j + 1, one in each half of the vector, each with its own weights.
__attribute__((target("avx2"))) inline __m256i AcrossTwo(const uint8_t* row, const Across& a, int j) {
    const size_t stride = size_t(a.count) * 4;
    const uint8_t* p0 = row + size_t(a.first[size_t(j)]) * 4;
    const uint8_t* p1 = row + size_t(a.first[size_t(j + 1)]) * 4;
    const int16_t* w0 = a.weights.get() + size_t(j) * stride;
    const int16_t* w1 = w0 + stride;
    __m256i sum = _mm256_setzero_si256();
    for (int k = 0; k < a.count; k += 4)
        sum = AddFourTaps(sum, PairedPixels(p0 + 4 * k, p1 + 4 * k), BothHalves(w0 + 4 * k, w1 + 4 * k),
                          BothHalves(w0 + 4 * k + 8, w1 + 4 * k + 8));
    return AcrossRounded(sum);
}

// The same for two pixels `step` apart that take the kernel in wa and wb (a pair of taps in each, for each group).
template <int Groups>
__attribute__((target("avx2"))) inline __m256i AcrossTwoPlain(const uint8_t* p0, int step, const __m256i* wa,
                                                               const __m256i* wb) {
    const uint8_t* p1 = p0 + 4 * step;
    __m256i sum = _mm256_setzero_si256();
    for (int g = 0; g < Groups; ++g)
        sum = AddFourTaps(sum, PairedPixels(p0 + 16 * g, p1 + 16 * g), wa[g], wb[g]);
    return AcrossRounded(sum);
}

// The same for two pixels whose taps start 16 bytes apart, from p: the halves of one load hold both.
template <int Groups>
__attribute__((target("avx2"))) inline __m256i AcrossSpan(const uint8_t* p, const __m256i* wa, const __m256i* wb) {
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, //
                                           0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    __m256i sum = _mm256_setzero_si256();
    for (int g = 0; g < Groups; ++g)
        sum = AddFourTaps(sum,
                          _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16 * g)), pairs),
                          wa[g], wb[g]);
    return AcrossRounded(sum);
}

template <int Groups>
__attribute__((target("avx2"))) void AcrossAvx2Groups(const uint8_t* row, const Across& a, int16_t* out) {
    __m256i wa[Groups > 0 ? Groups : 1], wb[Groups > 0 ? Groups : 1];
    for (int g = 0; g < Groups; ++g) {
        wa[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a.kernel() + 16 * g)));
        wb[g] =
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a.kernel() + 16 * g + 8)));
    }
    const int step = a.plainStep;
    for (int j = 0; j < a.outWidth; j += 4) {
        __m256i first, second;
        if (Groups > 0 && step == 2 && a.plain[size_t(j / 4)]) {
            // At a reduce by two, pixels j and j + 2 are in one vector and j + 1 and j + 3 in another: each half's
            // taps then lie in that half of one load, and the pack leaves the four pixels in order.
            const uint8_t* p = row + size_t(a.first[size_t(j)]) * 4;
            const __m256i even = AcrossSpan<Groups>(p, wa, wb), odd = AcrossSpan<Groups>(p + 8, wa, wb);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), _mm256_packs_epi32(even, odd));
            continue;
        }
        if (Groups > 0 && a.plain[size_t(j / 4)]) {
            const uint8_t* p = row + size_t(a.first[size_t(j)]) * 4;
            first = AcrossTwoPlain<Groups>(p, step, wa, wb);
            second = AcrossTwoPlain<Groups>(p + 8 * step, step, wa, wb);
        } else {
            first = AcrossTwo(row, a, j);
            second = AcrossTwo(row, a, j + 2);
        }
        // The pack leaves the pixels in the order j, j + 2, j + 1, j + 3; the permute puts them back.
        const __m256i packed = _mm256_packs_epi32(first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), _mm256_permute4x64_epi64(packed, 0xD8));
    }
}

void AcrossAvx2(const uint8_t* row, const Across& a, int16_t* out) {
    switch (a.count / kGroup) {
    case 1: return AcrossAvx2Groups<1>(row, a, out);
    case 2: return AcrossAvx2Groups<2>(row, a, out);
    case 3: return AcrossAvx2Groups<3>(row, a, out);
    case 4: return AcrossAvx2Groups<4>(row, a, out);
    default: return AcrossAvx2Groups<0>(row, a, out);
    }
}

// AVX-512 with the byte and word dot products (VNNI) and byte permutes (VBMI). Across: four output pixels at a time,
// one in each 128-bit lane; each group of four taps is a 16-byte load per pixel, its bytes put in channel order
// (the blue of the four pixels, then green, ...) so that one dot product takes four taps of each channel: once with
// the weights' high parts and once with their low seven bits, joined as high * 128 + low, which is the exact sum
// the other loops make.
#define IMAGING_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni,avx512vbmi")))
#define IMAGING_AVX512_LAMBDA __attribute__((always_inline, target("avx512f,avx512bw,avx512vl,avx512vnni,avx512vbmi")))

IMAGING_AVX512 inline __m512i FourLanes(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    return _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(load(p0)), load(p1), 1), load(p2), 2), load(p3),
        3);
}

// The sums of the weights' high and low parts joined, the rounding already in the low parts' sum.
IMAGING_AVX512 inline __m512i JoinParts(__m512i high, __m512i low) {
    return _mm512_srai_epi32(_mm512_add_epi32(_mm512_slli_epi32(high, 7), low), kAcrossShift);
}

template <int Groups>
IMAGING_AVX512 void AcrossAvx512Groups(const uint8_t* row, const Across& a, int16_t* out) {
    const int groups = Groups > 0 ? Groups : a.count / kGroup;
    const __m512i channels = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    const __m512i round = _mm512_set1_epi32(1 << (kAcrossShift - 1));
    // The shared kernel of the plain groups, in every lane.
    __m512i high[Groups > 0 ? Groups : 1], low[Groups > 0 ? Groups : 1];
    for (int g = 0; g < Groups; ++g) {
        high[g] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(a.kernelHigh[g])));
        low[g] = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(a.kernelLow[g])));
    }
    // In a plain group of pixels near each other one load (of only the bytes the taps take, so never past the row)
    // and one byte permute put the taps in the lanes.
    const int step = a.plainStep;
    const bool near = a.taken != 0;
    const __m512i gather = _mm512_load_si512(a.gather);
    const __mmask64 taken = a.taken;
    // At a reduce by two, eight pixels of two plain groups at once: pixels j, j + 2, j + 4, j + 6 in one vector and
    // j + 1, ..., j + 7 in another. Their taps then start 16 bytes apart, so that each lane's sixteen bytes of a group
    // of taps lie in that lane of one plain load (no permute across lanes), and one pack puts the eight pixels in
    // order. The rounding starts in the low parts' sums.
    const bool byTwo = Groups > 0 && step == 2;
    for (int j = 0; j < a.outWidth;) {
        if (byTwo && j + 8 <= a.outWidth && a.plain[size_t(j / 4)] && a.plain[size_t(j / 4) + 1] &&
            a.first[size_t(j) + 4] == a.first[size_t(j)] + 4 * step) {
            const uint8_t* p = row + size_t(a.first[size_t(j)]) * 4;
            __m512i highEven = _mm512_setzero_si512(), lowEven = round, highOdd = highEven, lowOdd = round;
            for (int g = 0; g < Groups; ++g, p += 16) {
                const __m512i even = _mm512_shuffle_epi8(_mm512_loadu_si512(p), channels);
                const __m512i odd = _mm512_shuffle_epi8(_mm512_loadu_si512(p + 8), channels);
                highEven = _mm512_dpbusd_epi32(highEven, even, high[g]);
                lowEven = _mm512_dpbusd_epi32(lowEven, even, low[g]);
                highOdd = _mm512_dpbusd_epi32(highOdd, odd, high[g]);
                lowOdd = _mm512_dpbusd_epi32(lowOdd, odd, low[g]);
            }
            _mm512_storeu_si512(out + 4 * j,
                                _mm512_packs_epi32(JoinParts(highEven, lowEven), JoinParts(highOdd, lowOdd)));
            j += 8;
            continue;
        }
        __m512i sumHigh = _mm512_setzero_si512(), sumLow = _mm512_setzero_si512();
        if (Groups > 0 && a.plain[size_t(j / 4)]) {
            const uint8_t* p = row + size_t(a.first[size_t(j)]) * 4;
            for (int g = 0; g < Groups; ++g) {
                const __m512i px =
                    near ? _mm512_permutexvar_epi8(gather, _mm512_maskz_loadu_epi8(taken, p))
                         : _mm512_shuffle_epi8(FourLanes(p, p + 4 * step, p + 8 * step, p + 12 * step), channels);
                sumHigh = _mm512_dpbusd_epi32(sumHigh, px, high[g]);
                sumLow = _mm512_dpbusd_epi32(sumLow, px, low[g]);
                p += 16;
            }
        } else {
            const uint8_t* p[4];
            for (int m = 0; m < 4; ++m)
                p[m] = row + size_t(a.first[size_t(j + m)]) * 4;
            const uint8_t* block = a.wide.get() + size_t(j / 4) * size_t(groups) * 128;
            for (int g = 0; g < groups; ++g, block += 128) {
                const __m512i px = _mm512_shuffle_epi8(
                    FourLanes(p[0] + 16 * g, p[1] + 16 * g, p[2] + 16 * g, p[3] + 16 * g), channels);
                sumHigh = _mm512_dpbusd_epi32(sumHigh, px, _mm512_load_si512(block));
                sumLow = _mm512_dpbusd_epi32(sumLow, px, _mm512_load_si512(block + 64));
            }
        }
        const __m512i sum = _mm512_add_epi32(_mm512_slli_epi32(sumHigh, 7), sumLow);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j),
                            _mm512_cvtsepi32_epi16(_mm512_srai_epi32(_mm512_add_epi32(sum, round), kAcrossShift)));
        j += 4;
    }
}

void AcrossAvx512(const uint8_t* row, const Across& a, int16_t* out) {
    if (a.count > kPlainTaps)
        return AcrossAvx512Groups<0>(row, a, out);
    switch (a.count / kGroup) {
    case 1: return AcrossAvx512Groups<1>(row, a, out);
    case 2: return AcrossAvx512Groups<2>(row, a, out);
    case 3: return AcrossAvx512Groups<3>(row, a, out);
    default: return AcrossAvx512Groups<4>(row, a, out);
    }
}

// Where each output byte of sixteen pixels sits after the down loop's packs (three bytes a pixel, or four):
// sample s sits in 128-bit lane (s % 32) / 8, in its first eight bytes for s < 32 and in the next eight for the
// others.
constexpr std::array<uint8_t, 64> PackedOrder(int perPixel) {
    std::array<uint8_t, 64> order{};
    for (int o = 0; o < 64; ++o) {
        const int s = o / perPixel * 4 + o % perPixel;
        order[size_t(o)] = uint8_t(s < 64 ? 16 * ((s % 32) / 8) + 8 * (s / 32) + s % 8 : 0);
    }
    return order;
}
alignas(64) constexpr std::array<uint8_t, 64> kPackedRgb32 = PackedOrder(4);
alignas(64) constexpr std::array<uint8_t, 64> kPackedBgr = PackedOrder(3);

// Down: sixteen output pixels at a time, two rows' samples interleaved and summed with their pair of weights by the
// word dot product; one byte permute puts the packed bytes in order (and leaves out the pad byte of each pixel for
// the blue-green-red layout). Rows output rows of one plan at once. Returns the first pixel not made; the caller
// makes the last few with the portable loop.
template <int Rows> IMAGING_AVX512 int DownAvx512(const DownPlan& p, int width, bool bgr, uchar* const* out) {
    const __m512i round = _mm512_set1_epi32(1 << (kDownShift - 1));
    const __m512i opaque = _mm512_set1_epi32(int32_t(0xff000000u));
    const __m512i place = _mm512_load_si512(bgr ? kPackedBgr.data() : kPackedRgb32.data());
    const int pairs = p.pairs;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m512i s[Rows][4];
        for (int r = 0; r < Rows; ++r)
            for (int i = 0; i < 4; ++i)
                s[r][i] = _mm512_setzero_si512();
        // The pairs of the first row alone, of both, then of the second alone: no test in the loops, and the sums
        // stay in registers.
        const auto add = [&](int k, int r0, int r1) IMAGING_AVX512_LAMBDA {
            for (int h = 0; h < 2; ++h) {
                const __m512i a = _mm512_loadu_si512(p.first[k] + 4 * x + 32 * h);
                const __m512i b = _mm512_loadu_si512(p.second[k] + 4 * x + 32 * h);
                const __m512i lo = _mm512_unpacklo_epi16(a, b), hi = _mm512_unpackhi_epi16(a, b);
                for (int r = r0; r < r1; ++r) {
                    const __m512i wp = _mm512_set1_epi32(p.weights[r][k]);
                    s[r][2 * h] = _mm512_dpwssd_epi32(s[r][2 * h], lo, wp);
                    s[r][2 * h + 1] = _mm512_dpwssd_epi32(s[r][2 * h + 1], hi, wp);
                }
            }
        };
        if constexpr (Rows == 1) {
            for (int k = 0; k < pairs; ++k)
                add(k, 0, 1);
        } else {
            for (int k = 0; k < std::min(p.from[1], p.to[0]); ++k)
                add(k, 0, 1);
            for (int k = p.from[1]; k < p.to[0]; ++k)
                add(k, 0, 2);
            for (int k = std::max(p.to[0], p.from[1]); k < p.to[1]; ++k)
                add(k, 1, 2);
        }
        for (int r = 0; r < Rows; ++r) {
            __m512i v[2];
            for (int h = 0; h < 2; ++h)
                v[h] = _mm512_packs_epi32(_mm512_srai_epi32(_mm512_add_epi32(s[r][2 * h], round), kDownShift),
                                          _mm512_srai_epi32(_mm512_add_epi32(s[r][2 * h + 1], round), kDownShift));
            const __m512i bytes = _mm512_permutexvar_epi8(place, _mm512_packus_epi16(v[0], v[1]));
            if (bgr)
                _mm512_mask_storeu_epi8(out[r] + 3 * x, (__mmask64(1) << 48) - 1, bytes);
            else
                _mm512_storeu_si512(out[r] + 4 * x, _mm512_or_si512(bytes, opaque));
        }
    }
    return x;
}
#undef IMAGING_AVX512
#undef IMAGING_AVX512_LAMBDA

// Eight output pixels at a time: two rows' samples interleaved and multiplied by their pair of weights with madd.
// Returns the first pixel not made.
__attribute__((target("avx2"))) int DownAvx2(const DownPlan& p, int width, bool bgr, uchar* out) {
    const __m256i round = _mm256_set1_epi32(1 << (kDownShift - 1));
    const __m256i opaque = _mm256_set1_epi32(int32_t(0xff000000u));
    // Blue-green-red of each half's four pixels to its first twelve bytes, then the halves' 24 bytes side by side.
    const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const int pairs = p.pairs;
    __m256i weights[kMaxPairs];
    for (int k = 0; k < pairs; ++k)
        weights[k] = _mm256_set1_epi32(p.weights[0][k]);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i s[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                        _mm256_setzero_si256()};
        for (int k = 0; k < pairs; ++k) {
            const __m256i wp = weights[k];
            for (int h = 0; h < 2; ++h) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.first[k] + 4 * x + 16 * h));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.second[k] + 4 * x + 16 * h));
                s[2 * h] = _mm256_add_epi32(s[2 * h], _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wp));
                s[2 * h + 1] = _mm256_add_epi32(s[2 * h + 1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wp));
            }
        }
        __m256i v[2];
        for (int h = 0; h < 2; ++h)
            v[h] = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(s[2 * h], round), kDownShift),
                                      _mm256_srai_epi32(_mm256_add_epi32(s[2 * h + 1], round), kDownShift));
        // Both packs keep the halves apart, so the bytes come out in the samples' order after one permute.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(v[0], v[1]), 0xD8);
        if (bgr) {
            const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, drop), join);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm256_castsi256_si128(packed));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x + 16), _mm256_extracti128_si256(packed, 1));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), _mm256_or_si256(bytes, opaque));
        }
    }
    return x;
}

bool CpuHasAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool CpuHasAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vnni") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
}

// The AVX-512 loops fall back on the AVX2 ones where they cannot take the weights.
bool HaveAvx2() {
    const FixedReduce m = mode.load(std::memory_order_relaxed);
    return CpuHasAvx2() && (m == FixedReduce::Vector || m == FixedReduce::Avx512 || m == FixedReduce::Avx2);
}
#endif

bool UseAvx512() {
#ifdef IMAGING_X86
    const FixedReduce m = mode.load(std::memory_order_relaxed);
    return CpuHasAvx512() && (m == FixedReduce::Vector || m == FixedReduce::Avx512);
#else
    return false;
#endif
}

void AcrossRow(const uint8_t* row, const Across& a, int16_t* out) {
#ifdef IMAGING_X86
    if (a.wide)
        return AcrossAvx512(row, a, out);
    if (HaveAvx2())
        return AcrossAvx2(row, a, out);
#endif
    AcrossPortable(row, a, out);
}

void DownRow(const int16_t* const* rows, const int16_t* w, int count, int width, bool bgr, uchar* out) {
#ifdef IMAGING_X86
    if (UseAvx512() || HaveAvx2()) {
        const DownPlan plan(rows, w, count);
        const int made = UseAvx512() ? DownAvx512<1>(plan, width, bgr, &out) : DownAvx2(plan, width, bgr, out);
        return DownPortable(rows, w, count, made, width, bgr, out);
    }
#endif
    DownPortable(rows, w, count, 0, width, bgr, out);
}

// Whether DownTwoRows can make two output rows whose taps start `shift` rows apart, from a ring of `ring` rows.
bool CanDownTwo(int shift, int count, int ring) {
#ifdef IMAGING_X86
    // Only with AVX-512: the AVX2 loops' sums take a multiply and an add for each pair of rows, and they, not the
    // loads, are what two rows at once would share (measured as fast as one row at a time).
    return shift >= 0 && shift % 2 == 0 && shift + count + 1 <= ring && UseAvx512();
#else
    (void)shift, (void)count, (void)ring;
    return false;
#endif
}

// Two output rows at once: `rows` from the first row's first tap on (shift + count + 1 of them), the second row's
// taps starting `shift` rows later; its weights w1.
void DownTwoRows(const int16_t* const* rows, const int16_t* w0, const int16_t* w1, int count, int shift, int width,
                 bool bgr, uchar* const* out) {
#ifdef IMAGING_X86
    const int made = DownAvx512<2>(DownPlan(rows, w0, w1, count, shift), width, bgr, out);
    DownPortable(rows, w0, count, made, width, bgr, out[0]);
    DownPortable(rows + shift, w1, count, made, width, bgr, out[1]);
#else
    (void)rows, (void)w0, (void)w1, (void)count, (void)shift, (void)width, (void)bgr, (void)out;
#endif
}

} // namespace

void SetFixedReduce(FixedReduce m) {
    mode = m;
}

FixedReduce FixedReduceMode() {
    return mode.load(std::memory_order_relaxed);
}

bool ProcessorHasLoops(FixedReduce m) {
#ifdef IMAGING_X86
    if (m == FixedReduce::Avx512)
        return CpuHasAvx512();
    if (m == FixedReduce::Avx2)
        return CpuHasAvx2();
#endif
    return m != FixedReduce::Avx512 && m != FixedReduce::Avx2;
}

bool ReduceFixedSuits(int width, QSizeF extent, QSize dst) {
    if (FixedReduceMode() == FixedReduce::Off || dst.width() >= extent.width() || dst.height() >= extent.height())
        return false;
    // The widest span of taps ReduceTaps can give for a side, and across, rounded up to whole groups.
    auto span = [](double from, int to) { return int(std::ceil(3 * from / to)) * 2; };
    const int across = (span(extent.width(), dst.width()) + kGroup - 1) / kGroup * kGroup;
    return span(extent.height(), dst.height()) <= kMaxDown && across <= width;
}

bool ReduceFixed(int width, int height, QSizeF extent, RowSource& source, QImage& out, Failure* error, int outHeight,
                 BandSink* bands) {
    const int dw = out.width(), dh = outHeight;
    const Taps downTaps = ReduceTaps(extent.height(), height, dh);
    Across across;
    if (downTaps.count > kMaxDown || !MakeAcross(ReduceTaps(extent.width(), width, dw), width, dw, across)) {
        *error = NoMemoryToStretch();
        return false;
    }
    std::vector<int16_t> down(downTaps.weights.size());
    for (int i = 0; i < dh; ++i)
        Quantize(&downTaps.weights[size_t(i) * size_t(downTaps.count)], downTaps.count,
                 &down[size_t(i) * size_t(downTaps.count)]);
    int ring = 1;
    while (ring < downTaps.count + 1)
        ring *= 2;
    const size_t samples = size_t(across.outWidth) * 4;
    const size_t stride = (samples + 31) / 32 * 32;
    AlignedBuffer<int16_t> rows = AllocateAligned<int16_t>(stride * size_t(ring));
    if (!rows || !source.Prepare(1)) {
        *error = NoMemoryToStretch();
        return false;
    }
    const bool bgr = out.format() == QImage::Format_BGR888;
    int read = 0;
    const int16_t* taps[2 * kMaxDown];
    for (int made = 0; made < dh;) {
        const int first = downTaps.first[size_t(made)];
        // Two rows at once where the vector loops can share their rows' pairs.
        const int shift = made + 1 < dh ? downTaps.first[size_t(made) + 1] - first : -1;
        // With bands, the two rows of a pair land in the same band.
        const bool two = made + 1 < dh && CanDownTwo(shift, downTaps.count, ring) &&
                         (!bands || made % kReduceBand != kReduceBand - 1);
        const int need = std::min((two ? first + shift : first) + downTaps.count, height);
        for (; read < need; ++read) {
            const uint32_t* row = source.Row(read);
            if (!row)
                return false; // the source failed; it knows why
            AcrossRow(reinterpret_cast<const uint8_t*>(row), across, rows.get() + stride * size_t(read & (ring - 1)));
        }
        const int taken = two ? shift + downTaps.count + 1 : downTaps.count;
        for (int k = 0; k < taken; ++k)
            taps[k] = rows.get() + stride * size_t(std::min(first + k, height - 1) & (ring - 1));
        const int16_t* w = &down[size_t(made) * size_t(downTaps.count)];
        const auto line = [&](int y) { return out.scanLine(bands ? y % kReduceBand : y); };
        if (two) {
            uchar* const out2[2] = {line(made), line(made + 1)};
            DownTwoRows(taps, w, w + downTaps.count, downTaps.count, shift, dw, bgr, out2);
            made += 2;
        } else {
            DownRow(taps, w, downTaps.count, dw, bgr, line(made));
            made += 1;
        }
        if (bands && (made % kReduceBand == 0 || made == dh))
            bands->Take(out, (made - 1) / kReduceBand * kReduceBand, (made - 1) % kReduceBand + 1);
    }
    return true;
}

} // namespace imaging::detail
