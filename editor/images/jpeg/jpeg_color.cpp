/*
 * Builds, once, the lookup tables for converting JFIF YCbCr to RGB: a clamp table and each chroma
 * sample's fixed-point contributions to red, green and blue.
 */
#include "editor/images/jpeg/jpeg_color.h"

#include <algorithm>

namespace {

JpegColorTables BuildYccTables() {
    JpegColorTables tables;
    // Adding half of 2^16 before the shift rounds to nearest instead of toward minus infinity.
    constexpr int32_t kHalf = 1 << 15;
    for (int32_t i = 0; i < 768; i++)
        tables.limit[i] = uint8_t(std::clamp(i - 256, 0, 255));
    for (int32_t i = 0; i < 256; i++) {
        const int32_t x = i - 128;
        tables.crRed[i] = (kJpegCrToRed * x + kHalf) >> 16;
        tables.cbBlue[i] = (kJpegCbToBlue * x + kHalf) >> 16;
        tables.crGreen[i] = -kJpegCrToGreen * x;
        // The green terms stay unshifted and only cbGreen carries the half. Their sum is shifted
        // once in JpegYccToRgb, so it is rounded once.
        tables.cbGreen[i] = -kJpegCbToGreen * x + kHalf;
    }
    return tables;
}

}  // namespace

const JpegColorTables& JpegYccTables() {
    // A function-local static is initialised once, on first use.
    static const JpegColorTables tables = BuildYccTables();
    return tables;
}
