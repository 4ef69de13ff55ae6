#pragma once
// The palette entry nearest to a colour in one table lookup: a 32 x 32 x 32 grid over the top
// five bits of red, green and blue.

#include <stdint.h>

#include <memory>

#include "platform/win32/bitmap_types.h"

class CInverseColorMap {
public:
    // Fills the map from the first count (at most 256) entries; the missing ones of a shorter
    // palette count as black entries of index count - 1. Every cell gets the entry nearest in
    // cell steps (the sum of the steps along the three axes), the lowest index among entries
    // in one cell. Returns 0 only when memory runs out or the palette has no entries.
    int Build(const PALETTEENTRY* entries, int count);
    // The map's index for the colour; 0 before Build.
    uint8_t Lookup(uint8_t blue, uint8_t green, uint8_t red) const
    {
        return map ? map[Cell(red, green, blue)] : 0;
    }

    static int Cell(uint8_t red, uint8_t green, uint8_t blue) { return (red >> 3) * 1024 + (green >> 3) * 32 + (blue >> 3); }

private:
    std::unique_ptr<uint8_t[]> map;  // 32768 bytes
};
