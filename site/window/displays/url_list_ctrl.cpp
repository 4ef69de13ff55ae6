/*
 * An owner-drawn report list that shows the URLs one folder URL (fFolderURL) yields through an
 * updater, with the anchors of its pages listed after them. Each row's item data points to a heap
 * TURLHandle that fRowHandles owns. Refresh reconciles the rows with the updater's answer, and
 * Sort orders them through a static callback that finds the list in gSortingList. A rename starts
 * from a click on an already-selected name, waits one double-click time on a timer, runs as a
 * label edit, and is applied from a posted message. Site notices, clipboard and drag commands, and
 * DrawItem's own painting of icons, overlays, indents and link cells make up the rest.
 */
#include "site/window/displays/url_list_ctrl.h"

#include <map>
#include <memory>
#include <string>

#include "editor/foundation/services/alert.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/input.h"
#include "site/Kernel/site_url.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/displays/links_display.h"
#include "site/window/displays/status_icons.h"
#include "site/window/dragdrop/url_data_source.h"
#include "site/window/dragdrop/url_drop_target.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_session.h"

namespace {
enum { kEmptyNameAlert = 457, kHandCursor = 2147 };
// Added to the sort parameter for descending order. For example, column 3 descending passes 103,
// which decodes to column 103 % 100 = 3 and descending because 103 >= 100.
constexpr int kListDescending = 100;
// SortItems hands the callback no object pointer, so Sort stores the list here for the duration of
// the call.
CURLListCtrl* gSortingList = nullptr;

// The focus rectangle: every other pixel of the frame inverted, so drawing it twice removes it.
void DrawDottedFrame(CDC& dc, const RECT& rect) {
    for (int x = rect.left; x < rect.right; x += 2) {
        RECT top{x, rect.top, x + 1, rect.top + 1}, bottom{x, rect.bottom - 1, x + 1, rect.bottom};
        dc.InvertRect(&top);
        dc.InvertRect(&bottom);
    }
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        RECT left{rect.left, y, rect.left + 1, y + 1}, right{rect.right - 1, y, rect.right, y + 1};
        dc.InvertRect(&left);
        dc.InvertRect(&right);
    }
}

CString ListText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CURLListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_MESSAGE(kRenameMessage, OnRenameRequest)
    ON_MESSAGE(kFolderReplacedMessage, OnFolderReplaced)
END_MESSAGE_MAP()

CURLListCtrl::CURLListCtrl() = default;

// When the window still exists, DestroyWindow runs OnDestroy. That frees the handles, clears
// fRowHandles and nulls fDropTarget, so the deletes below find nothing left.
CURLListCtrl::~CURLListCtrl() {
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete fDropTarget;
    for (TURLHandle* handle : fRowHandles)
        delete handle;
}

BOOL CURLListCtrl::CreateList(const RECT& rect, CWnd* parent, UINT id) {
    return CListCtrl::Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDRAWFIXED | LVS_EDITLABELS | LVS_REPORT, rect, parent, id);
}

int CURLListCtrl::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    // With shared image lists the control does not destroy the status list, which every list uses
    // and FreeStatusImages frees.
    ModifyStyle(0, LVS_SHAREIMAGELISTS);
    SetImageList(GetStatusImageList(), LVSIL_SMALL);
    AddSiteView(this);
    fDropTarget = CreateDropTarget();
    return 0;
}

// The items are deleted before their handles, so no row is ever left pointing at a freed handle.
void CURLListCtrl::OnDestroy() {
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    DeleteAllItems();
    RemoveSiteView(this);
    for (TURLHandle* handle : fRowHandles)
        delete handle;
    fRowHandles.clear();
    delete fDropTarget;
    fDropTarget = nullptr;
    CWnd::OnDestroy();
}

// Null when the drop target is of another class.
CURLListDropTarget* CURLListCtrl::GetListDropTarget() const { return dynamic_cast<CURLListDropTarget*>(fDropTarget); }

// A row without a handle appends a null pointer.
void CURLListCtrl::GetSelectedSiteURLs(TZQArray<TSiteURL*>& urls) {
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        urls.Append(static_cast<TSiteURL*>(GetRowURL(row)));
}

void CURLListCtrl::GetAllURLs(TZQArray<TURLHandle>& urls) {
    for (int row = 0; row < GetItemCount(); ++row)
        if (const TURLHandle* handle = GetRowHandle(row))
            urls.Append(*handle);
}

void CURLListCtrl::GetSelection(TZQArray<TURLHandle>& selection) {
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        if (const TURLHandle* handle = GetRowHandle(row))
            selection.Append(*handle);
}

// The item data is the handle pointer stored by Refresh. An out-of-range row gives null.
const TURLHandle* CURLListCtrl::GetRowHandle(int row) const {
    return row >= 0 && row < GetItemCount() ? reinterpret_cast<const TURLHandle*>(GetItemData(row)) : nullptr;
}

TURL* CURLListCtrl::GetRowURL(int row) const {
    const TURLHandle* handle = GetRowHandle(row);
    return handle ? handle->GetURL() : nullptr;
}

// A linear search by handle equality. It returns the first match, or -1.
int CURLListCtrl::FindRow(const TURLHandle& url) const {
    for (int row = 0; row < GetItemCount(); ++row)
        if (const TURLHandle* handle = GetRowHandle(row))
            if (*handle == url)
                return row;
    return -1;
}

void CURLListCtrl::SetFolderURL(const TURLHandle& url) {
    fFolderURL = url;
    Refresh();
}

// The row is removed before its handle is freed, and the handle is dropped from fRowHandles so
// that the destructor and OnDestroy do not free it a second time.
void CURLListCtrl::DeleteRow(int row) {
    auto* handle = reinterpret_cast<TURLHandle*>(GetItemData(row));
    DeleteItem(row);
    auto found = std::find(fRowHandles.begin(), fRowHandles.end(), handle);
    if (found != fRowHandles.end())
        fRowHandles.erase(found);
    delete handle;
}

// Collects the folder's accepted kids, followed by the kids of each of its pages. Rows still
// wanted are updated in place, rows no longer wanted are deleted, and new URLs get new rows. A URL
// returned twice keeps its first place but takes the last label. Nothing happens without a valid
// folder.
void CURLListCtrl::Refresh() {
    if (!fFolderURL.IsValid() || !fFolderURL.GetURL())
        return;
    CWaitCursor wait;
    std::unique_ptr<CUpdater> updater(CreateUpdater());
    TURL* folder = fFolderURL.GetURL();
    std::map<TURL*, CString> kept;
    std::vector<TURL*> order;
    auto keep = [&](TURL* url, const CString& label) {
        if (!kept.count(url))
            order.push_back(url);
        kept[url] = label;
    };
    auto keepKids = [&](TURL* parent) {
        unsigned count = updater->CountKids(parent);
        for (unsigned i = 0; i < count; ++i) {
            CString label;
            TURL* kid = updater->GetKid(parent, i, label);
            if (kid && updater->Accept(kid))
                keep(kid, label);
        }
    };
    keepKids(folder);
    // The anchors of the folder's pages are listed behind them.
    for (size_t i = 0, pages = order.size(); i < pages; ++i)
        if (order[i]->GetType() == 'html')
            keepKids(order[i]);
    bool changed = false;
    std::vector<int> gone;
    for (int row = 0; row < GetItemCount(); ++row) {
        TURL* url = GetRowURL(row);
        auto found = url ? kept.find(url) : kept.end();
        if (found == kept.end()) {
            gone.push_back(row);
            continue;
        }
        SetRow(row, url, found->second);
        kept.erase(found);
        changed = true;
    }
    // Rows are deleted from the highest index down so that the indexes still waiting stay valid.
    // For example, with rows 2 and 5 gone, deleting 5 first leaves row 2 where it was.
    for (auto row = gone.rbegin(); row != gone.rend(); ++row)
        DeleteRow(*row);
    for (TURL* url : order) {
        auto found = kept.find(url);
        if (found == kept.end())
            continue;
        // New rows go in at the top, and the Sort that follows puts them in place. Deletions alone
        // keep the remaining rows in order, so they do not force a sort.
        int row = InsertItem(0, "", -1);
        auto* handle = new TURLHandle(url);
        fRowHandles.push_back(handle);
        SetItemData(row, reinterpret_cast<uintptr_t>(handle));
        SetRow(row, url, found->second);
        changed = true;
    }
    if (changed)
        Sort();
    UpdateWindow();
}

// The row's text is the label, either the updater's label or an ancestor prefix, followed by the
// status label, unless fStatusLabelOnly is set. The missing-file mark wins over read-only, and
// anchors never get read-only. Because the state mask covers the overlay and cut bits, stale marks
// are cleared.
void CURLListCtrl::SetRow(int row, TURL* url, const CString& label) {
    CString status;
    int icon = GetStatusIcon(TURLHandle(url), status);
    CString text = fStatusLabelOnly ? status : CString((std::string(label.GetString()) + status.GetString()).c_str());
    LVITEM item{LVIF_TEXT | LVIF_IMAGE, row, 0, 0, 0, text.GetString(), icon, 0};
    SetItem(&item);
    UINT overlay = 0;
    if (IsMissingOutsideFile(url))
        overlay = kMissingFileState;
    else if (IsReadOnlyFile(url) && url->GetType() != 'anch')
        overlay = kReadOnlyState;
    int cut = 0;
    bool onClipboard = IsURLOnClipboard(TURLHandle(url), cut);
    SetItemState(row, overlay | (onClipboard && cut == 1 ? LVIS_CUT : 0u), LVIS_OVERLAYMASK | LVIS_CUT);
    FillColumns(row);
}

// Rows whose handle or URL is missing compare as equal. Descending order negates the result unless
// the order sets keepOrder, which keeps an anchor after its page in both directions.
int CURLListCtrl::CALLBACK_Compare(uintptr_t data1, uintptr_t data2, uintptr_t param) {
    CURLListCtrl* list = gSortingList;
    auto* handle1 = reinterpret_cast<const TURLHandle*>(data1);
    auto* handle2 = reinterpret_cast<const TURLHandle*>(data2);
    TURL* url1 = handle1 ? handle1->GetURL() : nullptr;
    TURL* url2 = handle2 ? handle2->GetURL() : nullptr;
    if (!list || !url1 || !url2)
        return 0;
    bool descending = param >= uintptr_t(kListDescending);
    int column = int(param % kListDescending);
    int keepOrder = 0;
    int result = list->CompareURLs(url1, url2, column, keepOrder);
    return descending && !keepOrder ? -result : result;
}

// The previous list is restored afterwards, so a sort started from inside another sort's callback
// leaves the outer one intact.
void CURLListCtrl::Sort() {
    CURLListCtrl* outer = gSortingList;
    gSortingList = this;
    SortItems(&CALLBACK_Compare, uintptr_t(fSortColumn + (fAscending ? 0 : kListDescending)));
    gSortingList = outer;
}

// A new column starts ascending, and clicking the same column again flips the direction. A pending
// rename is dropped because the rows move.
void CURLListCtrl::ClickColumn(int column) {
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    fAscending = column != fSortColumn ? 1 : !fAscending;
    fSortColumn = column;
    Sort();
}

// Finds the column by summing widths from row 0's left edge, which moves with horizontal
// scrolling; without rows the edge is 0. With textOnly, a hit counts only on the text plus 5
// pixels, and 20 more in column 0 for the icon. For example, 60-pixel text in column 0 starting at
// 0 ends the hit at 85.
void CURLListCtrl::HitTestCell(POINT point, int& row, int& column, bool textOnly) {
    row = HitTest(point);
    column = -1;
    RECT bounds{0, 0, 0, 0};
    if (GetItemCount() > 0)
        GetItemRect(0, &bounds, LVIR_BOUNDS);
    int left = bounds.left, hit = -1;
    for (int c = 0; c < 6 && c < GetHeaderItemCount(); ++c) {
        if (point.x < left + GetColumnWidth(c)) {
            hit = c;
            break;
        }
        left += GetColumnWidth(c);
    }
    if (hit < 0) {
        hit = 0;
    }
    int limit = left + GetColumnWidth(hit);
    if (textOnly && row >= 0) {
        CString text = GetItemText(row, hit);
        CDC* dc = GetDC();
        SIZE extent = dc->GetTextExtent(text.GetString(), text.GetLength());
        ReleaseDC(dc);
        limit = left + extent.cx + 5 + (hit == 0 ? 20 : 0);
    }
    column = point.x > limit ? -1 : hit;
}

// Repaints only on a real change. DrawItem uses fActive to choose the highlight colour and the
// focus frame.
void CURLListCtrl::SetActive(int active) {
    if (active == fActive)
        return;
    fActive = active;
    Invalidate();
}

// Clears the old selection first. An unknown URL selects the first row instead.
void CURLListCtrl::SelectURL(const TURLHandle& url) {
    LoseEditFocus();
    if (GetItemCount() == 0)
        return;
    int row = FindRow(url);
    if (row < 0)
        row = 0;
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(row, FALSE);
}

// Allows 6 pixels per heading character plus 16. A heading such as "Size" gives 40, so a smaller
// width is raised to 40.
void CURLListCtrl::SetMinColumnWidth(int column, int width) {
    int byTitle = 6 * GetColumnHeading(column).GetLength() + 16;
    SetColumnWidth(column, std::max(width, byTitle));
}

void CURLListCtrl::OpenSelection(const TZQArray<TURLHandle>& selection) {
    if (selection.GetNumberOfValues() == 0)
        return;
    if (auto* chooser = dynamic_cast<CDisplayChooser*>(GetParent()))
        chooser->ShowURL(selection[0]);
}

// With no URL given, the choice is the last selected row, or the folder itself when nothing is
// selected. The links display is told only when the choice differs from the last one it was shown.
void CURLListCtrl::SelectionChanged(const TURLHandle* url) {
    TURLHandle chosen;
    if (url) {
        chosen = *url;
    } else {
        int last = -1;
        for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
            last = row;
        chosen = last >= 0 && GetRowHandle(last) ? *GetRowHandle(last) : fFolderURL;
    }
    if (fLinksDisplay && !(chosen == fLastShown)) {
        fLastShown = chosen;
        fLinksDisplay->ShowURL(chosen);
    }
    if (auto* chooser = dynamic_cast<CDisplayChooser*>(GetParent()))
        chooser->SelectionMoved();
}

// --- site notices ---

int CURLListCtrl::SiteLoaded() {
    Refresh();
    return 1;
}

// Starts editing the name only when this list asked for it and exactly one URL was added, after
// the refresh has given that URL a row.
void CURLListCtrl::URLsAdded(int, const TZQArray<TURLHandle>& urls, CWnd* renameIn) {
    Refresh();
    if (renameIn == this && urls.GetNumberOfValues() == 1) {
        int row = FindRow(urls[0]);
        if (row >= 0) {
            SetFocus();
            EditRowName(row);
        }
    }
}

// The refresh runs later from the message queue rather than inside the notice. OnFolderReplaced
// takes ownership of both heap handles.
void CURLListCtrl::URLReplaced(const TURLHandle& old, const TURLHandle& replacement) {
    PostMessage(kFolderReplacedMessage, reinterpret_cast<WPARAM>(new TURLHandle(old)),
                reinterpret_cast<LPARAM>(new TURLHandle(replacement)));
}

void CURLListCtrl::URLStatusChanged(const TURLHandle& url) {
    int row = FindRow(url);
    // The label prefix is measured from the shown folder, as GetLabelPrefix stops at base.
    if (row >= 0)
        SetRow(row, url.GetURL(), GetLabelPrefix(url, fFolderURL.GetURL()));
}

void CURLListCtrl::RefreshView() {
    Refresh();
    SelectionChanged(nullptr);
}

void CURLListCtrl::URLRetargeted(const TURLHandle& old, const TURLHandle& replacement) {
    if (fFolderURL == old)
        fFolderURL = replacement;
    Refresh();
}

// A nonzero normal clears the cut look, and zero sets it.
void CURLListCtrl::ShowURLsCut(const TZQArray<TURLHandle>& urls, int normal) {
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        int row = FindRow(urls[i]);
        if (row >= 0)
            SetItemState(row, normal ? 0u : UINT(LVIS_CUT), LVIS_CUT);
    }
}

// Returns 0 and leaves every output unchanged when nothing is selected. The focus is the first
// selected row, and the target is the shown folder.
int CURLListCtrl::GetCommandContext(TURLHandle& focus, TURLHandle& target, TZQArray<TURLHandle>& selection,
                                    CWnd*& display, const int*& greyedCommands, int& viewCommands) {
    TZQArray<TURLHandle> selected;
    GetSelection(selected);
    if (selected.GetNumberOfValues() == 0)
        return 0;
    focus = selected[0];
    target = fFolderURL;
    selection = selected;
    display = this;
    greyedCommands = nullptr;
    viewCommands = 0;
    return 1;
}

// Only view command 1, rename, is handled, and it acts on the first selected row.
void CURLListCtrl::DoViewCommand(int command) {
    if (command != 1)
        return;
    int row = GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0) {
        SetFocus();
        EditRowName(row);
    }
}

void CURLListCtrl::EditRowName(int row) {
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    EditLabel(row);
}

// --- edit commands ---

void CURLListCtrl::Cut() {
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    PutOnClipboard(selection, 1);
}

void CURLListCtrl::Copy() {
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    PutOnClipboard(selection, 0);
}

void CURLListCtrl::Paste() { PasteInto(fFolderURL); }

// Per-row notices are turned off while selecting, so the links display is told once at the end
// instead of once per row.
void CURLListCtrl::SelectAll() {
    fNotifySelection = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    fNotifySelection = 1;
    SelectionChanged(nullptr);
    RedrawItems(0, GetItemCount() - 1);
}

int CURLListCtrl::CanCut() {
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    return CanCutURLs(selection);
}

int CURLListCtrl::CanCopy() {
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    return CanCopyURLs(selection);
}

int CURLListCtrl::CanPaste() { return CanPasteInto(fFolderURL); }

// The centre of the first selected row's icon, or (0,0) when there is no selection or no
// rectangle.
POINT CURLListCtrl::GetMenuPoint() {
    int row = GetNextItem(-1, LVNI_SELECTED);
    RECT icon;
    if (row < 0 || !GetItemRect(row, &icon, LVIR_ICON))
        return POINT{0, 0};
    return POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
}

void CURLListCtrl::LoseEditFocus() {
    fNotifySelection = 0;
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED))
            SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    fNotifySelection = 1;
    UpdateWindow();
}

// --- scrolling during a drag ---

void CURLListCtrl::ScrollLineUp() { Scroll(SIZE{0, -fRowHeight}); }
// Vertical steps use the row height DrawItem last measured. Horizontal steps are 8 pixels.
void CURLListCtrl::ScrollLineDown() { Scroll(SIZE{0, fRowHeight}); }
void CURLListCtrl::ScrollLineLeft() { Scroll(SIZE{-8, 0}); }
void CURLListCtrl::ScrollLineRight() { Scroll(SIZE{8, 0}); }

// --- mouse and keys ---

void CURLListCtrl::OnPaint() {
    // The default painting needs the owner-draw style for DrawItem to draw the rows. The style is
    // set only for this call when a mouse handler has it cleared.
    bool missing = !(GetStyle() & LVS_OWNERDRAWFIXED);
    if (missing)
        ModifyStyle(0, LVS_OWNERDRAWFIXED);
    Default();
    if (missing)
        ModifyStyle(LVS_OWNERDRAWFIXED, 0);
}

// Shows the hand only over the text of a link cell, judged with textOnly hit testing.
BOOL CURLListCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    int row = -1, column = -1;
    HitTestCell(point, row, column, true);
    if (row >= 0 && column >= 0 && IsLinkAt(row, column)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return BOOL(Default());
}

void CURLListCtrl::OnSetFocus(CWnd* oldWnd) {
    Default();
    SetEditFocus(this);
}

// The rename timer fires one double-click time after a click on a selected name. The row is
// checked again because the list may have changed meanwhile.
void CURLListCtrl::OnTimer(UINT_PTR id) {
    if (id != kRenameTimer) {
        Default();
        return;
    }
    KillTimer(kRenameTimer);
    int row = fPendingRename;
    fPendingRename = -1;
    if (row >= 0 && row < GetItemCount() && CanRename(row))
        EditLabel(row);
}

// Enter opens the selection, and Escape hands an empty array to PutOnClipboard. Other keys get the
// default handling.
void CURLListCtrl::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (int(key) == VK_RETURN) {
        TZQArray<TURLHandle> selection;
        GetSelection(selection);
        OpenSelection(selection);
        return;
    }
    if (int(key) == VK_ESCAPE) {
        PutOnClipboard(TZQArray<TURLHandle>(), 0);
        return;
    }
    Default();
}

void CURLListCtrl::OnSysKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // Alt+Enter opens the properties of the selection, a sheet of its own (not built here).
    Default();
}

void CURLListCtrl::OnLButtonDown(UINT flags, POINT point) {
    HitTestCell(point, fPressedRow, fPressedColumn, false);
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    // A rename is queued only for a press on the name column of a row that is already selected,
    // with Ctrl up.
    if (fPressedColumn == 0 && fPressedRow >= 0 && GetItemState(fPressedRow, LVIS_SELECTED) && !(flags & MK_CONTROL))
        fPendingRename = fPressedRow;
    // A press on a link cell skips the default handling so the selection does not change. The link
    // opens on button-up in OnLButtonUp.
    if (fPressedRow >= 0 && IsLinkColumn(fPressedColumn))
        return;
    // The default click handling runs without owner-draw, which is restored below. Label editing
    // is also turned off for rows that cannot be renamed, so the control will not start an edit on
    // them.
    ModifyStyle(LVS_OWNERDRAWFIXED, 0);
    fMouseDown = point;
    bool noRename = (GetStyle() & LVS_EDITLABELS) && fPressedRow >= 0 && !CanRename(fPressedRow);
    if (noRename)
        ModifyStyle(LVS_EDITLABELS, 0);
    Default();
    if (noRename)
        ModifyStyle(0, LVS_EDITLABELS);
    SelectionChanged(nullptr);
    ModifyStyle(0, LVS_OWNERDRAWFIXED);
    if (GetSelectedCount() > 0)
        SetEditFocus(this);
}

void CURLListCtrl::OnLButtonUp(UINT flags, POINT point) {
    int row = -1, column = -1;
    HitTestCell(point, row, column, false);
    // Opens a link only when the press and the release fall on the same link cell.
    if (row >= 0 && row == fPressedRow && column == fPressedColumn && IsLinkAt(row, column)) {
        ClickLink(row, column);
        return;
    }
    Default();
}

// Cancels a pending rename, so a double click never turns into an edit. It opens the selection
// only when the click is on a name's text.
void CURLListCtrl::OnLButtonDblClk(UINT flags, POINT point) {
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    int row = -1, column = -1;
    HitTestCell(point, row, column, true);
    if (row >= 0 && column == 0) {
        TZQArray<TURLHandle> selection;
        GetSelection(selection);
        OpenSelection(selection);
        return;
    }
    Default();
}

void CURLListCtrl::OnRButtonDown(UINT flags, POINT point) {
    KillTimer(kRenameTimer);
    fPendingRename = -1;
    // The point is kept for BeginDrag and for the NM_RCLICK hit test.
    fMouseDown = point;
    Default();
}

LRESULT CURLListCtrl::OnRenameRequest(WPARAM wParam, LPARAM lParam) {
    // Takes ownership of the name posted by the label-edit end. The row index is checked again,
    // since rows may have changed before the message arrived.
    std::unique_ptr<CString> name(reinterpret_cast<CString*>(lParam));
    const TURLHandle* handle = GetRowHandle(int(wParam));
    if (handle && name)
        RenameURL(*handle, *name);
    return 0;
}

LRESULT CURLListCtrl::OnFolderReplaced(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<TURLHandle> old(reinterpret_cast<TURLHandle*>(wParam));
    std::unique_ptr<TURLHandle> replacement(reinterpret_cast<TURLHandle*>(lParam));
    if (old && replacement && fFolderURL == *old)
        fFolderURL = *replacement;
    Refresh();
    return 0;
}

// The dragged row is the one under the last press. A single URL drags the control's own image of
// its row. Several URLs drag outlines: the pressed row, then each selected row, ended by -1.
void CURLListCtrl::BeginDrag(bool right) {
    int row = HitTest(fMouseDown);
    TZQArray<TURLHandle> selection;
    GetSelection(selection);
    if (row < 0 || !MayDragURLs(selection))
        return;
    CURLDataSource source(0, 0);
    for (unsigned long i = 0; i < selection.GetNumberOfValues(); ++i)
        source.AddURL(selection[i]);
    source.Render();
    CImageList* image = nullptr;
    std::vector<int>* outlines = nullptr;
    if (selection.GetNumberOfValues() == 1) {
        ModifyStyle(LVS_OWNERDRAWFIXED, 0);
        POINT upperLeft;
        image = CreateDragImage(row, &upperLeft);
        ModifyStyle(0, LVS_OWNERDRAWFIXED);
    } else {
        outlines = new std::vector<int>{row};
        for (int at = GetNextItem(-1, LVNI_SELECTED); at >= 0; at = GetNextItem(at, LVNI_SELECTED))
            outlines->push_back(at);
        outlines->push_back(-1);
    }
    RECT bounds, label;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    GetItemRect(row, &label, LVIR_LABEL);
    StartDragFeedback(image, outlines, SIZE{label.right - label.left, label.bottom - label.top},
                      POINT{fMouseDown.x - bounds.left, fMouseDown.y - bounds.top}, right);
    // Blocks until the drop ends, and only then is the feedback removed.
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EndDragFeedback();
}

BOOL CURLListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY)
        return FALSE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    *result = 0;
    switch (header->code) {
    case NM_CLICK:
        // The timer waits one double-click time, so a double click kills it in OnLButtonDblClk
        // before the edit starts.
        if (fPendingRename >= 0)
            SetTimer(kRenameTimer, GetDoubleClickTime());
        return TRUE;
    case NM_RCLICK: {
        int row = -1, column = -1;
        HitTestCell(fMouseDown, row, column, false);
        if (row >= 0 && IsLinkColumn(column) && IsLinkAt(row, column))
            ClickLink(row, column);
        // The context menus of the site window are its own (not built here).
        return TRUE;
    }
    case LVN_COLUMNCLICK:
        ClickColumn(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
        return TRUE;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
        BeginDrag(header->code == LVN_BEGINRDRAG);
        return TRUE;
    case LVN_BEGINLABELEDIT: {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
        TURL* url = GetRowURL(info->item.iItem);
        // Setting the result to 1 refuses the edit for a row without a URL.
        if (!url) {
            *result = 1;
            return TRUE;
        }
        if (GetDisplayKind(url) == kExternal)
            SetEditText(url->GetAsString(1));
        // External URLs are edited as their full string. Anchors get the 16-pixel offset that
        // matches their indent in DrawItem.
        fEditOffset = url->GetType() == 'anch' ? 16 : 0;
        // The name is chosen up to its last '.', so that typing keeps the extension.
        std::string text = GetEditText().GetString();
        size_t dot = text.rfind('.');
        // For example, "page.html" selects characters 0 to 4. A name with no dot, or one whose
        // only dot is first, such as ".htaccess", is selected whole.
        SetEditSelection(0, int(dot == std::string::npos || dot == 0 ? text.size() : dot));
        return TRUE;
    }
    case LVN_ENDLABELEDIT: {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
        // A null text means the edit was cancelled.
        if (!IsSiteOpen() || info->item.pszText == nullptr)
            return TRUE;
        TURL* url = GetRowURL(info->item.iItem);
        if (!url)
            return TRUE;
        // An external URL is compared with its full string, which is the form its edit started
        // from. Other URLs are compared with the row's text.
        CString old = GetDisplayKind(url) == kExternal ? CString(url->GetAsString(1)) : GetItemText(info->item.iItem, 0);
        CString edited(info->item.pszText);
        TrimTrailingDots(edited);
        if (edited.Compare(old) != 0) {
            if (edited.IsEmpty()) {
                TAlert alert(ListText(kEmptyNameAlert), 0, TAlert::kOKAlert, 0);
            } else {
                // The rename is posted so that it runs after the edit control has closed. The row
                // index travels in wParam and the heap name in lParam.
                PostMessage(kRenameMessage, WPARAM(info->item.iItem), reinterpret_cast<LPARAM>(new CString(edited)));
            }
        }
        return TRUE;
    }
    case LVN_ITEMCHANGED: {
        auto* info = reinterpret_cast<NMLISTVIEW*>(lParam);
        bool buttons = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
        // Reports only rows that became newly selected. Nothing is reported while a mouse button
        // is down, since OnLButtonDown reports itself, or while fNotifySelection is 0.
        if (fNotifySelection && !buttons && (info->uChanged & LVIF_STATE) &&
            (info->uNewState & LVIS_SELECTED) && !(info->uOldState & LVIS_SELECTED))
            SelectionChanged(GetRowHandle(info->iItem));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// An anchor is indented only when its own page is also a row of this list.
bool CURLListCtrl::IsAnchorIndented(int row) {
    TURL* url = GetRowURL(row);
    return url && url->GetType() == 'anch' && url->GetParent() && FindRow(TURLHandle(url->GetParent())) >= 0;
}

// Paints one row in full: the background, then the icon with its cut and overlay marks, then each
// cell. Column 0 always starts its text 19 pixels in, past the icon, and indented anchors shift it
// 16 more. Link columns draw in blue with an underline.
void CURLListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
    CDC* dc = CDC::FromHandle(draw->hDC);
    int row = int(draw->itemID);
    TURL* url = GetRowURL(row);
    if (!dc || !url)
        return;
    if (CURLListDropTarget* target = GetListDropTarget())
        target->RowDrawn();
    RECT bounds = draw->rcItem;
    // The row height is recorded for the drag scrolling steps, and is never below 1.
    fRowHeight = std::max(1, int(bounds.bottom - bounds.top));
    UINT state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT);
    bool focused = (state & LVIS_FOCUSED) && fActive;
    bool selected = (state & LVIS_SELECTED) != 0;
    // The row under a drag is drawn as selected.
    if (CURLListDropTarget* target = GetListDropTarget())
        selected = selected || (target->GetDropURL().GetURL() && target->GetDropURL() == TURLHandle(url));
    bool cut = (state & LVIS_CUT) != 0;
    // While the focused row is being edited, its icon and name are not painted, leaving that space
    // to the edit control.
    bool editing = GetEditControl() != nullptr && (state & LVIS_FOCUSED);
    bool indented = IsAnchorIndented(row);
    int indent = indented ? 16 : 0;
    dc->FillSolidRect(&bounds, GetSysColor(COLOR_WINDOW));
    int left = bounds.left;
    int firstColumn = editing ? 1 : 0;
    if (!editing) {
        int saved = dc->SaveDC();
        dc->IntersectClipRect(left, bounds.top, left + GetColumnWidth(0), bounds.bottom);
        CImageList* images = GetStatusImageList();
        POINT at{left + 2 + indent, bounds.top};
        images->Draw(dc, GetItemImage(row), at, selected && !cut ? ILD_SELECTED : ILD_NORMAL);
        // A cut icon has every other pixel painted over in a checkerboard. Each row starts at x =
        // y % 2, so rows alternate.
        if (cut)
            for (int y = 0; y < 16; ++y)
                for (int x = y % 2; x < 16; x += 2)
                    dc->SetPixel(at.x + x, at.y + y, GetSysColor(COLOR_WINDOW));
        UINT overlay = IsMissingOutsideFile(url) ? kMissingFileOverlay
                       : IsReadOnlyFile(url) && url->GetType() != 'anch' ? kReadOnlyOverlay
                                                                          : 0u;
        if (overlay) {
            // The missing-file mark is picture 21 and is drawn only when the list holds at least
            // 22 images. The read-only mark is picture 20.
            int mark = overlay == kMissingFileOverlay ? images->GetImageCount() >= 22 ? 21 : -1 : 20;
            if (mark >= 0)
                images->Draw(dc, mark, at, selected ? ILD_SELECTED : ILD_NORMAL);
        }
        dc->RestoreDC(saved);
    }
    int cellLeft = left;
    for (int column = 0; column < GetColumnCount() && column < GetHeaderItemCount(); ++column) {
        int width = GetColumnWidth(column);
        if (column < firstColumn) {
            cellLeft += width;
            continue;
        }
        int saved = dc->SaveDC();
        dc->IntersectClipRect(cellLeft, bounds.top, cellLeft + width, bounds.bottom);
        CString text = GetItemText(row, column);
        int textShift = 0;
        if (column == 0 && indented) {
            textShift = 16;
            text = DecodeAnchorName(text);
        }
        COLORREF color = IsLinkColumn(column) ? RGB(0, 0, 255) : GetSysColor(COLOR_BTNTEXT);
        int offset = AdjustCellText(column, text, color);
        if (column == 0)
            offset = 19;
        offset += textShift;
        SIZE extent = dc->GetTextExtent(text.GetString(), text.GetLength());
        COLORREF textColor = color;
        if (column == 0) {
            COLORREF back = GetSysColor(COLOR_WINDOW);
            if (selected)
                back = fActive ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
            RECT label{cellLeft + offset, bounds.top, cellLeft + offset + extent.cx + 7, bounds.bottom};
            dc->FillSolidRect(&label, back);
            if (selected && fActive)
                textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
            if (focused && (state & LVIS_FOCUSED))
                DrawDottedFrame(*dc, label);
        }
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(textColor);
        // Centres the text vertically. For example, an 18-pixel row with 14-pixel text draws at
        // top+2.
        int x = cellLeft + offset + 2, y = bounds.top + std::max(0, int(bounds.bottom - bounds.top - extent.cy) / 2);
        dc->TextOut(x, y, text.GetString(), text.GetLength());
        if (color == RGB(0, 0, 255) && column != 0)
            dc->FillSolidRect(x, y + extent.cy - 1, extent.cx, 1, RGB(0, 0, 255));
        dc->RestoreDC(saved);
        cellLeft += width;
    }
}
