// Stretching with zimg (Debian's libzimg), a resampling library with exact sub-pixel placement, edge handling and
// SIMD chosen at run time. Measured on the benchmark photos it matched ImageMagick's Lanczos reduce of the full
// decode (SSIM 0.99998 at 50 %). zimg works on planes; the callbacks below split and join the interleaved rows a
// few lines at a time.
//
// One case does not go through zimg: a JPEG streamed from the decoder and reduced on both sides, the export's
// usual case, goes through ReduceFixed (reducefixed.cpp), with the same taps in fixed point, straight from the
// decoder's pixels. That pass runs over every pixel of a full-size decode, where splitting each row into planes
// and zimg's passes cost a third as much again as the decode; in fixed point a little under a quarter with AVX2 and
// about an eighth with AVX-512, for the same thumbnails (SSIM 0.99997 against ImageMagick at 50 %).
#include "internal.h"
#include "stretchrows.h"

#include <QStringList>
#include <QtMath>

#include <zimg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace imaging::detail {
namespace {

using Buffer = AlignedBuffer<uint8_t>;

Buffer Allocate(size_t bytes) {
    return AllocateAligned<uint8_t>(bytes);
}

ptrdiff_t Stride(int width) {
    constexpr auto align = ptrdiff_t(kRowAlign);
    return (ptrdiff_t(width) + align - 1) / align * align;
}

struct Planes {
    uint8_t* plane[3];
    ptrdiff_t stride;
    unsigned mask;
    uint8_t* row(int k, unsigned y) const { return plane[k] + (y & mask) * stride; }
};

// zimg's view of three planes (zimg_image_buffer_const or zimg_image_buffer), for one call of a filter graph.
template <class View> View ZimgView(const Planes& p) {
    View view;
    std::memset(&view, 0, sizeof view);
    view.version = ZIMG_API_VERSION;
    for (int k = 0; k < 3; ++k)
        view.plane[k] = {p.plane[k], p.stride, p.mask};
    return view;
}

struct Context {
    RowSource* source;
    QImage* out;
    Planes in;
    Planes dst;
};

int Unpack(void* user, unsigned y, unsigned left, unsigned right) {
    auto* c = static_cast<Context*>(user);
    const uint32_t* row = c->source->Row(int(y));
    if (!row)
        return 1;
    uint8_t* r = c->in.row(0, y);
    uint8_t* g = c->in.row(1, y);
    uint8_t* b = c->in.row(2, y);
    for (unsigned x = left; x < right; ++x) {
        const uint32_t p = row[x];
        r[x] = uint8_t(p >> 16);
        g[x] = uint8_t(p >> 8);
        b[x] = uint8_t(p);
    }
    return 0;
}

int Pack(void* user, unsigned y, unsigned left, unsigned right) {
    auto* c = static_cast<Context*>(user);
    const uint8_t* r = c->dst.row(0, y);
    const uint8_t* g = c->dst.row(1, y);
    const uint8_t* b = c->dst.row(2, y);
    if (c->out->format() == QImage::Format_BGR888) {
        uint8_t* row = c->out->scanLine(int(y));
        for (unsigned x = left; x < right; ++x) {
            row[3 * x] = b[x];
            row[3 * x + 1] = g[x];
            row[3 * x + 2] = r[x];
        }
        return 0;
    }
    auto* row = reinterpret_cast<uint32_t*>(c->out->scanLine(int(y)));
    for (unsigned x = left; x < right; ++x)
        row[x] = 0xff000000u | (uint32_t(r[x]) << 16) | (uint32_t(g[x]) << 8) | b[x];
    return 0;
}

zimg_image_format Format(int width, int height, bool wide = false) {
    zimg_image_format f;
    zimg_image_format_default(&f, ZIMG_API_VERSION);
    f.width = unsigned(width);
    f.height = unsigned(height);
    f.pixel_type = wide ? ZIMG_PIXEL_WORD : ZIMG_PIXEL_BYTE;
    f.color_family = ZIMG_COLOR_RGB;
    f.matrix_coefficients = ZIMG_MATRIX_RGB;
    f.pixel_range = ZIMG_RANGE_FULL;
    f.depth = wide ? 16 : 8;
    return f;
}

Failure ZimgError() {
    char text[256] = {};
    zimg_get_last_error(text, sizeof text);
    return Refused(FailureKind::Internal, sentences::kNotStretched, {QString::fromLatin1(text)});
}

class ImageRows : public RowSource {
public:
    explicit ImageRows(const QImage& image) : image_(image) {}
    bool Prepare(int) override { return true; }
    const uint32_t* Row(int y) override { return reinterpret_cast<const uint32_t*>(image_.constScanLine(y)); }

private:
    const QImage& image_;
};

// The filter for a pass: Lanczos with three lobes, widened by the reduction factor, when any side shrinks (a
// reduce that does not alias fine detail); Catmull-Rom, smooth with crisp edges and little ringing, otherwise.
zimg_graph_builder_params Params(bool shrinks) {
    zimg_graph_builder_params params;
    zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
    if (shrinks) {
        params.resample_filter = ZIMG_RESIZE_LANCZOS;
        params.filter_param_a = 3;
    } else {
        params.resample_filter = ZIMG_RESIZE_BICUBIC;
        params.filter_param_a = 0;
        params.filter_param_b = 0.5;
    }
    params.dither_type = ZIMG_DITHER_NONE;
    params.cpu_type = ZIMG_CPU_AUTO;
    return params;
}

// Three byte planes, either whole (mask ZIMG_BUFFER_MAX) or a ring of a few rows.
struct PlaneBuffer {
    Buffer memory;
    Planes planes{};
    bool Allocate(int width, unsigned rows, unsigned mask, int bytesPerSample = 1) {
        const ptrdiff_t stride = Stride(width * bytesPerSample);
        memory = detail::Allocate(size_t(3 * stride) * rows);
        if (!memory)
            return false;
        planes = {{memory.get(), memory.get() + stride * rows, memory.get() + 2 * stride * rows}, stride, mask};
        return true;
    }
};

// Runs one zimg graph. `in` and `out` are whole planes, or null for rings fed from `context.source` and drained
// into `context.out` through the callbacks.
bool RunGraph(const zimg_image_format& from, const zimg_image_format& to, bool shrinks, const Planes* in,
              const Planes* out, Context& context, Failure* error) {
    const zimg_graph_builder_params params = Params(shrinks);
    std::unique_ptr<zimg_filter_graph, decltype(&zimg_filter_graph_free)> graph(
        zimg_filter_graph_build(&from, &to, &params), zimg_filter_graph_free);
    size_t tmpSize = 0;
    unsigned inLines = 0, outLines = 0;
    if (!graph || zimg_filter_graph_get_tmp_size(graph.get(), &tmpSize) ||
        zimg_filter_graph_get_input_buffering(graph.get(), &inLines) ||
        zimg_filter_graph_get_output_buffering(graph.get(), &outLines)) {
        *error = ZimgError();
        return false;
    }
    PlaneBuffer inRing, outRing;
    if (!in) {
        const unsigned mask = zimg_select_buffer_mask(inLines);
        const unsigned rows = mask == ZIMG_BUFFER_MAX ? from.height : mask + 1;
        if (!inRing.Allocate(int(from.width), rows, mask) || !context.source->Prepare(int(rows))) {
            *error = NoMemoryToStretch();
            return false;
        }
        context.in = inRing.planes;
        in = &context.in;
    }
    if (!out) {
        const unsigned mask = zimg_select_buffer_mask(outLines);
        const unsigned rows = mask == ZIMG_BUFFER_MAX ? to.height : mask + 1;
        if (!outRing.Allocate(int(to.width), rows, mask)) {
            *error = NoMemoryToStretch();
            return false;
        }
        context.dst = outRing.planes;
        out = &context.dst;
    }
    Buffer tmp = Allocate(tmpSize);
    if (!tmp) {
        *error = NoMemoryToStretch();
        return false;
    }
    const zimg_image_buffer_const inPlanes = ZimgView<zimg_image_buffer_const>(*in);
    const zimg_image_buffer outPlanes = ZimgView<zimg_image_buffer>(*out);
    if (zimg_filter_graph_process(graph.get(), &inPlanes, &outPlanes, tmp.get(), inRing.memory ? Unpack : nullptr,
                                  &context, outRing.memory ? Pack : nullptr, &context)) {
        *error = ZimgError();
        return false;
    }
    return true;
}

} // namespace

Failure NoMemoryToStretch() {
    return Refused(FailureKind::OutOfMemory, UI_TEXT("failures", "there is not enough memory to stretch the picture."));
}

double Lanczos3(double x) {
    x = std::fabs(x);
    if (x >= 3)
        return 0;
    if (x < 1e-12)
        return 1;
    const double px = M_PI * x;
    const double third = std::sin(px / 3);
    // sin(px) from the sine of its third (3s - 4s^3): one sine instead of two.
    return 3 * third * (3 - 4 * third * third) * third / (px * px);
}

Taps ReduceTaps(double extent, int size, int to) {
    const double scale = to / extent;
    const double step = std::min(scale, 1.0);
    const int filterSize = std::max(int(std::ceil(3 / step)) * 2, 1);
    auto begin = [&](int i) { return std::floor((i + 0.5) / scale - filterSize / 2.0 + 0.5) + 0.5; };
    const double last = std::nextafter(double(size), 0.0);
    auto source = [&](double x) {
        double real = x < 0 ? -x : x >= size ? 2.0 * size - x : x;
        return int(std::floor(std::clamp(real, 0.0, last)));
    };
    // Taps that all fall inside the source are samples floor(from) on, one each; only those near an edge are mirrored.
    auto inside = [&](double from) { return from >= 0 && from + filterSize <= size; };
    Taps t;
    t.first.resize(size_t(to));
    for (int i = 0; i < to; ++i) {
        const double from = begin(i);
        if (inside(from)) {
            t.first[size_t(i)] = int(from);
            t.count = std::max(t.count, filterSize);
            continue;
        }
        int lo = size, hi = -1;
        for (int j = 0; j < filterSize; ++j) {
            const int index = source(from + j);
            lo = std::min(lo, index);
            hi = std::max(hi, index);
        }
        t.first[size_t(i)] = lo;
        t.count = std::max(t.count, hi - lo + 1);
    }
    // The kernel depends only on where the output sample falls between source samples, which along a side repeats
    // every few samples for the usual reductions (at a half, every sample alike): each such phase is worked out
    // once, which spares most of the sines.
    std::vector<std::pair<double, std::vector<double>>> phases;
    std::vector<double> kernel(static_cast<size_t>(filterSize));
    t.weights.assign(size_t(to) * size_t(t.count), 0.0f);
    std::vector<double> dense(static_cast<size_t>(t.count));
    for (int i = 0; i < to; ++i) {
        const double from = begin(i);
        const double phase = from - (i + 0.5) / scale;
        const std::vector<double>* k = nullptr;
        for (const auto& [known, weights] : phases)
            if (known == phase)
                k = &weights;
        if (!k) {
            double total = 0;
            for (int j = 0; j < filterSize; ++j)
                total += kernel[size_t(j)] = Lanczos3((phase + j) * step);
            for (double& w : kernel)
                w /= total;
            if (phases.size() < 16)
                phases.emplace_back(phase, kernel);
            k = &kernel;
        }
        float* weights = &t.weights[size_t(i) * size_t(t.count)];
        if (inside(from)) {
            for (int j = 0; j < filterSize; ++j)
                weights[j] = float((*k)[size_t(j)]);
            continue;
        }
        std::fill(dense.begin(), dense.end(), 0.0);
        for (int j = 0; j < filterSize; ++j)
            dense[size_t(source(from + j) - t.first[size_t(i)])] += (*k)[size_t(j)];
        for (int j = 0; j < t.count; ++j)
            weights[j] = float(dense[size_t(j)]);
    }
    return t;
}

// A reduce of a source read once, top to bottom, in bands: each band of rows goes across through zimg into a
// ring of float rows of the final width, and each output row is made down from the ring as soon as its rows are
// there. Holds a few dozen rows instead of a whole picture.
// One row of pixels into the filter's three planes.
__attribute__((target_clones("avx2", "default"))) void SplitRow(const uint32_t* row, int n, uint8_t* pr, uint8_t* pg,
                                                                uint8_t* pb) {
    for (int x = 0; x < n; ++x) {
        const uint32_t p = row[x];
        pr[x] = uint8_t(p >> 16);
        pg[x] = uint8_t(p >> 8);
        pb[x] = uint8_t(p);
    }
}

// The vertical pass's inner loop: four source rows at a time, so the sum is read and written once per four taps.
// Built for AVX2 as well where the processor has it; the result is the same either way up to rounding.
__attribute__((target_clones("avx2", "default"))) void AddFourRows(float* acc, int n, const float* const src[4],
                                                                   const float* w) {
    const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    const float *s0 = src[0], *s1 = src[1], *s2 = src[2], *s3 = src[3];
    for (int x = 0; x < n; ++x)
        acc[x] += w0 * s0[x] + w1 * s1[x] + w2 * s2[x] + w3 * s3[x];
}

// Floats of 0 to 1 into opaque pixels, rounded to the nearest; or into blue-green-red bytes.
__attribute__((target_clones("avx2", "default"))) void PackRow(const float* r, const float* g, const float* b, int n,
                                                               uint32_t* out) {
    for (int x = 0; x < n; ++x) {
        const int32_t vr = int32_t(std::clamp(r[x] * 255.0f + 0.5f, 0.0f, 255.0f));
        const int32_t vg = int32_t(std::clamp(g[x] * 255.0f + 0.5f, 0.0f, 255.0f));
        const int32_t vb = int32_t(std::clamp(b[x] * 255.0f + 0.5f, 0.0f, 255.0f));
        out[x] = 0xff000000u | (uint32_t(vr) << 16) | (uint32_t(vg) << 8) | uint32_t(vb);
    }
}

__attribute__((target_clones("avx2", "default"))) void PackBgrRow(const float* r, const float* g, const float* b, int n,
                                                                  uint8_t* out) {
    for (int x = 0; x < n; ++x) {
        out[3 * x] = uint8_t(int32_t(std::clamp(b[x] * 255.0f + 0.5f, 0.0f, 255.0f)));
        out[3 * x + 1] = uint8_t(int32_t(std::clamp(g[x] * 255.0f + 0.5f, 0.0f, 255.0f)));
        out[3 * x + 2] = uint8_t(int32_t(std::clamp(r[x] * 255.0f + 0.5f, 0.0f, 255.0f)));
    }
}

bool ReduceInBands(int width, int height, QSizeF extent, RowSource& source, QImage& out, Failure* error) {
    const int dw = out.width(), dh = out.height();
    const Taps down = ReduceTaps(extent.height(), height, dh);
    constexpr int kBand = 16;
    int ring = 1;
    while (ring < down.count + kBand + 1)
        ring *= 2;
    if (!source.Prepare(1)) {
        *error = NoMemoryToStretch();
        return false;
    }

    zimg_image_format from = Format(width, kBand);
    from.active_region.left = 0;
    from.active_region.top = 0;
    from.active_region.width = extent.width();
    from.active_region.height = kBand;
    zimg_image_format to = Format(dw, kBand);
    to.pixel_type = ZIMG_PIXEL_FLOAT;
    to.depth = 32;
    const zimg_graph_builder_params params = Params(true);
    std::unique_ptr<zimg_filter_graph, decltype(&zimg_filter_graph_free)> graph(
        zimg_filter_graph_build(&from, &to, &params), zimg_filter_graph_free);
    size_t tmpSize = 0;
    if (!graph || zimg_filter_graph_get_tmp_size(graph.get(), &tmpSize)) {
        *error = ZimgError();
        return false;
    }
    PlaneBuffer band, rows;
    if (!band.Allocate(width, kBand, ZIMG_BUFFER_MAX) || !rows.Allocate(dw, unsigned(ring), ZIMG_BUFFER_MAX, 4)) {
        *error = NoMemoryToStretch();
        return false;
    }
    Buffer tmp = Allocate(tmpSize);
    std::vector<float> sum(size_t(dw) * 3);
    if (!tmp) {
        *error = NoMemoryToStretch();
        return false;
    }
    auto ringRow = [&](int k, int y) {
        return reinterpret_cast<float*>(rows.planes.plane[k] + ptrdiff_t(y & (ring - 1)) * rows.planes.stride);
    };

    int read = 0; // source rows across in the ring so far
    int made = 0; // output rows made so far
    while (made < dh) {
        // Across: the next band, its rows past the picture's end repeating the last one.
        const int bandStart = read;
        for (int r = 0; r < kBand; ++r) {
            const int y = std::min(bandStart + r, height - 1);
            const uint32_t* row = bandStart + r < height ? source.Row(y) : nullptr;
            uint8_t* pr = band.planes.plane[0] + ptrdiff_t(r) * band.planes.stride;
            uint8_t* pg = band.planes.plane[1] + ptrdiff_t(r) * band.planes.stride;
            uint8_t* pb = band.planes.plane[2] + ptrdiff_t(r) * band.planes.stride;
            if (!row && bandStart + r < height)
                return false; // the source failed; it knows why
            if (!row) {
                std::memcpy(pr, pr - band.planes.stride, size_t(width));
                std::memcpy(pg, pg - band.planes.stride, size_t(width));
                std::memcpy(pb, pb - band.planes.stride, size_t(width));
                continue;
            }
            SplitRow(row, width, pr, pg, pb);
        }
        // The band lands in the ring as one run of rows: the ring holds a whole number of bands.
        const Planes into{{reinterpret_cast<uint8_t*>(ringRow(0, bandStart)),
                           reinterpret_cast<uint8_t*>(ringRow(1, bandStart)),
                           reinterpret_cast<uint8_t*>(ringRow(2, bandStart))},
                          rows.planes.stride,
                          ZIMG_BUFFER_MAX};
        const zimg_image_buffer_const inPlanes = ZimgView<zimg_image_buffer_const>(band.planes);
        const zimg_image_buffer outPlanes = ZimgView<zimg_image_buffer>(into);
        if (zimg_filter_graph_process(graph.get(), &inPlanes, &outPlanes, tmp.get(), nullptr, nullptr, nullptr,
                                      nullptr)) {
            *error = ZimgError();
            return false;
        }
        read += kBand;
        const int available = std::min(read, height);
        // Down: every output row whose rows are all across.
        while (made < dh && (down.first[size_t(made)] + down.count <= available || available == height)) {
            const int first = down.first[size_t(made)];
            const float* w = &down.weights[size_t(made) * size_t(down.count)];
            for (int k = 0; k < 3; ++k) {
                float* acc = sum.data() + size_t(k) * size_t(dw);
                std::fill(acc, acc + dw, 0.0f);
                int j = 0;
                for (; j + 4 <= down.count; j += 4) {
                    const float* src[4];
                    for (int t = 0; t < 4; ++t)
                        src[t] = ringRow(k, std::min(first + j + t, height - 1));
                    AddFourRows(acc, dw, src, w + j);
                }
                for (; j < down.count; ++j) {
                    const float wj = w[j];
                    if (wj == 0.0f)
                        continue;
                    const float* src = ringRow(k, std::min(first + j, height - 1));
                    for (int x = 0; x < dw; ++x)
                        acc[x] += wj * src[x];
                }
            }
            const float* r = sum.data();
            if (out.format() == QImage::Format_BGR888)
                PackBgrRow(r, r + dw, r + 2 * dw, dw, out.scanLine(made));
            else
                PackRow(r, r + dw, r + 2 * dw, dw, reinterpret_cast<uint32_t*>(out.scanLine(made)));
            ++made;
        }
    }
    return true;
}

Failure StretchRefusal(QSize from, QSize to) {
    if (from.width() > kMaxSide || from.height() > kMaxSide)
        return TooLarge(from.width(), from.height());
    if (const QString canvas = imaging::CanvasRefusal(to); !canvas.isEmpty())
        return Refused(FailureKind::TooLarge, canvas);
    return {};
}

QImage StretchRows(int width, int height, QSizeF extent, RowSource& source, QSize dst, Failure* error, QImage* into,
                   BandSink* bands) {
    if (dst.isEmpty() || width < 1 || height < 1 || extent.isEmpty())
        return {};
    // The filter's taps, its rows and its rings all grow with the sides: past the limits it is not set up at all.
    if (Failure refused = StretchRefusal(QSize(width, height), dst)) {
        *error = std::move(refused);
        return {};
    }
    const bool shrinksX = dst.width() < extent.width(), shrinksY = dst.height() < extent.height();
    // Band by band: the fixed reduce's output rows are never all held.
    if (bands && source.Sequential() && shrinksY && ReduceFixedSuits(width, extent, dst)) {
        QImage band(dst.width(), kReduceBand, QImage::Format_RGB32);
        if (band.isNull()) {
            *error = NoMemoryToStretch();
            return {};
        }
        if (!ReduceFixed(width, height, extent, source, band, error, dst.height(), bands))
            return {};
        return band;
    }
    // Over the caller's pixels without owning them, so that writing its rows never copies them away.
    const bool intoSuits = into && into->size() == dst &&
                           (into->format() == QImage::Format_RGB32 || into->format() == QImage::Format_BGR888);
    QImage out = intoSuits ? QImage(into->bits(), dst.width(), dst.height(), into->bytesPerLine(), into->format())
                           : QImage(dst, QImage::Format_RGB32);
    if (out.isNull()) {
        *error = NoMemoryToStretch();
        return {};
    }
    Context context{&source, &out, {}, {}};
    zimg_image_format from = Format(width, height);
    from.active_region.left = 0;
    from.active_region.top = 0;
    from.active_region.width = extent.width();
    from.active_region.height = extent.height();
    if (!source.Sequential() || !shrinksY) {
        if (!RunGraph(from, Format(dst.width(), dst.height()), shrinksX || shrinksY, nullptr, nullptr, context, error))
            return {};
        return out;
    }
    // A source that can be read only once, top to bottom: zimg filters wide pictures in strips of columns, each
    // from the top, which such a source cannot give; so the rows go across in bands as they come and are then
    // reduced down from a ring of a few dozen rows.
    if (!ReduceFixedSuits(width, extent, dst)) {
        if (!ReduceInBands(width, height, extent, source, out, error))
            return {};
    } else if (!ReduceFixed(width, height, extent, source, out, error, dst.height())) {
        return {};
    }
    return out;
}

QImage StretchExtent(const QImage& source, QSizeF extent, QSize dst, Failure* failure, QImage* into) {
    if (source.isNull() || dst.isEmpty())
        return {};
    if (Failure refused = StretchRefusal(source.size(), dst)) { // nor Qt's scaling below, which costs as much
        if (failure)
            *failure = std::move(refused);
        return {};
    }
    const QImage opaque = source.format() == QImage::Format_RGB32 ? source : LayOn(source, Qt::white);
    if (extent.isEmpty())
        extent = opaque.size();
    if (dst == opaque.size() && extent == QSizeF(opaque.size()))
        return opaque;
    ImageRows rows(opaque);
    Failure error;
    QImage out = StretchRows(opaque.width(), opaque.height(), extent, rows, dst, &error, into);
    if (out.isNull()) // zimg refuses some degenerate sizes; Qt's smooth scaling still gives a fair picture
        out = opaque.copy(0, 0, qCeil(extent.width()), qCeil(extent.height()))
                  .scaled(dst, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    return out;
}

} // namespace imaging::detail

namespace imaging {

QImage Stretch(const QImage& source, QSize dst) {
    return detail::StretchExtent(source, QSizeF(source.size()), dst);
}

QImage Stretch(const Decoded& picture, QSize dst) {
    return detail::StretchExtent(picture.image, picture.extent, dst);
}

} // namespace imaging
