// Copying pixels between device-independent bitmaps: stretching, depth conversion and the
// transparent index.
#include "editor/foundation/drawing/dib.h"

#include <string.h>

#include <algorithm>
#include <unordered_map>


namespace {

// The entry of the colour table nearest to a colour (sum of squared differences, the lowest
// index among equals), remembered per colour.
class TNearestEntry {
public:
    // Copies at most 256 colour-table entries. A bitmap without a table leaves count at 0, so Of
    // then answers 0 for every colour.
    explicit TNearestEntry(const CDIB& dib)
    {
        count = std::min<uint32_t>(dib.GetNumColors(), 256);
        for (uint32_t i = 0; i < count; i++)
            table[i] = dib.GetColorEntry(int(i));
    }
    // Only the low 24 bits take part, so colours that differ only in the fourth byte share one
    // cache entry. Example: with entries 0x000000 and 0x0000FF, the colour 0x000080 is 16384 from
    // the first and 16129 from the second, so it gets index 1.
    uint8_t Of(uint32_t bgr)
    {
        bgr &= 0xFFFFFF;
        auto found = cache.find(bgr);
        if (found != cache.end())
            return found->second;
        int best = 0;
        int64_t bestDistance = INT64_MAX;
        for (uint32_t i = 0; i < count; i++) {
            int64_t d = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int delta = int(bgr >> shift & 255) - int(table[i] >> shift & 255);
                d += delta * delta;
            }
            // The strict comparison keeps the first, lowest index when two entries are equally
            // near.
            if (d < bestDistance)
                bestDistance = d, best = int(i);
        }
        return cache[bgr] = uint8_t(best);
    }

private:
    uint32_t table[256] = {};
    uint32_t count;
    std::unordered_map<uint32_t, uint8_t> cache;
};

}  // namespace

int CDIB::CopyBits(CDIB* destination, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                   uint32_t transparent) const
{
    // Both bitmaps need pixels and neither may be run-length encoded. Only plain rows can be
    // addressed by GetPixelAddress.
    if (destination == nullptr || !bits || !destination->bits || IsRLE() || destination->IsRLE())
        return 0;
    const int sourceDepth = GetBitCount(), destDepth = destination->GetBitCount();
    if ((sourceDepth != 8 && sourceDepth != 32) || (destDepth != 8 && destDepth != 16 && destDepth != 32))
        return 0;
    const int destWidth = destination->GetWidth(), destHeight = destination->GetAbsHeight();
    // The destination rectangle only has to overlap the destination bitmap. The source origin,
    // however, must lie inside the source.
    if (dw < 1 || dh < 1 || sw < 0 || sh < 0 || dx + dw <= 0 || dx >= destWidth || dy + dh <= 0 || dy >= destHeight ||
        sx < 0 || sy < 0 || sx >= GetWidth() || sy >= GetAbsHeight())
        return 0;
    const bool keyed = transparent != kNoTransparency;
    // A transparent value is honoured only as a palette index over an 8-bit source. Any other
    // value makes the call copy nothing.
    if (keyed && !(IsPaletteIndex(transparent) && sourceDepth == 8))
        return 0;
    // The key is the low byte of the palette-index value, compared against raw 8-bit source
    // pixels.
    const uint8_t key = uint8_t(transparent);
    if (sw == 0)
        sw = GetWidth() - sx;
    if (sh == 0)
        sh = GetAbsHeight() - sy;
    // A source rectangle reaching past the source is cut to it.
    sw = std::min(sw, GetWidth() - sx);
    // The source rectangle is cut to the source bitmap; the destination size is not changed by
    // this.
    sh = std::min(sh, GetAbsHeight() - sy);

    const CDIB* from = this;
    CDIB stretched;
    if (sw != dw || sh != dh) {
        // Cut the destination to the bitmap, the source in proportion, then stretch once
        // (nearest pixel, colour on colour) into a bitmap of the destination's size.
        const int left = std::max(dx, 0), top = std::max(dy, 0);
        const int right = std::min(dx + dw, destWidth), bottom = std::min(dy + dh, destHeight);
        // The product is taken in 64 bits so large coordinates do not overflow; span is always 0
        // here. Example: dw 200 and sw 100 map destination column 7 to source column 7 * 100 / 200
        // = 3.
        auto map = [](int at, int from, int to, int span) { return int(int64_t(at) * from / to + span); };
        const int w = right - left, h = bottom - top;
        // The negative height makes the temporary bitmap top-down. Row y of its pixel address is
        // then the y-th clipped destination row.
        if (!stretched.Create(w, -h, sourceDepth))
            return 0;
        if (sourceDepth == 8)
            memcpy(stretched.info.GetColorTable(), info.GetColorTable(), 256 * sizeof(RGBQUAD));
        const int bytes = sourceDepth / 8;
        for (int y = 0; y < h; y++) {
            const int fromY = sy + map(top - dy + y, sh, dh, 0);
            uint8_t* out = stretched.GetPixelAddress(0, y);
            for (int x = 0; x < w; x++)
                memcpy(out + x * bytes, GetPixelAddress(sx + map(left - dx + x, sw, dw, 0), fromY), size_t(bytes));
        }
        from = &stretched;
        // From here the stretched bitmap is an unscaled source placed exactly at the clipped
        // destination.
        dx = left, dy = top, sx = 0, sy = 0, sw = dw = w, sh = dh = h;
    }
    // Negative offsets skip source columns and rows; the copy is clipped to the destination.
    if (dx < 0)
        sx -= dx, sw += dx, dx = 0;
    if (dy < 0)
        sy -= dy, sh += dy, dy = 0;
    // Clips the remaining copy to the destination's right and bottom edges.
    const int w = std::min(sw, destWidth - dx), h = std::min(sh, destHeight - dy);
    if (w <= 0 || h <= 0)
        return 0;

    const RGBQUAD* table = from->info.GetColorTable();
    std::unique_ptr<TNearestEntry> nearest;
    // A nearest-entry search against the destination's colour table is built only when 32-bit
    // pixels must become 8-bit indexes.
    if (sourceDepth == 32 && destDepth == 8)
        nearest = std::make_unique<TNearestEntry>(*destination);
    for (int y = 0; y < h; y++) {
        const uint8_t* in = from->GetPixelAddress(sx, sy + y);
        uint8_t* out = destination->GetPixelAddress(dx, dy + y);
        // With the same depth and no key, whole rows are copied. For 8 bits this copies indexes as
        // they are, whatever the destination's colour table holds.
        if (!keyed && sourceDepth == destDepth) {
            memcpy(out, in, size_t(w) * size_t(destDepth / 8));
            continue;
        }
        for (int x = 0; x < w; x++) {
            uint8_t bgr[4];
            if (sourceDepth == 8) {
                // Pixels with the key index leave the destination pixel untouched.
                if (keyed && in[x] == key)
                    continue;
                const RGBQUAD& q = table[in[x]];
                bgr[0] = q.rgbBlue, bgr[1] = q.rgbGreen, bgr[2] = q.rgbRed, bgr[3] = 0;
            } else {
                memcpy(bgr, in + 4 * x, 4);
            }
            switch (destDepth) {
            case 8:
                // An 8-bit source keeps its index; a 32-bit one is matched to the destination's
                // table.
                out[x] = sourceDepth == 8 ? in[x] : nearest->Of(bgr[0] | bgr[1] << 8 | bgr[2] << 16);
                break;
            case 16: {
                uint16_t p;
                PackRGB555(&p, bgr);
                memcpy(out + 2 * x, &p, 2);
                break;
            }
            default:
                // For 32 bits the bytes are blue, green, red and a fourth byte. That byte is 0
                // from an 8-bit source and carried over from a 32-bit one.
                memcpy(out + 4 * x, bgr, 4);
                break;
            }
        }
    }
    return 1;
}
