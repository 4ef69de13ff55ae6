#pragma once
// CHTMLView, the base of every window that shows an element tree: it scrolls (its content
// size is its root manager's, and a view narrower than the window may be centred), hands
// presses, moves and releases to the current mouse tracker and adjusts the cursor over its
// tree, and takes drags and drops of the desktop for its root manager's drag handler.

#include <cstdint>
#include <memory>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/port_view.h"
#include "platform/mfc/window.h"

class TCommandProcessor;
class TCommandContext;
class TDragInfo;
class TRootManager;
class TTracker;

class CHTMLView : public CWnd, public MPortView {
public:
    CHTMLView();
    ~CHTMLView() override;

    // Scroll bars stay hidden unless enabled; a view without them still scrolls by wheel and
    // keys. centre: content narrower than the window is centred horizontally.
    virtual void EnableScrollBars(bool enable);
    void SetCentring(bool centre) { fCentre = centre; }

    // The view's slots, in their order.
    virtual void GetDocumentExtent(TPoint& size);
    virtual void SetDocumentSize(const TPoint& size);
    virtual void ScrollToOffset(int x, int y, int dx, int dy);
    virtual TRootManager* GetRootManager() { return nullptr; }
    // 1 when a command was posted.
    virtual int DoKernelCommand(long code, intptr_t argument);
    virtual TCommandProcessor* GetCommandProcessor() { return nullptr; }
    virtual TCommandContext* GetCommandContext() { return nullptr; }
    // Takes the tracker as the current one.
    virtual void SetTracker(TTracker* tracker);
    virtual void HandleMouseDown(UINT flags, int x, int y, int clickCount) {}
    virtual void HandleContextClick(UINT flags, int x, int y, int clickCount) {}
    virtual void ContinueTracking(UINT flags, int x, int y);
    virtual int EndTracking(UINT flags, int x, int y);
    // The frame around the view (a page window's frame), or null.
    virtual CWnd* GetPageFrame() const;
    // Called before mouse handling and scrolling.
    virtual void ToolTipShown() {}

    // What the window ports ask of the view.
    void GetContentSize(TPoint& size) override { GetDocumentExtent(size); }
    void SetContentSize(const TPoint& size) override { SetDocumentSize(size); }
    bool GetPageBackground(TRGBColor& color) override;
    int PaintOffscreen(CDC* dc) override;
    bool IsScrollView() override { return true; }
    void GetTotalSize(TPoint& size) override { size = fTotal; }
    void ScrollToPosition(const TPoint& position) override;
    void OnPrepareDC(CDC* dc) override;

    TPoint GetScrollPosition() const { return fScroll; }
    bool GetScrollBarsEnabled() const { return fScrollBars; }
    // A window point in the root's port coordinates, and back.
    TPoint WindowToPort(const POINT& point) const;
    // The drop effect code of the root manager's drag handler (0 none, 1 move, 2 copy, 3 both)
    // turned into the desktop's effect bits.
    static DWORD DropEffectOfCode(int code);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Keeps the scroll position inside the content after a size change.
    void ClampScroll();

    TTracker* fTracker = nullptr;
    bool fScrollBars = false;
    bool fCentre = false;
    TPoint fScroll = TPoint(0, 0);
    TPoint fTotal = TPoint(0, 0);
};
