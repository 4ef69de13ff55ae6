#pragma once
// The concrete drawing ports: TViewPort draws into a window (and knows how to invalidate,
// scroll and convert between local, client and screen coordinates), TDragViewPort can repaint
// the page background under a region by itself, and TOffscreenPort draws into a memory bitmap
// made for an on-screen port and copies it to the screen in one blit.

#include "editor/foundation/drawing/drawing_port.h"

class CBitmap;
class CPalette;
class CWnd;
class MPortView;
class TModifierState;

class TMousePort : public TDrawingPort {
public:
    // The mouse position in screen coordinates here; the window ports answer local ones.
    virtual void GetMouseLocation(TPoint& point);
    // Whether the button of the event (the primary one for NULL or the left-button bit, the
    // secondary one for the right-button bit) is held now; false for any other event.
    int StillDown(const TModifierState* event);
};

class TViewPort : public TMousePort {
public:
    explicit TViewPort(CWnd* window);

    // A NULL context means the window's own: taken at depth 0 and given back at the end.
    void BeginDrawing(CDC* dc) override;
    void EndDrawing() override;
    void GetPortSize(TPoint& size) override;
    void SetPortSize(const TPoint& size) override;
    void GetVisibleRect(TRect& rect) override;
    // Both throw long 1 without a window and do nothing while printing.
    void InvalidateRegion(const TRegion& region) override;
    void InvalidateRect(const TRect& rect) override;
    int IsOffscreen() override;
    int IsActive() override;
    void ScreenToLocal(TRect& rect) override;
    void ScreenToLocal(TPoint& point) override;
    void LocalToScreen(TRect& rect) override;
    void LocalToScreen(TPoint& point) override;
    COLORREF GetXorColor(const TRGBColor& color) override;
    void GetMouseLocation(TPoint& point) override;

    void SetPageRect(const TRect& rect) { pageRect = rect; }
    CWnd* GetWindow() const { return window; }
    // Scrolls the least that shows the rectangle (or puts the point at the top-left corner);
    // answers 0 when nothing had to scroll.
    int ScrollIntoView(const TRect& target, int isPoint);
    // Scrolls towards a point outside the visible area while a drag follows the mouse.
    void AutoScroll(const TPoint& point);
    // As LocalToScreen, outside a drawing pass as well.
    void LocalToScreenNow(TPoint& point);
    void LocalToScreenNow(TRect& rect);

    // The window as an HTML view, NULL when it is none.
    MPortView* GetView() const;

protected:
    // The window paints the page background (an HTML view's painter; nothing otherwise).
    void PaintPageBackground(CDC* memory) override;
    // The client rectangle in local coordinates.
    TRect GetLocalClientRect();

    TRect pageRect = TRect(0, 0, 0, 0);
    CWnd* window;
};

class TDragViewPort : public TViewPort {
public:
    explicit TDragViewPort(CWnd* window) : TViewPort(window) {}

    // The window paints the page background under the region.
    int EraseRegion(const TRegion& region) override;
    int EraseRect(const TRect& rect) override;
    virtual void NoOpViewHook() {}
};

class TOffscreenPort : public TDrawingPort {
public:
    // area is in the screen port's local coordinates; an empty one means the screen context's
    // whole clip box. With wholeClip the area is limited to that clip box. Without a screen
    // port, or when the bitmap cannot be made, the port has no context and draws nothing.
    TOffscreenPort(TDrawingPort* screenPort, const TRect& area, int wholeClip);
    ~TOffscreenPort() override;

    void BeginDrawing(CDC* ignored) override;
    void EndDrawing() override;
    void GetPortSize(TPoint& size) override;
    void SetPortSize(const TPoint& size) override;
    void GetVisibleRect(TRect& rect) override;
    void InvalidateRegion(const TRegion& region) override;
    void InvalidateRect(const TRect& rect) override;
    int IsOffscreen() override;
    int IsActive() override;
    int EraseRegion(const TRegion& region) override;
    int EraseRect(const TRect& rect) override;
    // The bitmap masks a transparent index itself: no composition over the background.
    int DrawPixmap(TPixmap* pixmap, const TPoint& sourceSize, const TRect& dest) override;
    COLORREF GetXorColor(const TRGBColor& color) override;
    int IsPrinting() override;
    // A frame 1 pixel wide.
    virtual int DrawRegion(const TRegion& region, int frameOnly) { return DrawRegion(region, frameOnly, 1); }
    using TDrawingPort::DrawRegion;

    // Copies the bitmap's source rectangle onto the screen context's dest; 0 without either
    // context.
    int CopyToScreen(const TRect& source, const TRect& dest);

private:
    // Undoes a construction that failed half way: the port has no context.
    void DropContext();

    TDrawingPort* screenPort;
    CPalette* oldPalette = nullptr;
    CBitmap* bitmap = nullptr;
    CBitmap* oldBitmap = nullptr;
    CDC* screenDC = nullptr;
    COLORREF xorBackground = 0;
};

// Lends a port's device context for a conversion: the port's own when it has one, else the
// context of its window, which the guard gives back when it goes.
class TPortDCGuard {
public:
    explicit TPortDCGuard(TViewPort* port);
    ~TPortDCGuard();
    TPortDCGuard(const TPortDCGuard&) = delete;
    TPortDCGuard& operator=(const TPortDCGuard&) = delete;

    CDC* GetDC() const { return dc; }

private:
    TViewPort* port;
    CDC* dc;
    bool fetched;
};
