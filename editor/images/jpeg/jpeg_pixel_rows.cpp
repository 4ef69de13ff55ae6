/*
 * Turns one row of component samples into 32-bit pixels. JpegPixelRow lets VectorPixels take as
 * many whole groups of eight as the layout allows, then ScalarPixels finishes from that column to
 * width. VectorPixels answers 0 when luma is subsampled or the chroma shifts differ or exceed one,
 * so the scalar code then does the whole row. Pixel x always lands at out + 4 * x.
 */
#include "editor/images/jpeg/jpeg_pixel_rows.h"

#include <string.h>

#include "editor/images/jpeg/jpeg_color.h"
#include "editor/images/jpeg/jpeg_vector.h"

namespace {

// Half of 2^16, added before each shift by 16 so the colour products round to nearest.
constexpr int32_t kHalf = 1 << 15;

inline void Put(uint8_t* out, uint32_t pixel) { memcpy(out, &pixel, 4); }

// Pixels from..width one at a time.
void ScalarPixels(const TJpegComponentRows& from, int32_t components, bool ycc, int32_t first, int32_t width,
                  uint8_t* out) {
    const uint8_t* a = from.rows[0];
    const int32_t sa = from.shifts[0];
    if (components == 1) {
        // Multiplying by 0x010101 copies the grey byte into red, green and blue: 0x40 gives
        // 0x404040.
        for (int32_t x = first; x < width; x++)
            Put(out + 4 * x, a[x >> sa] * 0x010101u);
        return;
    }
    const uint8_t* b = from.rows[1];
    const uint8_t* c = from.rows[2];
    const int32_t sb = from.shifts[1];
    const int32_t sc = from.shifts[2];
    const JpegColorTables& tables = JpegYccTables();
    for (int32_t x = first; x < width; x++) {
        uint8_t rgb[3] = {a[x >> sa], b[x >> sb], c[x >> sc]};
        if (ycc)
            JpegYccToRgb(tables, rgb[0], rgb[1], rgb[2], 0, rgb);
        Put(out + 4 * x, uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
    }
}

JPEG_VECTOR_TARGET inline TJpegLanes Clamp(TJpegLanes v) {
    v = v < 0 ? 0 : v;
    return v > 255 ? 255 : v;
}

JPEG_VECTOR_TARGET inline void Store(uint8_t* out, TJpegLanes pixels) { memcpy(out, &pixels, sizeof pixels); }

// The pixels of whole groups of eight it takes; answers how many.
JPEG_VECTOR_TARGET int32_t VectorPixels(const TJpegComponentRows& from, int32_t components, bool ycc,
                                        int32_t width, uint8_t* out) {
    // Whole groups only: width 21 gives 16, and the last five pixels go to ScalarPixels.
    const int32_t count = width & ~7;
    const uint8_t* a = from.rows[0];
    // The lanes read eight consecutive luma samples, so luma must be at full width.
    if (from.shifts[0] != 0)
        return 0;
    if (components == 1) {
        for (int32_t x = 0; x < count; x += 8)
            Store(out + 4 * x, JpegLoadSamples(a + x) * 0x010101);
        return count;
    }
    const int32_t chromaShift = from.shifts[1];
    if (chromaShift > 1 || from.shifts[2] != chromaShift)
        return 0;
    const uint8_t* b = from.rows[1];
    const uint8_t* c = from.rows[2];
    for (int32_t x = 0; x < count; x += 8) {
        const TJpegLanes y = JpegLoadSamples(a + x);
        // With chromaShift 1, output columns x to x + 7 use chroma samples x / 2 to x / 2 + 3,
        // each twice.
        TJpegLanes cb = chromaShift ? JpegLoadDoubledSamples(b + (x >> 1)) : JpegLoadSamples(b + x);
        TJpegLanes cr = chromaShift ? JpegLoadDoubledSamples(c + (x >> 1)) : JpegLoadSamples(c + x);
        if (!ycc) {
            Store(out + 4 * x, y << 16 | cb << 8 | cr);
            continue;
        }
        cb -= 128;
        cr -= 128;
        const TJpegLanes red = Clamp(y + ((kJpegCrToRed * cr + kHalf) >> 16));
        const TJpegLanes green = Clamp(y + ((kHalf - kJpegCbToGreen * cb - kJpegCrToGreen * cr) >> 16));
        const TJpegLanes blue = Clamp(y + ((kJpegCbToBlue * cb + kHalf) >> 16));
        Store(out + 4 * x, red << 16 | green << 8 | blue);
    }
    return count;
}

}  // namespace

void JpegPixelRow(const TJpegComponentRows& from, int32_t components, bool ycc, int32_t width, uint8_t* out,
                  bool vector) {
    // The count of pixels already written becomes the scalar code's first column.
    const int32_t done = vector ? VectorPixels(from, components, ycc, width, out) : 0;
    ScalarPixels(from, components, ycc, done, width, out);
}
