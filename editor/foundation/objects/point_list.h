#pragma once
// The corner points of a polygon (image-map polygons, polygon shapes and regions). The list
// owns separate copies of its points.

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/list.h"

class TPointList {
public:
    TPointList();
    TPointList(const TPointList& other);
    TPointList& operator=(const TPointList& other);
    ~TPointList();

    void AddPoint(const TPoint& point);
    // Throws the long 2 for an index at or past the count.
    TPoint GetPoint(unsigned long index) const;
    unsigned long GetCount() const { return fPoints.GetCount(); }

    void Offset(const TPoint& delta);
    // Multiplies first, then divides, truncating toward zero.
    void Scale(const TZoomScale& zoom);

private:
    TPoint* PointAt(unsigned long index) const { return static_cast<TPoint*>(fPoints.GetAt(index)); }
    void AppendCopies(const TPointList& other);
    void DeletePoints();

    TList fPoints;
};
