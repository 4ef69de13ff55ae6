#pragma once
// Rows of 32-bit pixels (0xRRGGBB in the processor's order, grey as three equal values) from
// the component rows of a decoded MCU row, for grey, RGB and YCbCr images: the upsampling by
// replication and the colour conversion in one pass. The vector code takes eight pixels at a
// time where every component is at full width or the chroma at half (4:4:4, 4:2:2, 4:2:0 and
// grey), the scalar code the rest; both give the conversion of the colour tables.

#include <stdint.h>

struct TJpegComponentRows {
    const uint8_t* rows[3];
    // Sample x >> shifts[i] of component i covers output column x.
    int32_t shifts[3];
};

// components: 1 or 3; ycc: three components converted from YCbCr. Writes width pixels to out.
void JpegPixelRow(const TJpegComponentRows& from, int32_t components, bool ycc, int32_t width, uint8_t* out,
                  bool vector);
