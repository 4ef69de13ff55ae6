/*
 * Implements the scrolling, painting and mouse routing of CHTMLView. ClampScroll keeps the scroll
 * position fScroll inside the content size fTotal less the client area, and it runs after each
 * size change, scroll request and window resize. OnPrepareDC and WindowToPort apply the same
 * offset, and when fCentre is set they centre content narrower than the window, so drawing and hit
 * points agree. WindowProc turns button, move and wheel messages into HandleMouseDown, tracker
 * calls, cursor adjustment and scrolls. The view owns its current tracker and deletes it when it
 * is replaced or tracking ends.
 */
#include "editor/shell/views/html_view.h"

#include <algorithm>

#include "editor/model/elements/tracker.h"
#include "editor/model/managers/appearance_bundle.h"
#include "editor/model/managers/root_manager.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/view_port.h"
#include "platform/mfc/frame.h"

namespace {

// A wheel notch scrolls three lines of this many pixels.
constexpr int kHtmlViewLine = 16;

}  // namespace

CHTMLView::CHTMLView() = default;

// The view owns fTracker, and deleting a null tracker does nothing.
CHTMLView::~CHTMLView() { delete fTracker; }

void CHTMLView::EnableScrollBars(bool enable) { fScrollBars = enable; }

void CHTMLView::GetDocumentExtent(TPoint& size) { size = TPoint(0, 0); }

void CHTMLView::SetDocumentSize(const TPoint& size) {
    fTotal = size;
    ClampScroll();
}

void CHTMLView::ScrollToOffset(int x, int y, int dx, int dy) { ScrollToPosition(TPoint(x + dx, y + dy)); }

int CHTMLView::DoKernelCommand(long, intptr_t) { return 0; }

void CHTMLView::SetTracker(TTracker* tracker) {
    // Passing in the current tracker again keeps it instead of deleting the object about to be
    // stored.
    if (tracker != fTracker)
        delete fTracker;
    fTracker = tracker;
}

void CHTMLView::ContinueTracking(UINT, int, int) {}

// Returns 1 when a tracker was ended and deleted, and 0 when no tracking was under way.
int CHTMLView::EndTracking(UINT, int, int) {
    if (fTracker == nullptr)
        return 0;
    delete fTracker;
    fTracker = nullptr;
    return 1;
}

CWnd* CHTMLView::GetPageFrame() const { return dynamic_cast<CFrameWnd*>(GetParent()); }

bool CHTMLView::GetPageBackground(TRGBColor& color) {
    TRootManager* root = GetRootManager();
    if (root == nullptr || root->GetAppearance() == nullptr)
        return false;
    color = root->GetAppearance()->fBackgroundColor;
    return true;
}

// Fills only the clip box with the page background. It returns 0 when there is no DC or no
// appearance, so the caller can tell that nothing was painted.
int CHTMLView::PaintOffscreen(CDC* dc) {
    TRGBColor color;
    if (dc == nullptr || !GetPageBackground(color))
        return 0;
    RECT box;
    dc->GetClipBox(&box);
    dc->FillSolidRect(&box, RGB(color.red, color.green, color.blue));
    return 1;
}

void CHTMLView::ClampScroll() {
    RECT client;
    GetClientRect(&client);
    // Example: content 800 wide in a client 600 wide allows x from 0 to 200; content narrower than
    // the client gives maxX 0, which pins x to 0.
    const int maxX = std::max(0, fTotal.x - int(client.right));
    const int maxY = std::max(0, fTotal.y - int(client.bottom));
    fScroll = TPoint(std::clamp(fScroll.x, 0, maxX), std::clamp(fScroll.y, 0, maxY));
}

void CHTMLView::ScrollToPosition(const TPoint& position) {
    const TPoint before = fScroll;
    fScroll = position;
    ClampScroll();
    // If clamping leaves the position unchanged, the tooltip call, the port update and the repaint
    // are all skipped.
    if (fScroll.x == before.x && fScroll.y == before.y)
        return;
    ToolTipShown();
    // The port converts outside its drawing passes by the origin of the last context it saw.
    if (TRootManager* root = GetRootManager())
        if (TDrawingPort* port = root->GetWindowPort())
            if (CDC* dc = GetDC()) {
                // Setting the viewport origin on the borrowed DC first lets the port take up the
                // new scroll offset from it.
                OnPrepareDC(dc);
                port->SetOriginFrom(dc);
                ReleaseDC(dc);
            }
    Invalidate(FALSE);
}

void CHTMLView::OnPrepareDC(CDC* dc) {
    if (dc == nullptr)
        return;
    POINT origin = {-fScroll.x, -fScroll.y};
    RECT client;
    GetClientRect(&client);
    // Example: content 400 wide in a client 600 wide gives origin.x 100, and the horizontal scroll
    // is ignored.
    if (fCentre && fTotal.x < client.right)
        origin.x = (client.right - fTotal.x) / 2;
    dc->SetViewportOrg(origin.x, origin.y);
}

TPoint CHTMLView::WindowToPort(const POINT& point) const {
    RECT client;
    GetClientRect(&client);
    // This is the inverse of OnPrepareDC. With 400 wide content in a 600 wide client, window x 150
    // maps to port x 50.
    const int left = fCentre && fTotal.x < client.right ? -(client.right - fTotal.x) / 2 : fScroll.x;
    return TPoint(point.x + left, point.y + fScroll.y);
}

DWORD CHTMLView::DropEffectOfCode(int code) {
    switch (code) {
    // The desktop's copy effect is bit 1 and its move effect is bit 2, so codes 1 and 2 swap.
    case 1: return 2;      // move
    case 2: return 1;      // copy
    case 3: return 1 | 2;  // copy or move
    default: return 0;
    }
}

LRESULT CHTMLView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Default runs the window's standard handling first. A double-click message reaches
        // HandleMouseDown with a click count of 2.
        Default();
        HandleMouseDown(UINT(wParam), point.x, point.y, message == WM_LBUTTONDBLCLK ? 2 : 1);
        return 0;
    case WM_LBUTTONUP:
        Default();
        if (fTracker != nullptr)
            EndTracking(UINT(wParam), point.x, point.y);
        return 0;
    case WM_MOUSEMOVE:
        Default();
        // Tracking continues only while the left button is held.
        if (wParam & MK_LBUTTON)
            ContinueTracking(UINT(wParam), point.x, point.y);
        if (TRootManager* root = GetRootManager(); root != nullptr && root->GetWindowPort() != nullptr)
            root->AdjustCursor(WindowToPort(point));
        return 0;
    case WM_RBUTTONDOWN:
        Default();
        HandleContextClick(UINT(wParam), point.x, point.y, 1);
        return 0;
    case WM_MOUSEWHEEL: {
        // Example: one forward notch (delta 120) gives notches 1 and scrolls up 48 pixels. A delta
        // of less than one notch truncates to zero and does not scroll.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        ScrollToPosition(TPoint(fScroll.x, fScroll.y - notches * 3 * kHtmlViewLine));
        return 0;
    }
    case WM_SIZE: {
        // The base handler runs first so that the client rectangle ClampScroll reads already has
        // the new size.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ClampScroll();
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
