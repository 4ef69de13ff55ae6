/*
 * Implements a scroll view that owns one child window of a known size, and a pane that paints a
 * status icon and label for a URL. SetChildRect sets the scroll range from the child's rectangle
 * and then calls CenterChild to place the child, and OnSize re-centres it each time the view is
 * resized. A left-button press enters a loop in OnLButtonDown that turns pointer moves into
 * DragScrollBy steps until the button is released or capture is lost. Focus and edit commands are
 * passed up to the parent chooser instead of being handled here.
 */
#include "site/window/chooser/easy_scroll.h"

#include <algorithm>

#include "platform/mfc/cursor.h"
#include "platform/win32/image_list.h"
#include "platform/win32/input.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/displays/status_icons.h"

namespace {
enum : UINT { kCopyCommand = 57634, kCutCommand = 57635, kPasteCommand = 57637, kSelectAllCommand = 40029 };
}

// The command range runs from copy to paste, so cut, which lies between them, reaches
// OnEditCommand too.
BEGIN_MESSAGE_MAP(CEasyScroll, CScrollView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_COMMAND_RANGE(kCopyCommand, kPasteCommand, OnEditCommand)
END_MESSAGE_MAP()

CEasyScroll::~CEasyScroll() {
    // A still-live window is destroyed before the owned child is deleted.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete fChild;
}

int CEasyScroll::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    // A 400 by 400 range holds until SetChildRect sets the child's own size.
    SetScrollSizes(MM_TEXT_SCROLL, SIZE{400, 400});
    return 0;
}

void CEasyScroll::SetChild(CWnd* child) {
    // The old child is deleted only when it differs, so passing the held child again does not free
    // it; passing null frees the old child and keeps the old width and height.
    if (child != fChild)
        delete fChild;
    fChild = child;
    if (fChild) {
        RECT rect;
        // The client rectangle has left and top at zero, so right and bottom are the child's width
        // and height.
        fChild->GetClientRect(&rect);
        fChildWidth = rect.right;
        fChildHeight = rect.bottom;
    }
}

void CEasyScroll::SetChildRect(const RECT& rect) {
    // An unchanged rectangle returns at once, so repeated calls neither rescroll nor move the
    // child.
    if (rect.left == fLastRect.left && rect.top == fLastRect.top && rect.right == fLastRect.right &&
        rect.bottom == fLastRect.bottom)
        return;
    fChildWidth = rect.right - rect.left;
    fChildHeight = rect.bottom - rect.top;
    SetScrollSizes(MM_TEXT_SCROLL, SIZE{fChildWidth, fChildHeight});
    RECT client;
    GetClientRect(&client);
    // When the child is wider than the view, a right edge that grew scrolls to the far right and a
    // left edge that moved left scrolls to the start: last {0,0,500,300}, new {0,0,700,300} and a
    // 400-wide client ask for x = 700.
    if (client.right < fChildWidth) {
        if (rect.right > fLastRect.right)
            ScrollToPosition(POINT{fChildWidth, GetScrollPosition().y});
        else if (rect.left < fLastRect.left)
            ScrollToPosition(POINT{0, GetScrollPosition().y});
    }
    CenterChild();
    // Recorded last, so the next call compares against this rectangle.
    fLastRect = rect;
}

void CEasyScroll::CenterChild() {
    if (!fChild || !fChild->GetSafeHwnd())
        return;
    // Scrolling to the origin first makes MoveWindow's coordinates relative to the unscrolled
    // contents; the saved position is restored afterwards.
    POINT saved = GetScrollPosition();
    ScrollToPosition(POINT{0, 0});
    RECT client;
    GetClientRect(&client);
    // A 600-wide client and a 400-wide child give x = 100; a child as wide as the client or wider
    // sits at 0.
    int x = client.right > fChildWidth ? (client.right - fChildWidth) / 2 : 0;
    int y = client.bottom > fChildHeight ? (client.bottom - fChildHeight) / 2 : 0;
    fChild->MoveWindow(x, y, fChildWidth, fChildHeight);
    ScrollToPosition(saved);
}

SIZE CEasyScroll::DragScrollBy(int dx, int dy) {
    RECT client;
    GetClientRect(&client);
    POINT position = GetScrollPosition(), limit = GetScrollLimit();
    auto step = [&](int delta, int at, int most, int childSize, int clientSize) {
        // A step that would pass either end is refused whole, not clipped: at 95 with limit 100, a
        // delta of 10 gives 0. An axis where the child fits, or any axis before scroll sizes are
        // set, never moves.
        if (!HasScrollSizes() || childSize <= clientSize || at + delta < 0 || at + delta > most)
            return 0;
        return delta;
    };
    SIZE moved{step(dx, position.x, limit.x, fChildWidth, client.right),
               step(dy, position.y, limit.y, fChildHeight, client.bottom)};
    if (moved.cx || moved.cy) {
        ScrollToPosition(POINT{position.x + moved.cx, position.y + moved.cy});
        // Repaints at once so the contents keep up with the pointer inside the drag loop.
        UpdateWindow();
    }
    return moved;
}

// Only validates the update region; the background comes from OnEraseBkgnd and the child paints
// itself.
void CEasyScroll::OnPaint() { CPaintDC dc(this); }

BOOL CEasyScroll::OnEraseBkgnd(CDC* dc) {
    RECT box;
    dc->GetClipBox(&box);
    // Returning TRUE keeps the default erase from painting over this fill.
    dc->FillSolidRect(&box, GetSysColor(COLOR_3DLIGHT));
    return TRUE;
}

void CEasyScroll::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    CenterChild();
}

void CEasyScroll::OnLButtonDown(UINT flags, POINT point) {
    // The contents follow the pointer while the button is held: a move to the left shows more
    // of the right.
    SetCapture();
    POINT last = point;
    // Polls the physical button while pumping messages; the loop ends when the button is up or
    // another window takes capture.
    while (GetAsyncKeyState(VK_LBUTTON) < 0 && GetCapture() == this) {
        AfxPumpMessages(10);
        POINT now;
        GetCursorPos(&now);
        ScreenToClient(&now);
        if (now.x != last.x || now.y != last.y)
            DragScrollBy(last.x - now.x, last.y - now.y);
        last = now;
    }
    // Capture is released only if this pane still holds it.
    if (GetCapture() == this)
        ReleaseCapture();
}

void CEasyScroll::OnSetFocus(CWnd*) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(CDisplayChooser::kFocusRequestMessage, 1, 1);
}

void CEasyScroll::OnEditCommand(UINT id) {
    auto* chooser = dynamic_cast<CDisplayChooser*>(GetParent());
    if (!chooser)
        return;
    // Cut maps to 0, copy to 1 and paste to 2; both flags are passed as false.
    int op = id == kCutCommand ? 0 : id == kCopyCommand ? 1 : 2;
    chooser->RouteEdit(op, false, false);
}

BEGIN_MESSAGE_MAP(CLinksPane, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CLinksPane::ShowURL(const TURLHandle& url) {
    // The shown URL is always replaced, the stored one only when the handle holds a URL, so
    // ShowStoredURL returns to the last real URL after an empty one.
    fShown = url;
    if (url.GetURL())
        fStored = url;
    Invalidate();
}

void CLinksPane::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    // An empty handle leaves the pane blank.
    if (!fShown.GetURL())
        return;
    CString label;
    int icon = GetStatusIcon(fShown, label);
    SIZE extent = dc.GetTextExtent(label.GetString(), label.GetLength());
    // The icon and label are centred as one block, the icon taking 20 pixels before the text: a
    // 300-wide client and a 100-wide label give x = 90 and text at 110.
    int x = (client.right - extent.cx - 20) / 2, y = (client.bottom - 16) / 2;
    GetStatusImageList()->Draw(&dc, icon, POINT{x, y}, ILD_NORMAL);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    // The text is centred vertically on the icon's 16-pixel row.
    dc.TextOut(x + 20, y + (16 - extent.cy) / 2, label.GetString(), label.GetLength());
}
