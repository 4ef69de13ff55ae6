#pragma once
// The drawing port every element draws through: a device context wrapped for one drawing pass,
// offering pens, shapes, fills, XOR inversion, clipping, coordinate conversion, pixmaps,
// transparent bitmaps and batched text in the element's local coordinates. The window, drag,
// floating and off-screen ports derive from it.

#include <stdint.h>

#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "platform/win32/types.h"

class CBrush;
class CDC;
class CFont;
class CPen;
class CRgn;
class TFont;
class TPixmap;
class TRegion;
class TTransparentBitmap;

// The identifiers SaveDC answered, most recent first.
class CDCStateStack {
public:
    void Push(int id) { ids.push_back(id); }
    // The most recent identifier, removed; 0 when there is none.
    int PopOrZero();
    int GetCount() const { return int(ids.size()); }

private:
    std::vector<int> ids;
};

// What the port asks of the fonts it draws with. The font manager implements it and installs
// itself; with nothing installed every rune is 0 wide and no font object is made.
class TPortFontServices {
public:
    virtual ~TPortFontServices() = default;
    // The advance width of the rune (a byte, or lead byte << 8 | trail byte) in the font.
    virtual int32_t CharWidth(TFont* font, unsigned short rune) = 0;
    // A new platform font object of the font for the context, which the caller owns; null when
    // it cannot be made.
    virtual CFont* NewCFont(TFont* font, CDC* dc) = 0;

    // The installed services, else null. The installer keeps ownership.
    static TPortFontServices* Get() { return Slot(); }
    static void Install(TPortFontServices* services) { Slot() = services; }

private:
    static TPortFontServices*& Slot()
    {
        static TPortFontServices* installed = nullptr;
        return installed;
    }
};

// A pass is BeginDrawing ... EndDrawing; passes nest and only the outermost attaches the
// context, saves its state on entry and restores it on exit. Pens, brushes and fonts the port
// makes are its own and are deleted when replaced. While drawing is disabled every shape,
// region, fill, inversion, pixmap and bitmap call draws nothing and answers 0 (text output
// goes on). Pen and clip calls need an attached context and do nothing without one.
class TDrawingPort {
public:
    // Pen styles and modes.
    enum { kSolidPen = 0, kDottedPen = 1, kHatchedPen = 2 };
    enum { kCopyMode = 0, kXorMode = 2 };
    // Room of the pending text batch, in bytes.
    enum { kPendingTextBytes = 400 };

    // Empties the pending text batch.
    TDrawingPort();
    TDrawingPort(const TDrawingPort&) = delete;
    TDrawingPort& operator=(const TDrawingPort&) = delete;
    // Does not end a pass still open.
    virtual ~TDrawingPort();

    virtual void BeginDrawing(CDC* dc);
    // Pending text is not flushed: callers that drew text call FlushText first.
    virtual void EndDrawing();
    virtual void GetPortSize(TPoint& size) = 0;
    virtual void SetPortSize(const TPoint& size) = 0;
    virtual void GetVisibleRect(TRect&) {}
    virtual void InvalidateRegion(const TRegion& region) = 0;
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual int IsOffscreen() = 0;
    virtual int EraseRegion(const TRegion& region);
    virtual int EraseRect(const TRect& rect);
    // Text goes to the pending batch at the pen position, which moves on by each character's
    // width; FlushText draws it. count -1 means up to the terminating zero; a zero stops early.
    virtual void DrawText(const char* text, int count);
    // A rune of 256 or more is a double-byte character: lead byte rune >> 8, trail rune & 255.
    virtual void DrawText(const unsigned short* runes, int count);
    virtual void DrawChar(unsigned short rune);
    // The pixmap's bitmap stretched into dest from (0, 0) and sourceSize (0 for the whole width
    // or height); a transparent pixmap lets the page background show through.
    virtual int DrawPixmap(TPixmap* pixmap, const TPoint& sourceSize, const TRect& dest);
    virtual void NoOpDraw(int, int, int) {}
    // frameOnly: a frame width pixels wide and high in the current brush; else painted.
    virtual int DrawRegion(const TRegion& region, int frameOnly, int width);
    // From (left, top) to (right, bottom), the end point left out.
    virtual int DrawLine(const TRect& ends);
    virtual int DrawRect(const TRect& rect, int frameOnly);
    virtual int DrawOval(const TRect& rect, int frameOnly);
    virtual int DrawRoundRect(const TRect& rect, int corner, int frameOnly);
    virtual int FillRegionWithBackColor(const TRegion& region);
    // frameOnly: an outline in the current pen.
    virtual int FillRectWithBackColor(const TRect& rect, int frameOnly);
    virtual int FillRoundRectWithBackColor(const TRect& rect, int corner);
    virtual int FillOvalWithBackColor(const TRect& rect);
    // XOR in the colour that shows black over the page background: drawing the same inversion
    // twice restores the pixels.
    virtual int InvertRegion(const TRegion& region, int frameOnly);
    virtual int InvertRect(const TRect& rect, int frameOnly);
    virtual void SetPenSize(const TPoint& size) { SetPenWidthAndStyle(size.x, kSolidPen); }
    virtual void SetPenColor(const TRGBColor& color);
    virtual void SetBackColor(const TRGBColor& color);
    // (width, 0).
    virtual void GetPenSize(TPoint& size);
    // Black when the pen cannot be read.
    virtual void GetPenColor(TRGBColor& color);
    virtual void GetBackColor(TRGBColor& color);
    virtual int DrawTransparentBitmap(TTransparentBitmap* bitmap, const TPoint& where);
    // Changing the mode also makes the pen black.
    virtual void SetPenMode(int mode);
    virtual void SetPenStyle(int style);
    // style kSolidPen: a solid pen (widths below 2 become 1) and a solid brush of the colour;
    // kDottedPen: a dotted pen 1 pixel wide; any other: a pen drawn inside the frame, hatched
    // with the diagonal cross. mode kXorMode draws XOR in GetXorColor(color).
    virtual void SetPen(const TRGBColor& color, int width, int style, int mode);
    virtual void SetPenWidthAndStyle(int width, int style);
    virtual void SetClipRegion(const TRegion& region);
    virtual void SetClipRect(const TRect& rect);
    virtual void ClipToRegion(const TRegion& region);
    virtual void ClipToRect(const TRect& rect);
    virtual void SetDrawingMode(int mode) { SetPenMode(mode); }
    // Flushes pending text when the font changes and selects a new platform font object of it.
    // A null font throws kThrownMissingOrBadState.
    virtual void SetFont(TFont* font);
    // Flushes pending text when the colour changes; the pen takes the colour too.
    virtual void SetTextColor(const TRGBColor& color);
    // Each flushes pending text first.
    virtual void MoveTo(const TPoint& point);
    virtual void Move(const TPoint& delta);
    virtual void MoveH(int dx);
    virtual void MoveV(int dy);
    virtual TFont* GetFont() { return font; }
    virtual void GetPenPosition(TPoint& point) { point = penPosition; }
    virtual void GetTextColor(TRGBColor& color) { color = textColor; }
    virtual int IsActive() = 0;
    // Every SaveState is matched by a RestoreState in reverse order.
    virtual void SaveState();
    virtual void RestoreState();
    // The screen conversions are the window ports'.
    virtual void ScreenToLocal(TRect&) {}
    virtual void ScreenToLocal(TPoint&) {}
    virtual void LocalToScreen(TRect&) {}
    virtual void LocalToScreen(TPoint&) {}
    // Through the context's mapping while one is attached, else by origin.
    virtual void LocalToDevice(TRegion& region);
    virtual void LocalToDevice(TRect& rect);
    virtual void LocalToDevice(TPoint& point);
    // A printing context keeps only the converted bounding box.
    virtual void LocalToDevice(CRgn& region);
    virtual void LocalToDevice(RECT* rect);
    virtual void LocalToDevice(POINT* point);
    virtual void DeviceToLocal(TRegion& region);
    virtual void DeviceToLocal(TRect& rect);
    virtual void DeviceToLocal(TPoint& point);
    virtual void DeviceToLocal(CRgn& region);
    virtual void DeviceToLocal(RECT* rect);
    virtual void DeviceToLocal(POINT* point);
    // The colour to draw with in XOR mode so that color shows over the page background
    // (the background preference here): palette-relative white when the two are too close.
    virtual COLORREF GetXorColor(const TRGBColor& color);
    virtual int IsPrinting();
    // Puts back the pen, brush and font the context had and deletes the port's own.
    virtual void ResetDrawingObjects();

    // Conversions made outside a pass follow the context's viewport origin.
    void SetOriginFrom(CDC* dc);
    void ExcludeRegion(const TRegion& region);
    void ExcludeRect(const TRect& rect);
    int DrawSunkenFrame(const TRect& rect);
    // Draws the pending text in one call and empties the batch.
    void FlushText();
    static bool HasNoPendingText();

    CDC* GetDC() const { return dc; }
    int GetDrawDepth() const { return drawDepth; }
    int IsDrawingEnabled() const { return drawingEnabled; }
    void SetDrawingEnabled(int on) { drawingEnabled = on; }
    TPoint GetOrigin() const { return origin; }

protected:
    // Paints the page background into a memory context whose viewport origin puts the port's
    // local coordinates on it, under a transparent pixmap; the window ports have their window
    // paint it. Nothing here.
    virtual void PaintPageBackground(CDC* memory);
    // The XOR rule against a background colour value.
    static COLORREF XorColorOver(const TRGBColor& color, COLORREF background);
    // Selects the object made by the port, remembering the first one it replaced and deleting
    // its previous own object.
    void SelectOwnPen(CPen* pen);
    void SelectOwnBrush(CBrush* brush);
    void SelectOwnFont(CFont* font);
    // Pen width, style (1 for a hatched pen) and colour as the context holds them; false
    // without a current pen.
    bool ReadPen(int& width, int& style, TRGBColor& color, int& mode);
    // Adds the rune of the width to the pending batch, then moves the pen position on.
    void AddRune(unsigned short rune, int32_t width);
    int32_t RuneWidth(unsigned short rune);
    void SelectProgramPalette();

    TFont* font = nullptr;
    TRGBColor textColor;
    TPoint penPosition = TPoint::kZero;
    CDC* dc = nullptr;
    CDCStateStack* stateStack;
    TPoint origin = TPoint::kZero;
    int32_t drawDepth = 0;
    int dcSupplied = 0;
    int drawingEnabled = 1;
    CPen* originalPen = nullptr;
    CBrush* originalBrush = nullptr;
    CFont* originalFont = nullptr;
    CPen* ownPen = nullptr;
    CBrush* ownBrush = nullptr;
    CFont* ownFont = nullptr;
};
