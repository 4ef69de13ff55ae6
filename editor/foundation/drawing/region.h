#pragma once
// The editor's area type: what an element covers, selections and drag feedback, invalidation
// and clipping, image-map polygons. One GDI region with set operations and tests.

#include "editor/foundation/drawing/geometry.h"

class CRgn;
class TPointList;

// Coordinates are the caller's (an element's local ones as a rule). A region made by the
// default constructor has no shape yet: it is empty, and operations that take another region
// throw kThrownMissingOrBadState while either has none; assigning gives it one.
class TRegion {
public:
    TRegion();
    // Throw kThrownMissingOrBadState when the region cannot be made.
    explicit TRegion(const TRect& rect);
    // The polygon through the points in order, filled by the winding rule.
    explicit TRegion(const TPointList& points);
    TRegion(const TRegion& other);
    virtual ~TRegion();

    // Both regions get a shape first (an empty one) when they lack it. A failed copy throws
    // kThrownFailure.
    TRegion& operator=(const TRegion& other);
    TRegion& operator=(const TRect& rect);

    bool operator==(const TRegion& other) const;
    bool operator!=(const TRegion& other) const { return !(*this == other); }
    bool IsEmpty() const;
    // (0, 0, 0, 0) without a shape.
    TRect GetBounds() const;
    bool Contains(const TPoint& point) const;
    bool Intersects(const TRegion& other) const;
    bool Intersects(const TRect& rect) const;

    void Union(const TRegion& other);
    void Subtract(const TRegion& other);
    void Intersect(const TRegion& other);
    void Xor(const TRegion& other);
    void Offset(const TPoint& delta);
    // Becomes its bounding box moved in by delta on each side (negative values grow it).
    void InsetBounds(const TPoint& delta);

    // The GDI region, for the drawing port.
    CRgn& GetRgn() const { return *rgn; }
    bool HasShape() const;

private:
    void RequireShapes(const TRegion& other) const;
    void Combine(const TRegion& other, int mode);
    void MakeEmpty();

    CRgn* rgn;
};
