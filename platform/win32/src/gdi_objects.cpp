/*
 * Keeps one process-wide table from integer handles to shared records of pens, brushes, bitmaps,
 * palettes and fonts, and builds the handle-level calls and the CGdiObject wrapper classes on it.
 * A Create method builds a record, registers it with GdiAddObject to get a fresh handle, and
 * attaches its wrapper as the permanent owner, whose destruction deletes the handle. FromHandle
 * instead answers the permanent wrapper or a temporary one owned by the record itself. Stock
 * records are built on first request, flagged stock, and outlive DeleteObject and their wrappers.
 * A deleted record stays alive while any shared_ptr, such as a context's selection, still holds
 * it.
 */
#include "platform/win32/gdi_objects.h"

#include <cstring>

#include "platform/win32/fonts.h"
#include "platform/win32/region.h"
#include "platform/win32/src/gdi_private.h"

namespace {

// Records are keyed by the integer value of their handle, and next is the value the next
// registration will use.
struct ObjectTable {
    // Objects still alive at exit may own wrappers whose destructors look their handles up:
    // they find an empty table instead of one being torn down.
    ~ObjectTable() {
        auto dying = std::move(objects);
        // A moved-from map is only guaranteed valid, not empty, so clearing it lets lookups made
        // while dying is destroyed find nothing.
        objects.clear();
    }

    std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
    // next only grows, so the value of a deleted handle is not handed out again; a null handle
    // never matches a record.
    uintptr_t next = 0x100;
};

ObjectTable& Table() {
    // As a function-local static, the table is built on first use, whichever static object reaches
    // it first.
    static ObjectTable table;
    return table;
}

// The twenty colours every palette device reserves, and the default palette.
const PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// Builds a new, unregistered record for a stock index; an index with no stock object gives null.
std::shared_ptr<GdiObject> MakeStock(int index) {
    auto solidBrush = [](COLORREF color) {
        auto brush = std::make_shared<GdiBrush>();
        brush->color = color;
        return brush;
    };
    auto pen = [](DWORD style, COLORREF color) {
        auto made = std::make_shared<GdiPen>();
        made->style = style;
        made->color = color;
        // The pen's brush colour is kept equal to its colour, as the simple CreatePen does.
        made->brush.lbColor = color;
        return made;
    };
    auto font = [](LONG height, LONG weight, BYTE pitch, const char* face) {
        auto made = std::make_shared<GdiFont>();
        made->log.lfHeight = height;
        made->log.lfWeight = weight;
        made->log.lfPitchAndFamily = pitch;
        // Copying at most LF_FACESIZE - 1 characters leaves the last byte of the zero-initialised
        // LOGFONT, so the face name stays terminated.
        std::strncpy(made->log.lfFaceName, face, LF_FACESIZE - 1);
        return made;
    };
    switch (index) {
    case WHITE_BRUSH: return solidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return solidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return solidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return solidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return solidBrush(RGB(0, 0, 0));
    case NULL_BRUSH: {
        // The null brush keeps colour 0; only its BS_NULL style tells it apart from the black
        // brush.
        auto brush = solidBrush(0);
        brush->style = BS_NULL;
        return brush;
    }
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, RGB(0, 0, 0));
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // Per LOGFONT, a negative height asks for that character height, and a positive one, as for
    // the system font below, for that cell height.
    case SYSTEM_FIXED_FONT: return font(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
    case ANSI_VAR_FONT: return font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    case DEFAULT_GUI_FONT: return font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    case DEFAULT_PALETTE: {
        auto palette = std::make_shared<GdiPalette>();
        palette->entries.assign(kStaticColors, kStaticColors + 20);
        return palette;
    }
    default: return nullptr;
    }
}

}  // namespace

GdiObject::~GdiObject() = default;

// Only a DIB section's memory is freed by hand; pixels in own go with the vector.
GdiBitmap::~GdiBitmap() { delete[] section; }

// The record learns its handle before it is stored, so record and table agree. The first call
// answers 0x100 and the next 0x101. Registering the same record twice would file it under two
// handles, with handle naming only the second.
HGDIOBJ GdiAddObject(std::shared_ptr<GdiObject> object) {
    ObjectTable& table = Table();
    uintptr_t id = table.next++;
    object->handle = reinterpret_cast<HGDIOBJ>(id);
    table.objects[id] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(id);
}

std::shared_ptr<GdiObject> GdiLookup(HGDIOBJ handle) {
    ObjectTable& table = Table();
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == table.objects.end() ? nullptr : found->second;
}

// Squared Euclidean distance; the strict comparison keeps the first of equal entries, and the
// largest sum, 3 × 255² = 195075, fits in 32 bits. For (200,200,200) against the static colours,
// entry 7 (192,192,192) scores 192 and beats entry 8 (192,220,192) at 528. An empty palette
// answers 0, so callers check first.
size_t NearestEntry(const std::vector<PALETTEENTRY>& palette, BYTE red, BYTE green, BYTE blue) {
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        int32_t dr = int32_t(palette[i].peRed) - red, dg = int32_t(palette[i].peGreen) - green,
                db = int32_t(palette[i].peBlue) - blue;
        int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Unlike DeleteObject, this removes stock records too and leaves any wrapper's m_hObject as it
// was.
void GdiForget(HGDIOBJ handle) { Table().objects.erase(reinterpret_cast<uintptr_t>(handle)); }

std::shared_ptr<GdiObject> GdiStock(int index) {
    // The array bound is the largest index accepted, and the array's references keep each stock
    // record alive for the run.
    static std::shared_ptr<GdiObject> stock[DEFAULT_GUI_FONT + 1];
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    // An index MakeStock has no object for stays null and is tried again on every call.
    if (!stock[index]) {
        stock[index] = MakeStock(index);
        if (stock[index]) {
            // The flag is set before registration, so DeleteObject refuses the record from its
            // first moment.
            stock[index]->stock = true;
            GdiAddObject(stock[index]);
        }
    }
    return stock[index];
}

std::shared_ptr<GdiBitmap> GdiNewBitmap(int32_t width, int32_t height, bool monochrome) {
    // The 64-bit product avoids overflow: 65536 × 65536 is 2^32 and is refused, since at most 2^28
    // pixels, 1 GiB of 32-bit pixels, are allowed.
    if (width < 1 || height < 1 || int64_t(width) * height > (int64_t(1) << 28))
        return nullptr;
    auto bitmap = std::make_shared<GdiBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->monochrome = monochrome;
    // Every pixel starts at 0 (black), monochrome ones included, and rows are packed, which the
    // stride of width × 4 bytes below relies on. The record is not registered here.
    bitmap->own.assign(size_t(width) * size_t(height), 0);
    bitmap->bits = reinterpret_cast<uint8_t*>(bitmap->own.data());
    bitmap->stride = ptrdiff_t(width) * 4;
    return bitmap;
}

CGdiObject* GdiWrapperOf(GdiObject* object) {
    if (!object)
        return nullptr;
    // The permanent wrapper always takes precedence over any temporary one.
    if (object->permanent)
        return object->permanent;
    // A temporary wrapper is made once per record, by record type (extended pens too get a CPen),
    // and is freed with the record.
    if (!object->temporary) {
        CGdiObject* wrapper;
        switch (object->type) {
        case OBJ_PEN: wrapper = new CPen; break;
        case OBJ_BRUSH: wrapper = new CBrush; break;
        case OBJ_BITMAP: wrapper = new CBitmap; break;
        case OBJ_PAL: wrapper = new CPalette; break;
        case OBJ_REGION: wrapper = new CRgn; break;
        case OBJ_FONT: wrapper = new CFont; break;
        default: wrapper = new CGdiObject; break;
        }
        // The temporary wrapper is never the record's permanent owner, so its destructor leaves
        // the handle alone.
        wrapper->m_hObject = object->handle;
        object->temporary.reset(wrapper);
    }
    return object->temporary.get();
}

CGdiObject* GdiWrapperOfReplaced(const std::shared_ptr<GdiObject>& object) {
    // A record still filed under its handle is live, and gets the ordinary wrapper.
    if (!object || GdiLookup(object->handle) == object)
        return GdiWrapperOf(object.get());
    // Wrappers of deleted records, one per dead handle, kept for the rest of the run so repeated
    // calls answer the same pointer.
    static std::unordered_map<uintptr_t, std::unique_ptr<CGdiObject>> dead;
    std::unique_ptr<CGdiObject>& wrapper = dead[reinterpret_cast<uintptr_t>(object->handle)];
    if (!wrapper) {
        // DeleteObject cleared permanent, so this makes the temporary wrapper if none existed yet.
        if (!object->temporary)
            GdiWrapperOf(object.get());
        // Taking the wrapper out of the record lets it outlive the record, and its handle, cleared
        // by DeleteObject, is set back to the dead one.
        wrapper = std::move(object->temporary);
        wrapper->m_hObject = object->handle;
    }
    return wrapper.get();
}

// An index with no stock object answers a null handle.
HGDIOBJ GetStockObject(int index) {
    std::shared_ptr<GdiObject> object = GdiStock(index);
    return object ? object->handle : nullptr;
}

// An unknown handle fails; a stock handle reports success but stays registered.
BOOL DeleteObject(HGDIOBJ handle) {
    ObjectTable& table = Table();
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end())
        return FALSE;
    if (found->second->stock)
        return TRUE;
    // A context that holds the object keeps the record alive; its wrappers no longer name it.
    std::shared_ptr<GdiObject> object = std::move(found->second);
    // The local shared_ptr keeps the record alive until the wrappers have been cleared; if nothing
    // else holds it, the record and its temporary wrapper go at return.
    table.objects.erase(found);
    // Clearing the wrappers' handles keeps the permanent wrapper's destructor and later calls off
    // the dead handle.
    if (object->permanent)
        object->permanent->m_hObject = nullptr;
    object->permanent = nullptr;
    if (object->temporary)
        object->temporary->m_hObject = nullptr;
    return TRUE;
}

// Unknown handles answer 0; an extended pen is filed as OBJ_PEN yet reported as OBJ_EXTPEN.
DWORD GetObjectType(HGDIOBJ handle) {
    std::shared_ptr<GdiObject> object = GdiLookup(handle);
    if (!object)
        return 0;
    if (object->type == OBJ_PEN && static_cast<GdiPen*>(object.get())->extended)
        return OBJ_EXTPEN;
    return object->type;
}

namespace {

// A null buffer asks for the size; a buffer smaller than T gets 0 and nothing written, so no
// partial copies are made.
template <class T>
int CopyOut(const T& value, int bytes, void* buffer) {
    if (!buffer)
        return int(sizeof(T));
    if (bytes < int(sizeof(T)))
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return int(sizeof(T));
}

}  // namespace

int GetObject(HGDIOBJ handle, int bytes, void* buffer) {
    std::shared_ptr<GdiObject> object = GdiLookup(handle);
    if (!object)
        return 0;
    switch (object->type) {
    case OBJ_PEN: {
        auto* pen = static_cast<GdiPen*>(object.get());
        if (!pen->extended) {
            // Only the line style survives; PS_STYLE_MASK drops the cosmetic or geometric type
            // bits, and the width goes in x.
            LOGPEN log{pen->style & PS_STYLE_MASK, {pen->width, 0}, pen->color};
            return CopyOut(log, bytes, buffer);
        }
        // EXTLOGPEN already holds one style entry, so only the rest add space: three user entries
        // need sizeof(EXTLOGPEN) plus 8 bytes.
        size_t need =
            sizeof(EXTLOGPEN) + (pen->userStyle.size() > 1 ? (pen->userStyle.size() - 1) * sizeof(DWORD) : 0);
        if (!buffer)
            return int(need);
        if (bytes < int(need))
            return 0;
        auto* out = static_cast<EXTLOGPEN*>(buffer);
        out->elpPenStyle = pen->style;
        out->elpWidth = DWORD(pen->width);
        out->elpBrushStyle = pen->brush.lbStyle;
        out->elpColor = pen->brush.lbColor;
        out->elpHatch = pen->brush.lbHatch;
        out->elpNumEntries = DWORD(pen->userStyle.size());
        // Zeroing the first entry defines it when there is no user style.
        out->elpStyleEntry[0] = 0;
        for (size_t i = 0; i < pen->userStyle.size(); ++i)
            out->elpStyleEntry[i] = pen->userStyle[i];
        return int(need);
    }
    case OBJ_BRUSH: {
        auto* brush = static_cast<GdiBrush*>(object.get());
        LOGBRUSH log{brush->style, brush->color, uintptr_t(brush->hatch)};
        if (brush->style == BS_PATTERN)
            log.lbHatch = reinterpret_cast<uintptr_t>(brush->pattern ? brush->pattern->handle : nullptr);
        return CopyOut(log, bytes, buffer);
    }
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<GdiBitmap*>(object.get());
        BITMAP log{0,
                   bitmap->width,
                   bitmap->height,
                   0,
                   1,
                   WORD(bitmap->monochrome ? 1 : 32),
                   bitmap->section ? bitmap->section : nullptr};
        // Monochrome rows are rounded up to whole 16-bit words: a width of 17 gives 4 bytes, a
        // width of 16 gives 2.
        log.bmWidthBytes = bitmap->monochrome ? (bitmap->width + 15) / 16 * 2 : bitmap->width * 4;
        // A DIBSECTION is written only for a section record and a big enough buffer, so a
        // null-buffer size query answers sizeof(BITMAP) even for a section.
        if (bitmap->section && buffer && bytes >= int(sizeof(DIBSECTION))) {
            DIBSECTION section{};
            section.dsBm = log;
            section.dsBmih = bitmap->sectionHeader;
            return CopyOut(section, bytes, buffer);
        }
        return CopyOut(log, bytes, buffer);
    }
    case OBJ_PAL: {
        // A palette reports only its entry count, as a WORD.
        WORD count = WORD(static_cast<GdiPalette*>(object.get())->entries.size());
        return CopyOut(count, bytes, buffer);
    }
    case OBJ_FONT: return CopyOut(static_cast<GdiFont*>(object.get())->log, bytes, buffer);
    default: return 0;
    }
}

// Only the permanent wrapper acts: temporary and detached wrappers leave the object alone.
CGdiObject::~CGdiObject() {
    std::shared_ptr<GdiObject> object = GdiLookup(m_hObject);
    if (!object || object->permanent != this)
        return;
    if (object->stock)
        object->permanent = nullptr;  // a stock object outlives the wrapper that attached it
    else
        ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ handle) {
    std::shared_ptr<GdiObject> object = GdiLookup(handle);
    // A record takes at most one permanent wrapper, and a wrapper attaches at most one handle at a
    // time.
    if (m_hObject || !object || object->permanent)
        return FALSE;
    object->permanent = this;
    m_hObject = handle;
    return TRUE;
}

// The handle stays registered; after this the caller is responsible for deleting it.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    std::shared_ptr<GdiObject> object = GdiLookup(handle);
    if (object && object->permanent == this)
        object->permanent = nullptr;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detaching first keeps this wrapper's destructor from deleting the handle a second time.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int bytes, void* buffer) const { return ::GetObject(m_hObject, bytes, buffer); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

// The stock object becomes this wrapper's permanent one, so another wrapper cannot attach the same
// stock handle while this one holds it.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// An unknown handle answers null.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return GdiWrapperOf(GdiLookup(handle).get()); }

namespace {

// Gives a new record to a wrapper that holds none yet.
BOOL Adopt(CGdiObject& wrapper, std::shared_ptr<GdiObject> object) {
    if (wrapper.m_hObject || !object)
        return FALSE;
    // A new record has no permanent wrapper, so once registered Attach succeeds; a refused wrapper
    // registers nothing.
    return wrapper.Attach(GdiAddObject(std::move(object)));
}

}  // namespace

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    auto pen = std::make_shared<GdiPen>();
    DWORD kind = DWORD(style) & PS_STYLE_MASK;
    // Styles above PS_INSIDEFRAME are refused before anything is registered.
    if (kind > PS_INSIDEFRAME)
        return FALSE;
    // Styled pens are one pixel wide; wider pens are drawn solid with round ends.
    if (width > 1 && kind != PS_NULL && kind != PS_INSIDEFRAME)
        kind = PS_SOLID;
    // PS_DASH with width 3 becomes PS_SOLID | PS_GEOMETRIC, while width 0 or a negative width is
    // stored as 1 and cosmetic.
    pen->style = kind | (width > 1 ? PS_GEOMETRIC : PS_COSMETIC);
    pen->width = width < 1 ? 1 : width;
    pen->color = color;
    pen->brush = LOGBRUSH{BS_SOLID, color, 0};
    return Adopt(*this, pen);
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    if (!brush)
        return FALSE;
    auto pen = std::make_shared<GdiPen>();
    DWORD full = DWORD(style);
    bool geometric = (full & PS_TYPE_MASK) == PS_GEOMETRIC;
    // PS_USERSTYLE sits below PS_ALTERNATE, so it passes here and is checked next.
    if ((full & PS_STYLE_MASK) > PS_ALTERNATE)
        return FALSE;
    if (!geometric && (width != 1 || brush->lbStyle != BS_SOLID))
        return FALSE;  // a cosmetic pen is one pixel wide and solid-coloured
    if ((full & PS_STYLE_MASK) == PS_USERSTYLE) {
        // Between 1 and 16 user entries are accepted, copied so the caller's array may go.
        if (styleCount < 1 || styleCount > 16 || !styles)
            return FALSE;
        pen->userStyle.assign(styles, styles + styleCount);
    }
    // lbHatch is checked only for hatched brushes; other styles leave it unchecked.
    if (brush->lbStyle == BS_HATCHED && brush->lbHatch > uintptr_t(HS_DIAGCROSS))
        return FALSE;
    if (brush->lbStyle == BS_PATTERN)
        return FALSE;  // not needed by the program's pens
    pen->style = full;
    pen->width = width < 1 ? 1 : width;
    pen->color = brush->lbColor;
    pen->brush = *brush;
    // GetObject then answers an EXTLOGPEN and GetObjectType OBJ_EXTPEN.
    pen->extended = true;
    return Adopt(*this, pen);
}

// Only the x of lopnWidth is used.
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* pen) const {
    auto object = GdiLookupAs<GdiPen>(m_hObject, OBJ_PEN);
    // An extended pen has no LOGPEN form here, so it answers 0.
    if (!object || object->extended || !pen)
        return 0;
    return ::GetObject(m_hObject, sizeof(LOGPEN), pen);
}

int CPen::GetExtLogPen(EXTLOGPEN* pen) const {
    auto object = GdiLookupAs<GdiPen>(m_hObject, OBJ_PEN);
    if (!object || !pen)
        return 0;
    if (object->extended)
        return ::GetObject(m_hObject, int(sizeof(EXTLOGPEN)), pen);
    // A pen of the simple form described in the extended terms.
    *pen = EXTLOGPEN{object->style, DWORD(object->width), BS_SOLID, object->color, 0, 0, {0}};
    return int(sizeof(EXTLOGPEN));
}

// Answers null when the handle is unknown or not a pen.
CPen* CPen::FromHandle(HPEN pen) {
    return static_cast<CPen*>(GdiWrapperOf(GdiLookupAs<GdiPen>(pen, OBJ_PEN).get()));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<GdiBrush>();
    brush->color = color;
    return Adopt(*this, brush);
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    // Hatch indices outside HS_HORIZONTAL to HS_DIAGCROSS are refused.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    auto brush = std::make_shared<GdiBrush>();
    brush->style = BS_HATCHED;
    brush->hatch = hatch;
    brush->color = color;
    return Adopt(*this, brush);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    auto source = bitmap ? GdiLookupAs<GdiBitmap>(bitmap->m_hObject, OBJ_BITMAP) : nullptr;
    if (!source)
        return FALSE;
    // The brush keeps a copy: the bitmap may change or go afterwards.
    auto copy = GdiNewBitmap(source->width, source->height, source->monochrome);
    if (!copy)
        return FALSE;
    // Rows are copied one by one through Row because the source stride, such as a DIB section's,
    // need not be width × 4, while the copy's rows are packed.
    for (int32_t y = 0; y < source->height; ++y)
        std::memcpy(copy->Row(y), source->Row(y), size_t(source->width) * 4);
    auto brush = std::make_shared<GdiBrush>();
    brush->style = BS_PATTERN;
    brush->pattern = copy;
    return Adopt(*this, brush);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush)
        return FALSE;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_NULL: {
        auto made = std::make_shared<GdiBrush>();
        made->style = BS_NULL;
        return Adopt(*this, made);
    }
    case BS_PATTERN: {
        // lbHatch carries a bitmap handle; a handle that is not a bitmap gives null and the
        // creation fails.
        CBitmap* bitmap = CBitmap::FromHandle(reinterpret_cast<HBITMAP>(brush->lbHatch));
        return CreatePatternBrush(bitmap);
    }
    default: return FALSE;
    }
}

// The brush takes the system colour's value at this moment and does not follow later changes.
BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
    return brush ? ::GetObject(m_hObject, sizeof(LOGBRUSH), brush) : 0;
}

CBrush* CBrush::FromHandle(HBRUSH brush) {
    return static_cast<CBrush*>(GdiWrapperOf(GdiLookupAs<GdiBrush>(brush, OBJ_BRUSH).get()));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Only one bit or 32 bits per pixel in total are accepted, counting planes × bits.
    bool monochrome = planes * bitsPerPixel == 1;
    if (!monochrome && planes * bitsPerPixel != 32)
        return FALSE;
    auto bitmap = GdiNewBitmap(width, height, monochrome);
    if (!bitmap)
        return FALSE;
    if (bits) {
        const uint8_t* source = static_cast<const uint8_t*>(bits);
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* row = bitmap->Row(y);
            if (monochrome) {
                // Source rows are padded to whole 16-bit words: a width of 10 reads 2 bytes per
                // row.
                const uint8_t* line = source + size_t(y) * size_t((width + 15) / 16 * 2);
                // The most significant bit is the leftmost pixel, so x = 9 tests bit 0x40 of byte
                // 1; a set bit becomes white 0xFFFFFF, a clear one black.
                for (int32_t x = 0; x < width; ++x)
                    row[x] = (line[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
            } else {
                // 32-bit source rows are taken as packed, width × 4 bytes each.
                std::memcpy(row, source + size_t(y) * size_t(width) * 4, size_t(width) * 4);
            }
        }
    }
    return Adopt(*this, bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    DeviceContext* context = dc ? DcLookup(dc->m_hDC) : nullptr;
    if (!context)
        return FALSE;
    bool monochrome = false;
    // Only a memory context with a monochrome bitmap selected gives a monochrome bitmap; other
    // contexts give colour.
    if (context->kind == DcKind::Memory && context->state.bitmap)
        monochrome = static_cast<GdiBitmap*>(context->state.bitmap.get())->monochrome;
    // Only zero gives the 1 × 1 monochrome bitmap; negative sizes reach GdiNewBitmap and fail.
    if (width == 0 || height == 0) {
        width = height = 1;
        monochrome = true;
    }
    auto bitmap = GdiNewBitmap(width, height, monochrome);
    return bitmap ? Adopt(*this, bitmap) : FALSE;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    return bitmap ? ::GetObject(m_hObject, sizeof(BITMAP), bitmap) : 0;
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return static_cast<CBitmap*>(GdiWrapperOf(GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP).get()));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) {
    // At least one entry and a version field of 0x300 are required.
    if (!palette || palette->palNumEntries == 0 || palette->palVersion != 0x300)
        return FALSE;
    auto made = std::make_shared<GdiPalette>();
    made->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return Adopt(*this, made);
}

int CPalette::GetEntryCount() const {
    auto palette = GdiLookupAs<GdiPalette>(m_hObject, OBJ_PAL);
    return palette ? int(palette->entries.size()) : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    auto palette = GdiLookupAs<GdiPalette>(m_hObject, OBJ_PAL);
    if (!palette || !entries || start >= palette->entries.size())
        return 0;
    // The count is cut to the entries left: with 20 entries, start 18 and count 5 copy 2.
    UINT n = std::min<UINT>(count, UINT(palette->entries.size()) - start);
    std::memcpy(entries, palette->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
    auto palette = GdiLookupAs<GdiPalette>(m_hObject, OBJ_PAL);
    // Stock palettes are read-only; a start past the end changes nothing.
    if (!palette || palette->stock || !entries || start >= palette->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, UINT(palette->entries.size()) - start);
    std::memcpy(palette->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    return n;
}

BOOL CPalette::ResizePalette(UINT count) {
    auto palette = GdiLookupAs<GdiPalette>(m_hObject, OBJ_PAL);
    // Sizes from 1 to 1024 are accepted; the stock palette cannot be resized.
    if (!palette || palette->stock || count == 0 || count > 1024)
        return FALSE;
    // Added entries are black; shrinking drops entries from the end.
    palette->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    return TRUE;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    auto palette = GdiLookupAs<GdiPalette>(m_hObject, OBJ_PAL);
    // An empty or missing palette answers CLR_INVALID, which NearestEntry needs as it cannot
    // handle an empty list.
    if (!palette || palette->entries.empty())
        return CLR_INVALID;
    return UINT(NearestEntry(palette->entries, GetRValue(color), GetGValue(color), GetBValue(color)));
}

// Answers null when the handle is unknown or not a palette.
CPalette* CPalette::FromHandle(HPALETTE palette) {
    return static_cast<CPalette*>(GdiWrapperOf(GdiLookupAs<GdiPalette>(palette, OBJ_PAL).get()));
}
