#pragma once
// What the window ports ask of the window they draw into when it is one of the program's HTML
// views: its content size and scroll sizes, its page background, and scrolling. The shell's
// views implement it beside their CWnd; a port finds it on its window by dynamic_cast.

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"

class CDC;

class MPortView {
public:
    // The size of what the view shows: the root manager's bounds, (0, 0) for a view without.
    virtual void GetContentSize(TPoint& size) = 0;
    // The view's scroll sizes become size.
    virtual void SetContentSize(const TPoint& size) = 0;
    // The page background colour of the view's root manager; false when it has none.
    virtual bool GetPageBackground(TRGBColor& color) = 0;
    // Paints the page background into the context over its clip box; 0 when it cannot.
    virtual int PaintOffscreen(CDC* dc) = 0;
    // Whether the view scrolls as a scroll view; the scroll operations below serve only then.
    virtual bool IsScrollView() = 0;
    // The total scroll size.
    virtual void GetTotalSize(TPoint& size) = 0;
    // Scrolls so that the local point lies at the client area's top-left corner.
    virtual void ScrollToPosition(const TPoint& position) = 0;
    // Prepares a context for drawing at the current scroll position (its viewport origin).
    virtual void OnPrepareDC(CDC* dc) = 0;

protected:
    ~MPortView() = default;
};
