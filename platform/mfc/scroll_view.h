#pragma once
// Scrolling views: a window whose contents (its child windows and what it draws) are a larger
// area, of which the client area shows the part at the scroll position.

#include "platform/mfc/window.h"

enum : int { MM_TEXT_SCROLL = 1 };

class CScrollView : public CWnd {
public:
    // The whole area's size, and the steps of a page and of a line (0: a tenth and a hundredth).
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    SIZE GetTotalSize() const { return fTotal; }
    bool HasScrollSizes() const { return fTotal.cx > 0 || fTotal.cy > 0; }
    POINT GetScrollPosition() const { return fPosition; }
    // Moves the contents so that point is at the client area's top left, within the limits.
    void ScrollToPosition(POINT point);
    // The largest position on each axis: the total less the client area, never below 0.
    POINT GetScrollLimit() const;

protected:
    POINT fPosition{0, 0};
    SIZE fTotal{0, 0};
    SIZE fPage{0, 0};
    SIZE fLine{0, 0};
};
