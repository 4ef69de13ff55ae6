/*
 * Models the clickable areas of an image map and writes them as MAP markup. Each TImageShape keeps
 * its bounds together with the zoom scale they were measured at, and answers for any other scale
 * through ScaleBounds, so drawing, hit testing and writing all take the scale wanted plus a window
 * origin. Rectangles and circles work from the bounds alone; a polygon also keeps its corner
 * points in the same frame and caches a region for the last scale and origin used. TImageMap owns
 * its areas, a default link and target, a counted attribute bundle that supplies its name, kept
 * text and a file layout. It writes all of them through a writer that breaks lines past column 60.
 */
#include "editor/images/image_map.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/map_file.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"

namespace {

// Values are clamped to half the int32 range, so the sum of two clamped values, as in centring or
// offsetting, still fits.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2)); }

bool IsIdentity(const TZoomScale& scale) {
    return scale.numerator.x == scale.denominator.x && scale.numerator.y == scale.denominator.y;
}

// The rectangle's centre and size multiplied by the factor's numerators, then divided by its
// denominators; the new size centred on the new centre. A zero denominator leaves it as it is.
TRect ApplyFactor(const TRect& bounds, const TZoomScale& factor) {
    if (factor.denominator.x == 0 || factor.denominator.y == 0)
        return bounds;
    // Computed in 64 bits with division truncating toward zero. For example, (10,20,30,60) times
    // 2/1 has centre (20,40) and size 20x40, which become (40,80) and 40x80, giving
    // (20,40,60,120).
    const int64_t cx = (int64_t(bounds.left) + bounds.right) / 2;
    const int64_t cy = (int64_t(bounds.top) + bounds.bottom) / 2;
    const int64_t w = int64_t(bounds.right) - bounds.left;
    const int64_t h = int64_t(bounds.bottom) - bounds.top;
    const int64_t ncx = cx * factor.numerator.x / factor.denominator.x;
    const int64_t ncy = cy * factor.numerator.y / factor.denominator.y;
    const int64_t nw = w * factor.numerator.x / factor.denominator.x;
    const int64_t nh = h * factor.numerator.y / factor.denominator.y;
    TRect out(0, 0, Clamp32(nw), Clamp32(nh));
    out.CenterAt(TPoint(Clamp32(ncx), Clamp32(ncy)));
    return out;
}

// Proportional mapping of a point from one rectangle into another; an empty side maps onto the
// other rectangle's edge.
TPoint MapBetween(const TPoint& p, const TRect& from, const TRect& to) {
    TPoint out;
    const int64_t fw = int64_t(from.right) - from.left;
    const int64_t fh = int64_t(from.bottom) - from.top;
    // For example, x 15 in the range 10..30 mapped into 0..100 gives 0 + 5*100/20 = 25.
    out.x = fw == 0 ? to.left
                    : Clamp32(to.left + (int64_t(p.x) - from.left) * (int64_t(to.right) - to.left) / fw);
    out.y =
        fh == 0 ? to.top : Clamp32(to.top + (int64_t(p.y) - from.top) * (int64_t(to.bottom) - to.top) / fh);
    return out;
}

TRect BoundsOf(const TPointList& points) {
    // An empty list gives an empty rectangle at 0,0, and a single point gives an empty rectangle
    // at that point.
    if (points.GetCount() == 0)
        return TRect(0, 0, 0, 0);
    TPoint first = points.GetPoint(0);
    TRect bounds(first.x, first.y, first.x, first.y);
    for (unsigned long i = 1; i < points.GetCount(); i++)
        bounds.UnionPoint(points.GetPoint(i));
    return bounds;
}

// An owned attribute slot: the old value is deleted when another takes its place.
void ReplaceOwned(TAttribute*& slot, TAttribute* value) {
    // Putting the same attribute back keeps it alive rather than deleting what the slot still
    // points to.
    if (value != slot)
        delete slot;
    slot = value;
}

// The caller owns the returned attribute.
TAttribute* TakeOwned(TAttribute*& slot) {
    TAttribute* value = slot;
    slot = nullptr;
    return value;
}

// A counted bundle slot: holds one reference to its bundle.
void ReplaceBundle(TAttributeBundle*& slot, TAttributeBundle* bundle) {
    if (bundle == slot)
        return;
    // The new bundle is referenced before the old one is released, so the slot holds exactly one
    // reference to whatever it points to.
    if (bundle)
        bundle->AddReference();
    if (slot)
        slot->RemoveReference();
    slot = bundle;
}

// The program-wide counter of unique map names.
uint16_t gMapNameCounter = 1;

const char* TargetText(const TAttribute* target) { return target ? target->GetText() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The markup writer and the kept text.

TMapTextWriter::TMapTextWriter(TOutputStream* stream, const TURLHandle& base, const char* lineEnd)
    : fStream(stream), fBase(base), fLineEnd(lineEnd ? lineEnd : "\r\n"), fColumn(0) {}

// Each CR, LF or CR LF pair becomes one line end of the writer's own kind, so the CR that starts
// the AREA and /MAP strings opens a new line. fColumn counts the characters since the last line
// end.
void TMapTextWriter::Put(const char* text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                i++;
            NewLine();
            continue;
        }
        fStream->PutChar((unsigned char)c);
        fColumn++;
    }
}

void TMapTextWriter::Write(const char* text, int flags) {
    if (!text)
        text = "";
    // kMayBreak starts a new line before the text once past column 60; the text itself is never
    // split.
    if ((flags & kMayBreak) && fColumn > 60)
        NewLine();
    if (flags & kQuoted)
        Put("\"", 1);
    Put(text, strlen(text));
    if (flags & kQuoted)
        Put("\"", 1);
}

void TMapTextWriter::NewLine() {
    fStream->Write(fLineEnd.data(), int(fLineEnd.size()));
    fColumn = 0;
}

void TMapTextWriter::WriteAttributes(const TAttributeBundle* bundle) {
    if (!bundle)
        return;
    for (TAttribute* a = bundle->GetFirst(); a; a = a->GetNext()) {
        // Base-font attributes are not written.
        if (a->GetID() == kAttrBASEFONTINDEX || a->GetID() == kAttrBASEFONTBUNDLE)
            continue;
        // The blank before an attribute becomes a line end past column 60.
        if (fColumn > 60)
            NewLine();
        else
            Write(" ", kPlain);
        if (a->GetID() == 0) {
            // A name that is not in the table: the attribute holds "name=value" as written.
            Write(a->GetText(), kPlain);
            continue;
        }
        const char* name = GetAttributeName(a->GetID());
        Write(name ? name : "", kPlain);
        if (a->GetKind() == kNoValueKind)
            continue;
        Write("=", kPlain);
        // URL attributes are written relative to the writer's base URL.
        if (a->GetKind() == kURLKind)
            Write(a->GetURL().GetRelativeTo(fBase), kQuoted);
        else
            Write(a->GetText(), kQuoted);
    }
}

// Null is kept as an empty text.
TMapStringContext::TMapStringContext(const char* text) : fText(text ? text : "") {}

// Text and RawText both append their argument as given; WriteMap writes the kept text back
// unchanged.
void TMapStringContext::Text(const char* text) {
    if (text)
        fText += text;
}

void TMapStringContext::RawText(const char* text) {
    if (text)
        fText += text;
}

// ---------------------------------------------------------------------------------------------
// Scaled geometry.

TZoomScale ScaleFactor(const TZoomScale& stored, const TZoomScale& requested) {
    // Returns the factor from the stored scale to the requested one: requested divided by stored,
    // by cross-multiplication. Stored 1/2 and requested 1/1 give 2/1, doubling the bounds; equal
    // scales give the default scale.
    if (stored == requested)
        return TZoomScale();
    // Bounds stored at the default scale take the requested scale itself as the factor.
    if (stored == TZoomScale())
        return requested;
    return TZoomScale(
        TPoint(requested.numerator.x * stored.denominator.x, requested.numerator.y * stored.denominator.y),
        TPoint(requested.denominator.x * stored.numerator.x, requested.denominator.y * stored.numerator.y));
}

TRect ScaleBounds(const TRect& bounds, const TZoomScale& stored, const TZoomScale& requested) {
    const TZoomScale factor = ScaleFactor(stored, requested);
    // An identity factor returns the bounds exactly, avoiding the rounding of ApplyFactor.
    if (IsIdentity(factor))
        return bounds;
    return ApplyFactor(bounds, factor);
}

// ---------------------------------------------------------------------------------------------
// TImageShape.

TImageShape::TImageShape() : fTarget(nullptr), fAttributes(nullptr), fBounds(0, 0, 0, 0), fScale() {}

TImageShape::TImageShape(const TRect& bounds, const TZoomScale& scale)
    : fTarget(nullptr), fAttributes(nullptr), fBounds(bounds), fScale(scale) {}

TImageShape::TImageShape(const TImageShape& other)
    : TCollectible(), fLink(other.fLink), fTarget(nullptr), fAttributes(nullptr), fBounds(other.fBounds),
      fScale(other.fScale) {
    // The copy owns its own clone of the target and its own bundle holding one reference, so
    // neither is shared with the original.
    if (other.fTarget)
        fTarget = static_cast<TAttribute*>(other.fTarget->Clone());
    if (other.fAttributes) {
        fAttributes = new TAttributeBundle(*other.fAttributes);
        fAttributes->AddReference();
    }
    if (other.fFileEntry)
        fFileEntry = std::make_unique<TMapFileEntry>(*other.fFileEntry);
}

TImageShape::~TImageShape() {
    delete fTarget;
    if (fAttributes)
        fAttributes->RemoveReference();
}

void TImageShape::SetFileEntry(std::unique_ptr<TMapFileEntry> entry) { fFileEntry = std::move(entry); }

void TImageShape::SetBounds(const TRect& bounds, const TZoomScale& scale) {
    fBounds = bounds;
    fScale = scale;
}

TRect TImageShape::GetScaledBounds(const TZoomScale& scale) const {
    return ScaleBounds(fBounds, fScale, scale);
}

void TImageShape::SetLinkText(const char* text) {
    // kURLNotSupplied counts as no link.
    if (!text || strcmp(text, kURLNotSupplied) == 0)
        fLink = TURLHandle();
    else
        fLink = TURLHandle(text, nullptr);
}

void TImageShape::SetTarget(TAttribute* target) { ReplaceOwned(fTarget, target); }

TAttribute* TImageShape::TakeTarget() { return TakeOwned(fTarget); }

void TImageShape::SetAttributes(TAttributeBundle* bundle) { ReplaceBundle(fAttributes, bundle); }

TAttributeBundle* TImageShape::TakeAttributes() {
    // The caller takes over the reference the area held.
    TAttributeBundle* bundle = fAttributes;
    fAttributes = nullptr;
    return bundle;
}

// Compares kind, stored bounds, link, target and attributes. The scale the bounds were stored at
// is not compared.
int TImageShape::IsEqual(const TImageShape* other) const {
    if (!other || GetShapeKind() != other->GetShapeKind() || fBounds != other->fBounds ||
        !(fLink == other->fLink))
        return 0;
    if ((fTarget == nullptr) != (other->fTarget == nullptr))
        return 0;
    if (fTarget && !fTarget->IsSame(other->fTarget))
        return 0;
    if ((fAttributes == nullptr) != (other->fAttributes == nullptr))
        return 0;
    if (fAttributes && !fAttributes->IsSameAs(other->fAttributes))
        return 0;
    return 1;
}

// The stored bounds are scaled around their centre; fScale is left unchanged.
void TImageShape::Rescale(const TZoomScale& factor) { fBounds = ApplyFactor(fBounds, factor); }

// Shapes that do not override these methods write nothing.
void TImageShape::WriteArea(TMapMarkupWriter*, const TZoomScale&) {}
void TImageShape::WriteCERNLine(TOutputStream*, const char*, const char*) {}
void TImageShape::WriteNCSALine(TOutputStream*, const char*, const char*) {}

// An AREA: its start up to the coordinates, the coordinates as given, then the link, target
// and further attributes, and its closing ">".
static void WriteAreaTag(TMapMarkupWriter* writer, const TImageShape* area, const char* start,
                         const char* coords, int coordsFlags) {
    // The start string begins with CR, which the writer turns into a line end, so every AREA opens
    // on its own indented line.
    writer->Write(start, TMapMarkupWriter::kPlain);
    writer->Write(coords, coordsFlags);
    // An area without a URL is written as NOHREF. HREF or NOHREF may move to a new line past
    // column 60.
    if (area->GetLink().GetURL()) {
        writer->Write(" HREF=", TMapMarkupWriter::kMayBreak);
        writer->Write(area->GetLink().GetRelativeTo(writer->GetBaseURL()), TMapMarkupWriter::kQuoted);
    } else {
        writer->Write(" NOHREF", TMapMarkupWriter::kMayBreak);
    }
    if (area->GetTarget()) {
        writer->Write(" TARGET=", TMapMarkupWriter::kPlain);
        writer->Write(area->GetTarget()->GetText(), TMapMarkupWriter::kQuoted);
    }
    writer->WriteAttributes(area->GetAttributes());
    writer->Write(">", TMapMarkupWriter::kPlain);
}

TRect TImageShape::GetWindowBounds(const TZoomScale& scale, const TPoint& origin) const {
    // Window coordinates are the stored bounds at the requested scale, moved by the origin.
    TRect bounds = GetScaledBounds(scale);
    bounds.Offset(origin);
    return bounds;
}

// A rectangle's or a circle's outline in the bounds.
static void DrawShapeOutline(TDrawingPort* port, const TRect& bounds, int oval) {
    if (oval)
        port->DrawOval(bounds, 1);
    else
        port->DrawRect(bounds, 1);
}

// Rectangles and circles: the outline one pixel inside in the map pattern, then the outline of
// the bounds in the current pen.
void TImageShape::Draw(TDrawingPort* port, int showLabel, unsigned number, const TZoomScale& scale,
                       const TPoint& origin) {
    if (!port)
        return;
    const TRect bounds = GetWindowBounds(scale, origin);
    const int oval = GetShapeKind() == kCircleShape;
    {
        // The drawing state restores the pen when the block ends, so the outer outline is drawn in
        // the port's own pen.
        TDrawingState state(port);
        TRect inner = bounds;
        inner.Inset(TPoint(1, 1));
        port->SetPenStyle(TDrawingPort::kHatchedPen);
        DrawShapeOutline(port, inner, oval);
    }
    DrawShapeOutline(port, bounds, oval);
    if (showLabel)
        DrawLabel(port, number, bounds);
}

void TImageShape::DrawSelected(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) {
    if (!port)
        return;
    TRect bounds = GetWindowBounds(scale, origin);
    bounds.Inset(TPoint(1, 1));
    TDrawingState state(port);
    // Inverting: drawn twice, the outline leaves the pixels as they were.
    port->SetPen(TRGBColor::kBlack, 2, TDrawingPort::kSolidPen, TDrawingPort::kXorMode);
    DrawShapeOutline(port, bounds, GetShapeKind() == kCircleShape);
}

TRect TImageShape::GetHandleRect(const TRect& b, int handle) {
    // Handles are 6-pixel squares just outside the corners: 1 top-left, 2 top-right, 3
    // bottom-left, 4 bottom-right. For (10,10,50,50), handle 1 is (4,4,10,10) and handle 4 is
    // (50,50,56,56).
    switch (handle) {
    case 1: return TRect(b.left - 6, b.top - 6, b.left, b.top);
    case 2: return TRect(b.right, b.top - 6, b.right + 6, b.top);
    case 3: return TRect(b.left - 6, b.bottom, b.left, b.bottom + 6);
    case 4: return TRect(b.right, b.bottom, b.right + 6, b.bottom + 6);
    default: return TRect(0, 0, 0, 0);
    }
}

int TImageShape::HitHandle(const TRect& bounds, const TPoint& p) {
    // Squares are tested in the order 1, 2, 4, 3; the first one holding the point wins, and 0
    // means none does.
    static const int kOrder[4] = {1, 2, 4, 3};
    for (int handle : kOrder) {
        const TRect r = GetHandleRect(bounds, handle);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return handle;
    }
    return 0;
}

void TImageShape::DrawHandles(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) const {
    if (!port)
        return;
    const TRect bounds = GetWindowBounds(scale, origin);
    // All four squares are filled as one region.
    TRegion handles(GetHandleRect(bounds, 1));
    for (int h = 2; h <= 4; h++)
        handles.Union(TRegion(GetHandleRect(bounds, h)));
    port->DrawRegion(handles, 0, 1);
}

// The label: the link's text centred on the area's centre, the number above it near the top.
// The fonts are the port's own until the font manager offers the script's label fonts.
void TImageShape::DrawLabel(TDrawingPort* port, unsigned number, const TRect& bounds) const {
    const TPoint centre = bounds.GetCenter();
    if (fLink.GetURL()) {
        const char* text = fLink.GetAsString(1);
        // Text is moved left of the centre by 3 pixels per character. The link sits 4 pixels below
        // the centre.
        port->MoveTo(TPoint(centre.x - int32_t(strlen(text)) * 3, centre.y + 4));
        port->DrawText(text, -1);
        port->FlushText();
    }
    char digits[16];
    snprintf(digits, sizeof digits, "%u", number);
    // The number is placed 8 pixels below the top of the area.
    port->MoveTo(TPoint(centre.x - int32_t(strlen(digits)) * 3, bounds.top + 6 + 2));
    port->DrawText(digits, -1);
    port->FlushText();
}

TRect TImageShape::GetLabelBounds(TDrawingPort*, const TZoomScale& scale, const TPoint& origin) const {
    const TRect bounds = GetWindowBounds(scale, origin);
    const TPoint centre = bounds.GetCenter();
    int32_t half = 3 * 3;  // "888"
    // The half width is at least 9 (three digits at 3 each), or 3 per character of the link if
    // that is wider. The box runs from the top down to whichever is lower: 16 below the top or 8
    // below the centre.
    if (fLink.GetURL())
        half = std::max<int32_t>(half, int32_t(strlen(fLink.GetAsString(1))) * 3);
    return TRect(centre.x - half, bounds.top, centre.x + half, std::max(bounds.top + 16, centre.y + 8));
}

// ---------------------------------------------------------------------------------------------
// TRectangleShape.

TImageShape* TRectangleShape::Clone() const { return new TRectangleShape(*this); }

int TRectangleShape::HitTest(const TPoint& p, const TZoomScale& scale, const TPoint& origin) {
    const TRect b = GetWindowBounds(scale, origin);
    // Half-open test: points on the right and bottom edges are outside.
    return p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
}

void TRectangleShape::WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) {
    const TRect b = GetScaledBounds(scale);
    char coords[64];
    snprintf(coords, sizeof coords, "%d,%d,%d,%d", b.left, b.top, b.right, b.bottom);
    WriteAreaTag(writer, this, "\r    <AREA SHAPE=\"rect\" COORDS=", coords, TMapMarkupWriter::kQuoted);
}

// ---------------------------------------------------------------------------------------------
// TCircleShape.

TImageShape* TCircleShape::Clone() const { return new TCircleShape(*this); }

int TCircleShape::HitTest(const TPoint& p, const TZoomScale& scale, const TPoint& origin) {
    const TRect b = GetWindowBounds(scale, origin);
    const TPoint c = b.GetCenter();
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
    const double distance = sqrt(dx * dx + dy * dy);
    // The radius is the distance from the centre to the right edge. The distance is truncated, so
    // a point 10.9 away hits a circle of radius 10; points 4e9 or more away never hit.
    const int64_t radius = int64_t(b.right) - c.x;
    return distance < 4e9 && int64_t(distance) <= radius;
}

void TCircleShape::WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) {
    const TRect b = GetScaledBounds(scale);
    const TPoint c = b.GetCenter();
    char coords[64];
    // COORDS are the centre x, the centre y and that radius.
    snprintf(coords, sizeof coords, "%d,%d,%d", c.x, c.y, b.right - c.x);
    WriteAreaTag(writer, this, "\r    <AREA SHAPE=\"circle\" COORDS=", coords, TMapMarkupWriter::kQuoted);
}

// ---------------------------------------------------------------------------------------------
// TPolygonShape.

TPolygonShape::TPolygonShape() : fRegionOrigin(0, 0) {}

TPolygonShape::TPolygonShape(const TPointList& points, const TZoomScale& scale, const TPoint& origin)
    : TImageShape(TRect(0, 0, 0, 0), scale), fPoints(points), fRegionScale(scale), fRegionOrigin(0, 0) {
    // Points and bounds stay in one frame, so the points move with the bounds.
    fPoints.Offset(origin);
    // The bounds are the points' bounding box, so bounds and points are stored at the scale given.
    fBounds = BoundsOf(fPoints);
}

TPolygonShape::TPolygonShape(const TPolygonShape& other)
    : TImageShape(other), fPoints(other.fPoints), fRegionScale(other.fRegionScale),
      fRegionOrigin(other.fRegionOrigin) {
    // The copy gets its own region cache rather than sharing one.
    if (other.fRegion)
        fRegion = std::make_unique<TRegion>(*other.fRegion);
}

TPolygonShape::~TPolygonShape() = default;

TImageShape* TPolygonShape::Clone() const { return new TPolygonShape(*this); }

TPointList TPolygonShape::GetScaledPoints(const TZoomScale& scale) const {
    // At the stored scale the stored points are returned. Otherwise each point is mapped
    // proportionally from the stored bounds into the scaled bounds, so the points follow the
    // rounding of the bounds.
    if (scale == fScale)
        return fPoints;
    const TRect to = GetScaledBounds(scale);
    TPointList out;
    for (unsigned long i = 0; i < fPoints.GetCount(); i++)
        out.AddPoint(MapBetween(fPoints.GetPoint(i), fBounds, to));
    return out;
}

const TRegion& TPolygonShape::GetRegion(const TZoomScale& scale, const TPoint& origin) {
    // The region is rebuilt only when the scale or origin differs from the cached ones, or after
    // SetBounds or Rescale dropped it. The returned reference stays valid until the next rebuild.
    if (!fRegion || scale != fRegionScale || origin != fRegionOrigin) {
        TPointList points = GetScaledPoints(scale);
        points.Offset(origin);
        // Fewer than three corners cover nothing.
        fRegion = points.GetCount() >= 3 ? std::make_unique<TRegion>(points)
                                         : std::make_unique<TRegion>(TRect(0, 0, 0, 0));
        fRegionScale = scale;
        fRegionOrigin = origin;
    }
    return *fRegion;
}

void TPolygonShape::Draw(TDrawingPort* port, int showLabel, unsigned number, const TZoomScale& scale,
                         const TPoint& origin) {
    if (!port)
        return;
    const TRect bounds = GetWindowBounds(scale, origin);
    {
        // The hatched region is drawn first under a drawing state, then the region is drawn again
        // in the port's restored pen.
        TDrawingState state(port);
        port->SetPenStyle(TDrawingPort::kHatchedPen);
        port->DrawRegion(GetRegion(scale, origin), 1, 1);
    }
    port->DrawRegion(GetRegion(scale, origin), 1, 1);
    if (showLabel)
        DrawLabel(port, number, bounds);
}

void TPolygonShape::DrawSelected(TDrawingPort* port, const TZoomScale& scale, const TPoint& origin) {
    if (!port)
        return;
    TDrawingState state(port);
    // Inverting the region twice leaves the pixels as they were.
    port->InvertRegion(GetRegion(scale, origin), 1);
}

int TPolygonShape::HitTest(const TPoint& p, const TZoomScale& scale, const TPoint& origin) {
    // The region is made only for points its bounds hold.
    const TRect b = GetWindowBounds(scale, origin);
    if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom)
        return 0;
    return GetRegion(scale, origin).Contains(p);
}

void TPolygonShape::SetBounds(const TRect& bounds, const TZoomScale& scale) {
    // Each point keeps its place in proportion to the bounds: going from (0,0,10,10) to
    // (0,0,20,10), the point (5,5) becomes (10,5).
    const TRect old = fBounds;
    TPointList moved;
    for (unsigned long i = 0; i < fPoints.GetCount(); i++)
        moved.AddPoint(MapBetween(fPoints.GetPoint(i), old, bounds));
    fPoints = moved;
    TImageShape::SetBounds(bounds, scale);
    // The cached region was built from the old points, so it is dropped.
    fRegion.reset();
}

void TPolygonShape::Rescale(const TZoomScale& factor) {
    // The bounds scale around their centre but the points scale around 0,0, each coordinate times
    // numerator over denominator. A zero denominator leaves both unchanged.
    TImageShape::Rescale(factor);
    if (factor.denominator.x != 0 && factor.denominator.y != 0) {
        TPointList scaled;
        for (unsigned long i = 0; i < fPoints.GetCount(); i++) {
            const TPoint p = fPoints.GetPoint(i);
            scaled.AddPoint(TPoint(Clamp32(int64_t(p.x) * factor.numerator.x / factor.denominator.x),
                                   Clamp32(int64_t(p.y) * factor.numerator.y / factor.denominator.y)));
        }
        fPoints = scaled;
    }
    fRegion.reset();
}

void TPolygonShape::WriteArea(TMapMarkupWriter* writer, const TZoomScale& scale) {
    const TPointList points = GetScaledPoints(scale);
    std::string coords;
    char number[32];
    for (unsigned long i = 0; i < points.GetCount(); i++) {
        const TPoint p = points.GetPoint(i);
        // COORDS are x1,y1,x2,y2,... at the requested scale, with no leading comma.
        snprintf(number, sizeof number, i == 0 ? "%d,%d" : ",%d,%d", p.x, p.y);
        coords += number;
    }
    WriteAreaTag(writer, this, "\r    <AREA SHAPE=\"polygon\" COORDS=", coords.c_str(),
                 TMapMarkupWriter::kQuoted);
}

// ---------------------------------------------------------------------------------------------
// TImageMap.

TImageMap::TImageMap()
    : fAreas(3), fDefaultTarget(nullptr), fAttributes(nullptr), fContent(nullptr), fName(nullptr) {}

TImageMap::~TImageMap() {
    // The content items, the default target and the areas are owned and deleted here.
    SetContent(nullptr);
    delete fDefaultTarget;
    if (fAttributes)
        fAttributes->RemoveReference();
    fAreas.DeleteAll();
}

void TImageMap::SetFileLayout(std::unique_ptr<TMapFileLayout> layout) { fFileLayout = std::move(layout); }

void TImageMap::SetDefaultTarget(TAttribute* target) { ReplaceOwned(fDefaultTarget, target); }

TAttribute* TImageMap::TakeDefaultTarget() { return TakeOwned(fDefaultTarget); }

void TImageMap::AddContent(TContext* context) {
    if (!fContent)
        fContent = new TObjectList(3, 0);
    fContent->AddLast(context);
}

void TImageMap::SetContent(TObjectList* list) {
    // Passing the list already held keeps it. Any other list replaces the old one, which is
    // deleted together with its items.
    if (fContent && fContent != list) {
        for (int i = fContent->GetCount() - 1; i >= 0; i--)
            delete fContent->ElementAt(i);
        fContent->RemoveAll(0);
        delete fContent;
    }
    fContent = list;
}

TObjectList* TImageMap::TakeContent() {
    // The caller owns the list and its items.
    TObjectList* list = fContent;
    fContent = nullptr;
    return list;
}

void TImageMap::SetAttributes(TAttributeBundle* bundle) {
    ReplaceBundle(fAttributes, bundle);
    // fName points into the bundle's own text rather than a copy, so it is reset whenever the
    // bundle changes.
    fName = nullptr;
    if (fAttributes) {
        const TAttribute* name = fAttributes->GetAttribute(kAttrNAME);
        if (name && name->IsText())
            fName = name->GetWideText();
    }
}

TAttributeBundle* TImageMap::TakeAttributes() {
    // The name goes with the bundle, whose reference the caller takes over.
    fName = nullptr;
    TAttributeBundle* bundle = fAttributes;
    fAttributes = nullptr;
    return bundle;
}

char* TImageMap::UniqueMapName(const char* name) {
    if (!name)
        name = "";
    const size_t length = strlen(name);
    size_t digits = length;
    // Trailing digits are skipped, then a "Map" just before them is dropped if something precedes
    // it. "navMap3" keeps "nav", "menu" keeps everything, and "Map3" keeps everything because only
    // three characters precede the digits.
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        digits--;
    size_t kept = length;
    if (digits >= 4 && strncmp(name + digits - 3, "Map", 3) == 0)
        kept = digits - 3;
    // Room for "Map", up to five digits of the 16-bit counter and the terminator. The caller frees
    // the result with delete[].
    char* out = new char[kept + 9];
    memcpy(out, name, kept);
    snprintf(out + kept, 9, "Map%d", int(gMapNameCounter));
    // The counter goes up on every call and wraps after 65535.
    gMapNameCounter++;
    return out;
}

TImageMap* TImageMap::Copy(int rename) const {
    auto* copy = new TImageMap;
    copy->fDefaultURL = fDefaultURL;
    if (fDefaultTarget)
        copy->fDefaultTarget = static_cast<TAttribute*>(fDefaultTarget->Clone());
    // The copy always gets a bundle of its own, empty when the original had none, so a new name
    // has somewhere to go.
    TAttributeBundle* bundle = fAttributes ? new TAttributeBundle(*fAttributes) : new TAttributeBundle;
    char* narrow = nullptr;
    if (fName) {
        // The name as narrow text (the names of maps are ASCII).
        size_t n = 0;
        while (fName[n])
            n++;
        narrow = new char[n + 1];
        // Each wide character is cut to its low byte, the terminator included.
        for (size_t i = 0; i <= n; i++)
            narrow[i] = char(fName[i] & 0xFF);
    }
    if (rename) {
        // Renaming a map without a name gives "Map" followed by the counter.
        char* unique = UniqueMapName(narrow ? narrow : "");
        delete[] narrow;
        narrow = unique;
    }
    if (narrow) {
        const size_t n = strlen(narrow);
        auto* wide = new unsigned short[n + 1];
        for (size_t i = 0; i <= n; i++)
            wide[i] = (unsigned char)narrow[i];
        bundle->SetWideText(kAttrNAME, wide, kAdoptText);
        delete[] narrow;
    }
    copy->SetAttributes(bundle);
    for (int i = 0; i < fAreas.GetCount(); i++)
        copy->AddArea(GetArea(i)->Clone());
    if (fContent) {
        for (int i = 0; i < fContent->GetCount(); i++) {
            // Kept text is copied as new string contexts. An item of another kind becomes an empty
            // one, so both lists have the same length.
            auto* kept = dynamic_cast<TMapStringContext*>(fContent->ElementAt(i));
            copy->AddContent(new TMapStringContext(kept ? kept->GetRawText() : ""));
        }
    }
    if (fFileLayout) {
        auto layout = std::make_unique<TMapFileLayout>(*fFileLayout);
        // defaultAfter points at one of this map's areas; the copy points at the clone in the same
        // position, or null when no area matches.
        layout->defaultAfter = nullptr;
        for (int i = 0; i < fAreas.GetCount(); i++)
            if (GetArea(i) == fFileLayout->defaultAfter)
                layout->defaultAfter = copy->GetArea(i);
        copy->SetFileLayout(std::move(layout));
    }
    return copy;
}

void TImageMap::FindLink(const TPoint& point, TURLHandle& url, const char*& target) const {
    // The default link and target are the answer when no area is hit.
    url = fDefaultURL;
    target = TargetText(fDefaultTarget);
    for (int i = 0; i < fAreas.GetCount(); i++) {
        TImageShape* area = GetArea(i);
        // Areas are tested in list order at the default scale with no origin, so the point is in
        // image coordinates and the first area holding it wins.
        if (!area->HitTest(point, TZoomScale(), TPoint(0, 0)))
            continue;
        url = area->GetLink();
        target = TargetText(area->GetTarget());
        // A hit area without a URL overrides the default: the answer is then no link and no
        // target.
        if (!url.GetURL()) {
            url = TURLHandle();
            target = nullptr;
        }
        return;
    }
}

void TImageMap::RebaseAreas(const TZoomScale& scale) {
    for (int i = 0; i < fAreas.GetCount(); i++) {
        TImageShape* area = GetArea(i);
        // Each area's bounds at the default scale are stored again as if measured at scale; a
        // polygon's points follow through SetBounds.
        area->SetBounds(area->GetScaledBounds(TZoomScale()), scale);
    }
}

TImageShape* TImageMap::TakeCoveringRectangle(const TRect& rect) {
    const int count = fAreas.GetCount();
    if (count == 0)
        return nullptr;
    TImageShape* last = GetArea(count - 1);
    // Only the last area is considered, and only if it is a rectangle covering rect entirely at
    // the default scale. For example, bounds (0,0,100,100) cover (10,10,90,90), so that area is
    // removed and the caller owns it.
    if (last->GetShapeKind() != kRectangleShape)
        return nullptr;
    const TRect b = last->GetScaledBounds(TZoomScale());
    if (b.left > rect.left || b.top > rect.top || b.right < rect.right || b.bottom < rect.bottom)
        return nullptr;
    fAreas.Remove(last);
    return last;
}

void TImageMap::RescaleAreas(const TZoomScale& scale) {
    for (int i = 0; i < fAreas.GetCount(); i++)
        GetArea(i)->Rescale(scale);
}

void TImageMap::WriteMap(TMapMarkupWriter* writer, const TRect& imageRect, const TZoomScale& scale) {
    writer->Write("<MAP", TMapMarkupWriter::kPlain);
    writer->WriteAttributes(fAttributes);
    writer->Write(">", TMapMarkupWriter::kPlain);
    for (int i = 0; i < fAreas.GetCount(); i++)
        GetArea(i)->WriteArea(writer, scale);
    // The default link is written last, as a rectangle over the whole image.
    if (fDefaultURL.GetURL()) {
        TRectangleShape whole(imageRect, TZoomScale());
        whole.SetLink(fDefaultURL);
        // The temporary borrows the map's default target; TakeTarget gives it back before the
        // temporary's destructor would delete it.
        whole.SetTarget(fDefaultTarget);
        whole.WriteArea(writer, TZoomScale());
        whole.TakeTarget();
    }
    if (fContent) {
        for (int i = 0; i < fContent->GetCount(); i++) {
            // Each kept text item starts a new line; an item of another kind leaves that line
            // empty.
            writer->NewLine();
            auto* kept = dynamic_cast<TMapStringContext*>(fContent->ElementAt(i));
            if (kept)
                writer->Write(kept->GetRawText(), TMapMarkupWriter::kPlain);
        }
    }
    writer->Write("\r</MAP>", TMapMarkupWriter::kPlain);
}
