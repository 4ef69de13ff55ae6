/*
 * Keeps a scrolled view's document size, page and line steps, and current position. The position
 * is clamped between zero and the document size minus the client area, and any change scrolls the
 * window's pixels by the difference.
 */
#include "platform/mfc/scroll_view.h"

#include <algorithm>

void CScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line) {
    fTotal = total;
    // A zero page size becomes a tenth of the total: a total of 1000 by 500 gives a page of 100 by
    // 50. A zero line size likewise becomes a hundredth.
    fPage = page.cx || page.cy ? page : SIZE{total.cx / 10, total.cy / 10};
    fLine = line.cx || line.cy ? line : SIZE{total.cx / 100, total.cy / 100};
    POINT limit = GetScrollLimit();
    ScrollToPosition(POINT{std::min(fPosition.x, limit.x), std::min(fPosition.y, limit.y)});
}

POINT CScrollView::GetScrollLimit() const {
    RECT client;
    GetClientRect(&client);
    // Each limit is how far the document reaches past the client area, and never below zero: a
    // 1000 wide document in a 300 wide client gives 700.
    return POINT{std::max(0, int(fTotal.cx - client.right)), std::max(0, int(fTotal.cy - client.bottom))};
}

void CScrollView::ScrollToPosition(POINT point) {
    POINT limit = GetScrollLimit();
    point.x = std::clamp(int(point.x), 0, int(limit.x));
    point.y = std::clamp(int(point.y), 0, int(limit.y));
    // The deltas are old minus new, so moving the position from 0 to 10 gives dx = -10 and the
    // pixels move left.
    int dx = fPosition.x - point.x, dy = fPosition.y - point.y;
    fPosition = point;
    if ((dx || dy) && m_hWnd != nullptr)
        ScrollWindow(dx, dy);
}
