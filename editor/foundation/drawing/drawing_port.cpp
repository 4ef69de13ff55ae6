/*
 * Wraps a GDI device context for drawing. BeginDrawing and EndDrawing nest through a depth
 * counter, and only the outermost pair takes the context and saves its state on a stack of SaveDC
 * ids for the matching restore. Pens, brushes and fonts the port makes go through SelectOwn, which
 * remembers the first object each one replaced and keeps one own object of each kind.
 * ResetDrawingObjects puts those originals back, and RestoreState reconciles them with what
 * RestoreDC left selected. Drawing calls return 0 without a context or while drawing is disabled,
 * and clipping works on region copies moved into device coordinates.
 */
#include "editor/foundation/drawing/drawing_port.h"

#include <memory>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/services/preferences.h"
#include "platform/win32/device_context.h"

namespace {

// PALETTERGB white: the 0x02 high byte marks a COLORREF as palette-relative, so GDI matches it to
// the nearest entry of the selected palette.
constexpr COLORREF kPaletteWhite = 0x2FFFFFF;
// The preference slot that GetXorColor reads as the background colour.
constexpr int kBackgroundPreference = 7;

// Selects the stock hollow brush for a scope when asked, then the brush from before.
class THollowBrush {
public:
    // With on zero nothing is selected and the destructor restores nothing, because previous stays
    // null; it also stays null when the selection fails.
    THollowBrush(CDC* inDC, int on) : dc(inDC)
    {
        if (on)
            previous = dc->SelectStockObject(HOLLOW_BRUSH);
    }
    ~THollowBrush()
    {
        if (previous != nullptr)
            dc->SelectObject(previous);
    }
    THollowBrush(const THollowBrush&) = delete;
    THollowBrush& operator=(const THollowBrush&) = delete;

private:
    CDC* dc;
    CGdiObject* previous = nullptr;
};

// The port's own object reconciled with what RestoreDC left selected.
template <class Object>
void Reconcile(Object*& original, Object*& own, HGDIOBJ selected)
{
    if (original == nullptr)
        return;
    // RestoreDC already put the original back, so the port's own object is no longer selected and
    // is deleted, and the port forgets the original as if it had never replaced it.
    if (selected == original->GetSafeHandle()) {
        delete own;
        own = nullptr;
        original = nullptr;
    } else if (own != nullptr && selected != own->GetSafeHandle()) {
        // The port owns exactly the object that is selected.
        own->DeleteObject();
        // The old own object is deleted first because it is no longer selected; the wrapper then
        // takes the handle RestoreDC left in place, so a later PutBack or Reconcile deletes that
        // one.
        own->Attach(selected);
    }
}

}  // namespace

// Returns the newest saved-state id and removes it, or 0 when nothing is saved; RestoreState
// treats 0 as nothing to restore.
int CDCStateStack::PopOrZero()
{
    if (ids.empty())
        return 0;
    const int id = ids.back();
    ids.pop_back();
    return id;
}

TDrawingPort::~TDrawingPort()
{
    // The port owns the state stack.
    delete stateStack;
}

void TDrawingPort::SelectProgramPalette()
{
    // TRUE selects the palette as a background palette, so the context's colours are matched to it
    // without forcing it into the foreground.
    if (dc != nullptr && GetProgramPalette() != nullptr)
        dc->SelectPalette(GetProgramPalette(), TRUE);
}

void TDrawingPort::BeginDrawing(CDC* inDC)
{
    // Only the outermost call takes the context and saves its state; a nested call keeps the
    // context already set and only raises the depth.
    if (drawDepth == 0) {
        dcSupplied = 1;
        dc = inDC;
        if (dc != nullptr) {
            // Text and hatched lines are drawn without filling their background.
            dc->SetBkMode(TRANSPARENT);
            const POINT o = dc->GetViewportOrg();
            origin = TPoint(o.x, o.y);
        }
        SaveState();
    }
    // Each call, nested or not, selects the program palette again.
    SelectProgramPalette();
    drawDepth++;
}

void TDrawingPort::EndDrawing()
{
    // Own objects are put back while the port still tracks them, and the current viewport origin
    // is recorded so that RestoreState sets it again after RestoreDC.
    if (drawDepth == 1) {
        ResetDrawingObjects();
        SetOriginFrom(dc);
        RestoreState();
        dcSupplied = 0;
        dc = nullptr;
    }
    // An unmatched EndDrawing at depth 0 leaves the depth at 0.
    if (drawDepth > 0)
        drawDepth--;
}

void TDrawingPort::SetOriginFrom(CDC* from)
{
    if (from == nullptr)
        return;
    const POINT o = from->GetViewportOrg();
    origin = TPoint(o.x, o.y);
}

void TDrawingPort::SaveState()
{
    if (dc == nullptr)
        return;
    SetOriginFrom(dc);
    // A SaveDC failure pushes 0, which RestoreState later skips.
    stateStack->Push(dc->SaveDC());
}

void TDrawingPort::RestoreState()
{
    if (dc == nullptr)
        return;
    const int id = stateStack->PopOrZero();
    if (id == 0)
        return;
    dc->RestoreDC(id);
    // The origin recorded before the restore is set again, so restoring state does not move later
    // drawing.
    dc->SetViewportOrg(origin.x, origin.y);
    // For each kind of object, the handle now selected decides whether the port's own object is
    // released or takes over that handle; a context with nothing selected gives null.
    Reconcile(originalPen, ownPen, dc->GetCurrentPen() ? dc->GetCurrentPen()->GetSafeHandle() : nullptr);
    Reconcile(originalBrush, ownBrush, dc->GetCurrentBrush() ? dc->GetCurrentBrush()->GetSafeHandle() : nullptr);
    Reconcile(originalFont, ownFont, dc->GetCurrentFont() ? dc->GetCurrentFont()->GetSafeHandle() : nullptr);
}

namespace {

// The object the context had selected back, the port's own deleted.
template <class Object>
void PutBack(CDC* dc, Object*& original, Object*& own)
{
    if (original == nullptr)
        return;
    // The original is selected back first, so the own object is no longer selected when it is
    // deleted.
    dc->SelectObject(original);
    delete own;
    own = nullptr;
    original = nullptr;
}

}  // namespace

void TDrawingPort::ResetDrawingObjects()
{
    if (dc == nullptr)
        return;
    PutBack(dc, originalPen, ownPen);
    PutBack(dc, originalBrush, ownBrush);
    PutBack(dc, originalFont, ownFont);
}

int TDrawingPort::IsPrinting()
{
    return dc != nullptr && dc->IsPrinting();
}

// Pens and colours.

namespace {

// Selects the port's new object, remembering the first one it replaced and deleting the
// previous own one; a new object that cannot be selected is deleted.
template <class Object>
void SelectOwn(CDC* dc, Object* made, Object*& original, Object*& own)
{
    // When selection fails, previous is null and the new object is deleted, leaving the port's
    // records as they were.
    Object* previous = dc->SelectObject(made);
    if (previous == nullptr) {
        delete made;
        return;
    }
    // Only the first replaced object is kept, so after several SetPen calls original is still the
    // one the context had before the port changed it.
    if (original == nullptr)
        original = previous;
    // The previous own object was just deselected by this selection, so this is its last use.
    delete own;
    own = made;
}

}  // namespace

void TDrawingPort::SelectOwnPen(CPen* pen)
{
    SelectOwn(dc, pen, originalPen, ownPen);
}

void TDrawingPort::SelectOwnBrush(CBrush* brush)
{
    SelectOwn(dc, brush, originalBrush, ownBrush);
}

void TDrawingPort::SelectOwnFont(CFont* made)
{
    SelectOwn(dc, made, originalFont, ownFont);
}

// Reads the current pen back into width, style, colour and mode. It returns false with no context
// or pen, or when neither read works, and then leaves the outputs untouched.
bool TDrawingPort::ReadPen(int& width, int& style, TRGBColor& color, int& mode)
{
    CPen* pen = dc ? dc->GetCurrentPen() : nullptr;
    if (pen == nullptr)
        return false;
    EXTLOGPEN ext;
    LOGPEN log;
    // A pen with no extended description fails this read and is read with GetLogPen instead.
    if (pen->GetExtLogPen(&ext)) {
        width = int(ext.elpWidth);
        color = TRGBColor(ext.elpColor);
        // A hatched pen reads back hatched and a dotted one dotted, so that changing the colour
        // or the width keeps the style.
        if ((ext.elpPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC && ext.elpBrushStyle == BS_HATCHED)
            style = kHatchedPen;
        else
            style = (ext.elpPenStyle & PS_STYLE_MASK) == PS_DOT ? kDottedPen : kSolidPen;
    } else if (pen->GetLogPen(&log)) {
        width = log.lopnWidth.x;
        color = TRGBColor(log.lopnColor);
        style = (log.lopnStyle & PS_STYLE_MASK) == PS_DOT ? kDottedPen : kSolidPen;
    } else {
        return false;
    }
    // Only R2_XORPEN counts as XOR; any other raster operation reads as copy mode.
    mode = dc->GetROP2() == R2_XORPEN ? kXorMode : kCopyMode;
    return true;
}

// Makes and selects a new pen in XOR or copy mode; in XOR mode the colour is chosen against the
// preference background. Nothing happens without a context that has a current pen.
void TDrawingPort::SetPen(const TRGBColor& color, int width, int style, int mode)
{
    if (dc == nullptr || dc->GetCurrentPen() == nullptr)
        return;
    COLORREF used;
    if (mode == kXorMode) {
        dc->SetROP2(R2_XORPEN);
        used = GetXorColor(color);
    } else {
        dc->SetROP2(R2_COPYPEN);
        used = color.GetPaletteRGB();
    }
    // Widths of 0 and below also become 1.
    if (width < 2)
        width = 1;
    auto pen = std::make_unique<CPen>();
    std::unique_ptr<CBrush> brush;
    BOOL made;
    if (style == kSolidPen) {
        brush = std::make_unique<CBrush>();
        // A solid pen also gets a brush of its colour, so shapes filled afterwards take the pen's
        // colour.
        made = pen->CreatePen(PS_SOLID, width, used) && brush->CreateSolidBrush(used);
    } else if (style == kDottedPen) {
        // A dotted pen is always 1 wide, whatever width was asked for.
        made = pen->CreatePen(PS_DOT, 1, used);
    } else {
        const LOGBRUSH hatch = {BS_HATCHED, used, HS_DIAGCROSS};
        // Any style other than solid or dotted gives a geometric pen, hatched with a diagonal
        // cross, drawn inside the frame of shapes.
        made = pen->CreatePen(int(PS_GEOMETRIC | PS_INSIDEFRAME), width, &hatch);
    }
    // When the pen or brush cannot be made, the unique_ptrs delete both and the context keeps its
    // current pen.
    if (!made)
        return;
    SelectOwnPen(pen.release());
    if (brush)
        SelectOwnBrush(brush.release());
}

// The other settings are read from the current pen, so only the colour changes; nothing happens
// when no pen can be read.
void TDrawingPort::SetPenColor(const TRGBColor& color)
{
    int width, style, mode;
    TRGBColor old;
    if (ReadPen(width, style, old, mode))
        SetPen(color, width, style, mode);
}

void TDrawingPort::SetPenWidthAndStyle(int width, int style)
{
    int oldWidth, oldStyle, mode;
    TRGBColor color;
    if (ReadPen(oldWidth, oldStyle, color, mode))
        SetPen(color, width, style, mode);
}

void TDrawingPort::SetPenStyle(int style)
{
    int width, oldStyle, mode;
    TRGBColor color;
    // Passes the width read here to SetPenWidthAndStyle, which reads the pen again for the colour
    // and mode.
    if (ReadPen(width, oldStyle, color, mode))
        SetPenWidthAndStyle(width, style);
}

void TDrawingPort::SetPenMode(int mode)
{
    int width, style, oldMode;
    TRGBColor color;
    // Changing the mode always resets the pen colour to black.
    if (ReadPen(width, style, color, oldMode))
        SetPen(TRGBColor::kBlack, width, style, mode);
}

void TDrawingPort::GetPenSize(TPoint& size)
{
    int width, style, mode;
    TRGBColor color;
    // Only x carries the width; size is left unchanged when no pen can be read.
    if (ReadPen(width, style, color, mode))
        size = TPoint(width, 0);
}

void TDrawingPort::GetPenColor(TRGBColor& color)
{
    int width, style, mode;
    if (!ReadPen(width, style, color, mode))
        color = TRGBColor::kBlack;
}

void TDrawingPort::GetBackColor(TRGBColor& color)
{
    if (dc != nullptr)
        color = TRGBColor(dc->GetBkColor());
}

void TDrawingPort::SetBackColor(const TRGBColor& color)
{
    if (dc != nullptr)
        dc->SetBkColor(color.GetPaletteRGB());
}

// XORs the two colours within 24 bits. A result with either of the top two bits set in any channel
// is used palette-relative; a result with none of them is nearly black and becomes palette white.
// E.g. black over 0xFFFFFF gives 0xFFFFFF, then 0x2FFFFFF; 0x101010 over 0x202020 gives 0x303030,
// which shares no bits with 0xC0C0C0 and becomes palette white.
COLORREF TDrawingPort::XorColorOver(const TRGBColor& color, COLORREF background)
{
    const COLORREF x = (color.GetPaletteRGB() ^ background) & 0xFFFFFF;
    return x & 0xC0C0C0 ? x | 0x2000000 : kPaletteWhite;
}

COLORREF TDrawingPort::GetXorColor(const TRGBColor& color)
{
    TRGBColor background;
    TPreferences::GetColor(background, kBackgroundPreference);
    return XorColorOver(color, background.GetPaletteRGB());
}

// Shapes.

int TDrawingPort::DrawLine(const TRect& ends)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    dc->MoveTo(ends.left, ends.top);
    return dc->LineTo(ends.right, ends.bottom);
}

int TDrawingPort::DrawRect(const TRect& rect, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    // A frame-only shape is drawn with the hollow brush, so only the pen outline shows; the
    // previous brush comes back when hollow leaves scope.
    THollowBrush hollow(dc, frameOnly);
    return dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

int TDrawingPort::DrawOval(const TRect& rect, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    THollowBrush hollow(dc, frameOnly);
    return dc->Ellipse(rect.left, rect.top, rect.right, rect.bottom);
}

int TDrawingPort::DrawRoundRect(const TRect& rect, int corner, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    THollowBrush hollow(dc, frameOnly);
    return dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}

int TDrawingPort::DrawRegion(const TRegion& region, int frameOnly, int width)
{
    if (!drawingEnabled || dc == nullptr || !region.HasShape())
        return 0;
    // The frame is painted with the current brush, width units wide both across and down.
    if (frameOnly)
        return dc->FrameRgn(&region.GetRgn(), dc->GetCurrentBrush(), width, width);
    return dc->PaintRgn(&region.GetRgn());
}

int TDrawingPort::FillRegionWithBackColor(const TRegion& region)
{
    if (!drawingEnabled || dc == nullptr || !region.HasShape())
        return 0;
    CBrush back(dc->GetBkColor());
    return dc->FillRgn(&region.GetRgn(), &back);
}

int TDrawingPort::FillRectWithBackColor(const TRect& rect, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    if (frameOnly) {
        // The frame-only case draws the outline with the current pen, not in the background
        // colour.
        THollowBrush hollow(dc, 1);
        return dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    const RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    CBrush back(dc->GetBkColor());
    dc->FillRect(&r, &back);
    // FillRect gives no result here, so success is always reported.
    return 1;
}

int TDrawingPort::FillRoundRectWithBackColor(const TRect& rect, int corner)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    CBrush back(dc->GetBkColor());
    CBrush* oldBrush = dc->SelectObject(&back);
    // The null pen draws no outline, so only the background brush shows; both objects are selected
    // back in reverse order.
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    const BOOL done = dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return done;
}

int TDrawingPort::FillOvalWithBackColor(const TRect& rect)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    CBrush back(dc->GetBkColor());
    CBrush* oldBrush = dc->SelectObject(&back);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    const BOOL done = dc->Ellipse(rect.left, rect.top, rect.right, rect.bottom);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return done;
}

int TDrawingPort::EraseRegion(const TRegion& region)
{
    return FillRegionWithBackColor(region);
}

int TDrawingPort::EraseRect(const TRect& rect)
{
    return FillRectWithBackColor(rect, 0);
}

namespace {

// A pen and a brush of the colour that shows black over the background, selected in XOR mode
// for a scope; everything is put back at its end.
class TInversion {
public:
    TInversion(CDC* inDC, COLORREF color, int penWidth) : dc(inDC)
    {
        oldRop = dc->SetROP2(R2_XORPEN);
        // An object that cannot be made is not selected, and the destructor restores only what was
        // selected.
        if (pen.CreatePen(PS_SOLID, penWidth, color))
            oldPen = dc->SelectObject(&pen);
        if (brush.CreateSolidBrush(color))
            oldBrush = dc->SelectObject(&brush);
    }
    ~TInversion()
    {
        if (oldPen != nullptr)
            dc->SelectObject(oldPen);
        if (oldBrush != nullptr)
            dc->SelectObject(oldBrush);
        dc->SetROP2(oldRop);
    }
    TInversion(const TInversion&) = delete;
    TInversion& operator=(const TInversion&) = delete;

    // Null when the XOR brush was not selected.
    CBrush* Brush() { return oldBrush != nullptr ? &brush : nullptr; }

private:
    CDC* dc;
    int oldRop;
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
};

}  // namespace

int TDrawingPort::InvertRegion(const TRegion& region, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr || !region.HasShape())
        return 0;
    TPoint size(1, 0);
    GetPenSize(size);
    // Everything drawn in this scope XORs with the colour that shows black over the preference
    // background, at the current pen's width, or 1 when no pen can be read.
    TInversion inversion(dc, GetXorColor(TRGBColor::kBlack), size.x);
    if (!frameOnly)
        return dc->PaintRgn(&region.GetRgn());
    CBrush* brush = inversion.Brush();
    // When the XOR brush could not be selected, the frame uses the stock light grey brush instead.
    if (brush == nullptr)
        brush = static_cast<CBrush*>(CGdiObject::FromHandle(GetStockObject(LTGRAY_BRUSH)));
    return dc->FrameRgn(&region.GetRgn(), brush, 1, 1);
}

int TDrawingPort::InvertRect(const TRect& rect, int frameOnly)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    TPoint size(1, 0);
    GetPenSize(size);
    TInversion inversion(dc, GetXorColor(TRGBColor::kBlack), size.x);
    // A rectangle one unit wide is inverted as a vertical line along its right edge, from top to
    // bottom.
    if (rect.right - rect.left == 1) {
        dc->MoveTo(rect.right, rect.top);
        return dc->LineTo(rect.right, rect.bottom);
    }
    THollowBrush hollow(dc, frameOnly);
    return dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

int TDrawingPort::DrawSunkenFrame(const TRect& rect)
{
    if (!drawingEnabled || dc == nullptr)
        return 0;
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    return dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
}

int TDrawingPort::DrawTransparentBitmap(TTransparentBitmap* bitmap, const TPoint& where)
{
    if (!drawingEnabled || dc == nullptr || bitmap == nullptr)
        return 0;
    return bitmap->Draw(dc, where);
}

// Paints nothing here; DrawPixmap calls it to lay the page background under a transparent pixmap.
void TDrawingPort::PaintPageBackground(CDC*) {}

// Draws the pixmap's bitmap, stretching sourceSize into dest. A transparent pixmap with an empty
// dest, or whose memory context or section cannot be made, draws nothing and returns 0.
int TDrawingPort::DrawPixmap(TPixmap* pixmap, const TPoint& sourceSize, const TRect& dest)
{
    if (!drawingEnabled || dc == nullptr || pixmap == nullptr || pixmap->GetBitmap() == nullptr)
        return 0;
    CDIB* bitmap = pixmap->GetBitmap();
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them; the old mode is
    // restored before returning.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    const int w = dest.GetWidth(), h = dest.GetHeight();
    int drawn = 0;
    if (!pixmap->IsTransparent()) {
        drawn = bitmap->Draw(dc, dest.left, dest.top, w, h, 0, 0, sourceSize.x, sourceSize.y, CDIB::kNoTransparency,
                             DIB_RGB_COLORS);
    } else if (w > 0 && h > 0) {
        // Composed off screen, so that the background shows through and the screen receives
        // one opaque copy.
        CDC memory;
        CDIB composed;
        if (memory.CreateCompatibleDC(dc) && composed.CreateSection(w, h)) {
            CBitmap* section = CBitmap::FromHandle(composed.GetSection());
            CBitmap* oldBitmap = memory.SelectObject(section);
            memory.SetStretchBltMode(COLORONCOLOR);
            CPalette* oldPalette = nullptr;
            if (GetProgramPalette() != nullptr) {
                oldPalette = memory.SelectPalette(GetProgramPalette(), FALSE);
                memory.RealizePalette();
            }
            CRgn clip;
            clip.CreateRectRgn(0, 0, w, h);
            memory.SelectClipRgn(&clip);
            const POINT o = dc->GetViewportOrg();
            // Offsetting the memory viewport by dest's corner makes the background drawn in page
            // coordinates land at 0,0 of the section, giving just the part under dest.
            memory.SetViewportOrg(o.x - dest.left, o.y - dest.top);
            PaintPageBackground(&memory);
            // GDI may batch drawing into the section; flushing before CopyBits writes the
            // section's bits directly ensures the background is already there.
            GdiFlush();
            bitmap->CopyBits(&composed, 0, 0, w, h, 0, 0, sourceSize.x, sourceSize.y,
                             CDIB::kPaletteIndex | pixmap->GetTransparentIndex());
            // Reset so that BitBlt reads the section from its own 0,0.
            memory.SetViewportOrg(0, 0);
            drawn = dc->BitBlt(dest.left, dest.top, w, h, &memory, 0, 0, SRCCOPY);
            if (oldBitmap != nullptr)
                memory.SelectObject(oldBitmap);
            if (oldPalette != nullptr)
                memory.SelectPalette(oldPalette, FALSE);
        }
    }
    dc->SetStretchBltMode(oldMode);
    return drawn;
}

// Clipping.

namespace {

// A copy of the region's shape.
bool CopyOf(const TRegion& region, CRgn& copy)
{
    return region.HasShape() && copy.CreateRectRgn(0, 0, 0, 0) && copy.CopyRgn(&region.GetRgn()) != ERROR;
}

}  // namespace

void TDrawingPort::SetClipRegion(const TRegion& region)
{
    // The copy is moved into device coordinates, which clip regions use, so the caller's region is
    // not changed; a region with no shape or a failed copy leaves the clip as it was.
    CRgn copy;
    if (dc == nullptr || !CopyOf(region, copy))
        return;
    LocalToDevice(copy);
    dc->SelectClipRgn(&copy);
}

void TDrawingPort::SetClipRect(const TRect& rect)
{
    SetClipRegion(TRegion(rect));
}

void TDrawingPort::ClipToRegion(const TRegion& region)
{
    CRgn copy;
    if (dc == nullptr || !CopyOf(region, copy))
        return;
    LocalToDevice(copy);
    // RGN_AND keeps only the part of the current clip inside the region.
    dc->SelectClipRgn(&copy, RGN_AND);
}

void TDrawingPort::ClipToRect(const TRect& rect)
{
    ClipToRegion(TRegion(rect));
}

void TDrawingPort::ExcludeRegion(const TRegion& region)
{
    CRgn copy;
    if (dc == nullptr || !CopyOf(region, copy))
        return;
    LocalToDevice(copy);
    // RGN_DIFF removes the region from the current clip.
    dc->SelectClipRgn(&copy, RGN_DIFF);
}

void TDrawingPort::ExcludeRect(const TRect& rect)
{
    ExcludeRegion(TRegion(rect));
}

// Coordinates.

void TDrawingPort::LocalToDevice(POINT* point)
{
    // With a context its full mapping is used; without one only the stored origin is added.
    if (dc != nullptr) {
        dc->LPtoDP(point);
    } else {
        point->x += origin.x;
        point->y += origin.y;
    }
}

void TDrawingPort::LocalToDevice(RECT* rect)
{
    if (dc != nullptr) {
        dc->LPtoDP(rect);
    } else {
        rect->left += origin.x, rect->right += origin.x;
        rect->top += origin.y, rect->bottom += origin.y;
    }
}

void TDrawingPort::DeviceToLocal(POINT* point)
{
    if (dc != nullptr) {
        dc->DPtoLP(point);
    } else {
        point->x -= origin.x;
        point->y -= origin.y;
    }
}

void TDrawingPort::DeviceToLocal(RECT* rect)
{
    if (dc != nullptr) {
        dc->DPtoLP(rect);
    } else {
        rect->left -= origin.x, rect->right -= origin.x;
        rect->top -= origin.y, rect->bottom -= origin.y;
    }
}

void TDrawingPort::LocalToDevice(TPoint& point)
{
    POINT p = {point.x, point.y};
    LocalToDevice(&p);
    point = TPoint(p.x, p.y);
}

void TDrawingPort::DeviceToLocal(TPoint& point)
{
    POINT p = {point.x, point.y};
    DeviceToLocal(&p);
    point = TPoint(p.x, p.y);
}

void TDrawingPort::LocalToDevice(TRect& rect)
{
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    LocalToDevice(&r);
    rect = TRect(r.left, r.top, r.right, r.bottom);
}

void TDrawingPort::DeviceToLocal(TRect& rect)
{
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    DeviceToLocal(&r);
    rect = TRect(r.left, r.top, r.right, r.bottom);
}

void TDrawingPort::LocalToDevice(CRgn& region)
{
    // Without a context the stored origin is used, as in the point and rectangle conversions.
    if (dc == nullptr) {
        region.OffsetRgn(origin.x, origin.y);
    } else if (dc->IsPrinting()) {
        // Printing contexts may scale: only the box survives.
        RECT box;
        region.GetRgnBox(&box);
        // Only the bounding box is converted, through the context's full mapping.
        dc->LPtoDP(&box);
        region.SetRectRgn(&box);
    } else {
        // A screen context is taken as unscaled, so only its viewport origin is applied.
        const POINT o = dc->GetViewportOrg();
        region.OffsetRgn(o.x, o.y);
    }
}

void TDrawingPort::DeviceToLocal(CRgn& region)
{
    if (dc == nullptr) {
        region.OffsetRgn(-origin.x, -origin.y);
    } else {
        // Printing contexts get no special case here: the region is only shifted back by the
        // viewport origin.
        const POINT o = dc->GetViewportOrg();
        region.OffsetRgn(-o.x, -o.y);
    }
}

void TDrawingPort::LocalToDevice(TRegion& region)
{
    // A region with no shape is left as it is.
    if (region.HasShape())
        LocalToDevice(region.GetRgn());
}

void TDrawingPort::DeviceToLocal(TRegion& region)
{
    if (region.HasShape())
        DeviceToLocal(region.GetRgn());
}
