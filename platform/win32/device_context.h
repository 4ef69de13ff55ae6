#pragma once
// The GDI device context and its MFC wrapper CDC: drawing with pens, brushes and raster
// operations into a 32-bit raster surface, clipping, coordinate origins, bit blocks, device-
// independent bitmaps and text. A context draws into the bitmap selected into it (a memory
// context), a window's back buffer (the window classes attach it) or nothing at all (an
// information context, which only measures).

#include <cstdint>
#include <vector>

#include "platform/win32/fonts.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/region.h"

typedef struct HDC__* HDC;

// Binary raster operations (SetROP2): pen P and destination D.
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
              R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;

// Ternary raster operations (BitBlt, PatBlt, StretchBlt): the third byte is the result's truth
// table over pattern 0xF0, source 0xCC and destination 0xAA.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
                MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
                PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                WHITENESS = 0x00FF0062;

constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
constexpr int MM_TEXT = 1;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
               TA_BOTTOM = 8, TA_BASELINE = 24;
// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;

// DIB colour-table kinds: RGBQUADs, or 16-bit indexes into the selected palette.
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;

// GetDeviceCaps.
constexpr int TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
              PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90,
              SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108;
constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001, RC_BITMAP64 = 0x0008, RC_DI_BITMAP = 0x0080, RC_PALETTE = 0x0100,
              RC_DIBTODEV = 0x0200, RC_STRETCHBLT = 0x0800, RC_STRETCHDIB = 0x2000;

// DrawEdge.
constexpr UINT BDR_RAISEDOUTER = 0x0001, BDR_SUNKENOUTER = 0x0002, BDR_RAISEDINNER = 0x0004,
               BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
               EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
               EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001, BF_TOP = 0x0002, BF_RIGHT = 0x0004, BF_BOTTOM = 0x0008, BF_RECT = 0x000F,
               BF_MIDDLE = 0x0800, BF_ADJUST = 0x2000;

// System colours: the classic scheme, whatever the desktop's theme.
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
              COLOR_BTNFACE = 15, COLOR_3DFACE = COLOR_BTNFACE, COLOR_BTNSHADOW = 16,
              COLOR_3DSHADOW = COLOR_BTNSHADOW, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_BTNHIGHLIGHT = 20, COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW = 21,
              COLOR_3DLIGHT = 22;
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Drawing is done when each call returns; kept for the callers that flush before reading the
// bits of a DIB section.
BOOL GdiFlush();

// Fonts and windows need the process's GUI application. A program that has made none yet (a
// tool, a test) gets one here, a widget application that lasts until the process ends; a
// program that makes its application leaves this alone. FALSE when the process has an
// application of another kind or none can be made.
BOOL EnsureGuiApplication();

// A copy of a surface's pixels, top row first, each 0x00RRGGBB.
struct PixelImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const PixelImage& other) const = default;
};

// The pixels of a bitmap; empty for a dead handle.
PixelImage GetBitmapImage(HBITMAP bitmap);

// A DIB section: a bitmap whose pixels lie in memory the caller reads and writes (at *bits),
// rows bottom-up for a positive height, as the header says. Only uncompressed 32-bit sections
// are made; null otherwise.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Copies the DIB's source rectangle onto the destination rectangle with the raster operation,
// stretching by nearest pixels (negative sizes mirror). The source's y is counted up from the
// picture's bottom row, for top-down DIBs too. 1, 4, 8, 16 (5-5-5), 24 and 32-bit uncompressed
// pixels; a DIB of up to 8 bits may hold palette indexes (DIB_PAL_COLORS). Answers the rows
// copied, 0 for a header it cannot draw.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// The same without stretching, with SRCCOPY, from a DIB of which bits holds only scanLines
// rows, in storage order from row startScan on. Answers the rows given.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);

constexpr DWORD CBM_INIT = 0x04;
// A bitmap of the context's colour format and the header's size; with CBM_INIT its pixels are
// the DIB's (as StretchDIBits reads them). Null for a header it cannot read.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// The bitmap's pixels as a DIB of the header's form (32, 24 or 8 bits; 8 bits take the
// colours of the context's palette and each pixel its nearest entry), rows start to start +
// lines - 1 in the DIB's storage order. A bit count of 0 fills in the header; null bits fill
// in the image size and, for 8 bits, the colour table. Answers the rows written, nonzero for
// the header forms, 0 on failure. Only DIB_RGB_COLORS.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// The display has no system palette: these answer 0 entries and SYSPAL_STATIC.
constexpr UINT SYSPAL_ERROR = 0, SYSPAL_STATIC = 1, SYSPAL_NOSTATIC = 2;
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteUse(HDC dc);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// The handle forms the font services need.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);
BOOL GetCharABCWidthsFloat(HDC dc, UINT first, UINT last, ABCFLOAT* widths);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetDeviceCaps(HDC dc, int index);
// GetClipRgn: 1 and the clip in device coordinates, 0 when the context does not clip.
int GetClipRgn(HDC dc, HRGN region);

class CDC {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();  // deletes the context it made or attached

    // A memory context of the given context's resolution (the display's without one); it
    // holds a 1 by 1 monochrome bitmap until another is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    // "DISPLAY" is the screen at 96 dots per inch; any other driver is the printer, at 600.
    // An information context measures and draws nothing.
    BOOL CreateIC(const char* driver, const char* device = nullptr, const char* output = nullptr,
                  const void* initData = nullptr);
    BOOL CreateDC(const char* driver, const char* device = nullptr, const char* output = nullptr,
                  const void* initData = nullptr);
    BOOL DeleteDC();
    BOOL Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // The wrapper that made or attached the handle, else a temporary one living as long as
    // the context; null for a dead handle.
    static CDC* FromHandle(HDC dc);
    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;

    // The state: SaveDC answers an id, RestoreDC goes back to an id or, for a negative one,
    // that many states back.
    int SaveDC();
    BOOL RestoreDC(int saved);
    int SetROP2(int mode);
    int GetROP2() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetMapMode(int mode);  // MM_TEXT only
    int GetMapMode() const;
    POINT SetBrushOrg(int x, int y);
    POINT GetBrushOrg() const;

    // Device = logical - window origin + viewport origin.
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT point);
    POINT GetViewportOrg() const;
    POINT OffsetViewportOrg(int dx, int dy);
    POINT SetWindowOrg(int x, int y);
    POINT SetWindowOrg(POINT point);
    POINT GetWindowOrg() const;
    POINT OffsetWindowOrg(int dx, int dy);
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;

    // SelectObject answers the object selected before (a wrapper as FromHandle gives), null
    // when the object cannot be selected. A region is copied into the clip and answers its
    // shape kind.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;
    // Palette-relative colours (PALETTERGB, PALETTEINDEX) resolve through the selected palette;
    // while the default palette is selected a PALETTERGB colour is the colour itself.
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();

    // Clipping: regions in device coordinates, rectangles in logical ones.
    int SelectClipRgn(CRgn* region);  // null: no clip
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect);
    int OffsetClipRgn(int dx, int dy);
    // In logical coordinates; the whole surface when nothing clips.
    int GetClipBox(RECT* rect) const;
    virtual BOOL PtVisible(int x, int y) const;
    virtual BOOL RectVisible(const RECT* rect) const;

    // Shapes: lines leave out their last pixel, rectangles their right and bottom edges; the pen
    // frames a shape and the brush fills what lies inside the frame.
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT point);
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point);
    POINT GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(const RECT* rect, POINT corner);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;  // CLR_INVALID outside the surface or the clip

    // Areas painted with a brush (FillRect and FillSolidRect ignore the raster operation).
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL PaintRgn(CRgn* region);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* region);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);

    // Bit blocks: a source in another context (null for operations without a source). Blocks
    // stretch by nearest pixels in every stretch mode; negative sizes mirror.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop);

    // Paths: between BeginPath and EndPath the text and line calls add outlines instead of
    // drawing.
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL StrokeAndFillPath();
    BOOL FillPath();
    BOOL StrokePath();

    // Text: bytes in the code page of the selected font's character set. Advances are whole
    // logical units; widths, when given, are per byte (the trail byte of a double-byte
    // character adds its own, usually 0).
    virtual BOOL TextOut(int x, int y, const char* text, int count);
    virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                            const int* widths);
    SIZE GetTextExtent(const char* text, int count) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    // first to last are character codes: a byte, or lead byte × 256 + trail byte.
    BOOL GetCharWidth(UINT first, UINT last, int* widths) const;
    BOOL GetCharABCWidths(UINT first, UINT last, ABC* widths) const;
    int GetTextFace(int count, char* face) const;

    // A copy of the pixels of the surface the context draws into; empty for an information
    // context.
    PixelImage GetSurfaceImage() const;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;  // set by the print code while it prints through this context
};
