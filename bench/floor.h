// The floor the benchmarks hold the engine to: libjpeg decoding a whole photo at the DCT scale M/8 the engine
// decodes it at, in the engine's pixel layout, every row thrown away (nothing is written, so nothing is buffered);
// or each row handed to a caller that picks what it needs from it.
#pragma once

#include <cstdio>
#include <vector>

#include <jpeglib.h> // after <cstdio>, which it needs

namespace bench {

// Decodes the photo at `path` at M/8 and hands each row to `sink(info, row)` as it comes (BGRX, info.output_width
// pixels; the row's number is info.output_scanline - 1).
template <typename Sink> bool LibjpegDecodeRows(const char* path, int m, Sink&& sink) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.scale_num = unsigned(m);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(size_t(info.output_width) * 4);
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
        sink(static_cast<const jpeg_decompress_struct&>(info), static_cast<const JSAMPLE*>(row.data()));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return true;
}

inline bool LibjpegDecode(const char* path, int m) {
    return LibjpegDecodeRows(path, m, [](const jpeg_decompress_struct&, const JSAMPLE*) {});
}

} // namespace bench
