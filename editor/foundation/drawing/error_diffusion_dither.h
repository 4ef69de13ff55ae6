#pragma once
// Rows of 8-bit or 32-bit pixels brought to the indexes of a palette by serpentine error
// diffusion, with an optional transparent index passed through untouched.

#include <stdint.h>

#include <memory>

#include "editor/foundation/drawing/inverse_color_map.h"
#include "platform/win32/bitmap_types.h"

class CDIBPal;

// Callers dither an image row by row from its last row up to its first.
class CErrorDiffusionDither {
public:
    CErrorDiffusionDither() = default;
    CErrorDiffusionDither(const CErrorDiffusionDither&) = delete;
    CErrorDiffusionDither& operator=(const CErrorDiffusionDither&) = delete;
    virtual ~CErrorDiffusionDither() = default;

    // Ready for rows of width pixels into the palette's entries. An 8-bit source gives its
    // colour table (colorCount 4-byte entries blue, green, red, reserved; not owned, it must
    // outlive the dither); a 32-bit source gives none. Transparent mode holds only with a
    // table: source pixels of transparentSource then become transparentOutput, and no other
    // pixel becomes transparentOutput while another colour can be found. Returns 1 when ready,
    // 0 (holding nothing) for a palette without entries or memory that runs out.
    virtual int Init(int width, const RGBQUAD* colorTable, int colorCount, const CDIBPal* palette,
                     int transparentMode, uint8_t transparentSource, uint8_t transparentOutput);
    int Init(int width, const RGBQUAD* colorTable, int colorCount, const PALETTEENTRY* entries, int entryCount,
             int transparentMode, uint8_t transparentSource, uint8_t transparentOutput);
    // One row into destination. With source null the destination holds 8-bit source indexes,
    // replaced in place; else source holds 32-bit pixels (blue, green, red, reserved). Returns
    // 0 when nothing was done.
    virtual int DitherRow(uint8_t* destination, int width, const uint8_t* source);

protected:
    virtual void LoadRow(const uint8_t* destination, const uint8_t* source);
    virtual void LoadPixel(int pixel, const uint8_t* blueGreenRed);
    virtual uint8_t Nearest(int pixel);
    virtual uint8_t NearestAvoiding(int pixel);
    virtual void Distribute(int pixel, uint8_t index);

private:
    int Clamp(int v) const { return clamp[size_t(v + 512)]; }
    void Free();

    int entryCount = 0;
    std::unique_ptr<PALETTEENTRY[]> entries;
    CInverseColorMap inverse;
    int sourceColorCount = 0;
    const RGBQUAD* sourceColors = nullptr;
    // Per channel (red, green, blue): the current row, then the carry row, each indexed by
    // pixel + 1 so that the neighbours of both end pixels exist.
    std::unique_ptr<int32_t[]> channel[3];
    int rowLength = 0;
    std::unique_ptr<int16_t[]> clamp;  // indexed from -512
    int direction = 0;                  // 0 left to right, 1 right to left
    int first = 0;
    int last = 0;
    int step = 1;
    int transparentMode = 0;
    uint8_t transparentSource = 0;
    uint8_t transparentOutput = 0;
};
