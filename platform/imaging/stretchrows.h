// The filter behind Stretch, fed row by row so that a decoder can stream into it.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include "failure.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace imaging::detail {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Called once before any row: the filter will ask only for rows at most `ringRows` behind the newest one.
    virtual bool Prepare(int ringRows) = 0;
    // One opaque Format_RGB32 row of the source, valid until the next call; null on failure.
    virtual const uint32_t* Row(int y) = 0;
    // True for a source that can give its rows only once, in order (a decoder streaming into the filter).
    virtual bool Sequential() const { return false; }
};

// Takes a stretch's rows band by band as they are made, where they are not to be kept in one image.
class BandSink {
public:
    virtual ~BandSink() = default;
    // Rows [first, first + count) of the stretch's output, in the first `count` rows of `band`.
    virtual void Take(const QImage& band, int first, int count) = 0;
};

// Stretches the part [0, extent) of a width x height source onto dst; a null image with `failure` set on failure.
// Lands in `into` when it is given and is a dst-sized Format_RGB32 image. Given `bands`, a stretch that the
// fixed-point reduce makes goes to it band by band instead (and the image returned is only its last band).
QImage StretchRows(int width, int height, QSizeF extent, RowSource& source, QSize dst, Failure* failure,
                   QImage* into = nullptr, BandSink* bands = nullptr);

// Memory for the filters' rows and weights, each block starting on a cache line (64 bytes).
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using AlignedBuffer = std::unique_ptr<T, FreeDeleter>;
constexpr size_t kRowAlign = 64;
// `count` elements of T, uninitialised; null when there is not the memory.
template <class T> AlignedBuffer<T> AllocateAligned(size_t count) {
    const size_t bytes = (count * sizeof(T) + kRowAlign - 1) / kRowAlign * kRowAlign;
    return AlignedBuffer<T>(static_cast<T*>(std::aligned_alloc(kRowAlign, bytes ? bytes : kRowAlign)));
}

// The failure of a stretch that found no memory for its rows.
Failure NoMemoryToStretch();

// The Lanczos (three lobes) weights of a reduce from `extent` samples (of `size` stored ones) to `to`: for output
// sample i, `count` weights from source sample first[i] on. Placed as zimg places its taps (taps past an edge
// mirrored back into the picture), so that the banded reduce agrees with zimg's single pass.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<float> weights; // count per output sample
};
Taps ReduceTaps(double extent, int size, int to);

// True when ReduceFixed takes a reduce of a width-pixel-wide source's extent onto dst: both sides shrink, by less
// than about ten down, and the row is wider than the taps across.
bool ReduceFixedSuits(int width, QSizeF extent, QSize dst);
// The reduce of a sequential source in fixed point (reducefixed.cpp) onto `outHeight` rows of `out`'s width: kept in
// `out` (Format_RGB32 or Format_BGR888, that many rows high), or, given `bands`, made kReduceBand rows at a time into
// `out` (at least that many rows high) and handed to it.
constexpr int kReduceBand = 16;
bool ReduceFixed(int width, int height, QSizeF extent, RowSource& source, QImage& out, Failure* failure, int outHeight,
                 BandSink* bands = nullptr);
// For tests: how a reduce that suits ReduceFixed is made: the widest vector loops the processor has, the AVX-512
// ones, the AVX2 ones even where there are wider, the portable ones (all give the same bytes), or not at all, leaving
// it to the floating-point filter. Loops the processor lacks give way to the next narrower ones it has.
enum class FixedReduce { Vector, Avx512, Avx2, Portable, Off };
void SetFixedReduce(FixedReduce mode);
FixedReduce FixedReduceMode();
// Whether the processor has the loops of `mode` (the portable ones, and none, it always has).
bool ProcessorHasLoops(FixedReduce mode);

} // namespace imaging::detail
