#include "editor/images/jpeg/jpeg_color.h"

#include <math.h>

#include <algorithm>

namespace {

JpegColorTables BuildYccTables() {
    JpegColorTables tables;
    constexpr int32_t kHalf = 1 << 15;
    auto fix = [](double x) { return int32_t(lround(x * 65536)); };
    for (int32_t i = 0; i < 768; i++)
        tables.limit[i] = uint8_t(std::clamp(i - 256, 0, 255));
    for (int32_t i = 0; i < 256; i++) {
        const int32_t x = i - 128;
        tables.crRed[i] = (fix(1.40200) * x + kHalf) >> 16;
        tables.cbBlue[i] = (fix(1.77200) * x + kHalf) >> 16;
        tables.crGreen[i] = -fix(0.71414) * x;
        tables.cbGreen[i] = -fix(0.34414) * x + kHalf;
    }
    return tables;
}

}  // namespace

const JpegColorTables& JpegYccTables() {
    static const JpegColorTables tables = BuildYccTables();
    return tables;
}
