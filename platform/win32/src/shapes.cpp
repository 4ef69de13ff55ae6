// Lines, shapes, areas, paths and bit blocks of CDC.

#include "platform/win32/device_context.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdlib>

#include "platform/win32/src/gdi_private.h"
#include "platform/win32/src/raster_private.h"

namespace {

// The static_cast requires the pen selected into the context to be a GdiPen.
const GdiPen& CurrentPen(const DeviceContext& dc) { return *static_cast<const GdiPen*>(dc.state.pen.get()); }

bool IsNullPen(const GdiPen& pen) { return (pen.style & PS_STYLE_MASK) == PS_NULL; }

// A cosmetic-type pen wider than one pixel does not count as cosmetic here, so it is drawn as a
// geometric pen.
bool IsCosmetic(const GdiPen& pen) { return (pen.style & PS_TYPE_MASK) == PS_COSMETIC && pen.width <= 1; }

bool IsInsideFrame(const GdiPen& pen) { return (pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME; }

// On and off runs in pixels of a cosmetic pen; empty for a solid one.
std::vector<int> DashesOf(const GdiPen& pen) {
    // Runs start with an on run and alternate. For example, PS_DASHDOT is 9 on, 6 off, 3 on, 6
    // off, then it repeats.
    switch (pen.style & PS_STYLE_MASK) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
        std::vector<int> runs;
        for (DWORD entry : pen.userStyle)
            runs.push_back(std::max<int>(1, int(entry)));
        return runs;
    }
    default: return {};
    }
}

// Walks a run of dashes: whether the pixel at the current position is on.
struct DashWalk {
    explicit DashWalk(std::vector<int> inRuns) : runs(std::move(inRuns)) {}

    // Returns the state of the current pixel, then advances. Even run indices are on and odd ones
    // are off, so {3, 3} gives on, on, on, off, off, off, on. An empty walk is always on.
    bool Next() {
        if (runs.empty())
            return true;
        bool on = (index % 2) == 0;
        if (++position >= runs[index]) {
            position = 0;
            index = (index + 1) % runs.size();
        }
        return on;
    }

    std::vector<int> runs;
    size_t index = 0;
    int position = 0;
};

// The pixels of a one-pixel line from a to b, b left out.
void LineInto(QImage& mask, QPoint origin, QPoint a, QPoint b, DashWalk& dashes) {
    // Steps one pixel per unit of the longer axis. For a=(0,0), b=(4,2) it plots (0,0), (1,0),
    // (2,1), (3,1) and leaves out (4,2).
    int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    int steps = std::max(dx, dy);
    int x = a.x(), y = a.y();
    int error = (dx > dy ? dx : -dy) / 2;
    for (int i = 0; i < steps; ++i) {
        // The walk advances even for pixels clipped off the mask, so the dashes stay in phase
        // along the line.
        bool on = dashes.Next();
        int mx = x - origin.x(), my = y - origin.y();
        if (mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height()) {
            uchar& pixel = mask.scanLine(my)[mx];
            // 255 marks a dash pixel and 128 a gap pixel. A gap never overwrites a dash already
            // plotted where lines meet.
            if (on)
                pixel = 255;
            else if (pixel == 0)
                pixel = 128;
        }
        int e = error;
        if (e > -dx) {
            error -= dy;
            x += sx;
        }
        if (e < dy) {
            error += dx;
            y += sy;
        }
    }
}

// Takes the bounding box of all the points, grows it by the margin and adds one more pixel on the
// right and bottom. front() needs at least one point; every caller passes two or more.
QRect BoundsOf(const std::vector<QPoint>& points, int margin) {
    QRect box(points.front(), points.front());
    for (const QPoint& p : points)
        box |= QRect(p, p);
    return box.adjusted(-margin, -margin, margin + 1, margin + 1);
}

// Without an end-cap flag the cap is round; JoinOf likewise defaults to a round join.
Qt::PenCapStyle CapOf(const GdiPen& pen) {
    switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: return Qt::SquareCap;
    case PS_ENDCAP_FLAT: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinOf(const GdiPen& pen) {
    switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: return Qt::BevelJoin;
    case PS_JOIN_MITER: return Qt::MiterJoin;
    default: return Qt::RoundJoin;
    }
}

// The outline of a path (device coordinates through pixel centres) drawn with a geometric or
// wide pen, as a filled path.
QPainterPath WideStroke(const GdiPen& pen, const QPainterPath& centre) {
    QPainterPathStroker stroker;
    // A width of 0 strokes one pixel wide.
    stroker.setWidth(std::max(1, pen.width));
    stroker.setCapStyle(CapOf(pen));
    stroker.setJoinStyle(JoinOf(pen));
    // Only these four styles dash. Any other style, including PS_USERSTYLE and PS_ALTERNATE,
    // strokes solid here.
    switch (pen.style & PS_STYLE_MASK) {
    case PS_DASH: stroker.setDashPattern(Qt::DashLine); break;
    case PS_DOT: stroker.setDashPattern(Qt::DotLine); break;
    case PS_DASHDOT: stroker.setDashPattern(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: stroker.setDashPattern(Qt::DashDotDotLine); break;
    default: break;
    }
    return stroker.createStroke(centre);
}

void FillPathInto(QImage& mask, QPoint origin, const QPainterPath& path, int value) {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Source composition writes the colour outright instead of blending it, so covered mask pixels
    // take the given value.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-origin);
    painter.fillPath(path, QColor(255, 255, 255, value));
}

// A cosmetic pen's outline of a curved path, dashes and gaps told apart.
void CosmeticPathInto(QImage& mask, QPoint origin, const QPainterPath& path, const GdiPen& pen) {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-origin);
    painter.setBrush(Qt::NoBrush);
    std::vector<int> dashes = DashesOf(pen);
    // The whole path is first drawn at 128, as gap. A dashed pen then redraws it at 255 with the
    // dash pattern, so the dashes overwrite part of the gap. A solid pen needs only the first
    // pass, at 255.
    QPen qpen(QColor(255, 255, 255, dashes.empty() ? 255 : 128), 0);
    painter.setPen(qpen);
    painter.drawPath(path);
    if (!dashes.empty()) {
        QList<qreal> pattern;
        for (int run : dashes)
            pattern << qreal(run);
        qpen.setColor(QColor(255, 255, 255, 255));
        qpen.setDashPattern(pattern);
        painter.setPen(qpen);
        painter.drawPath(path);
    }
}

// Paints an outline mask with the current pen: dashes with the pen, gaps with the background
// colour while the background mode is OPAQUE.
void PaintOutline(DeviceContext& dc, const QImage& mask, QPoint origin) {
    const GdiPen& pen = CurrentPen(dc);
    PaintSource fore = PenSource(dc, pen);
    PaintSource back = SolidSource(DcResolveColor(dc, dc.state.bkColor));
    // The context's rop2 applies to both the dash and the gap colour.
    PaintMask(dc, mask, origin, fore, dc.state.bkMode == OPAQUE ? &back : nullptr, dc.state.rop2);
}

// The area a mask covers, as a region at origin.
QRegion RegionOfMask(const QImage& mask, QPoint origin) {
    std::vector<QRect> spans;  // one band per row, left to right: the banded form QRegion keeps
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        int start = -1;
        // The loop runs one column past the end, so a span touching the right edge is still
        // closed. For a row 0,0,255,255 at origin (10,5) this gives the rectangle x=12, y=5, width
        // 2, height 1.
        for (int x = 0; x <= mask.width(); ++x) {
            bool on = x < mask.width() && row[x] != 0;
            if (on && start < 0) {
                start = x;
            } else if (!on && start >= 0) {
                spans.emplace_back(origin.x() + start, origin.y() + y, x - start, 1);
                start = -1;
            }
        }
    }
    QRegion region;
    // A mask with no set pixels gives an empty region.
    if (!spans.empty())
        region.setRects(spans.data(), int(spans.size()));
    return region;
}

// Fills the inside (when given) with the brush, leaving out what the outline covers, then
// paints the outline (when framed).
void FillAndFrame(DeviceContext& dc, const QRect& maskRect, const QImage& outline, const QPainterPath* inside,
                  bool framed) {
    if (inside) {
        QImage mask = NewMask(maskRect);
        FillPathInto(mask, maskRect.topLeft(), *inside, 255);
        // Taking out the outline's region keeps the brush from painting the pixels the pen paints
        // next, so no pixel receives both raster operations.
        QRegion area = RegionOfMask(mask, maskRect.topLeft()) - RegionOfMask(outline, maskRect.topLeft());
        PaintArea(dc, area, BrushSource(dc, dc.state.brush.get()), dc.state.rop2);
    }
    if (framed)
        PaintOutline(dc, outline, maskRect.topLeft());
}

// Draws a closed figure: the brush fills inside, the pen frames it. The figure is given by its
// box in device coordinates and a maker of its path for a box.
template <class MakePath>
BOOL DrawFigure(DeviceContext& dc, QRect box, MakePath makePath) {
    // An empty or inverted box draws nothing and still succeeds.
    if (box.width() < 1 || box.height() < 1)
        return TRUE;
    const GdiPen& pen = CurrentPen(dc);
    bool filled = static_cast<const GdiBrush*>(dc.state.brush.get())->style != BS_NULL;
    // While a path is recording, the figure is neither drawn nor added to the path.
    if (dc.pathOpen)
        return TRUE;
    // A null pen gives width 0, which skips the outline; a geometric width of 0 counts as 1.
    int width = IsNullPen(pen) ? 0 : std::max(1, pen.width);
    QRect maskRect = VisiblePart(dc, box.adjusted(-width, -width, width, width));
    if (maskRect.isEmpty())
        return TRUE;
    QImage outline = NewMask(maskRect);
    // The path runs through pixel centres. A box spanning x 10 to 20 gives a path from 10.5 to
    // 19.5, so the stroke is centred on the box's first and last pixel columns.
    QPainterPath centre = makePath(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    if (width > 0) {
        if (IsCosmetic(pen))
            CosmeticPathInto(outline, maskRect.topLeft(), centre, pen);
        else if (IsInsideFrame(pen) && width > 1) {
            // The figure shrinks by half the pen width, so the stroke's outer edge meets the box.
            // With width 4 and a box from 10 to 20, the path runs from 12 to 18 and the stroke
            // covers 10 to 20.
            qreal inset = width / 2.0;
            QPainterPath inner = makePath(QRectF(box).adjusted(inset, inset, -inset, -inset));
            FillPathInto(outline, maskRect.topLeft(), WideStroke(pen, inner), 255);
        } else {
            FillPathInto(outline, maskRect.topLeft(), WideStroke(pen, centre), 255);
        }
    }
    // The brush fills the centre path, not the outer edge of the stroke; FillAndFrame removes the
    // outline from that area.
    FillAndFrame(dc, maskRect, outline, filled ? &centre : nullptr, width > 0);
    return TRUE;
}

// Reversed corners are ordered first, so (20,20,10,10) and (10,10,20,20) give the same box; the
// right and bottom edges are excluded.
QRect DeviceBox(const DeviceContext& dc, int left, int top, int right, int bottom) {
    QPoint a = DcToDevice(dc, std::min(left, right), std::min(top, bottom));
    QPoint b = DcToDevice(dc, std::max(left, right), std::max(top, bottom));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QRegion DeviceRegion(const DeviceContext& dc, const CRgn* region) {
    // A handle that does not resolve to a region gives an empty region, which paints nothing.
    auto record = region ? GdiLookupAs<GdiRegion>(region->m_hObject, OBJ_REGION) : nullptr;
    if (!record)
        return QRegion();
    // The region is only shifted by the device position of the logical origin, not scaled.
    QPoint offset = DcToDevice(dc, 0, 0);
    return record->region.translated(offset);
}

// An 8 by 8-neighbourhood erosion: what is left of the region when each edge moves in by
// width and height.
QRegion Eroded(const QRegion& region, int width, int height) {
    // A pixel stays only if the pixels width away on each side and height away above and below are
    // also inside. A 10 by 10 square with width 2 and height 1 keeps 6 by 8.
    return region & region.translated(width, 0) & region.translated(-width, 0) &
           region.translated(0, height) & region.translated(0, -height);
}

// The pixels of a source context's rectangle, converted for the destination: a monochrome
// source gives the destination's text colour for 0 and background colour for 1; a colour source
// into a monochrome destination gives white where it has the source's background colour.
SourceBlock ReadSource(const DeviceContext& source, QRect rect, const DeviceContext& destination) {
    SourceBlock block;
    Surface from, to;
    // If either side has no surface, the block comes back with no pixels, and StretchBlt draws
    // nothing.
    if (!DcSurface(source, from) || !DcSurface(destination, to))
        return block;
    block.width = rect.width();
    block.height = rect.height();
    block.pixels.assign(size_t(block.width) * size_t(block.height), 0);
    block.present.assign(block.pixels.size(), false);
    uint32_t fore = DcResolveColor(destination, destination.state.textColor);
    uint32_t back = DcResolveColor(destination, destination.state.bkColor);
    uint32_t sourceBack = DcResolveColor(source, source.state.bkColor);
    // Pixels outside the source surface keep value 0 and stay marked absent.
    for (int32_t y = 0; y < block.height; ++y) {
        int32_t sy = rect.top() + y;
        if (sy < 0 || sy >= from.height)
            continue;
        const uint32_t* row = from.Row(sy);
        for (int32_t x = 0; x < block.width; ++x) {
            int32_t sx = rect.left() + x;
            if (sx < 0 || sx >= from.width)
                continue;
            // The top byte is masked off, so comparisons with the resolved colours see only the
            // colour.
            uint32_t pixel = row[sx] & 0x00FFFFFF;
            if (from.monochrome && !to.monochrome)
                pixel = pixel ? back : fore;
            else if (!from.monochrome && to.monochrome)
                pixel = pixel == sourceBack ? 0x00FFFFFF : 0;
            size_t at = size_t(y) * size_t(block.width) + size_t(x);
            block.pixels[at] = pixel;
            block.present[at] = true;
        }
    }
    return block;
}

}  // namespace

POINT CDC::MoveTo(int x, int y) {
    DC_OR((POINT{0, 0}));
    if (dc->pathOpen) {
        QPoint p = DcToDevice(*dc, x, y);
        // While a path is recording, the point also starts a new subpath at the pixel centre.
        dc->path.moveTo(QPointF(p) + QPointF(0.5, 0.5));
    }
    // Returns the previous position.
    return std::exchange(dc->state.position, POINT{x, y});
}

POINT CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }

BOOL CDC::LineTo(int x, int y) {
    DC_OR(FALSE);
    // The segment starts at the current position. The position then becomes (x, y) whether the
    // segment is drawn or only recorded into the path.
    POINT from = dc->state.position;
    dc->state.position = POINT{x, y};
    POINT points[2] = {from, POINT{x, y}};
    if (dc->pathOpen) {
        QPoint p = DcToDevice(*dc, x, y);
        dc->path.lineTo(QPointF(p) + QPointF(0.5, 0.5));
        return TRUE;
    }
    // Drawing goes through Polyline, which shares its pen handling. LineTo returns TRUE whatever
    // Polyline returns.
    Polyline(points, 2);
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }

POINT CDC::GetCurrentPosition() const {
    DC_OR((POINT{0, 0}));
    return dc->state.position;
}

BOOL CDC::Polyline(const POINT* points, int count) {
    DC_OR(FALSE);
    // Fewer than two points fails. A null pen, or an open path, succeeds without drawing, and the
    // points are not added to the path.
    if (!points || count < 2)
        return FALSE;
    const GdiPen& pen = CurrentPen(*dc);
    if (IsNullPen(pen) || dc->pathOpen)
        return TRUE;
    std::vector<QPoint> device;
    for (int i = 0; i < count; ++i)
        device.push_back(DcToDevice(*dc, points[i].x, points[i].y));
    // A margin of pen.width + 1 leaves room for half a wide stroke plus its caps.
    QRect maskRect = VisiblePart(*dc, BoundsOf(device, pen.width + 1));
    if (maskRect.isEmpty())
        return TRUE;
    QImage mask = NewMask(maskRect);
    if (IsCosmetic(pen)) {
        // One walk spans every segment, so the dash pattern carries across vertices instead of
        // restarting at each one.
        DashWalk dashes(DashesOf(pen));
        for (size_t i = 1; i < device.size(); ++i)
            LineInto(mask, maskRect.topLeft(), device[i - 1], device[i], dashes);
    } else {
        QPainterPath centre;
        centre.moveTo(QPointF(device[0]) + QPointF(0.5, 0.5));
        for (size_t i = 1; i < device.size(); ++i)
            centre.lineTo(QPointF(device[i]) + QPointF(0.5, 0.5));
        FillPathInto(mask, maskRect.topLeft(), WideStroke(pen, centre), 255);
    }
    PaintOutline(*dc, mask, maskRect.topLeft());
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    DC_OR(FALSE);
    if (!points || count < 2)
        return FALSE;
    if (dc->pathOpen)
        return TRUE;
    std::vector<QPoint> device;
    for (int i = 0; i < count; ++i)
        device.push_back(DcToDevice(*dc, points[i].x, points[i].y));
    const GdiPen& pen = CurrentPen(*dc);
    QRect maskRect = VisiblePart(*dc, BoundsOf(device, pen.width + 1));
    if (maskRect.isEmpty())
        return TRUE;
    QPainterPath centre;
    centre.moveTo(QPointF(device[0]) + QPointF(0.5, 0.5));
    for (size_t i = 1; i < device.size(); ++i)
        centre.lineTo(QPointF(device[i]) + QPointF(0.5, 0.5));
    centre.closeSubpath();
    // The context's polygon fill mode decides which overlapping parts count as inside.
    centre.setFillRule(dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QImage outline = NewMask(maskRect);
    if (!IsNullPen(pen)) {
        if (IsCosmetic(pen)) {
            DashWalk dashes(DashesOf(pen));
            for (size_t i = 0; i < device.size(); ++i)
                LineInto(outline, maskRect.topLeft(), device[i], device[(i + 1) % device.size()], dashes);
        } else {
            FillPathInto(outline, maskRect.topLeft(), WideStroke(pen, centre), 255);
        }
    }
    FillAndFrame(*dc, maskRect, outline, &centre, !IsNullPen(pen));
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    QRect box = DeviceBox(*dc, left, top, right, bottom);
    const GdiPen& pen = CurrentPen(*dc);
    // A zero-size box succeeds without drawing.
    if (dc->pathOpen || box.isEmpty())
        return TRUE;
    PaintSource brush = BrushSource(*dc, dc->state.brush.get());
    if (IsNullPen(pen)) {
        // Without a pen the filled area is one pixel smaller in each direction.
        PaintArea(*dc, QRegion(box.adjusted(0, 0, -1, -1)), brush, dc->state.rop2);
        return TRUE;
    }
    // Only a geometric pen wider than one pixel that is not inside-frame strokes along the centre
    // path; every other pen paints a band inside the box.
    if (!IsCosmetic(pen) && !IsInsideFrame(pen) && pen.width > 1)
        return DrawFigure(*dc, box, [](const QRectF& r) {
            QPainterPath path;
            path.addRect(r);
            return path;
        });
    // A pen of one pixel, or an inside-frame pen: a band along the inside of the box.
    int width = IsCosmetic(pen) ? 1 : std::max(1, pen.width);
    // For a box spanning pixels 10 to 19 with width 1, the inner part spans 11 to 18 and the band
    // is the one-pixel ring around it.
    QRect inner = box.adjusted(width, width, -width, -width);
    QRegion band = QRegion(box) - QRegion(inner);
    // A box too small to have an inside gets no brush fill; the band covers all of it.
    if (!inner.isEmpty())
        PaintArea(*dc, QRegion(inner), brush, dc->state.rop2);
    QImage outline = NewMask(box);
    std::vector<int> dashes = DashesOf(pen);
    if (IsCosmetic(pen) && !dashes.empty()) {
        DashWalk walk(dashes);
        // A dashed cosmetic pen walks the four edges from corner to corner with one walk. QRect's
        // right and bottom are inclusive, so the walk traces the box's own edge pixels.
        QPoint corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        for (int i = 0; i < 4; ++i)
            LineInto(outline, box.topLeft(), corners[i], corners[(i + 1) % 4], walk);
        // A box only one pixel thick is set solid, without dashes.
        if (box.width() == 1 || box.height() == 1)
            outline.fill(255);
    } else {
        // A solid band sets every pixel in the band's rectangles. Their right edges are inclusive,
        // hence the +1.
        for (const QRect& r : band)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill(outline.scanLine(y - box.top()) + (r.left() - box.left()),
                          outline.scanLine(y - box.top()) + (r.right() + 1 - box.left()), uchar(255));
    }
    PaintOutline(*dc, outline, box.topLeft());
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* rect) {
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    DC_OR(FALSE);
    return DrawFigure(*dc, DeviceBox(*dc, left, top, right, bottom), [](const QRectF& r) {
        QPainterPath path;
        path.addEllipse(r);
        return path;
    });
}

BOOL CDC::Ellipse(const RECT* rect) {
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    DC_OR(FALSE);
    // The width and height are the corner ellipse's diameters, taken as positive and halved to
    // radii.
    qreal rx = std::abs(width) / 2.0, ry = std::abs(height) / 2.0;
    return DrawFigure(*dc, DeviceBox(*dc, left, top, right, bottom), [rx, ry](const QRectF& r) {
        QPainterPath path;
        // Each radius is capped at half the box, so opposite corners never overlap. A 40-wide
        // corner on a box whose path is 19 wide gets 9.5.
        path.addRoundedRect(r, std::min(rx, r.width() / 2), std::min(ry, r.height() / 2));
        return path;
    });
}

BOOL CDC::RoundRect(const RECT* rect, POINT corner) {
    return rect ? RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y) : FALSE;
}

namespace {

// The pixel at a logical point, null where the context may not draw.
uint32_t* PixelAt(const DeviceContext& dc, int x, int y, Surface& surface) {
    QPoint p = DcToDevice(dc, x, y);
    // A point outside the context's drawable area, or a context with no surface, gives null.
    if (!DcDrawable(dc).contains(p) || !DcSurface(dc, surface))
        return nullptr;
    return surface.Row(p.y()) + p.x();
}

// Unpacks 0xRRGGBB into a COLORREF, which keeps red in its lowest byte.
COLORREF ColorOfPixel(uint32_t value) { return RGB(BYTE(value >> 16), BYTE(value >> 8), BYTE(value)); }

}  // namespace

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    DC_OR(CLR_INVALID);
    Surface surface;
    uint32_t* pixel = PixelAt(*dc, x, y, surface);
    if (!pixel)
        return CLR_INVALID;
    uint32_t value = DcResolveColor(*dc, color);
    *pixel = value | surface.highByte;
    return ColorOfPixel(value);
}

COLORREF CDC::GetPixel(int x, int y) const {
    DC_OR(CLR_INVALID);
    Surface surface;
    uint32_t* pixel = PixelAt(*dc, x, y, surface);
    return pixel ? ColorOfPixel(*pixel) : CLR_INVALID;
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    DeviceContext* dc = DcLookup(m_hDC);
    auto record = brush ? GdiLookup(brush->m_hObject) : nullptr;
    // A missing context, rectangle or brush record does nothing.
    if (!dc || !rect || !record)
        return;
    // This always copies, whatever raster op the context has.
    PaintArea(*dc, QRegion(DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom)),
              BrushSource(*dc, record.get()), R2_COPYPEN);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc || !rect)
        return;
    dc->state.bkColor = color;  // as the MFC call leaves it
    PaintArea(*dc, QRegion(DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom)),
              SolidSource(DcResolveColor(*dc, color)), R2_COPYPEN);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    // Width and height become the exclusive right and bottom edges.
    RECT rect{x, y, x + width, y + height};
    FillSolidRect(&rect, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    DeviceContext* dc = DcLookup(m_hDC);
    auto record = brush ? GdiLookup(brush->m_hObject) : nullptr;
    if (!dc || !rect || !record)
        return;
    QRect box = DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (box.isEmpty())
        return;
    // The band is a one-pixel ring. A box one or two pixels across has no inner part and is
    // painted whole.
    QRegion band = QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1));
    PaintArea(*dc, band, BrushSource(*dc, record.get()), R2_COPYPEN);
}

void CDC::InvertRect(const RECT* rect) {
    if (rect)
        PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    DC_OR(FALSE);
    auto record = brush ? GdiLookup(brush->m_hObject) : nullptr;
    if (!record || !region || !region->m_hObject)
        return FALSE;
    // Unlike FillRect, this uses the context's raster op.
    PaintArea(*dc, DeviceRegion(*dc, region), BrushSource(*dc, record.get()), dc->state.rop2);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region) {
    DC_OR(FALSE);
    if (!region || !region->m_hObject)
        return FALSE;
    PaintArea(*dc, DeviceRegion(*dc, region), BrushSource(*dc, dc->state.brush.get()), dc->state.rop2);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    DC_OR(FALSE);
    auto record = brush ? GdiLookup(brush->m_hObject) : nullptr;
    if (!record || !region || !region->m_hObject || width < 1 || height < 1)
        return FALSE;
    QRegion area = DeviceRegion(*dc, region);
    // The frame is the region minus its erosion: a band width pixels wide on the left and right
    // and height pixels tall on the top and bottom, following every edge of the region.
    PaintArea(*dc, area - Eroded(area, width, height), BrushSource(*dc, record.get()), dc->state.rop2);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region) {
    DC_OR(FALSE);
    if (!region || !region->m_hObject)
        return FALSE;
    // R2_NOT inverts each destination pixel, whatever the source colour.
    PaintArea(*dc, DeviceRegion(*dc, region), SolidSource(0), R2_NOT);
    return TRUE;
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) {
    DC_OR(FALSE);
    if (!rect)
        return FALSE;
    QRect box = DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // Outer ring, then inner ring: the colours of the top-left and bottom-right sides.
    struct Ring {
        UINT raised, sunken;
        int raisedTopLeft, raisedBottomRight, sunkenTopLeft, sunkenBottomRight;
    };
    const Ring rings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW, COLOR_3DHILIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    // Each ring is one pixel wide. The box then shrinks only on the sides that were drawn, so the
    // inner ring sits inside the outer one.
    for (const Ring& ring : rings) {
        // A ring is skipped when neither of its bits is set or when the box has collapsed.
        if (!(edge & (ring.raised | ring.sunken)) || box.width() < 1 || box.height() < 1)
            continue;
        // When both the raised and the sunken bit are set, raised wins.
        bool raised = edge & ring.raised;
        PaintSource topLeft =
            SolidSource(DcResolveColor(*dc, GetSysColor(raised ? ring.raisedTopLeft : ring.sunkenTopLeft)));
        PaintSource bottomRight = SolidSource(
            DcResolveColor(*dc, GetSysColor(raised ? ring.raisedBottomRight : ring.sunkenBottomRight)));
        // Top and left are painted before bottom and right, so the top-right and bottom-left
        // corner pixels end up with the bottom-right colour.
        if (flags & BF_TOP)
            PaintArea(*dc, QRegion(box.left(), box.top(), box.width(), 1), topLeft, R2_COPYPEN);
        if (flags & BF_LEFT)
            PaintArea(*dc, QRegion(box.left(), box.top(), 1, box.height()), topLeft, R2_COPYPEN);
        if (flags & BF_BOTTOM)
            PaintArea(*dc, QRegion(box.left(), box.bottom(), box.width(), 1), bottomRight, R2_COPYPEN);
        if (flags & BF_RIGHT)
            PaintArea(*dc, QRegion(box.right(), box.top(), 1, box.height()), bottomRight, R2_COPYPEN);
        box.adjust((flags & BF_LEFT) ? 1 : 0, (flags & BF_TOP) ? 1 : 0, (flags & BF_RIGHT) ? -1 : 0,
                   (flags & BF_BOTTOM) ? -1 : 0);
    }
    // BF_MIDDLE fills whatever the rings leave inside.
    if ((flags & BF_MIDDLE) && box.isValid())
        PaintArea(*dc, QRegion(box), SolidSource(DcResolveColor(*dc, GetSysColor(COLOR_BTNFACE))),
                  R2_COPYPEN);
    if (flags & BF_ADJUST) {
        // BF_ADJUST writes the shrunk box back in logical units, with exclusive right and bottom
        // edges.
        POINT corners[2] = {{box.left(), box.top()}, {box.left() + box.width(), box.top() + box.height()}};
        DPtoLP(corners, 2);
        *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    DC_OR(FALSE);
    // Bits 16 to 23 of rop select the ternary operation. PatBlt refuses any operation that reads a
    // source.
    if (UsesSource(uint8_t(rop >> 16)))
        return FALSE;
    QRect box = DeviceBox(*dc, x, y, x + width, y + height);
    return TransferBlock(*dc, box.topLeft(), box.width(), box.height(), nullptr, false, false, rop);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    DC_OR(FALSE);
    uint8_t table = uint8_t(rop >> 16);
    // An operation that does not read the source goes through PatBlt, so a null source is fine for
    // it.
    if (!UsesSource(table))
        return PatBlt(x, y, width, height, rop);
    DeviceContext* from = source ? DcLookup(source->m_hDC) : nullptr;
    if (!from || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return FALSE;
    // A negative extent on one side only mirrors the block; negative extents on both sides cancel
    // out. For example, width -10 with sourceWidth 10 flips horizontally and starts at x - 10.
    bool flipX = (width < 0) != (sourceWidth < 0), flipY = (height < 0) != (sourceHeight < 0);
    // The corner moves to the smaller coordinate, so each rectangle has a positive size.
    QPoint at = DcToDevice(*dc, width < 0 ? x + width : x, height < 0 ? y + height : y);
    QPoint sourceAt = DcToDevice(*from, sourceWidth < 0 ? sourceX + sourceWidth : sourceX,
                                 sourceHeight < 0 ? sourceY + sourceHeight : sourceY);
    SourceBlock block =
        ReadSource(*from, QRect(sourceAt, QSize(std::abs(sourceWidth), std::abs(sourceHeight))), *dc);
    if (block.pixels.empty())
        return TRUE;  // an information context on either side draws nothing
    return TransferBlock(*dc, at, std::abs(width), std::abs(height), &block, flipX, flipY, rop);
}

BOOL CDC::BeginPath() {
    DC_OR(FALSE);
    // Starting a path discards any earlier one, finished or not.
    dc->pathOpen = true;
    dc->pathDone = false;
    dc->path = QPainterPath();
    return TRUE;
}

BOOL CDC::EndPath() {
    DC_OR(FALSE);
    if (!dc->pathOpen)
        return FALSE;
    dc->pathOpen = false;
    // pathDone marks a finished path ready to fill or stroke. EndPath without BeginPath fails.
    dc->pathDone = true;
    return TRUE;
}

BOOL CDC::AbortPath() {
    DC_OR(FALSE);
    dc->pathOpen = dc->pathDone = false;
    dc->path = QPainterPath();
    return TRUE;
}

namespace {

BOOL DrawDonePath(DeviceContext& dc, bool fill, bool stroke) {
    // Fails without a finished path. A finished path is used up by the first call, so a second
    // fill or stroke fails.
    if (!dc.pathDone)
        return FALSE;
    QPainterPath path = dc.path;
    // The last figure is closed even when only stroking.
    path.closeSubpath();
    dc.pathDone = false;
    dc.path = QPainterPath();
    PaintPath(dc, path, fill, stroke);
    return TRUE;
}

}  // namespace

BOOL CDC::StrokeAndFillPath() {
    DC_OR(FALSE);
    return DrawDonePath(*dc, true, true);
}

BOOL CDC::FillPath() {
    DC_OR(FALSE);
    return DrawDonePath(*dc, true, false);
}

BOOL CDC::StrokePath() {
    DC_OR(FALSE);
    return DrawDonePath(*dc, false, true);
}

void PaintPath(DeviceContext& dc, const QPainterPath& source, bool fill, bool stroke) {
    QPainterPath path = source;
    path.setFillRule(dc.state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const GdiPen& pen = CurrentPen(dc);
    // Width 0, for a null pen or when not stroking, skips the outline.
    int width = IsNullPen(pen) || !stroke ? 0 : std::max(1, pen.width);
    QRect maskRect = VisiblePart(
        dc, path.boundingRect().toAlignedRect().adjusted(-width - 1, -width - 1, width + 1, width + 1));
    if (maskRect.isEmpty())
        return;
    QImage outline = NewMask(maskRect);
    if (width > 0) {
        if (IsCosmetic(pen))
            CosmeticPathInto(outline, maskRect.topLeft(), path, pen);
        else
            FillPathInto(outline, maskRect.topLeft(), WideStroke(pen, path), 255);
    }
    // As in DrawFigure, the fill leaves out the pixels the outline covers.
    FillAndFrame(dc, maskRect, outline, fill ? &path : nullptr, width > 0);
}
