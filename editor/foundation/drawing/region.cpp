/*
 * Wraps one heap-allocated MFC CRgn and gives it the editor's region operations. A region "has a
 * shape" once its CRgn holds a GDI handle. The constructors and MakeEmpty give it one, and most
 * operations either require one or create an empty one first. Comparisons, set operations and
 * tests all go through the GDI calls on that handle, and failures surface as thrown codes. The set
 * operations check equality first, so equal operands never reach CombineRgn.
 */
#include "editor/foundation/drawing/region.h"

#include <vector>

#include "editor/foundation/objects/point_list.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "platform/win32/region.h"

TRegion::TRegion() : rgn(new CRgn) {}

TRegion::TRegion(const TRect& rect) : rgn(new CRgn)
{
    // A constructor that throws never runs the destructor, so the CRgn must be freed here before
    // the throw.
    if (!rgn->CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom)) {
        delete rgn;
        throw kThrownMissingOrBadState;
    }
}

TRegion::TRegion(const TPointList& points) : rgn(new CRgn)
{
    // CreatePolygonRgn needs the corners as one contiguous POINT array, so the points are copied
    // out of the list in order.
    std::vector<POINT> corners(points.GetCount());
    for (unsigned long i = 0; i < points.GetCount(); i++) {
        const TPoint p = points.GetPoint(i);
        corners[i] = POINT{p.x, p.y};
    }
    if (!rgn->CreatePolygonRgn(corners.data(), int(corners.size()), WINDING)) {
        delete rgn;
        throw kThrownMissingOrBadState;
    }
}

TRegion::TRegion(const TRegion& other) : rgn(new CRgn)
{
    // Starting from an empty rectangle gives the copy a shape even when other has none; CopyRgn is
    // only reached when other has a handle.
    if (!rgn->CreateRectRgn(0, 0, 0, 0) || (other.HasShape() && rgn->CopyRgn(other.rgn) == ERROR)) {
        delete rgn;
        throw kThrownMissingOrBadState;
    }
}

TRegion::~TRegion()
{
    delete rgn;
}

bool TRegion::HasShape() const
{
    return rgn->GetSafeHandle() != nullptr;
}

void TRegion::MakeEmpty()
{
    // An existing handle is reused by resetting it to an empty rectangle; a new GDI region is made
    // only when there is none.
    if (HasShape())
        rgn->SetRectRgn(0, 0, 0, 0);
    else if (!rgn->CreateRectRgn(0, 0, 0, 0))
        throw kThrownMissingOrBadState;
}

TRegion& TRegion::operator=(const TRegion& other)
{
    // Both sides get a handle first so that EqualRgn and CopyRgn below always have two regions to
    // work on.
    if (!HasShape())
        MakeEmpty();
    if (!other.HasShape())
        const_cast<TRegion&>(other).MakeEmpty();
    if (this != &other && !rgn->EqualRgn(other.rgn) && rgn->CopyRgn(other.rgn) == ERROR)
        throw kThrownFailure;
    return *this;
}

TRegion& TRegion::operator=(const TRect& rect)
{
    // The old GDI region is released first because the CRgn holds one handle at a time.
    rgn->DeleteObject();
    if (!rgn->CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom))
        throw kThrownMissingOrBadState;
    return *this;
}

void TRegion::RequireShapes(const TRegion& other) const
{
    if (!HasShape() || !other.HasShape())
        throw kThrownMissingOrBadState;
}

bool TRegion::operator==(const TRegion& other) const
{
    RequireShapes(other);
    return rgn->EqualRgn(other.rgn);
}

bool TRegion::IsEmpty() const
{
    // With a shape, a region is empty exactly when its bounding box is, so it is empty when it
    // covers no pixel.
    return !HasShape() || GetBounds().IsEmpty();
}

TRect TRegion::GetBounds() const
{
    RECT box = {0, 0, 0, 0};
    if (HasShape())
        rgn->GetRgnBox(&box);
    return TRect(box.left, box.top, box.right, box.bottom);
}

bool TRegion::Contains(const TPoint& point) const
{
    return HasShape() && rgn->PtInRegion(point.x, point.y);
}

bool TRegion::Intersects(const TRegion& other) const
{
    // The equality test throws when either region has no shape, and equal regions answer true,
    // empty ones included.
    if (*this == other)
        return true;
    CRgn both;
    if (!both.CreateRectRgn(0, 0, 0, 0) || both.CombineRgn(rgn, other.rgn, RGN_AND) == ERROR)
        return false;
    RECT box;
    both.GetRgnBox(&box);
    // The intersection counts only when its box has positive width and height, so regions that
    // merely touch along an edge do not intersect.
    return box.left < box.right && box.top < box.bottom;
}

bool TRegion::Intersects(const TRect& rect) const
{
    return Intersects(TRegion(rect));
}

void TRegion::Combine(const TRegion& other, int mode)
{
    if (rgn->CombineRgn(rgn, other.rgn, mode) == ERROR)
        throw kThrownMissingOrBadState;
}

void TRegion::Union(const TRegion& other)
{
    // Combining a region with an equal one would change nothing, so CombineRgn is skipped.
    if (*this != other)
        Combine(other, RGN_OR);
}

void TRegion::Subtract(const TRegion& other)
{
    if (*this == other)
        MakeEmpty();
    else if (GetBounds().Intersects(other.GetBounds()))
        Combine(other, RGN_DIFF);
}

void TRegion::Intersect(const TRegion& other)
{
    if (*this != other)
        Combine(other, RGN_AND);
}

void TRegion::Xor(const TRegion& other)
{
    if (*this == other)
        MakeEmpty();
    else
        Combine(other, RGN_XOR);
}

void TRegion::Offset(const TPoint& delta)
{
    if (HasShape())
        rgn->OffsetRgn(delta.x, delta.y);
}

void TRegion::InsetBounds(const TPoint& delta)
{
    // For example, a region bounded by (0, 0, 10, 10) inset by (2, 3) becomes the rectangle (2, 3,
    // 8, 7), and any holes or notches are lost.
    TRect box = GetBounds();
    box.Inset(delta);
    *this = box;
}
