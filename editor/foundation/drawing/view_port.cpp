/*
 * Implements the window, drag and offscreen drawing ports on top of TDrawingPort. TViewPort keeps
 * a nesting depth so that only the outermost BeginDrawing takes the window's context and only the
 * matching EndDrawing gives it back. Its conversions run between screen, client and local
 * coordinates through the window and the port's origin, and it scrolls through the view when that
 * is a scroll view, else through the window. TOffscreenPort borrows the screen port's context,
 * builds a compatible memory context and bitmap mapped to the same local coordinates, and forwards
 * invalidation and visibility queries to the screen port until CopyToScreen blits the result back.
 */
#include "editor/foundation/drawing/view_port.h"

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/drawing/port_view.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "platform/win32/input.h"

namespace {

// The value GetXorColor answers when a colour has too little contrast with the background.
constexpr COLORREF kPaletteWhite = 0x2FFFFFF;
// Scrolling left leaves this much room beside what is brought into view.
constexpr int32_t kLeftScrollMargin = 5;

TRect ToTRect(const RECT& rect) { return TRect(rect.left, rect.top, rect.right, rect.bottom); }

RECT ToRECT(const TRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// A rectangle converted corner by corner.
template <typename F>
void ConvertCorners(TRect& rect, F convert)
{
    TPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    convert(topLeft);
    convert(bottomRight);
    // The corners are converted as they come and the rectangle is not normalized afterwards.
    rect = TRect(topLeft, bottomRight);
}

void Normalize(RECT& rect)
{
    TRect normal = ToTRect(rect);
    normal.Normalize();
    rect = ToRECT(normal);
}

}  // namespace

// TMousePort

void TMousePort::GetMouseLocation(TPoint& point)
{
    POINT at;
    GetCursorPos(&at);
    point = TPoint(at.x, at.y);
}

int TMousePort::StillDown(const TModifierState* event)
{
    // GetAsyncKeyState reports physical buttons, so with swapped buttons the logical left button
    // is VK_RBUTTON.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    int key;
    if (event == nullptr || (event->modifiers & TModifierState::kLeftButton))
        key = swapped ? VK_RBUTTON : VK_LBUTTON;
    else if (event->modifiers & TModifierState::kRightButton)
        key = swapped ? VK_LBUTTON : VK_RBUTTON;
    else
        return 0;
    // The high bit is set while the button is down at the moment of the call.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// TViewPort

TViewPort::TViewPort(CWnd* inWindow) : window(inWindow) {}

MPortView* TViewPort::GetView() const
{
    // Null when the window is not an MPortView.
    return dynamic_cast<MPortView*>(window);
}

void TViewPort::BeginDrawing(CDC* inDC)
{
    if (inDC != nullptr) {
        TDrawingPort::BeginDrawing(inDC);
        return;
    }
    // Nested calls at depth above 0 reuse the context already taken; dcSupplied 0 tells EndDrawing
    // that this port must release it.
    if (drawDepth == 0 && window != nullptr) {
        // The window's own context, continuing the scroll offset of the last context seen; no
        // state is saved for a context the port takes itself.
        dc = window->GetDC();
        dcSupplied = 0;
        if (dc != nullptr) {
            dc->SetViewportOrg(origin.x, origin.y);
            dc->SetBkMode(TRANSPARENT);
        }
    }
    // The palette is selected and the depth counted on every call, even when no context could be
    // had.
    SelectProgramPalette();
    drawDepth++;
}

void TViewPort::EndDrawing()
{
    if (dcSupplied) {
        TDrawingPort::EndDrawing();
        return;
    }
    // Only the outermost EndDrawing resets the drawing objects and releases the context, before
    // the context is returned to the window.
    if (drawDepth == 1 && dc != nullptr) {
        ResetDrawingObjects();
        window->ReleaseDC(dc);
        dc = nullptr;
    }
    // The check keeps an unmatched EndDrawing from driving the depth below 0.
    if (drawDepth > 0)
        drawDepth--;
}

void TViewPort::GetPortSize(TPoint& size)
{
    TPoint content(0, 0);
    if (MPortView* view = GetView())
        view->GetContentSize(content);
    TPoint visible(0, 0);
    if (IsPrinting()) {
        visible = TPoint(pageRect.GetWidth(), pageRect.GetHeight());
    } else if (window != nullptr) {
        RECT client;
        window->GetClientRect(&client);
        visible = TPoint(client.right - client.left, client.bottom - client.top);
    }
    // Each axis takes the larger of content and visible size: content 800 by 300 in a 600 by 400
    // client gives 800 by 400.
    size = TPoint(content.x > visible.x ? content.x : visible.x, content.y > visible.y ? content.y : visible.y);
}

void TViewPort::SetPortSize(const TPoint& size)
{
    if (MPortView* view = GetView())
        view->SetContentSize(size);
}

TRect TViewPort::GetLocalClientRect()
{
    RECT client = {0, 0, 0, 0};
    if (window != nullptr)
        window->GetClientRect(&client);
    // Without a window the rectangle is empty before conversion.
    DeviceToLocal(&client);
    return ToTRect(client);
}

void TViewPort::GetVisibleRect(TRect& rect)
{
    rect = IsPrinting() ? pageRect : GetLocalClientRect();
}

void TViewPort::InvalidateRect(const TRect& rect)
{
    if (window == nullptr)
        throw kThrownMissingOrBadState;
    if (IsPrinting())
        return;
    // Only the part inside the client area is invalidated, and an empty overlap costs no call.
    TRect area = GetLocalClientRect();
    area.Intersect(rect);
    if (area.IsEmpty())
        return;
    // InvalidateRect on the window wants client coordinates, so the local rectangle goes back
    // through the origin; TRUE asks for the background to be erased.
    RECT device = ToRECT(area);
    LocalToDevice(&device);
    window->InvalidateRect(&device, TRUE);
}

void TViewPort::InvalidateRegion(const TRegion& region)
{
    if (window == nullptr)
        throw kThrownMissingOrBadState;
    if (IsPrinting() || !region.HasShape())
        return;
    TRegion area(GetLocalClientRect());
    area.Intersect(region);
    if (area.IsEmpty())
        return;
    // The region is converted in place before being handed to the window.
    LocalToDevice(area.GetRgn());
    window->InvalidateRgn(&area.GetRgn(), TRUE);
}

int TViewPort::IsOffscreen()
{
    return 0;
}

int TViewPort::IsActive()
{
    CWnd* main = AfxGetMainWnd();
    return GetActiveWindow() == (main ? main->m_hWnd : nullptr);
}

void TViewPort::ScreenToLocal(TPoint& point)
{
    POINT at = {point.x, point.y};
    if (window != nullptr)
        window->ScreenToClient(&at);
    // Without a window only the device-to-local step is applied.
    DeviceToLocal(&at);
    point = TPoint(at.x, at.y);
}

void TViewPort::ScreenToLocal(TRect& rect)
{
    ConvertCorners(rect, [this](TPoint& point) { ScreenToLocal(point); });
}

void TViewPort::LocalToScreen(TPoint& point)
{
    POINT at = {point.x, point.y};
    LocalToDevice(&at);
    if (window != nullptr)
        window->ClientToScreen(&at);
    point = TPoint(at.x, at.y);
}

void TViewPort::LocalToScreen(TRect& rect)
{
    ConvertCorners(rect, [this](TPoint& point) { LocalToScreen(point); });
}

COLORREF TViewPort::GetXorColor(const TRGBColor& color)
{
    TRGBColor background;
    if (MPortView* view = GetView(); view != nullptr && view->GetPageBackground(background))
        return XorColorOver(color, background.GetPaletteRGB());
    return TDrawingPort::GetXorColor(color);
}

void TViewPort::GetMouseLocation(TPoint& point)
{
    POINT at;
    GetCursorPos(&at);
    if (window != nullptr)
        window->ScreenToClient(&at);
    // Unlike TMousePort, the answer is in local coordinates.
    DeviceToLocal(&at);
    point = TPoint(at.x, at.y);
}

void TViewPort::PaintPageBackground(CDC* memory)
{
    if (MPortView* view = GetView())
        view->PaintOffscreen(memory);
}

int TViewPort::ScrollIntoView(const TRect& target, int isPoint)
{
    const TRect visible = GetLocalClientRect();
    int32_t dx = 0, dy = 0;
    if (isPoint) {
        dx = target.left - visible.left;
        dy = target.top - visible.top;
    } else {
        // For one axis: when the target starts before the visible range, the larger of the two
        // differences; when it ends past it, the smaller. Visible 100 to 300 and target 250 to 350
        // give differences 150 and 50, so 50, which brings the target's end to the visible end.
        auto axis = [](int32_t low, int32_t high, int32_t visibleLow, int32_t visibleHigh) -> int32_t {
            const int32_t a = low - visibleLow, b = high - visibleHigh;
            if (low < visibleLow)
                return a > b ? a : b;
            if (high > visibleHigh)
                return a < b ? a : b;
            return 0;
        };
        dx = axis(target.left, target.right, visible.left, visible.right);
        dy = axis(target.top, target.bottom, visible.top, visible.bottom);
    }
    if (dx == 0 && dy == 0)
        return 0;
    // Leftward or upward-left scrolls get the margin: a dx of -50 becomes -55.
    if (dx < 0)
        dx -= kLeftScrollMargin;
    MPortView* view = GetView();
    if (view != nullptr && view->IsScrollView()) {
        TPoint total;
        view->GetTotalSize(total);
        // Vertical scrolling is dropped when the whole content is shorter than the visible height.
        if (total.y < visible.GetHeight())
            dy = 0;
        view->ScrollToPosition(TPoint(visible.left + dx, visible.top + dy));
    } else if (window != nullptr) {
        window->ScrollWindow(dx, dy);
    }
    // The newly exposed area is painted at once rather than on the next paint message.
    if (window != nullptr)
        window->UpdateWindow();
    return 1;
}

void TViewPort::AutoScroll(const TPoint& point)
{
    const TRect visible = GetLocalClientRect();
    // The right and bottom edges are exclusive: with visible.right 500, x 520 gives dx 20 and x
    // 500 gives 0.
    const int32_t dx = point.x < visible.left ? point.x - visible.left : point.x >= visible.right ? point.x - visible.right : 0;
    const int32_t dy = point.y < visible.top ? point.y - visible.top : point.y >= visible.bottom ? point.y - visible.bottom : 0;
    if (dx == 0 && dy == 0)
        return;
    MPortView* view = GetView();
    if (view != nullptr && view->IsScrollView()) {
        view->ScrollToPosition(TPoint(visible.left + dx, visible.top + dy));
        // During a drawing pass the context is prepared again for the new scroll position and its
        // origin taken back, so later local coordinates still land where they should.
        if (dc != nullptr) {
            view->OnPrepareDC(dc);
            SetOriginFrom(dc);
        }
    } else if (window != nullptr) {
        window->ScrollWindow(dx, dy);
    }
    if (window != nullptr)
        window->UpdateWindow();
}

void TViewPort::LocalToScreenNow(TPoint& point)
{
    // The guard supplies a context even outside a drawing pass, so LPtoDP sees the port's origin;
    // with no context the point is passed on as it is.
    TPortDCGuard guard(this);
    POINT at = {point.x, point.y};
    if (guard.GetDC() != nullptr)
        guard.GetDC()->LPtoDP(&at);
    if (window != nullptr)
        window->ClientToScreen(&at);
    point = TPoint(at.x, at.y);
}

void TViewPort::LocalToScreenNow(TRect& rect)
{
    ConvertCorners(rect, [this](TPoint& point) { LocalToScreenNow(point); });
}

// TDragViewPort

int TDragViewPort::EraseRegion(const TRegion& region)
{
    // The window repaints the page background into the port's current context, limited to the
    // region; the answer is always 1.
    TClipState guard(this);
    ClipToRegion(region);
    PaintPageBackground(dc);
    return 1;
}

int TDragViewPort::EraseRect(const TRect& rect)
{
    TClipState guard(this);
    ClipToRect(rect);
    PaintPageBackground(dc);
    return 1;
}

// TPortDCGuard

TPortDCGuard::TPortDCGuard(TViewPort* inPort) : port(inPort), dc(inPort->GetDC()), fetched(false)
{
    // A context is fetched only when the port has none and a window exists; fetched records that
    // this guard must give it back.
    if (dc == nullptr && port->GetWindow() != nullptr) {
        dc = port->GetWindow()->GetDC();
        fetched = dc != nullptr;
        // The borrowed context gets the port's origin so that LPtoDP matches the port's local
        // coordinates.
        if (fetched)
            dc->SetViewportOrg(port->GetOrigin().x, port->GetOrigin().y);
    }
}

TPortDCGuard::~TPortDCGuard()
{
    if (fetched)
        port->GetWindow()->ReleaseDC(dc);
}

// TOffscreenPort

TOffscreenPort::TOffscreenPort(TDrawingPort* inScreenPort, const TRect& area, int wholeClip) : screenPort(inScreenPort)
{
    if (screenPort == nullptr)
        return;
    // The page background recovered from the screen port's XOR colour of white (or of red,
    // when white lies too close to it).
    COLORREF a = screenPort->GetXorColor(TRGBColor::kWhite);
    a = a == kPaletteWhite ? screenPort->GetXorColor(TRGBColor::kRed) ^ 0xFF : a ^ 0xFFFFFF;
    xorBackground = a | 0x2000000;

    // The screen context is borrowed: DropContext and the destructor never delete it.
    screenDC = screenPort->GetDC();
    if (screenDC == nullptr)
        return;
    dc = new CDC;
    if (!dc->CreateCompatibleDC(screenDC)) {
        DropContext();
        return;
    }
    RECT clip;
    screenDC->GetClipBox(&clip);
    // The clip box is in logical units; it is moved to device units only when not printing.
    if (!screenDC->IsPrinting())
        screenDC->LPtoDP(&clip);
    Normalize(clip);
    RECT want = ToRECT(area);
    screenDC->LPtoDP(&want);
    // Normalizing keeps left below right and top below bottom after the mapping.
    Normalize(want);
    if (ToTRect(want).IsEmpty())
        want = clip;
    TRect covered = ToTRect(want);
    if (wholeClip)
        covered.Intersect(ToTRect(clip));
    // The bitmap is at least 1 pixel on each side, so an empty overlap still yields a bitmap that
    // can be made.
    if (covered.GetWidth() <= 0)
        covered.right = covered.left + 1;
    if (covered.GetHeight() <= 0)
        covered.bottom = covered.top + 1;

    // Local coordinates stay the screen port's; the bitmap's first pixel is the area's corner.
    const POINT screenOrigin = screenDC->GetViewportOrg();
    // The memory context's origin is shifted by the area's corner: a screen origin of (0, -200)
    // and a corner of (50, 30) give (-50, -230), so the local point shown at device (50, 30) on
    // screen lands on bitmap pixel (0, 0).
    dc->SetViewportOrg(screenOrigin.x - covered.left, screenOrigin.y - covered.top);
    if (CDIBPal* palette = GetProgramPalette()) {
        oldPalette = dc->SelectPalette(palette, FALSE);
        dc->RealizePalette();
    }
    bitmap = new CBitmap;
    // The bitmap is made compatible with the screen context, since a fresh memory context only
    // holds a monochrome bitmap.
    if (!bitmap->CreateCompatibleBitmap(screenDC, covered.GetWidth(), covered.GetHeight())) {
        DropContext();
        return;
    }
    oldBitmap = dc->SelectObject(bitmap);
    // A null previous bitmap means the selection failed, and the port is left without a context.
    if (oldBitmap == nullptr)
        DropContext();
}

void TOffscreenPort::DropContext()
{
    // Old objects go back into the memory context before the bitmap and context are deleted; the
    // pointers are cleared so later calls find nothing left to undo.
    if (dc != nullptr) {
        if (oldBitmap != nullptr)
            dc->SelectObject(oldBitmap);
        if (oldPalette != nullptr)
            dc->SelectPalette(oldPalette, FALSE);
    }
    delete bitmap;
    delete dc;
    bitmap = nullptr;
    oldBitmap = nullptr;
    oldPalette = nullptr;
    dc = nullptr;
}

TOffscreenPort::~TOffscreenPort()
{
    DropContext();
}

void TOffscreenPort::BeginDrawing(CDC*)
{
    // The argument is ignored: the port always draws into its own memory context, prepared only at
    // the outermost call.
    if (drawDepth == 0) {
        dcSupplied = 1;
        if (dc != nullptr) {
            dc->SetBkMode(TRANSPARENT);
            SetOriginFrom(dc);
        }
        SaveState();
    }
    drawDepth++;
}

void TOffscreenPort::EndDrawing()
{
    // Only the outermost EndDrawing resets the drawing objects and restores the saved state.
    if (drawDepth == 1) {
        ResetDrawingObjects();
        SetOriginFrom(dc);
        RestoreState();
        dcSupplied = 0;
    }
    if (drawDepth > 0)
        drawDepth--;
}

// The offscreen port has no size of its own; the argument is left untouched.
void TOffscreenPort::GetPortSize(TPoint&) {}

void TOffscreenPort::SetPortSize(const TPoint&) {}

void TOffscreenPort::GetVisibleRect(TRect& rect)
{
    // Visibility and invalidation go to the screen port, and nothing happens without one.
    if (screenPort != nullptr)
        screenPort->GetVisibleRect(rect);
}

void TOffscreenPort::InvalidateRegion(const TRegion& region)
{
    if (screenPort != nullptr)
        screenPort->InvalidateRegion(region);
}

void TOffscreenPort::InvalidateRect(const TRect& rect)
{
    if (screenPort != nullptr)
        screenPort->InvalidateRect(rect);
}

int TOffscreenPort::IsOffscreen()
{
    return 1;
}

int TOffscreenPort::IsActive()
{
    return screenPort != nullptr && screenPort->IsActive();
}

int TOffscreenPort::EraseRegion(const TRegion& region)
{
    // Only a window port's view can paint the background into the bitmap; for other screen ports
    // the erase goes to the screen port itself, and without one the answer is 0.
    TViewPort* windowPort = dynamic_cast<TViewPort*>(screenPort);
    if (windowPort == nullptr)
        return screenPort != nullptr ? screenPort->EraseRegion(region) : 0;
    TClipState guard(this);
    ClipToRegion(region);
    if (MPortView* view = windowPort->GetView())
        view->PaintOffscreen(dc);
    return 1;
}

int TOffscreenPort::EraseRect(const TRect& rect)
{
    TViewPort* windowPort = dynamic_cast<TViewPort*>(screenPort);
    if (windowPort == nullptr)
        return screenPort != nullptr ? screenPort->EraseRect(rect) : 0;
    TClipState guard(this);
    ClipToRect(rect);
    if (MPortView* view = windowPort->GetView())
        view->PaintOffscreen(dc);
    return 1;
}

int TOffscreenPort::DrawPixmap(TPixmap* pixmap, const TPoint& sourceSize, const TRect& dest)
{
    if (!drawingEnabled || dc == nullptr || pixmap == nullptr || pixmap->GetBitmap() == nullptr)
        return 0;
    // Batched GDI calls are flushed so that earlier drawing into the bitmap is complete before the
    // pixmap is drawn over it.
    GdiFlush();
    // COLORONCOLOR drops stretched pixels instead of blending them, and the previous mode is put
    // back afterwards.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    const uint32_t transparent =
        pixmap->IsTransparent() ? CDIB::kPaletteIndex | pixmap->GetTransparentIndex() : CDIB::kNoTransparency;
    const int drawn = pixmap->GetBitmap()->Draw(dc, dest.left, dest.top, dest.GetWidth(), dest.GetHeight(), 0, 0,
                                                sourceSize.x, sourceSize.y, transparent, DIB_RGB_COLORS);
    dc->SetStretchBltMode(oldMode);
    return drawn;
}

COLORREF TOffscreenPort::GetXorColor(const TRGBColor& color)
{
    // The background worked out in the constructor stands in for the page the screen port would
    // have shown.
    return XorColorOver(color, xorBackground);
}

int TOffscreenPort::IsPrinting()
{
    return screenDC != nullptr && screenDC->IsPrinting();
}

int TOffscreenPort::CopyToScreen(const TRect& source, const TRect& dest)
{
    // Both rectangles are logical coordinates of their contexts; with the origin set in the
    // constructor and a mapping that only translates, equal source and dest copy the bitmap back
    // where it was taken from.
    if (dc == nullptr || screenDC == nullptr)
        return 0;
    CPalette* previous = nullptr;
    if (CDIBPal* palette = GetProgramPalette()) {
        previous = screenDC->SelectPalette(palette, FALSE);
        screenDC->RealizePalette();
    }
    const int oldMode = screenDC->SetStretchBltMode(COLORONCOLOR);
    const int copied = screenDC->StretchBlt(dest.left, dest.top, dest.GetWidth(), dest.GetHeight(), dc, source.left,
                                            source.top, source.GetWidth(), source.GetHeight(), SRCCOPY);
    screenDC->SetStretchBltMode(oldMode);
    // The screen context's palette is put back only when one was swapped in.
    if (previous != nullptr)
        screenDC->SelectPalette(previous, FALSE);
    return copied;
}
