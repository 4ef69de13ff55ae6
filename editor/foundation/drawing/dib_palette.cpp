// Device-independent bitmaps and palettes: colour tables, mapping, dithering, and copies that
// dither into the program palette.
#include "editor/foundation/drawing/dib.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/error_diffusion_dither.h"

// Fills the 8-bit colour table from the palette. Mode 0 copies its colours in RGBQUAD's
// blue-green-red order; mode 1 writes the index form, where each entry is a 16-bit palette index.
// Any other mode, depth or a missing palette or table returns 0.
int CDIB::SetPalette(const CDIBPal* palette, int mode)
{
    RGBQUAD* table = info.GetColorTable();
    if (palette == nullptr || GetBitCount() != 8 || table == nullptr || (mode != 0 && mode != 1))
        return 0;
    const uint32_t count = std::min<uint32_t>(GetNumColors(), 256);
    if (mode == 1) {
        // In index form entry i becomes the 16-bit value i, so 256 colours write indexes 0 to 255
        // into the first 512 bytes of the table.
        auto* indexes = reinterpret_cast<uint16_t*>(table);
        for (uint32_t i = 0; i < count; i++)
            indexes[i] = uint16_t(i);
        return 1;
    }
    const std::vector<PALETTEENTRY> entries = palette->GetEntries();
    // When the palette has fewer entries than count, the entries past its size keep their old
    // colours.
    for (size_t i = 0; i < std::min<size_t>(count, entries.size()); i++)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return 1;
}

// Re-indexes every pixel to the palette's nearest colour and then replaces the table, so the image
// looks much the same but its values are palette indexes.
int CDIB::MapColorsToPalette(const CDIBPal* palette, int mode)
{
    RGBQUAD* table = info.GetColorTable();
    if (palette == nullptr || palette->GetNumColors() == 0 || GetBitCount() != 8 || table == nullptr || !bits ||
        (mode != 0 && mode != 1))
        return 0;
    // One lookup per table entry, built once: every pixel of value 5 becomes the palette index
    // nearest table[5], with no search per pixel.
    uint8_t map[256];
    for (int i = 0; i < 256; i++)
        map[i] = uint8_t(palette->GetNearestPaletteIndex(RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue)));
    for (int y = 0; y < GetAbsHeight(); y++) {
        uint8_t* row = GetPixelAddress(0, y);
        for (int x = 0; x < GetWidth(); x++)
            row[x] = map[row[x]];
    }
    // From here on the table always describes 256 entries, whatever count the image had before.
    info.GetHeader()->biClrUsed = 256;
    if (mode == 1)
        return SetPalette(palette, 1);
    const std::vector<PALETTEENTRY> entries = palette->GetEntries();
    // Entries past the palette's size become black.
    for (size_t i = 0; i < 256; i++)
        table[i] = i < entries.size() ? RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0}
                                      : RGBQUAD{0, 0, 0, 0};
    return 1;
}

// Dithers into the palette by error diffusion. An 8-bit image is dithered in place; a 32-bit one
// is dithered into a new 8-bit image that replaces it; other depths return 0. An image with no
// header or bits counts as done.
int CDIB::DitherToPalette(const CDIBPal* palette, int transparentMode, uint8_t transparentSource,
                          uint8_t transparentOutput)
{
    if (palette == nullptr)
        return 0;
    if (info.GetHeader() == nullptr || !bits)
        return 1;
    const int width = GetWidth(), height = GetAbsHeight();
    CErrorDiffusionDither dither;
    if (GetBitCount() == 8) {
        // The colours the indexes stand for, kept apart from the table the palette replaces.
        RGBQUAD colours[256];
        memcpy(colours, info.GetColorTable(), sizeof colours);
        if (!dither.Init(width, colours, 256, palette, transparentMode, transparentSource, transparentOutput))
            return 0;
        // Rows from the bottom up, each rewritten in place with no separate source row.
        for (int y = height - 1; y >= 0; y--)
            dither.DitherRow(GetPixelAddress(0, y), width, nullptr);
    } else {
        CDIB narrow;
        // The negative height makes the 8-bit image top-down, so y addresses the matching row in
        // both images.
        if (GetBitCount() != 32 || !narrow.Create(width, -height, 8) ||
            !dither.Init(width, nullptr, 0, palette, 0, 0, 0))
            return 0;
        for (int y = height - 1; y >= 0; y--)
            dither.DitherRow(narrow.GetPixelAddress(0, y), width, GetPixelAddress(0, y));
        TakeFrom(narrow);
    }
    // The new table gives the palette's colours, so the dithered indexes read as palette colours.
    SetPalette(palette, 0);
    return 1;
}

// value is a table index for an 8-bit image and otherwise a colour with red in bits 16-23. Returns
// the palette's nearest index, or 0 for a value outside 0-255, no usable palette or an invalid
// result.
int CDIB::GetNearestIndex(int value, const CDIBPal* palette) const
{
    if (palette == nullptr || palette->GetNumColors() == 0 || value < 0 || value > 255)
        return 0;
    const uint32_t colour = GetBitCount() == 8 ? GetColorEntry(value) : uint32_t(value);
    const UINT index = palette->GetNearestPaletteIndex(RGB(BYTE(colour >> 16), BYTE(colour >> 8), BYTE(colour)));
    return index == CLR_INVALID ? 0 : int(index);
}
// Copies source rectangle b into rectangle a of this image, stretching when their sizes differ. A
// 32-bit source going into this 8-bit image is dithered into the program palette when one exists;
// every other case is a plain CopyBits.
int CDIB::CopyFrom(const CDIB* source, const TRect& a, const TRect& b)
{
    if (source == nullptr)
        return 0;
    if (!bits || !source->bits || a.IsEmpty() || b.IsEmpty())
        return 1;
    CDIBPal* palette = GetProgramPalette();
    if (source->GetBitCount() == 32 && GetBitCount() == 8 && palette != nullptr) {
        if (a == b && a.left == 0 && a.top == 0) {
            // Row by row from the last up, each source row of the same index dithered into it.
            CErrorDiffusionDither dither;
            // The table is set before the rows are written, so the indexes read as program-palette
            // colours.
            SetPalette(palette, 0);
            if (dither.Init(GetWidth(), nullptr, 0, palette, 0, 0, 0)) {
                // Only rows in both images and above a.bottom: heights 100 and 80 with a.bottom 60
                // dither rows 59 down to 0.
                const int rows = std::min({GetAbsHeight(), source->GetAbsHeight(), int(a.bottom)});
                for (int y = rows - 1; y >= 0; y--)
                    dither.DitherRow(GetPixelAddress(0, y), std::min(GetWidth(), source->GetWidth()),
                                     source->GetPixelAddress(0, y));
            }
            return 1;
        }
        // B of the source, at A's size, dithered apart and then put at A.
        CDIB temporary;
        // When the temporary image cannot be made, the plain copy at the end is used instead.
        if (temporary.Create(a.GetWidth(), -a.GetHeight(), 32)) {
            source->CopyBits(&temporary, 0, 0, a.GetWidth(), a.GetHeight(), b.left, b.top, b.GetWidth(),
                             b.GetHeight(), kNoTransparency);
            temporary.DitherToPalette(palette, 0, 0, 0);
            SetPalette(palette, 0);
            temporary.CopyBits(this, a.left, a.top, a.GetWidth(), a.GetHeight(), 0, 0, a.GetWidth(), a.GetHeight(),
                               kNoTransparency);
            return 1;
        }
    }
    source->CopyBits(this, a.left, a.top, a.GetWidth(), a.GetHeight(), b.left, b.top, b.GetWidth(), b.GetHeight(),
                     kNoTransparency);
    return 1;
}
