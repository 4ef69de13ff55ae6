#pragma once
// libjpeg-turbo as the JPEG benchmarks' peer: a whole decoding through jpeg_read_scanlines, one
// row at a time into the caller's row, with replicated upsampling and the transform asked for,
// or into a whole image of 32-bit pixels. Programs that include this link libjpeg.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
// After stdio.h, which it needs.
#include <jpeglib.h>

#include <memory>
#include <string>
#include <vector>

// A decompression of the bytes, started with the transform, upsampling and output asked for.
class TLibjpegTurboDecoding {
public:
    TLibjpegTurboDecoding(const std::string& jpeg, J_DCT_METHOD method, bool fancyUpsampling,
                          J_COLOR_SPACE output) {
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.dct_method = method;
        cinfo.do_fancy_upsampling = fancyUpsampling ? TRUE : FALSE;
        if (output != JCS_UNKNOWN)
            cinfo.out_color_space = output;
        jpeg_start_decompress(&cinfo);
    }
    ~TLibjpegTurboDecoding() {
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    TLibjpegTurboDecoding(const TLibjpegTurboDecoding&) = delete;
    TLibjpegTurboDecoding& operator=(const TLibjpegTurboDecoding&) = delete;

    jpeg_decompress_struct cinfo;

private:
    jpeg_error_mgr err;
};

// Answers the number of rows decoded.
inline int64_t LibjpegTurboDecode(const std::string& jpeg, J_DCT_METHOD method, std::vector<uint8_t>& row) {
    TLibjpegTurboDecoding decoding(jpeg, method, false, JCS_UNKNOWN);
    jpeg_decompress_struct& cinfo = decoding.cinfo;
    row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    JSAMPROW rows[1] = {row.data()};
    int64_t total = 0;
    while (cinfo.output_scanline < cinfo.output_height)
        total += jpeg_read_scanlines(&cinfo, rows, 1);
    return total;
}

// A whole decoding into fresh memory of 4-byte pixels (blue, green, red, unused: the byte order
// of the editor's 32-bit pixels), with the transform and the upsampling asked for. The memory is
// taken as the editor's bitmaps take theirs: on a huge-page boundary, advised as huge pages.
// Answers the number of rows decoded.
inline int64_t LibjpegTurboDecodeImage(const std::string& jpeg, J_DCT_METHOD method, bool fancyUpsampling) {
    TLibjpegTurboDecoding decoding(jpeg, method, fancyUpsampling, JCS_EXT_BGRX);
    jpeg_decompress_struct& cinfo = decoding.cinfo;
    const size_t rowBytes = size_t(cinfo.output_width) * 4;
    constexpr size_t kHugePage = size_t(2) << 20;
    const size_t size = (rowBytes * cinfo.output_height + kHugePage - 1) & ~(kHugePage - 1);
    std::unique_ptr<uint8_t, decltype(&free)> pixels(static_cast<uint8_t*>(aligned_alloc(kHugePage, size)), &free);
    madvise(pixels.get(), size, MADV_HUGEPAGE);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (size_t y = 0; y < rows.size(); y++)
        rows[y] = pixels.get() + y * rowBytes;
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    return cinfo.output_scanline;
}
