#pragma once
// The JFIF conversion of decoded YCbCr samples to RGB, shared by the decoder's rows and the
// reader's pictures assembled from separate component scans.

#include <stdint.h>

// The conversion's factors in 2^16 fixed point: 1.402, 1.772, 0.71414 and 0.34414.
constexpr int32_t kJpegCrToRed = 91881;
constexpr int32_t kJpegCbToBlue = 116130;
constexpr int32_t kJpegCrToGreen = 46802;
constexpr int32_t kJpegCbToGreen = 22554;

struct JpegColorTables {
    // Chroma contributions, from the sample.
    int32_t crRed[256], cbBlue[256], crGreen[256], cbGreen[256];
    // Colour values from -256 to 511 held within 0-255.
    uint8_t limit[768];
};

// Built once; they depend on no file.
const JpegColorTables& JpegYccTables();

// The red, green and blue of one sample triple into rgb, each then xor invert (255 for the
// inverted inks of YCCK).
inline void JpegYccToRgb(const JpegColorTables& tables, int32_t y, int32_t cb, int32_t cr, uint8_t invert,
                         uint8_t* rgb) {
    const uint8_t* limit = tables.limit + 256;
    rgb[0] = limit[y + tables.crRed[cr]] ^ invert;
    rgb[1] = limit[y + ((tables.cbGreen[cb] + tables.crGreen[cr]) >> 16)] ^ invert;
    rgb[2] = limit[y + tables.cbBlue[cb]] ^ invert;
}
