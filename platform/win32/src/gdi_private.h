#pragma once
// The drawing layer's own records behind the handles: GDI objects, device contexts and the
// surfaces they draw into. Only the layer's sources include it.

#include <QPainterPath>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win32/device_context.h"

struct GdiFontFace;

struct GdiObject {
    explicit GdiObject(DWORD inType) : type(inType) {}
    virtual ~GdiObject();

    DWORD type;
    HGDIOBJ handle = nullptr;
    bool stock = false;
    CGdiObject* permanent = nullptr;        // the wrapper that deletes the object
    std::unique_ptr<CGdiObject> temporary;  // the wrapper FromHandle answers otherwise
};

// Pixels of 32 bits, blue in the low byte; a monochrome bitmap holds only 0 and 0xFFFFFF.
struct GdiBitmap : GdiObject {
    GdiBitmap() : GdiObject(OBJ_BITMAP) {}
    ~GdiBitmap() override;

    uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(bits + stride * y); }

    int32_t width = 0;
    int32_t height = 0;
    bool monochrome = false;
    uint8_t* bits = nullptr;  // row 0 is the top row
    ptrdiff_t stride = 0;
    std::vector<uint32_t> own;   // the pixels unless they are a DIB section's
    uint8_t* section = nullptr;  // the DIB section's memory, owned
    BITMAPINFOHEADER sectionHeader{};
    HDC selectedInto = nullptr;
};

struct GdiPen : GdiObject {
    GdiPen() : GdiObject(OBJ_PEN) {}

    DWORD style = PS_SOLID;  // the whole extended style
    int32_t width = 1;
    COLORREF color = 0;
    LOGBRUSH brush{BS_SOLID, 0, 0};
    std::vector<DWORD> userStyle;
    bool extended = false;  // made by the extended form: GetObject answers an EXTLOGPEN
};

struct GdiBrush : GdiObject {
    GdiBrush() : GdiObject(OBJ_BRUSH) {}

    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<GdiObject> pattern;  // a copy of the pattern bitmap
};

struct GdiPalette : GdiObject {
    GdiPalette() : GdiObject(OBJ_PAL) {}

    std::vector<PALETTEENTRY> entries;
};

struct GdiRegion : GdiObject {
    GdiRegion() : GdiObject(OBJ_REGION) {}

    QRegion region;
};

struct GdiFont : GdiObject {
    GdiFont() : GdiObject(OBJ_FONT) {}

    LOGFONT log{};
    std::shared_ptr<GdiFontFace> face;  // made on first use
};

// The first entry nearest to the colour by the sum of squared differences; the palette is not
// empty.
size_t NearestEntry(const std::vector<PALETTEENTRY>& palette, BYTE red, BYTE green, BYTE blue);

// The object table.
HGDIOBJ GdiAddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> GdiLookup(HGDIOBJ handle);
// Takes a record out of the table whatever it is (the layer's own stock-like objects).
void GdiForget(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> GdiLookupAs(HGDIOBJ handle, DWORD type) {
    std::shared_ptr<GdiObject> object = GdiLookup(handle);
    if (!object || object->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}
// The wrapper FromHandle answers for a record (made on first need).
CGdiObject* GdiWrapperOf(GdiObject* object);
// The wrapper a selection hands back for the object it replaced. For an object deleted while
// selected, it is kept for the rest of the run, naming the dead handle.
CGdiObject* GdiWrapperOfReplaced(const std::shared_ptr<GdiObject>& object);
std::shared_ptr<GdiObject> GdiStock(int index);
std::shared_ptr<GdiBitmap> GdiNewBitmap(int32_t width, int32_t height, bool monochrome);

struct DcState {
    std::shared_ptr<GdiObject> pen, brush, font, bitmap, palette;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    UINT textAlign = TA_TOP | TA_LEFT;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    bool clipped = false;
    QRegion clip;  // device coordinates, while clipped
};

// Where a context's pixels are: rows of 32-bit pixels whose top byte is kept at highByte.
struct Surface {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;
    bool monochrome = false;
    uint32_t highByte = 0;

    uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(bits + stride * y); }
};

enum class DcKind { Memory, Image, Information };

struct DeviceContext {
    HDC handle = nullptr;
    DcKind kind = DcKind::Information;
    int32_t dpi = 96;
    bool printer = false;
    DcState state;
    std::vector<DcState> saved;
    QImage* image = nullptr;               // the surface of an image context
    std::shared_ptr<GdiObject> ownBitmap;  // a memory context's first bitmap
    bool pathOpen = false;
    bool pathDone = false;
    QPainterPath path;  // device coordinates
    CDC* permanent = nullptr;
    std::unique_ptr<CDC> temporary;
};

// Device coordinates are kept within 2^27 of the origin, as the original platform's are, so
// that sizes between any two of them fit in 32 bits.
constexpr int64_t kGdiCoordinateLimit = int64_t(1) << 27;
int32_t GdiClampCoordinate(int64_t value);

DeviceContext* DcLookup(HDC dc);
// In a CDC member: the record of its context as dc, or a return of the fallback without one.
#define DC_OR(fallback)                  \
    DeviceContext* dc = DcLookup(m_hDC); \
    if (!dc)                             \
    return fallback
HDC DcCreate(DcKind kind, int32_t dpi, bool printer);
void DcDelete(HDC dc);
// Null for an information context.
bool DcSurface(const DeviceContext& dc, Surface& surface);
// The area the context may draw into in device coordinates: the surface, cut by the clip.
QRegion DcDrawable(const DeviceContext& dc);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const QRegion& region);
QPoint DcToDevice(const DeviceContext& dc, int32_t x, int32_t y);
// The pixel value of a colour in the context: palette-relative forms through its palette,
// black or white on a monochrome surface.
uint32_t DcResolveColor(const DeviceContext& dc, COLORREF color);
uint32_t ResolveColorIn(const std::vector<PALETTEENTRY>* palette, bool monochrome, COLORREF color);
const std::vector<PALETTEENTRY>* DcPaletteEntries(const DeviceContext& dc);
