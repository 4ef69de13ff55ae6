/*
 * Software rasteriser for the GDI layer: it writes 32-bit pixels straight into a device context's
 * surface, clipped to the context's drawable region. A PaintSource says what a brush or pen puts
 * at each pixel: a solid colour, an 8 by 8 hatch, a tiled bitmap pattern, or nothing. PaintArea
 * and PaintMask combine a source with the destination through a binary raster op; BlendMask
 * alpha-blends a colour through a coverage mask; TransferBlock combines pattern, source block and
 * destination through a ternary raster op. Every writer gets its Surface from DcSurface and draws
 * nothing when that fails.
 */
#include "platform/win32/src/raster_private.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace {

// u and v are positions 0 to 7 in the 8 by 8 hatch cell. HS_BDIAGONAL sets the cells where u + v
// is 7, running from the top-right corner to the bottom-left.
bool HatchBit(int hatch, int u, int v) {
    switch (hatch) {
    case HS_HORIZONTAL: return v == 0;
    case HS_VERTICAL: return u == 0;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u + v == 7;
    case HS_CROSS: return u == 0 || v == 0;
    case HS_DIAGCROSS: return u == v || u + v == 7;
    default: return false;
    }
}

template <class Visit>
void ForEachRect(const DeviceContext& dc, const QRegion& area, Visit visit) {
    // QRect's right and bottom are inclusive, which is why the callers' loops use <=.
    QRegion drawable = DcDrawable(dc) & area;
    for (const QRect& rect : drawable)
        visit(rect);
}

}  // namespace

// Returns false where the source leaves the pixel alone: a transparent hatch background, or a
// source of no known kind.
bool PaintSource::At(int32_t x, int32_t y, uint32_t& value) const {
    switch (kind) {
    case Solid: value = color; return true;
    case Hatch: {
        // Masking with 7 wraps negative offsets too: an offset of -3 gives 5.
        int u = (x - origin.x) & 7, v = (y - origin.y) & 7;
        if (HatchBit(hatch, u, v)) {
            value = color;
            return true;
        }
        value = background;
        return opaque;
    }
    case Pattern: {
        auto* bitmap = static_cast<GdiBitmap*>(pattern.get());
        // % keeps the sign in C++, so negative offsets are moved back into range: -3 with width 8
        // becomes 5.
        int32_t u = (x - origin.x) % bitmap->width, v = (y - origin.y) % bitmap->height;
        if (u < 0)
            u += bitmap->width;
        if (v < 0)
            v += bitmap->height;
        uint32_t pixel = bitmap->Row(v)[u] & 0x00FFFFFF;
        // In a monochrome pattern a set bit takes the background colour and a clear bit takes the
        // text colour.
        value = bitmap->monochrome ? (pixel ? background : color) : pixel;
        return true;
    }
    default: return false;
    }
}

PaintSource SolidSource(uint32_t color) {
    PaintSource source;
    source.kind = PaintSource::Solid;
    source.color = color;
    return source;
}

PaintSource BrushSource(const DeviceContext& dc, const GdiObject* object) {
    PaintSource source;
    // A missing object or a non-brush object gives a default-constructed source.
    if (!object || object->type != OBJ_BRUSH)
        return source;
    auto* brush = static_cast<const GdiBrush*>(object);
    source.origin = dc.state.brushOrg;
    switch (brush->style) {
    case BS_SOLID: return SolidSource(DcResolveColor(dc, brush->color));
    case BS_HATCHED:
        source.kind = PaintSource::Hatch;
        source.hatch = brush->hatch;
        source.color = DcResolveColor(dc, brush->color);
        source.background = DcResolveColor(dc, dc.state.bkColor);
        // Hatch gaps are painted only in OPAQUE background mode; otherwise At returns false for
        // them.
        source.opaque = dc.state.bkMode == OPAQUE;
        return source;
    case BS_PATTERN:
        source.kind = PaintSource::Pattern;
        source.pattern = brush->pattern;
        source.color = DcResolveColor(dc, dc.state.textColor);
        source.background = DcResolveColor(dc, dc.state.bkColor);
        return source;
    default: return source;
    }
}

PaintSource PenSource(const DeviceContext& dc, const GdiPen& pen) {
    if ((pen.style & PS_STYLE_MASK) == PS_NULL)
        return PaintSource();
    // A hatched pen takes its colour from the brush, not from pen.color. Any other brush style
    // except BS_NULL draws solid in pen.color.
    if (pen.brush.lbStyle == BS_HATCHED) {
        PaintSource source;
        source.kind = PaintSource::Hatch;
        source.hatch = int(pen.brush.lbHatch);
        source.color = DcResolveColor(dc, pen.brush.lbColor);
        source.background = DcResolveColor(dc, dc.state.bkColor);
        source.opaque = dc.state.bkMode == OPAQUE;
        source.origin = dc.state.brushOrg;
        return source;
    }
    if (pen.brush.lbStyle == BS_NULL)
        return PaintSource();
    return SolidSource(DcResolveColor(dc, pen.color));
}

// Bit i of the table selects the combination where bit 2 of i is the pattern, bit 1 the source and
// bit 0 the destination, applied bit by bit. For example, 0xCC selects i = 2, 3, 6 and 7, which
// together reduce to s.
uint32_t ApplyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((table >> i) & 1))
            continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    // The complements set the top byte, so the result is cut back to 24 bits.
    return result & 0x00FFFFFF;
}

void PaintArea(DeviceContext& dc, const QRegion& area, const PaintSource& source, int rop2) {
    Surface surface;
    if (source.kind == PaintSource::None || rop2 == R2_NOP || !DcSurface(dc, surface))
        return;
    ForEachRect(dc, area, [&](const QRect& rect) {
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y) {
            uint32_t* row = surface.Row(y);
            // Fast path: a solid source copied with R2_COPYPEN fills the whole row span at once.
            if (source.kind == PaintSource::Solid && rop2 == R2_COPYPEN) {
                std::fill(row + rect.left(), row + rect.right() + 1, source.color | surface.highByte);
                continue;
            }
            for (int32_t x = rect.left(); x <= rect.right(); ++x) {
                uint32_t value;
                if (source.At(x, y, value))
                    row[x] = ApplyRop2(rop2, value, row[x]) | surface.highByte;
            }
        }
    });
}

// A bounding rectangle, so for a non-rectangular drawable region it can cover pixels that are not
// drawable.
QRect VisiblePart(const DeviceContext& dc, const QRect& rect) { return rect & DcDrawable(dc).boundingRect(); }

// One zero-filled coverage byte per pixel, ready for PaintMask or BlendMask.
QImage NewMask(const QRect& rect) {
    QImage mask(rect.size(), QImage::Format_Alpha8);
    mask.fill(0);
    return mask;
}

void PaintMask(DeviceContext& dc, const QImage& mask, QPoint origin, const PaintSource& fore,
               const PaintSource* back, int rop2) {
    Surface surface;
    if (rop2 == R2_NOP || mask.isNull() || !DcSurface(dc, surface))
        return;
    ForEachRect(dc, QRegion(QRect(origin, mask.size())), [&](const QRect& rect) {
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y) {
            uint32_t* row = surface.Row(y);
            // The scan-line pointer is shifted by the mask's origin so it can be indexed by device
            // x directly. Clipping to the mask's rectangle keeps every index inside the mask.
            const uchar* coverage = mask.constScanLine(y - origin.y()) - origin.x();
            for (int32_t x = rect.left(); x <= rect.right(); ++x) {
                // Coverage 255 paints the foreground and 128 the background; any other value, or a
                // null back, leaves the pixel alone.
                const PaintSource* source = coverage[x] == 255 ? &fore : coverage[x] == 128 ? back : nullptr;
                uint32_t value;
                if (source && source->At(x, y, value))
                    row[x] = ApplyRop2(rop2, value, row[x]) | surface.highByte;
            }
        }
    });
}

void BlendMask(DeviceContext& dc, const QImage& mask, QPoint origin, uint32_t color) {
    Surface surface;
    if (mask.isNull() || !DcSurface(dc, surface))
        return;
    ForEachRect(dc, QRegion(QRect(origin, mask.size())), [&](const QRect& rect) {
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y) {
            uint32_t* row = surface.Row(y);
            const uchar* coverage = mask.constScanLine(y - origin.y()) - origin.x();
            for (int32_t x = rect.left(); x <= rect.right(); ++x) {
                uint32_t a = coverage[x];
                if (a == 0)
                    continue;
                // Full coverage, or any coverage on a monochrome surface, cuts at 128: the pixel
                // is either the colour or unchanged.
                if (a == 255 || surface.monochrome) {
                    if (a >= 128)
                        row[x] = color | surface.highByte;
                    continue;
                }
                uint32_t d = row[x], mixed = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t dc8 = (d >> shift) & 0xFF, sc8 = (color >> shift) & 0xFF;
                    // Per-channel blend, rounded to nearest: a colour channel of 255 over 0 at
                    // coverage 128 gives (32640 + 127) / 255 = 128.
                    mixed |= ((sc8 * a + dc8 * (255 - a) + 127) / 255) << shift;
                }
                row[x] = mixed | surface.highByte;
            }
        }
    });
}

// Puts a block (or only the pattern, without a block) onto the destination rectangle,
// stretching the block to it by nearest pixels; negative sizes mirror.
BOOL TransferBlock(DeviceContext& dc, QPoint at, int width, int height, const SourceBlock* block, bool flipX,
                   bool flipY, DWORD rop) {
    Surface surface;
    if (!DcSurface(dc, surface))
        return TRUE;  // an information context draws nothing
    // The ternary op index sits in bits 16 to 23 of the raster-op code.
    uint8_t table = uint8_t(rop >> 16);
    PaintSource pattern = BrushSource(dc, dc.state.brush.get());
    QRegion area = DcDrawable(dc) & QRegion(QRect(at, QSize(width, height)));
    for (const QRect& rect : area) {
        for (int32_t y = rect.top(); y <= rect.bottom(); ++y) {
            uint32_t* row = surface.Row(y);
            int32_t by = 0;
            if (block) {
                // Nearest source row. The 64-bit product avoids overflow, and a flip counts from
                // the far edge: a 4-high block on an 8-high destination maps row 5 to 2, or to 1
                // when flipped.
                int64_t i = int64_t(y - at.y()) * block->height / height;
                by = int32_t(flipY ? block->height - 1 - i : i);
            }
            for (int32_t x = rect.left(); x <= rect.right(); ++x) {
                uint32_t s = 0;
                if (block) {
                    int64_t i = int64_t(x - at.x()) * block->width / width;
                    int32_t bx = int32_t(flipX ? block->width - 1 - i : i);
                    size_t index = size_t(by) * size_t(block->width) + size_t(bx);
                    // Pixels the block marks as absent leave the destination untouched.
                    if (!block->present[index])
                        continue;
                    s = block->pixels[index];
                }
                uint32_t p = 0;
                // The pattern is sampled only when the op uses it. Where the pattern paints
                // nothing, it counts as 0.
                if (UsesPattern(table) && !pattern.At(x, y, p))
                    p = 0;
                row[x] = ApplyRop3(table, p, s, row[x]) | surface.highByte;
            }
        }
    }
    return TRUE;
}
