#pragma once
// The drawing layer's pixel work: what paints a pixel (a colour or a brush pattern), raster
// operations, and painting areas and coverage masks into a context's surface.

#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include "platform/win32/src/gdi_private.h"

struct PaintSource {
    enum Kind { None, Solid, Hatch, Pattern };

    // False where the source leaves the pixel alone (between hatch lines while transparent).
    bool At(int32_t x, int32_t y, uint32_t& value) const;

    Kind kind = None;
    uint32_t color = 0;       // solid colour, hatch lines, a monochrome pattern's 0 pixels
    uint32_t background = 0;  // hatch gaps, a monochrome pattern's 1 pixels
    bool opaque = false;      // hatch gaps are painted
    int hatch = 0;
    std::shared_ptr<GdiObject> pattern;
    POINT origin{0, 0};  // the brush origin in device coordinates
};

PaintSource BrushSource(const DeviceContext& dc, const GdiObject* brush);
// The pen's colour, or its brush for a geometric pen with a brush of another style.
PaintSource PenSource(const DeviceContext& dc, const GdiPen& pen);
PaintSource SolidSource(uint32_t color);

// The result of a binary raster operation on the colour bits.
inline uint32_t ApplyRop2(int rop, uint32_t p, uint32_t d) {
    unsigned table = unsigned(rop - 1) & 15;
    uint32_t result = 0;
    if (table & 1)
        result |= ~p & ~d;
    if (table & 2)
        result |= ~p & d;
    if (table & 4)
        result |= p & ~d;
    if (table & 8)
        result |= p & d;
    return result & 0x00FFFFFF;
}

// The result of a ternary raster operation (its truth-table byte) on the colour bits.
uint32_t ApplyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d);

// Paints the area (device coordinates) cut by what the context may draw into.
void PaintArea(DeviceContext& dc, const QRegion& area, const PaintSource& source, int rop2);
// An 8-bit mask placed at origin: 255 paints with fore, 128 with back when given.
void PaintMask(DeviceContext& dc, const QImage& mask, QPoint origin, const PaintSource& fore,
               const PaintSource* back, int rop2);
// Mixes the colour into the surface by the mask's coverage (text).
void BlendMask(DeviceContext& dc, const QImage& mask, QPoint origin, uint32_t color);
// The part of a rectangle (device coordinates) the context may draw into: masks need cover no
// more.
QRect VisiblePart(const DeviceContext& dc, const QRect& rect);
// An empty mask of the rectangle's size.
QImage NewMask(const QRect& rect);

inline bool UsesSource(uint8_t table) { return ((table >> 2) ^ table) & 0x33; }
inline bool UsesPattern(uint8_t table) { return ((table >> 4) ^ table) & 0x0F; }

// Pixels of a source for a bit block, converted for the destination; a pixel not present
// (outside its surface) leaves the destination alone.
struct SourceBlock {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    std::vector<bool> present;
};

// Puts the block (or the pattern alone, without a block) onto the destination rectangle
// (device coordinates) through the ternary raster operation, stretching by nearest pixels; the
// flips mirror the block.
BOOL TransferBlock(DeviceContext& dc, QPoint at, int width, int height, const SourceBlock* block, bool flipX,
                   bool flipY, DWORD rop);

// The drawing of the current path: the fill by the context's fill mode, the stroke with the
// current pen, the stroke left out of the fill.
void PaintPath(DeviceContext& dc, const QPainterPath& path, bool fill, bool stroke);
