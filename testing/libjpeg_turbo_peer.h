#pragma once
// libjpeg-turbo as the JPEG benchmarks' peer: a whole decoding through jpeg_read_scanlines, one
// row at a time into the caller's row, with replicated upsampling and the transform asked for.
// Programs that include this link libjpeg.

#include <jpeglib.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

// Answers the number of rows decoded.
inline int64_t LibjpegTurboDecode(const std::string& jpeg, J_DCT_METHOD method, std::vector<uint8_t>& row) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = method;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    JSAMPROW rows[1] = {row.data()};
    int64_t total = 0;
    while (cinfo.output_scanline < cinfo.output_height)
        total += jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return total;
}
