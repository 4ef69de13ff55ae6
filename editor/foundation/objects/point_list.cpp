/*
 * Keeps each point as its own heap copy in a TList: copying and assignment build fresh copies, the
 * destructor deletes them, and Offset and Scale change the stored points in place.
 */
#include "editor/foundation/objects/point_list.h"

TPointList::TPointList() : fPoints(3) {}

TPointList::TPointList(const TPointList& other) : fPoints(3)
{
    AppendCopies(other);
}

TPointList& TPointList::operator=(const TPointList& other)
{
    // The self-check keeps DeletePoints from emptying the list before it is copied.
    if (this != &other) {
        DeletePoints();
        AppendCopies(other);
    }
    return *this;
}

TPointList::~TPointList()
{
    DeletePoints();
}

void TPointList::AddPoint(const TPoint& point)
{
    TPoint* copy = new TPoint(point);
    // If Append throws, the copy is deleted before the error goes on, so nothing leaks.
    try {
        fPoints.Append(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}

TPoint TPointList::GetPoint(unsigned long index) const
{
    return *PointAt(index);
}

void TPointList::Offset(const TPoint& delta)
{
    for (unsigned long i = 0; i < GetCount(); ++i) {
        TPoint* point = PointAt(i);
        point->x += delta.x;
        point->y += delta.y;
    }
}

void TPointList::Scale(const TZoomScale& zoom)
{
    const TPoint numerator = zoom.GetNumerator();
    const TPoint denominator = zoom.GetDenominator();
    for (unsigned long i = 0; i < GetCount(); ++i) {
        TPoint* point = PointAt(i);
        // For example, x = 7 at 3/2 gives 21 / 2 = 10.
        point->x = point->x * numerator.x / denominator.x;
        point->y = point->y * numerator.y / denominator.y;
    }
}

void TPointList::AppendCopies(const TPointList& other)
{
    for (unsigned long i = 0; i < other.GetCount(); ++i)
        AddPoint(*other.PointAt(i));
}

void TPointList::DeletePoints()
{
    for (unsigned long i = 0; i < GetCount(); ++i)
        delete PointAt(i);
    fPoints.SetCount(0);
}
