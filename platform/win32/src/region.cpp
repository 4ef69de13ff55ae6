/*
 * Region objects: each creation call builds a QRegion, wraps it in a GdiRegion, registers it in
 * the object table and attaches the new handle to the CRgn. The CRgn methods reach that object
 * through m_hObject for every combine, move or query. The plain handle functions find the CRgn
 * wrapper of a handle and forward to it. Edges follow RECT's exclusive right and bottom, and are
 * converted to QRect's inclusive corners on the way in and back on the way out.
 */
#include "platform/win32/region.h"

#include <QPolygon>

#include <cstdlib>

#include <vector>

#include "platform/win32/src/gdi_private.h"

namespace {

// Callers treat an empty result as a handle that names no region and fail.
std::shared_ptr<GdiRegion> RegionOf(HGDIOBJ handle) { return GdiLookupAs<GdiRegion>(handle, OBJ_REGION); }

// Clamps each edge, puts the edges in order and turns the exclusive right and bottom into QRect's
// inclusive corners. Edges 10 and 5 become the span 5 to 9, five pixels wide. Equal edges give a
// width of zero and so an empty region.
QRect RectOf(int left, int top, int right, int bottom) {
    left = GdiClampCoordinate(left);
    top = GdiClampCoordinate(top);
    right = GdiClampCoordinate(right);
    bottom = GdiClampCoordinate(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Fails without change when the wrapper already holds an object. Otherwise the new region goes
// into the object table and its handle is attached.
BOOL Make(CRgn& wrapper, QRegion shape) {
    if (wrapper.m_hObject)
        return FALSE;
    auto region = std::make_shared<GdiRegion>();
    region->region = std::move(shape);
    return wrapper.Attach(GdiAddObject(region));
}

}  // namespace

int RegionKind(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Make(*this, QRegion(RectOf(left, top, right, bottom)));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Make(*this, QRegion(RectOf(left, top, right, bottom), QRegion::Ellipse));
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect) {
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Needs at least two points and one of the two fill modes. Each point is clamped into the
// coordinate space before the polygon is built.
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING))
        return FALSE;
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon << QPoint(GdiClampCoordinate(points[i].x), GdiClampCoordinate(points[i].y));
    return Make(*this, QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    QRect box = RectOf(left, top, right, bottom);
    // The corner ellipse cannot be larger than the box. Below 2 pixels there is no rounding to
    // show, so a plain rectangle is made.
    int w = std::min(std::abs(width), box.width()), h = std::min(std::abs(height), box.height());
    if (w < 2 || h < 2)
        return Make(*this, QRegion(box));
    // The box less its four corners, each corner a quarter of a w by h ellipse.
    QRegion shape(box.adjusted(w / 2, 0, -(w / 2), 0));
    shape += QRegion(box.adjusted(0, h / 2, 0, -(h / 2)));
    QRegion corner(QRect(0, 0, w, h), QRegion::Ellipse);
    shape += corner.translated(box.left(), box.top());
    // The right and bottom corners are placed so their ellipse box ends on the box's last pixel:
    // for a box from 0 to 99 and a w of 20, the right corners start at 80.
    shape += corner.translated(box.right() + 1 - w, box.top());
    shape += corner.translated(box.left(), box.bottom() + 1 - h);
    shape += corner.translated(box.right() + 1 - w, box.bottom() + 1 - h);
    // The intersection keeps the result within the box.
    return Make(*this, shape & QRegion(box));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    auto target = RegionOf(m_hObject);
    auto first = a ? RegionOf(a->m_hObject) : nullptr;
    auto second = b ? RegionOf(b->m_hObject) : nullptr;
    // Only RGN_COPY may go without b. A missing target, a missing a, or a missing b for another
    // mode returns ERROR and leaves the target unchanged.
    if (!target || !first || (mode != RGN_COPY && !second))
        return ERROR;
    // The result is built in a local before it is stored, so the target may be the same region as
    // a or b.
    QRegion result;
    switch (mode) {
    case RGN_AND: result = first->region & second->region; break;
    case RGN_OR: result = first->region | second->region; break;
    case RGN_XOR: result = first->region ^ second->region; break;
    case RGN_DIFF: result = first->region - second->region; break;
    case RGN_COPY: result = first->region; break;
    // An unknown mode leaves the target as it was.
    default: return ERROR;
    }
    target->region = result;
    return RegionKind(result);
}

// Copies source into this region, failing as CombineRgn does when either has no region object.
int CRgn::CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }

BOOL CRgn::EqualRgn(const CRgn* other) const {
    auto mine = RegionOf(m_hObject);
    auto theirs = other ? RegionOf(other->m_hObject) : nullptr;
    return mine && theirs && mine->region == theirs->region;
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    if (auto region = RegionOf(m_hObject))
        region->region = QRegion(RectOf(left, top, right, bottom));
}

void CRgn::SetRectRgn(const RECT* rect) {
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::OffsetRgn(int dx, int dy) {
    auto region = RegionOf(m_hObject);
    if (!region)
        return ERROR;
    // A region moved beyond the coordinate space is refused, as it would not fit in it.
    QRect box = region->region.boundingRect();
    // The check runs in 64 bits so box plus offset cannot overflow. An empty region is always
    // moved. With a box whose left edge is the limit minus 5, a dx of 10 is refused and the region
    // stays put.
    if (!region->region.isEmpty() &&
        (std::abs(int64_t(box.left()) + dx) > kGdiCoordinateLimit || std::abs(int64_t(box.top()) + dy) > kGdiCoordinateLimit ||
         std::abs(int64_t(box.right()) + dx) > kGdiCoordinateLimit || std::abs(int64_t(box.bottom()) + dy) > kGdiCoordinateLimit))
        return ERROR;
    region->region.translate(dx, dy);
    return RegionKind(region->region);
}

int CRgn::OffsetRgn(POINT delta) { return OffsetRgn(delta.x, delta.y); }

int CRgn::GetRgnBox(RECT* rect) const {
    auto region = RegionOf(m_hObject);
    if (!region || !rect)
        return ERROR;
    QRect box = region->region.boundingRect();
    // An empty region reports an all-zero rectangle. Otherwise the inclusive corners become
    // exclusive right and bottom edges again.
    if (region->region.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionKind(region->region);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    auto region = RegionOf(m_hObject);
    return region && region->region.contains(QPoint(x, y));
}

BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }

BOOL CRgn::RectInRegion(const RECT* rect) const {
    auto region = RegionOf(m_hObject);
    // A rectangle with no width or no height never counts as intersecting. Reversed edges are put
    // in order by RectOf.
    if (!region || !rect || rect->left == rect->right || rect->top == rect->bottom)
        return FALSE;
    return region->region.intersects(RectOf(rect->left, rect->top, rect->right, rect->bottom));
}

// Looks up the region object of a handle and returns the CRgn wrapper recorded for it.
CRgn* CRgn::FromHandle(HRGN region) { return static_cast<CRgn*>(GdiWrapperOf(RegionOf(region).get())); }

// Creates and registers the region without attaching it to a CRgn here; the caller gets the bare
// handle.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto region = std::make_shared<GdiRegion>();
    region->region = QRegion(RectOf(left, top, right, bottom));
    return static_cast<HRGN>(GdiAddObject(region));
}

// Each handle function finds the wrapper of its handle and forwards to it. A handle with no
// wrapper gives ERROR or FALSE.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
    CRgn* target = CRgn::FromHandle(destination);
    return target ? target->CombineRgn(CRgn::FromHandle(a), CRgn::FromHandle(b), mode) : ERROR;
}

int GetRgnBox(HRGN region, RECT* rect) {
    CRgn* wrapper = CRgn::FromHandle(region);
    return wrapper ? wrapper->GetRgnBox(rect) : ERROR;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    CRgn* wrapper = CRgn::FromHandle(region);
    return wrapper ? wrapper->OffsetRgn(dx, dy) : ERROR;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    CRgn* wrapper = CRgn::FromHandle(region);
    return wrapper && wrapper->PtInRegion(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    CRgn* wrapper = CRgn::FromHandle(region);
    return wrapper && wrapper->RectInRegion(rect);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    CRgn* wrapper = CRgn::FromHandle(a);
    return wrapper && wrapper->EqualRgn(CRgn::FromHandle(b));
}
