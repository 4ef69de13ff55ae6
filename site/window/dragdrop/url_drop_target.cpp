/*
 * Drop targets for the site displays. The image-list target keeps the drag feedback shown while a
 * drag crosses a window, and scrolls a display whose edge the point reaches. The URL target turns
 * the dragged data and the URL under the point into an effect, and on drop into a move, a copy or
 * a link repair. The list target maps points to rows and redraws the highlighted row. OnDragEnter
 * and OnDragOver show or move the feedback and then ask the virtual ComputeEffect; OnDragLeave and
 * OnDrop hide it and clear the highlight. One chooser for right-button drops is shared by every
 * URL target.
 */
#include "site/window/dragdrop/url_drop_target.h"

#include <time.h>

#include "platform/win32/input.h"
#include "site/Kernel/site_url.h"
#include "site/window/displays/url_list_ctrl.h"
#include "site/window/dragdrop/url_data_source.h"
#include "site/window/displays/edit_support.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_session.h"

namespace {

// The answers a right-button chooser gives; any other answer, such as NoChoice's 0, makes the drop
// do nothing.
enum { kMoveCommand = 40240, kCopyCommand = 40241 };
// Times are in 100-nanosecond units, as DropNow returns them: 500000 units are 50 ms.
constexpr uint64_t kScrollStep = 500000;      // 50 ms
// Arming sets fLastScroll 5000000 units (500 ms) ahead, and the step check adds 50 ms more, so the
// first scroll comes about 550 ms after the point reaches an edge.
constexpr uint64_t kScrollDelay = 5000000;    // the first step about 550 ms after reaching an edge
// Pixels inside the client area of the scroll frame that count as an edge.
constexpr int kScrollEdge = 8;

// Monotonic time in 100-nanosecond units, so changing the wall clock cannot make a wait jump. For
// example, 2 s and 300 ns give 20000000 + 3.
uint64_t DropNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 10000000u + uint64_t(now.tv_nsec) / 100u;
}

// The default chooser: 0 matches neither command, so a right-button drop does nothing.
int NoChoice() { return 0; }
CURLDropTarget::MoveOrCopyChooser gChooser = &NoChoice;

// True only while a site is open, for a 'dir ' URL within the site root that is not shown as an
// outside file. Files from the desktop are accepted only over such folders.
bool IsDropFolderInSite(TURL* target) {
    return target && IsSiteOpen() && GetDisplayKind(target) != kOutsideFile && target->GetType() == 'dir ' &&
           target->IsWithin(SiteRootURL());
}

}  // namespace

// Registers the window as a drop target on construction, and revokes it on destruction.
CImageListDropTarget::CImageListDropTarget(CWnd* window) : fWindow(window) { Register(window); }
CImageListDropTarget::~CImageListDropTarget() { Revoke(); }

DROPEFFECT CImageListDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) {
    // Records the window the feedback is over; RowDrawn compares it with its list.
    SetDragFeedbackWindow(wnd);
    // Each new entry into the window starts unarmed, so the edge delay applies again.
    fLastScroll = 0;
    fArmed = false;
    ShowDragFeedback(wnd, point);
    // A file drop from outside takes the right-button flag from the live key state or from the
    // drag's key flags; a site drag gets it from StartDragFeedback.
    if (HasFileDrop(*data))
        SetRightButtonDrag(GetKeyState(VK_RBUTTON) < 0 || (keyState & MK_RBUTTON));
    return ComputeEffect(wnd, data, keyState, point);
}

DROPEFFECT CImageListDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) {
    MoveDragFeedback(point);
    return ComputeEffect(wnd, data, keyState, point);
}

void CImageListDropTarget::OnDragLeave(CWnd*) {
    fLastScroll = 0;
    fArmed = false;
    HideDragFeedback();
    SetDragFeedbackWindow(nullptr);
}

DROPEFFECT CImageListDropTarget::OnDragScroll(CWnd* wnd, DWORD keyState, POINT point) {
    // Windows that are not MAutoScroll keep COleDropTarget's own scrolling.
    auto* scroller = dynamic_cast<MAutoScroll*>(wnd);
    if (!scroller)
        return COleDropTarget::OnDragScroll(wnd, keyState, point);
    uint64_t now = DropNow();
    // At most one step per 50 ms. While the armed delay runs, now stays below fLastScroll, so this
    // returns early.
    if (now <= fLastScroll + kScrollStep)
        return COleDropTarget::OnDragScroll(wnd, keyState, point);
    fLastScroll = now;
    // Edges are measured in the scroll frame when there is one, so the point goes from wnd's
    // client coordinates through the screen into the frame's.
    CWnd* edges = scroller->GetScrollFrame() ? scroller->GetScrollFrame() : wnd;
    POINT at = point;
    wnd->ClientToScreen(&at);
    edges->ScreenToClient(&at);
    RECT client;
    edges->GetClientRect(&client);
    // With a client bottom of 300, y = 295 scrolls down (295 > 292) and y = 5 scrolls up.
    bool up = at.y < kScrollEdge, down = at.y > client.bottom - kScrollEdge;
    bool left = at.x < kScrollEdge, right = at.x > client.right - kScrollEdge;
    // Moving away from every edge does not disarm; only OnDragEnter and OnDragLeave reset fArmed.
    if (!(up || down || left || right))
        return COleDropTarget::OnDragScroll(wnd, keyState, point);
    // The first time the point is at an edge, this only arms the scroll and starts the delay.
    if (!fArmed) {
        fArmed = true;
        fLastScroll = now + kScrollDelay;
        return COleDropTarget::OnDragScroll(wnd, keyState, point);
    }
    // The feedback is hidden while the window scrolls and repaints, then shown again at the same
    // point.
    HideDragFeedback();
    wnd->UpdateWindow();
    if (up)
        scroller->ScrollLineUp();
    if (down)
        scroller->ScrollLineDown();
    if (left)
        scroller->ScrollLineLeft();
    if (right)
        scroller->ScrollLineRight();
    wnd->UpdateWindow();
    ShowDragFeedback(wnd, point);
    // Tells OLE that scrolling happened.
    return DROPEFFECT_SCROLL;
}

// A null chooser restores NoChoice, so OnDrop never calls through a null pointer.
void CURLDropTarget::SetMoveOrCopyChooser(MoveOrCopyChooser chooser) { gChooser = chooser ? chooser : &NoChoice; }

// The base hides the feedback and forgets the window; then the row highlight is removed.
void CURLDropTarget::OnDragLeave(CWnd* wnd) {
    CImageListDropTarget::OnDragLeave(wnd);
    SetDropHighlight(nullptr);
}

// No effect when the data carries no URL or the point has no URL. A missing link accepts exactly
// one URL, but not the missing-links folder itself. Files from outside are accepted only over a
// folder of the site. Site URLs are accepted as CanPasteURLs decides.
DROPEFFECT CURLDropTarget::ComputeEffect(CWnd*, COleDataObject* data, DWORD keyState, POINT point) {
    int count = CountURLs(*data);
    TURLHandle target;
    if (count == 0 || !HitURL(point, target) || !target.GetURL())
        return DROPEFFECT_NONE;
    // The data counts as files from outside only when it has no "SiteURL" format, even if it also
    // offers a file drop.
    bool files = HasFileDrop(*data) && !data->IsDataAvailable(SiteURLFormat());
    bool accepts = false;
    if (GetDisplayKind(target) == kMissingLink) {
        accepts = count == 1 && !IsURLNamed(target.GetURL(), kMissingLinksFolder);
    } else if (files) {
        accepts = IsDropFolderInSite(target.GetURL());
    } else {
        TZQArray<TURLHandle> urls;
        GetURLs(*data, urls);
        accepts = CanPasteURLs(urls, target);
    }
    // Control reverses the default: desktop files copy unless control is held; site URLs move
    // unless control is held.
    bool control = (keyState & MK_CONTROL) != 0;
    if (accepts) {
        // The feedback is hidden while the highlight changes and its row redraws, then shown
        // again.
        if (!IsNoHighlight(&target)) {
            HideDragFeedback();
            SetDropHighlight(&target);
            ShowDragFeedback(nullptr, point);
        }
        if (files)
            return control ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        return control ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    // IsNoHighlight(nullptr) is false only while a row is highlighted, so a redraw happens only
    // when a highlight has to go.
    if (!IsNoHighlight(nullptr)) {
        HideDragFeedback();
        SetDropHighlight(nullptr);
        ShowDragFeedback(nullptr, point);
    }
    return DROPEFFECT_NONE;
}

BOOL CURLDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, POINT point) {
    HideDragFeedback();
    SetDropHighlight(nullptr);
    TURLHandle target;
    HitURL(point, target);
    SetDropHighlight(nullptr);
    TZQArray<TURLHandle> urls;
    GetURLs(*data, urls);
    // With no target or no URLs, the drop does nothing.
    if (!target.GetURL() || urls.GetNumberOfValues() == 0)
        return FALSE;
    if (GetDisplayKind(target) == kMissingLink) {
        // Only the first URL repairs the link; ComputeEffect accepted the drag here only when it
        // carried exactly one.
        RepairURL(target, urls[0]);
    } else if (IsRightButtonDrag()) {
        // A right-button drop ignores the effect and lets the chooser decide.
        int command = gChooser();
        if (command == kMoveCommand)
            MoveURLs(urls, target);
        else if (command == kCopyCommand)
            CopyURLs(urls, target);
    } else if (effect & DROPEFFECT_COPY) {
        CopyURLs(urls, target);
    } else {
        MoveURLs(urls, target);
    }
    // The drag source is told the drop did nothing: the site commands have moved or copied the
    // files themselves, and a source that moved would delete them.
    return FALSE;
}

CURLListDropTarget::CURLListDropTarget(CURLListCtrl* list) : CURLDropTarget(list), fList(list) {}

// A point on no row (no row handle) stands for the list's own folder. So this always returns true,
// and a drop on empty space goes into the folder shown.
bool CURLListDropTarget::HitURL(POINT point, TURLHandle& url) {
    int row = fList->HitTest(point);
    const TURLHandle* handle = fList->GetRowHandle(row);
    url = handle ? *handle : fList->GetFolderURL();
    return true;
}

void CURLListDropTarget::SetDropHighlight(const TURLHandle* url) {
    // fDropURL keeps the URL even when it has no row, in which case FindRow gives -1.
    fDropURL = url ? *url : TURLHandle();
    int row = url ? fList->FindRow(*url) : -1;
    // An unchanged row needs no redraw.
    if (row == fHighlighted)
        return;
    // The old row is redrawn to lose its highlight and the new one to gain it. A URL that takes no
    // highlight (the folder itself or a selected row) leaves -1.
    if (fHighlighted >= 0)
        fList->RedrawItems(fHighlighted, fHighlighted);
    fHighlighted = url && !IsNoHighlight(url) ? row : -1;
    if (fHighlighted >= 0)
        fList->RedrawItems(fHighlighted, fHighlighted);
}

bool CURLListDropTarget::IsNoHighlight(const TURLHandle* url) {
    // With no URL, the question is whether nothing is highlighted. The list's own folder and
    // selected rows are never highlighted.
    if (!url)
        return fHighlighted < 0;
    if (*url == fList->GetFolderURL())
        return true;
    int row = fList->FindRow(*url);
    return row >= 0 && fList->GetItemState(row, LVIS_SELECTED);
}

DROPEFFECT CURLListDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, POINT point) {
    // Shows again the feedback that RowDrawn hid.
    if (fImageHidden) {
        fImageHidden = 0;
        ShowDragFeedback(wnd, point);
    }
    return CURLDropTarget::OnDragOver(wnd, data, keyState, point);
}

void CURLListDropTarget::RowDrawn() {
    // Hides the feedback only while it is over this list, and notes that OnDragOver must show it
    // again.
    if (GetDragFeedbackWindow() == fList) {
        HideDragFeedback();
        fImageHidden = 1;
    }
}
