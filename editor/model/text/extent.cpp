/*
 * Combines extents for layout. Each function reads its operands into locals before Set, so the
 * result may be one of the operands.
 */
#include "editor/model/text/extent.h"

#include <algorithm>

void TExtent::Beside(TExtent& result, const TExtent& a, const TExtent& b, const TPoint& gap)
{
    // Sets the extents side by side on one baseline. Widths 10 and 5, ascents 9 and 10, descents 3
    // and 10, and a gap.x of 2 give width 17, ascent 10 and height 20.
    const int32_t up = std::max(a.ascent, b.ascent);
    const int32_t down = std::max(a.GetDescent(), b.GetDescent());
    result.Set(a.width + gap.x + b.width, up + down, up);
}

void TExtent::Stacked(TExtent& result, const TExtent& a, const TExtent& b, const TPoint& gap)
{
    const int32_t h = a.height + b.height + gap.y;
    // The baseline goes to the bottom of the stack.
    result.Set(std::max(a.width, b.width), h, h);
}

void TExtent::Join(TExtent& result, int mode, const TExtent& a, const TExtent& b, const TPoint& gap)
{
    if (mode == kStacked)
        Stacked(result, a, b, gap);
    else
        Beside(result, a, b, gap);
}

void TExtent::Min(TExtent& result, const TExtent& a, const TExtent& b)
{
    const int32_t up = std::min(a.ascent, b.ascent);
    const int32_t down = std::min(a.GetDescent(), b.GetDescent());
    result.Set(std::min(a.width, b.width), up + down, up);
}

void TExtent::Max(TExtent& result, const TExtent& a, const TExtent& b)
{
    const int32_t up = std::max(a.ascent, b.ascent);
    const int32_t down = std::max(a.GetDescent(), b.GetDescent());
    result.Set(std::max(a.width, b.width), up + down, up);
}

TExtent TExtent::AddMargins(const TPoint& m)
{
    // The ascent gains only the top margin.
    Set(width + 2 * m.x, height + 2 * m.y, ascent + m.y);
    return *this;
}

TExtent TExtent::RemoveMargins(const TPoint& m)
{
    Set(width - 2 * m.x, height - 2 * m.y, ascent - m.y);
    return *this;
}
