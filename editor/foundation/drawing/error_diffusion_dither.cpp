/*
 * Palette indexes are picked for each pixel by error diffusion with the 7, 3, 5, 1 sixteenths
 * weights. Init copies the palette, builds the inverse colour map and a clamp table, and allocates
 * a current row and a carry row for each channel. DitherRow loads a row, adding the error carried
 * from the previous row; for each pixel it picks the nearest index and Distribute spreads the
 * difference ahead on this row and into the carry row. The direction flips after every row, so
 * successive calls continue one serpentine pass. The carry rows and the direction are the only
 * state kept between calls.
 */
#include "editor/foundation/drawing/error_diffusion_dither.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "editor/foundation/drawing/dib_pal.h"

namespace {

enum { kRed = 0, kGreen = 1, kBlue = 2 };

}  // namespace

void CErrorDiffusionDither::Free()
{
    entries.reset();
    entryCount = 0;
    for (auto& c : channel)
        c.reset();
    clamp.reset();
    rowLength = 0;
}

int CErrorDiffusionDither::Init(int width, const RGBQUAD* colorTable, int colorCount, const CDIBPal* palette,
                                int inTransparentMode, uint8_t inTransparentSource, uint8_t inTransparentOutput)
{
    if (palette == nullptr)
        return 0;
    // The inner Init copies these entries, so the temporary vector may go when it returns.
    const std::vector<PALETTEENTRY> paletteEntries = palette->GetEntries();
    return Init(width, colorTable, colorCount, paletteEntries.data(), int(paletteEntries.size()),
                inTransparentMode, inTransparentSource, inTransparentOutput);
}

int CErrorDiffusionDither::Init(int width, const RGBQUAD* colorTable, int colorCount,
                                const PALETTEENTRY* paletteEntries, int paletteCount, int inTransparentMode,
                                uint8_t inTransparentSource, uint8_t inTransparentOutput)
{
    Free();
    transparentMode = colorTable != nullptr && inTransparentMode;
    transparentSource = inTransparentSource;
    transparentOutput = inTransparentOutput;
    sourceColors = colorTable;
    // Indexes at or above this count read as black in LoadRow.
    sourceColorCount = colorTable ? std::clamp(colorCount, 0, 256) : 0;
    direction = 0;
    if (paletteEntries == nullptr || paletteCount < 1 || width < 0)
        return 0;
    entryCount = std::min(paletteCount, 256);
    entries.reset(new (std::nothrow) PALETTEENTRY[size_t(entryCount)]);
    // Width plus one padding cell at each end.
    rowLength = width + 2;
    for (auto& c : channel)
        c.reset(new (std::nothrow) int32_t[2 * size_t(rowLength)]());
    clamp.reset(new (std::nothrow) int16_t[1024]);
    if (!entries || !channel[0] || !channel[1] || !channel[2] || !clamp ||
        !inverse.Build(paletteEntries, entryCount)) {
        Free();
        return 0;
    }
    memcpy(entries.get(), paletteEntries, sizeof(PALETTEENTRY) * size_t(entryCount));
    // Every sum formed here stays within -512 to 511: for example 255 + 255 = 510, and -256 - 255
    // = -511.
    for (int i = -512; i < 512; i++)
        clamp[size_t(i + 512)] = int16_t(std::clamp(i, -256, 255));
    return 1;
}

int CErrorDiffusionDither::DitherRow(uint8_t* destination, int width, const uint8_t* source)
{
    // A clamp table exists only after a successful Init, because Free clears it on every failure.
    if (!clamp || destination == nullptr || (source == nullptr && sourceColors == nullptr))
        return 0;
    // A row wider than the Init width is cut to it; for example, Init 100 and a row of 120 dithers
    // 100 pixels.
    const int n = std::min(width, rowLength - 2);
    if (n <= 0)
        return 0;
    first = direction == 0 ? 0 : n - 1;
    last = direction == 0 ? n - 1 : 0;
    step = direction == 0 ? 1 : -1;
    LoadRow(destination, source);
    for (int x = first;; x += step) {
        // Only 8-bit rows pass transparent pixels through. Their error is not spread, and LoadRow
        // has already zeroed their carry.
        if (transparentMode && source == nullptr && destination[x] == transparentSource) {
            destination[x] = transparentOutput;
        } else {
            const uint8_t index = transparentMode ? NearestAvoiding(x) : Nearest(x);
            destination[x] = index;
            Distribute(x, index);
        }
        if (x == last)
            break;
    }
    direction ^= 1;
    return 1;
}

void CErrorDiffusionDither::LoadRow(const uint8_t* destination, const uint8_t* source)
{
    for (int x = first;; x += step) {
        if (source != nullptr) {
            LoadPixel(x, source + 4 * x);
        } else if (transparentMode && destination[x] == transparentSource) {
            for (auto& c : channel)
                c[size_t(rowLength + x + 1)] = 0;
        } else {
            const uint8_t index = destination[x];
            static const RGBQUAD kBlack = {0, 0, 0, 0};
            const RGBQUAD& q = index < sourceColorCount ? sourceColors[index] : kBlack;
            const uint8_t bgr[3] = {q.rgbBlue, q.rgbGreen, q.rgbRed};
            LoadPixel(x, bgr);
        }
        if (x == last)
            break;
    }
}

void CErrorDiffusionDither::LoadPixel(int pixel, const uint8_t* blueGreenRed)
{
    const uint8_t value[3] = {blueGreenRed[2], blueGreenRed[1], blueGreenRed[0]};
    for (int c = 0; c < 3; c++) {
        int32_t* row = channel[c].get();
        int32_t& carry = row[rowLength + pixel + 1];
        // The carried error is taken into the value and the carry cell is cleared, ready for this
        // row's Distribute to fill it for the next row.
        row[pixel + 1] = Clamp(value[c] + carry);
        carry = 0;
    }
}

uint8_t CErrorDiffusionDither::Nearest(int pixel)
{
    // Stored values may run from -256 to 255, so they are clamped to a colour byte before the
    // lookup.
    auto at = [&](int c) { return uint8_t(std::clamp<int32_t>(channel[c][size_t(pixel + 1)], 0, 255)); };
    return inverse.Lookup(at(kBlue), at(kGreen), at(kRed));
}

uint8_t CErrorDiffusionDither::NearestAvoiding(int pixel)
{
    uint8_t index = Nearest(pixel);
    if (index != transparentOutput)
        return index;
    int rgb[3];
    for (int c = 0; c < 3; c++)
        rgb[c] = std::clamp<int32_t>(channel[c][size_t(pixel + 1)], 0, 255);
    auto look = [&](const int* v) { return inverse.Lookup(uint8_t(v[kBlue]), uint8_t(v[kGreen]), uint8_t(v[kRed])); };
    // The channels step together toward white, then from the original colour toward black, until
    // another index appears. If every step still gives transparentOutput, it is returned.
    for (int up[3] = {rgb[0], rgb[1], rgb[2]}; index == transparentOutput;) {
        if (up[0] == 255 && up[1] == 255 && up[2] == 255)
            break;
        for (int& v : up)
            v = std::min(v + 1, 255);
        index = look(up);
    }
    for (int down[3] = {rgb[0], rgb[1], rgb[2]}; index == transparentOutput;) {
        if (down[0] == 0 && down[1] == 0 && down[2] == 0)
            break;
        for (int& v : down)
            v = std::max(v - 1, 0);
        index = look(down);
    }
    return index;
}

void CErrorDiffusionDither::Distribute(int pixel, uint8_t index)
{
    // An index beyond the copied entries takes entry 0's colour.
    const PALETTEENTRY& e = entries[index < entryCount ? index : 0];
    const int target[3] = {e.peRed, e.peGreen, e.peBlue};
    const int s = step;
    for (int c = 0; c < 3; c++) {
        int32_t* current = channel[c].get() + 1;
        int32_t* carry = current + rowLength;
        const int err = Clamp(current[pixel] - target[c]);
        // The last share is what the three shifts leave, so the four always add up to err. For
        // example, err 20 gives 8, 3, 6 and 3.
        const int seven = err * 7 >> 4, three = err * 3 >> 4, five = err * 5 >> 4;
        current[pixel + s] = Clamp(current[pixel + s] + seven);
        // At an end pixel these writes fall into the padding cells, which no row ever loads.
        carry[pixel - s] = Clamp(carry[pixel - s] + three);
        carry[pixel] = Clamp(carry[pixel] + five);
        carry[pixel + s] = Clamp(carry[pixel + s] + (err - seven - three - five));
    }
}
