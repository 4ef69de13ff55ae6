/*
 * Range operations for a childless element that counts as one unit: copying or deleting part of it
 * throws, a point collapses the range to a caret at its start, and its region is its whole bounds.
 */
#include "editor/model/elements/simple_element.h"

#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"

THTMLElement* TSimpleElement::CopyRange(const TRangeSpecifier&) { throw kThrownUnsupportedOrOutOfRange; }

int32_t TSimpleElement::DeleteRange(TRangeSpecifier&) { throw kThrownUnsupportedOrOutOfRange; }

void TSimpleElement::PointToRange(const TPoint&, TRangeSpecifier& range) { range.end = range.start; }

void TSimpleElement::RangeToRect(const TRangeSpecifier&, TRect& rect) { rect = TRect::kEmpty; }

TRegion* TSimpleElement::RangeToRegion(const TRangeSpecifier&) {
    TRect bounds;
    GetBounds(bounds);
    return new TRegion(bounds);
}

void TSimpleElement::GetMaxSize(TPoint& size) {
    // Inside a container the container's available size bounds it; on its own, its preferred width
    // and height do.
    if (GetContainer())
        GetContainer()->GetAvailableSize(size);
    else
        size = TPoint(fWidth, fHeight);
}

void TSimpleElement::CalcSize(TPoint& size) { size = TPoint(fWidth, fHeight); }
