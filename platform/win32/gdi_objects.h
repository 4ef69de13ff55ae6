#pragma once
// The GDI objects a device context selects, as handles and as their MFC wrappers: pens,
// brushes, bitmaps and palettes (regions and fonts have headers of their own).

#include <cstddef>

#include "platform/win32/bitmap_types.h"
#include "platform/win32/types.h"

// Handles name objects in one process-wide table. A handle that was deleted is refused by every
// call that takes it; an object deleted while a context has it selected lives on until the
// context lets go of it.
typedef void* HGDIOBJ;
typedef struct HPEN__* HPEN;
typedef struct HBRUSH__* HBRUSH;
typedef struct HBITMAP__* HBITMAP;
typedef struct HPALETTE__* HPALETTE;
typedef struct HRGN__* HRGN;
typedef struct HFONT__* HFONT;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
// The nearest colour of the selected palette.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// An entry of the selected palette.
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
                OBJ_REGION = 8, OBJ_MEMDC = 10, OBJ_EXTPEN = 11;

// Stock objects (GetStockObject).
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
              OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
              DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17;

// Pen styles: the dash kind in the low bits, then end caps, joins and the pen type.
constexpr DWORD PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
                PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0000000F;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000, PS_ENDCAP_SQUARE = 0x00000100, PS_ENDCAP_FLAT = 0x00000200,
                PS_ENDCAP_MASK = 0x00000F00;
constexpr DWORD PS_JOIN_ROUND = 0x00000000, PS_JOIN_BEVEL = 0x00001000, PS_JOIN_MITER = 0x00002000,
                PS_JOIN_MASK = 0x0000F000;
constexpr DWORD PS_COSMETIC = 0x00000000, PS_GEOMETRIC = 0x00010000, PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL, BS_HATCHED = 2, BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
              HS_DIAGCROSS = 5;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;  // the HS_ kind of a hatched brush, the HBITMAP of a pattern brush
};

struct EXTLOGPEN {
    DWORD elpPenStyle;  // dash kind | end cap | join | PS_COSMETIC or PS_GEOMETRIC
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    uintptr_t elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries of them
};

// Palette entry flags.
constexpr BYTE PC_RESERVED = 0x01, PC_EXPLICIT = 0x02, PC_NOCOLLAPSE = 0x04;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // the pixels of a DIB section, else null
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

HGDIOBJ GetStockObject(int index);
// FALSE for a handle that is not a live object; a stock object is never deleted.
BOOL DeleteObject(HGDIOBJ object);
// Copies the object's description (LOGPEN or EXTLOGPEN, LOGBRUSH, BITMAP or DIBSECTION,
// LOGFONT, the entry count of a palette as a WORD) into buffer; with a null buffer the size it
// needs. 0 for a dead handle or a buffer too small.
int GetObject(HGDIOBJ object, int bytes, void* buffer);
DWORD GetObjectType(HGDIOBJ object);

class CDC;

// The MFC wrapper of one GDI object. The wrapper that made or attached a handle is its
// permanent wrapper and deletes it when destroyed; FromHandle answers that wrapper, or a
// temporary one that lives as long as the object.
class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // FALSE when this wrapper holds a handle already or the handle is not live.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int bytes, void* buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    static CGdiObject* FromHandle(HGDIOBJ object);

    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    // A cosmetic pen of one pixel for widths up to 1 (a styled pen always), a geometric pen
    // with round ends for wider solid pens.
    BOOL CreatePen(int style, int width, COLORREF color);
    // The extended form: a cosmetic or geometric pen drawn with a brush (styleCount and styles
    // only for PS_USERSTYLE).
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                   const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    // The LOGPEN of a pen made by the simple form; FALSE for an extended pen.
    int GetLogPen(LOGPEN* pen) const;
    int GetExtLogPen(EXTLOGPEN* pen) const;
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }

    BOOL CreateSolidBrush(COLORREF color);
    // Hatches are 8 by 8 pixels, aligned to the brush origin; the pixels between the lines take
    // the background colour, or are left alone while the background mode is TRANSPARENT.
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // The bitmap's pixels tile the area from the brush origin; a monochrome bitmap draws its 0
    // pixels in the text colour and its 1 pixels in the background colour.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

// Bitmaps are 32 bits per pixel (blue in the low byte) or monochrome; a monochrome bitmap
// keeps each pixel as black or white.
class CBitmap : public CGdiObject {
public:
    // planes × bitsPerPixel of 1 is monochrome, anything else 32-bit. bits, when given, are
    // rows of that depth padded to 16 bits (monochrome) or 32 bits, top row first.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // A bitmap of the context's format: monochrome for a memory context holding its first
    // monochrome bitmap, else 32-bit. Pixels start black.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* palette);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    BOOL ResizePalette(UINT count);
    // The first entry nearest to the colour (the sum of squared differences); CLR_INVALID for
    // an empty palette.
    UINT GetNearestPaletteIndex(COLORREF color) const;
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE palette);
};
