/*
 * Keeps device contexts as records in a process-wide table, keyed by handles counted up from 1,
 * with CDC as the wrapper around a handle. A CDC attached through Attach owns its context and
 * deletes it when destroyed. FromHandle gives other handles a temporary CDC that lives inside the
 * record. The selected objects, clip, origins and modes live in dc->state; SaveDC pushes copies of
 * it and RestoreDC goes back to one. A memory context draws into its selected bitmap, whose
 * selectedInto names the context, so one bitmap cannot be held by two contexts at once.
 */
#include "platform/win32/device_context.h"

#include <QImage>

#include <algorithm>
#include <cstring>

#include "platform/win32/src/gdi_private.h"
#include "platform/win32/src/raster_private.h"

namespace {

struct DcTable {
    std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> contexts;
    // Handles are this counter cast to HDC. In the code here it only ever increases, so a deleted
    // handle's value does not come back.
    uintptr_t next = 1;
};

DcTable& Contexts() {
    static DcTable table;
    return table;
}

GdiBitmap* SelectedBitmap(const DeviceContext& dc) {
    // Only a memory context reports a bitmap; any other kind gives null.
    return dc.kind == DcKind::Memory ? static_cast<GdiBitmap*>(dc.state.bitmap.get()) : nullptr;
}

// The size a context reports as its device: its surface, the screen or a letter page.
QSize DeviceSize(const DeviceContext& dc) {
    Surface surface;
    if (DcSurface(dc, surface))
        return QSize(surface.width, surface.height);
    // A printer context with no surface reports a letter page of 8.5 × 11 inches at its dpi; at
    // 600 dpi that is 5100 × 6600.
    if (dc.printer)
        return QSize(dc.dpi * 17 / 2, dc.dpi * 11);
    return QSize(1920, 1080);
}

// Takes the bitmaps of a state into the context and out of the one it replaces.
void MoveBitmapMark(DeviceContext& dc, const std::shared_ptr<GdiObject>& from,
                    const std::shared_ptr<GdiObject>& to) {
    if (from == to)
        return;
    // A stock bitmap keeps its mark when it is swapped out; one example is the 1×1 bitmap a memory
    // context owns.
    if (from && !from->stock)
        static_cast<GdiBitmap*>(from.get())->selectedInto = nullptr;
    if (to)
        static_cast<GdiBitmap*>(to.get())->selectedInto = dc.handle;
}

}  // namespace

DeviceContext* DcLookup(HDC handle) {
    DcTable& table = Contexts();
    auto found = table.contexts.find(reinterpret_cast<uintptr_t>(handle));
    return found == table.contexts.end() ? nullptr : found->second.get();
}

HDC DcCreate(DcKind kind, int32_t dpi, bool printer) {
    DcTable& table = Contexts();
    auto dc = std::make_unique<DeviceContext>();
    HDC handle = reinterpret_cast<HDC>(table.next++);
    dc->handle = handle;
    dc->kind = kind;
    dc->dpi = dpi;
    dc->printer = printer;
    // Every new context starts with the stock black pen, white brush, system font and default
    // palette.
    dc->state.pen = GdiStock(BLACK_PEN);
    dc->state.brush = GdiStock(WHITE_BRUSH);
    dc->state.font = GdiStock(SYSTEM_FONT);
    dc->state.palette = GdiStock(DEFAULT_PALETTE);
    if (kind == DcKind::Memory) {
        // A memory context owns a 1×1 bitmap from the moment it is created, so DcSurface has a
        // surface to report before any bitmap is selected.
        auto bitmap = GdiNewBitmap(1, 1, true);
        bitmap->stock = true;  // the context's own: DeleteObject leaves it
        GdiAddObject(bitmap);
        dc->ownBitmap = bitmap;
        bitmap->selectedInto = handle;
        dc->state.bitmap = bitmap;
    }
    table.contexts[reinterpret_cast<uintptr_t>(handle)] = std::move(dc);
    return handle;
}

void DcDelete(HDC handle) {
    DcTable& table = Contexts();
    auto found = table.contexts.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.contexts.end())
        return;
    // The record leaves the table before cleanup. When dc goes out of scope, the destructor of its
    // temporary CDC then cannot find the handle and does not call DcDelete a second time.
    std::unique_ptr<DeviceContext> dc = std::move(found->second);
    table.contexts.erase(found);
    // Clearing the mark lets another memory context select the bitmap that was held here.
    if (GdiBitmap* bitmap = SelectedBitmap(*dc))
        bitmap->selectedInto = nullptr;
    if (dc->ownBitmap)
        GdiForget(dc->ownBitmap->handle);
    // The owning CDC outlives its context, so its handles are cleared. Later calls and its
    // destructor then find nothing.
    if (dc->permanent) {
        dc->permanent->m_hDC = nullptr;
        dc->permanent->m_hAttribDC = nullptr;
    }
}

bool DcSurface(const DeviceContext& dc, Surface& surface) {
    // An image context with a non-null QImage takes precedence over any selected bitmap.
    if (dc.kind == DcKind::Image && dc.image && !dc.image->isNull()) {
        surface.bits = dc.image->bits();
        surface.width = dc.image->width();
        surface.height = dc.image->height();
        surface.stride = dc.image->bytesPerLine();
        surface.monochrome = false;
        surface.highByte = 0xFF000000;
        return true;
    }
    if (GdiBitmap* bitmap = SelectedBitmap(dc)) {
        surface.bits = bitmap->bits;
        surface.width = bitmap->width;
        surface.height = bitmap->height;
        surface.stride = bitmap->stride;
        surface.monochrome = bitmap->monochrome;
        surface.highByte = 0;
        return true;
    }
    return false;
}

QRegion DcDrawable(const DeviceContext& dc) {
    Surface surface;
    if (!DcSurface(dc, surface))
        return QRegion();
    QRegion bounds(0, 0, surface.width, surface.height);
    // The clip region is in device coordinates and is cut to the surface bounds.
    return dc.state.clipped ? dc.state.clip & bounds : bounds;
}

int32_t GdiClampCoordinate(int64_t value) {
    // The sum is formed in 64 bits and clamped to ±kGdiCoordinateLimit, so a large origin cannot
    // wrap an int32_t.
    return int32_t(std::clamp<int64_t>(value, -kGdiCoordinateLimit, kGdiCoordinateLimit));
}

QPoint DcToDevice(const DeviceContext& dc, int32_t x, int32_t y) {
    // Logical to device is x − windowOrg + viewportOrg. For x = 50, windowOrg.x = 20 and
    // viewportOrg.x = 5, the result is 35.
    return QPoint(GdiClampCoordinate(int64_t(x) - dc.state.windowOrg.x + dc.state.viewportOrg.x),
                  GdiClampCoordinate(int64_t(y) - dc.state.windowOrg.y + dc.state.viewportOrg.y));
}

const std::vector<PALETTEENTRY>* DcPaletteEntries(const DeviceContext& dc) {
    auto* palette = static_cast<GdiPalette*>(dc.state.palette.get());
    // A stock palette counts as none. Index colours then read the default palette, and
    // nearest-entry colours keep their RGB.
    return palette && !palette->stock ? &palette->entries : nullptr;
}

uint32_t ResolveColorIn(const std::vector<PALETTEENTRY>* palette, bool monochrome, COLORREF color) {
    BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    // The high byte picks the kind of colour: 1 is a palette index in the low 16 bits, 2 asks for
    // the nearest entry of the selected palette, and any other value is used as RGB.
    BYTE kind = BYTE(color >> 24);
    if (kind == 1) {
        // An entry of the selected palette; the default palette's when none is selected.
        static const std::vector<PALETTEENTRY>* defaults =
            &static_cast<GdiPalette*>(GdiStock(DEFAULT_PALETTE).get())->entries;
        const std::vector<PALETTEENTRY>& entries = palette ? *palette : *defaults;
        WORD index = WORD(color & 0xFFFF);
        // An index past the end of the palette uses entry 0.
        const PALETTEENTRY& e = entries[index < entries.size() ? index : 0];
        r = e.peRed;
        g = e.peGreen;
        b = e.peBlue;
    } else if (kind == 2 && palette && !palette->empty()) {
        const PALETTEENTRY& e = (*palette)[NearestEntry(*palette, r, g, b)];
        r = e.peRed;
        g = e.peGreen;
        b = e.peBlue;
    }
    if (monochrome) {
        // These are squared distances to black and to white. The nearer one wins, and a tie goes
        // to white. For (128,128,128), toBlack is 49152 and toWhite is 48387, so the result is
        // white.
        int32_t toBlack = int32_t(r) * r + int32_t(g) * g + int32_t(b) * b;
        int32_t toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
        return toWhite <= toBlack ? 0x00FFFFFF : 0;
    }
    // The output is 0x00RRGGBB, with red in the high byte, whereas COLORREF keeps red low.
    // RGB(255,0,0) becomes 0x00FF0000.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

uint32_t DcResolveColor(const DeviceContext& dc, COLORREF color) {
    Surface surface;
    bool monochrome = DcSurface(dc, surface) && surface.monochrome;
    return ResolveColorIn(DcPaletteEntries(dc), monochrome, color);
}

// These are fixed colours; an index not listed gives 0, which is black.
DWORD GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    default: return 0;
    }
}

HBRUSH GetSysColorBrush(int index) {
    // Each index gets one brush, kept for the life of the process. Its record is marked stock so
    // DeleteObject leaves it and the handle stays usable.
    static std::unordered_map<int, std::unique_ptr<CBrush>> brushes;
    std::unique_ptr<CBrush>& brush = brushes[index];
    if (!brush) {
        brush = std::make_unique<CBrush>(GetSysColor(index));
        if (auto record = GdiLookup(brush->m_hObject))
            record->stock = true;
    }
    return *brush;
}

BOOL GdiFlush() { return TRUE; }

PixelImage GetBitmapImage(HBITMAP handle) {
    PixelImage image;
    auto bitmap = GdiLookupAs<GdiBitmap>(handle, OBJ_BITMAP);
    if (!bitmap)
        return image;
    image.width = bitmap->width;
    image.height = bitmap->height;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = bitmap->Row(y)[x] & 0x00FFFFFF;
    return image;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    CDC* dc = CDC::FromHandle(handle);
    CGdiObject* wrapper = CGdiObject::FromHandle(object);
    if (!dc || !wrapper)
        return nullptr;
    if (wrapper->GetObjectType() == OBJ_REGION)
        return reinterpret_cast<HGDIOBJ>(intptr_t(dc->SelectObject(static_cast<CRgn*>(wrapper))));
    CGdiObject* old = dc->SelectObject(wrapper);
    return old ? old->m_hObject : nullptr;
}

int GetDeviceCaps(HDC handle, int index) {
    CDC* dc = CDC::FromHandle(handle);
    return dc ? dc->GetDeviceCaps(index) : 0;
}

int GetClipRgn(HDC handle, HRGN region) {
    DeviceContext* dc = DcLookup(handle);
    auto target = GdiLookupAs<GdiRegion>(region, OBJ_REGION);
    if (!dc || !target)
        return -1;
    // 0 means no clip is set; in that case the target region is left unchanged.
    if (!dc->state.clipped)
        return 0;
    target->region = dc->state.clip;
    return 1;
}

CDC::CDC() = default;

CDC::~CDC() {
    DeviceContext* dc = DcLookup(m_hDC);
    // Only the CDC that owns the context deletes it. A temporary or detached CDC leaves the
    // context alone.
    if (dc && dc->permanent == this)
        DcDelete(m_hDC);
}

BOOL CDC::CreateCompatibleDC(CDC* other) {
    if (m_hDC)
        return FALSE;
    // Without a model the new context uses 96 dpi and is not a printer. A model CDC whose handle
    // is not in the table makes the call fail.
    DeviceContext* model = other ? DcLookup(other->m_hDC) : nullptr;
    if (other && !model)
        return FALSE;
    return Attach(DcCreate(DcKind::Memory, model ? model->dpi : 96, model && model->printer));
}

BOOL CDC::CreateIC(const char* driver, const char*, const char*, const void*) {
    if (m_hDC || !driver)
        return FALSE;
    // "DISPLAY" gives a 96-dpi screen context; any other driver name is taken as a 600-dpi
    // printer.
    bool display = std::strcmp(driver, "DISPLAY") == 0;
    return Attach(DcCreate(DcKind::Information, display ? 96 : 600, !display));
}

BOOL CDC::CreateDC(const char* driver, const char* device, const char* output, const void* initData) {
    return CreateIC(driver, device, output, initData);
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    DcDelete(Detach());
    return TRUE;
}

BOOL CDC::Attach(HDC handle) {
    DeviceContext* dc = DcLookup(handle);
    // This fails if the CDC already has a handle, if the handle is unknown, or if another CDC
    // already owns the context.
    if (m_hDC || !dc || dc->permanent)
        return FALSE;
    dc->permanent = this;
    m_hDC = m_hAttribDC = handle;
    return TRUE;
}

HDC CDC::Detach() {
    HDC handle = m_hDC;
    // Ownership is dropped only when this CDC is the owner; the handle is returned in every case.
    if (DeviceContext* dc = DcLookup(handle); dc && dc->permanent == this)
        dc->permanent = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return handle;
}

CDC* CDC::FromHandle(HDC handle) {
    DeviceContext* dc = DcLookup(handle);
    if (!dc)
        return nullptr;
    // The owning CDC is preferred. Otherwise a temporary CDC is made once, stored in the record
    // and destroyed with it. Its handle is set directly rather than through Attach, so it never
    // owns the context.
    if (dc->permanent)
        return dc->permanent;
    if (!dc->temporary) {
        dc->temporary = std::make_unique<CDC>();
        dc->temporary->m_hDC = dc->temporary->m_hAttribDC = handle;
    }
    return dc->temporary.get();
}

int CDC::GetDeviceCaps(int index) const {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc)
        return 0;
    QSize size = DeviceSize(*dc);
    switch (index) {
    case TECHNOLOGY: return dc->printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    // Millimetres are pixels × 25.4 / dpi, in integers; 1920 pixels at 96 dpi give 1920 × 254 /
    // 960 = 508.
    case HORZSIZE: return size.width() * 254 / (dc->dpi * 10);
    case VERTSIZE: return size.height() * 254 / (dc->dpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return dc->dpi;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
    }
}

int CDC::SaveDC() {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The return value is the new depth, counting from 1, which RestoreDC accepts.
    return int(dc->saved.size());
}

BOOL CDC::RestoreDC(int saved) {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc)
        return FALSE;
    int depth = int(dc->saved.size());
    // A negative value counts back from the top. With depth 3, -1 picks 3 and -2 picks 2. The
    // chosen state and every state above it leave the stack.
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth)
        return FALSE;
    std::shared_ptr<GdiObject> oldBitmap = dc->state.bitmap;
    dc->state = dc->saved[size_t(target - 1)];
    dc->saved.resize(size_t(target - 1));
    // Restoring can swap the bitmap, so the mark moves: the old bitmap is freed and the restored
    // one is marked.
    if (dc->kind == DcKind::Memory)
        MoveBitmapMark(*dc, oldBitmap, dc->state.bitmap);
    return TRUE;
}

int CDC::SetROP2(int mode) {
    DC_OR(0);
    // A mode outside R2_BLACK to R2_WHITE returns 0 and leaves the current mode in place.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(dc->state.rop2, mode);
}

int CDC::GetROP2() const {
    DC_OR(0);
    return dc->state.rop2;
}

int CDC::SetBkMode(int mode) {
    DC_OR(0);
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int CDC::GetBkMode() const {
    DC_OR(0);
    return dc->state.bkMode;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    DC_OR(CLR_INVALID);
    return std::exchange(dc->state.bkColor, color);
}

COLORREF CDC::GetBkColor() const {
    DC_OR(CLR_INVALID);
    return dc->state.bkColor;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    DC_OR(CLR_INVALID);
    return std::exchange(dc->state.textColor, color);
}

COLORREF CDC::GetTextColor() const {
    DC_OR(CLR_INVALID);
    return dc->state.textColor;
}

UINT CDC::SetTextAlign(UINT flags) {
    DC_OR(0xFFFFFFFFu);
    return std::exchange(dc->state.textAlign, flags);
}

UINT CDC::GetTextAlign() const {
    DC_OR(0xFFFFFFFFu);
    return dc->state.textAlign;
}

int CDC::SetStretchBltMode(int mode) {
    DC_OR(0);
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc->state.stretchMode, mode);
}

int CDC::GetStretchBltMode() const {
    DC_OR(0);
    return dc->state.stretchMode;
}

int CDC::SetPolyFillMode(int mode) {
    DC_OR(0);
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(dc->state.polyFillMode, mode);
}

int CDC::GetPolyFillMode() const {
    DC_OR(0);
    return dc->state.polyFillMode;
}

int CDC::SetMapMode(int mode) {
    DC_OR(0);
    // Only MM_TEXT is kept; any other request returns 0, and mapping stays a matter of origins.
    return mode == MM_TEXT ? MM_TEXT : 0;
}

int CDC::GetMapMode() const {
    DC_OR(0);
    return MM_TEXT;
}

POINT CDC::SetBrushOrg(int x, int y) {
    DC_OR((POINT{0, 0}));
    return std::exchange(dc->state.brushOrg, POINT{x, y});
}

POINT CDC::GetBrushOrg() const {
    DC_OR((POINT{0, 0}));
    return dc->state.brushOrg;
}

POINT CDC::SetViewportOrg(int x, int y) {
    DC_OR((POINT{0, 0}));
    return std::exchange(dc->state.viewportOrg, POINT{x, y});
}

POINT CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }

POINT CDC::GetViewportOrg() const {
    DC_OR((POINT{0, 0}));
    return dc->state.viewportOrg;
}

POINT CDC::OffsetViewportOrg(int dx, int dy) {
    // The offset forms read the old origin, set the new one through the Set form and return the
    // old one.
    POINT old = GetViewportOrg();
    SetViewportOrg(old.x + dx, old.y + dy);
    return old;
}

POINT CDC::SetWindowOrg(int x, int y) {
    DC_OR((POINT{0, 0}));
    return std::exchange(dc->state.windowOrg, POINT{x, y});
}

POINT CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }

POINT CDC::GetWindowOrg() const {
    DC_OR((POINT{0, 0}));
    return dc->state.windowOrg;
}

POINT CDC::OffsetWindowOrg(int dx, int dy) {
    POINT old = GetWindowOrg();
    SetWindowOrg(old.x + dx, old.y + dy);
    return old;
}

void CDC::LPtoDP(POINT* points, int count) const {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc || !points)
        return;
    for (int i = 0; i < count; ++i) {
        QPoint p = DcToDevice(*dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

// The RECT is read as two POINTs, (left, top) and (right, bottom), in that layout.
void CDC::LPtoDP(RECT* rect) const { LPtoDP(reinterpret_cast<POINT*>(rect), 2); }

void CDC::DPtoLP(POINT* points, int count) const {
    DeviceContext* dc = DcLookup(m_hDC);
    if (!dc || !points)
        return;
    for (int i = 0; i < count; ++i) {
        // This inverts DcToDevice, but without clamping.
        points[i].x += dc->state.windowOrg.x - dc->state.viewportOrg.x;
        points[i].y += dc->state.windowOrg.y - dc->state.viewportOrg.y;
    }
}

void CDC::DPtoLP(RECT* rect) const { DPtoLP(reinterpret_cast<POINT*>(rect), 2); }

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    DC_OR(nullptr);
    std::shared_ptr<GdiObject> record = object ? GdiLookup(object->m_hObject) : nullptr;
    if (!record)
        return nullptr;
    std::shared_ptr<GdiObject>* slot = nullptr;
    switch (record->type) {
    case OBJ_PEN: slot = &dc->state.pen; break;
    case OBJ_BRUSH: slot = &dc->state.brush; break;
    case OBJ_FONT: slot = &dc->state.font; break;
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<GdiBitmap*>(record.get());
        // Only a memory context takes a bitmap, and only one that no other context holds.
        if (dc->kind != DcKind::Memory || (bitmap->selectedInto && bitmap->selectedInto != m_hDC))
            return nullptr;
        slot = &dc->state.bitmap;
        // The marks move while the slot still holds the old bitmap; the slot itself is overwritten
        // below.
        MoveBitmapMark(*dc, *slot, record);
        break;
    }
    // Regions go through the CRgn overload, which selects them as the clip.
    case OBJ_REGION: return nullptr;  // through the region form
    default: return nullptr;
    }
    std::shared_ptr<GdiObject> old = std::exchange(*slot, record);
    // The caller gets the wrapper of the object that was replaced.
    return GdiWrapperOfReplaced(old);
}

CPen* CDC::SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
CBrush* CDC::SelectObject(CBrush* brush) {
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush)));
}
CFont* CDC::SelectObject(CFont* font) {
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap)));
}

int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectStockObject(int index) {
    std::shared_ptr<GdiObject> stock = GdiStock(index);
    if (!stock)
        return nullptr;
    // A palette has its own slot and is selected through SelectPalette.
    if (stock->type == OBJ_PAL)
        return SelectPalette(static_cast<CPalette*>(GdiWrapperOf(stock.get())), FALSE);
    return SelectObject(GdiWrapperOf(stock.get()));
}

CPen* CDC::GetCurrentPen() const {
    DC_OR(nullptr);
    return static_cast<CPen*>(GdiWrapperOf(dc->state.pen.get()));
}

CBrush* CDC::GetCurrentBrush() const {
    DC_OR(nullptr);
    return static_cast<CBrush*>(GdiWrapperOf(dc->state.brush.get()));
}

CFont* CDC::GetCurrentFont() const {
    DC_OR(nullptr);
    return static_cast<CFont*>(GdiWrapperOf(dc->state.font.get()));
}

CBitmap* CDC::GetCurrentBitmap() const {
    DC_OR(nullptr);
    return dc->kind == DcKind::Memory ? static_cast<CBitmap*>(GdiWrapperOf(dc->state.bitmap.get())) : nullptr;
}

CPalette* CDC::GetCurrentPalette() const {
    DC_OR(nullptr);
    return static_cast<CPalette*>(GdiWrapperOf(dc->state.palette.get()));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL) {
    DC_OR(nullptr);
    auto record = palette ? GdiLookupAs<GdiPalette>(palette->m_hObject, OBJ_PAL) : nullptr;
    if (!record)
        return nullptr;
    std::shared_ptr<GdiObject> old = std::exchange(dc->state.palette, record);
    return static_cast<CPalette*>(GdiWrapperOfReplaced(old));
}

UINT CDC::RealizePalette() {
    DC_OR(0xFFFFFFFFu);
    return 0;  // a true-colour device maps no entries
}

int CDC::SelectClipRgn(CRgn* region) {
    DC_OR(ERROR);
    // A null region removes the clip, and SIMPLEREGION is reported.
    if (!region) {
        dc->state.clipped = false;
        dc->state.clip = QRegion();
        return SIMPLEREGION;
    }
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
    DC_OR(ERROR);
    auto record = region ? GdiLookupAs<GdiRegion>(region->m_hObject, OBJ_REGION) : nullptr;
    if (!record) {
        if (mode != RGN_COPY)
            return ERROR;
        // With RGN_COPY a missing or unknown region clears the clip; with any other mode it is an
        // error.
        return SelectClipRgn(nullptr);
    }
    QSize size = DeviceSize(*dc);
    // Without a clip the whole device is the current region. RGN_AND then keeps the part of the
    // region inside the device, and RGN_DIFF cuts the region out of the full device.
    QRegion current = dc->state.clipped ? dc->state.clip : QRegion(0, 0, size.width(), size.height());
    QRegion result;
    switch (mode) {
    case RGN_AND: result = current & record->region; break;
    case RGN_OR: result = current | record->region; break;
    case RGN_XOR: result = current ^ record->region; break;
    case RGN_DIFF: result = current - record->region; break;
    case RGN_COPY: result = record->region; break;
    default: return ERROR;
    }
    dc->state.clipped = true;
    dc->state.clip = result;
    return RegionKind(result);
}

namespace {

QRect DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    QPoint a = DcToDevice(dc, std::min(left, right), std::min(top, bottom));
    QPoint b = DcToDevice(dc, std::max(left, right), std::max(top, bottom));
    // A QRect built from two points includes both corners, so 1 is subtracted to leave out the
    // right and bottom edges. Logical (0,0,10,10) becomes columns 0 to 9, width 10.
    return QRect(a, b - QPoint(1, 1));
}

}  // namespace

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    CRgn rect;
    QRect box = DeviceRect(*dc, left, top, right, bottom);
    // Left plus width gives back the exclusive right edge that CreateRectRgn takes.
    rect.CreateRectRgn(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    return SelectClipRgn(&rect, RGN_AND);
}

int CDC::IntersectClipRect(const RECT* rect) {
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    DC_OR(ERROR);
    CRgn rect;
    QRect box = DeviceRect(*dc, left, top, right, bottom);
    rect.CreateRectRgn(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    return SelectClipRgn(&rect, RGN_DIFF);
}

int CDC::ExcludeClipRect(const RECT* rect) {
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy) {
    DC_OR(ERROR);
    // With no clip set there is nothing to move, and SIMPLEREGION is reported.
    if (!dc->state.clipped)
        return SIMPLEREGION;
    // The offset is applied in device units, to a clip that is already in device coordinates.
    dc->state.clip.translate(dx, dy);
    return RegionKind(dc->state.clip);
}

int CDC::GetClipBox(RECT* rect) const {
    DC_OR(ERROR);
    if (!rect)
        return ERROR;
    QSize size = DeviceSize(*dc);
    QRegion visible(0, 0, size.width(), size.height());
    if (dc->state.clipped)
        visible &= dc->state.clip;
    QRect box = visible.boundingRect();
    if (visible.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    if (!visible.isEmpty())
        DPtoLP(rect);
    return RegionKind(visible);
}

BOOL CDC::PtVisible(int x, int y) const {
    DC_OR(FALSE);
    QPoint p = DcToDevice(*dc, x, y);
    QSize size = DeviceSize(*dc);
    // A point outside the device size is not visible even when no clip is set.
    if (!QRect(QPoint(0, 0), size).contains(p))
        return FALSE;
    return !dc->state.clipped || dc->state.clip.contains(p);
}

BOOL CDC::RectVisible(const RECT* rect) const {
    DC_OR(FALSE);
    if (!rect)
        return FALSE;
    QRect box = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    QSize size = DeviceSize(*dc);
    QRegion visible(0, 0, size.width(), size.height());
    if (dc->state.clipped)
        visible &= dc->state.clip;
    // The rectangle counts as visible if any part of it overlaps the clipped device area.
    return visible.intersects(box);
}

PixelImage CDC::GetSurfaceImage() const {
    PixelImage image;
    DeviceContext* dc = DcLookup(m_hDC);
    Surface surface;
    if (!dc || !DcSurface(*dc, surface))
        return image;
    image.width = surface.width;
    image.height = surface.height;
    image.pixels.resize(size_t(surface.width) * size_t(surface.height));
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x)
            image.pixels[size_t(y) * size_t(surface.width) + size_t(x)] = surface.Row(y)[x] & 0x00FFFFFF;
    return image;
}
