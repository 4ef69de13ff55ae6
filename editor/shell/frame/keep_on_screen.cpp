/*
 * Moves a window rectangle so that part of it stays inside one screen's work area; its size is
 * never changed.
 */
#include "editor/shell/frame/keep_on_screen.h"

RECT KeepRectOnScreen(const RECT& rect, const RECT& work, int margin, int monitors) {
    if (monitors > 1)
        return rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    int left = rect.left;
    int top = rect.top;
    // Example: work left 0, margin 20, width 300. A rectangle ending at -50 moves to left -270, so
    // it ends at 30.
    if (rect.right - margin - 10 < work.left)
        left = work.left + margin + 10 - width;
    else if (work.right < rect.left + margin)
        left = work.right - margin;
    if (work.bottom < rect.top + margin)
        top = work.bottom - margin;
    else if (rect.top < work.top)
        top = work.top;
    return RECT{left, top, left + width, top + height};
}
