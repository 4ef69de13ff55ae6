#pragma once
// The measure of an element or line that sits on a text baseline: width, height and ascent
// (top to baseline), with the arithmetic layout needs to set extents side by side or stacked.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"

// Margins are a point: x for the horizontal margin, y for the vertical one.
class TExtent {
public:
    enum { kStacked = 1 };  // the Join mode that puts the second extent below

    void Set(int32_t inWidth, int32_t inHeight, int32_t inAscent)
    {
        width = inWidth;
        height = inHeight;
        ascent = inAscent;
    }
    // The baseline at the bottom.
    void Set(int32_t inWidth, int32_t inHeight) { Set(inWidth, inHeight, inHeight); }
    void SetAll(int32_t v) { Set(v, v, v); }
    void SetFromSize(const TPoint& size, int32_t inAscent) { Set(size.x, size.y, inAscent); }
    void SetBaselineAtBottom(const TExtent& e) { Set(e.width, e.height); }

    int32_t GetDescent() const { return height - ascent; }

    // The larger width, the larger ascent over the larger descent.
    void Union(const TExtent& e) { Max(*this, *this, e); }
    // kStacked puts e gap.y below this; any other mode sets e gap.x beside this on the common
    // baseline.
    void Join(int mode, const TExtent& e, const TPoint& gap) { Join(*this, mode, *this, e, gap); }

    // The results may be one of the operands.
    static void Beside(TExtent& result, const TExtent& a, const TExtent& b, const TPoint& gap);
    static void Stacked(TExtent& result, const TExtent& a, const TExtent& b, const TPoint& gap);
    static void Join(TExtent& result, int mode, const TExtent& a, const TExtent& b, const TPoint& gap);
    // The smaller width, the smaller ascent over the smaller descent.
    static void Min(TExtent& result, const TExtent& a, const TExtent& b);
    static void Max(TExtent& result, const TExtent& a, const TExtent& b);

    // A margin on every side: the width and height grow by two margins, the ascent by one.
    // Both return the new value.
    TExtent AddMargins(const TPoint& m);
    TExtent RemoveMargins(const TPoint& m);
    static TPoint ScaleMargins(int32_t n, const TPoint& m) { return TPoint(n * m.x, n * m.y); }

    bool operator==(const TExtent& other) const
    {
        return width == other.width && height == other.height && ascent == other.ascent;
    }
    bool operator!=(const TExtent& other) const { return !(*this == other); }

    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = 0;
};
