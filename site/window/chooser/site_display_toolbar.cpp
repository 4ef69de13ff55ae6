/*
 * Implements a tool bar that hosts the folder drop-down as its first control and keeps the
 * drop-down's entries in step with the chooser's current URL. RebuildFolderList walks display
 * parents up from the current URL and inserts them among the fixed hierarchy tops, appending each
 * to fEntries; since every entry goes in at the top of the list, list row r matches fEntries[count
 * - 1 - r], which both the selection code and ChooseEntry rely on. Idle updates go through
 * UpdateState, which rebuilds only when needed, and button states are asked of the parent with
 * kStateRequest. A confirmed drop-down choice reaches OnCommand, which shows that entry in the
 * chooser.
 */
#include "site/window/chooser/site_display_toolbar.h"

#include <algorithm>

#include "site/Kernel/url.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/chooser/folder_drop_down.h"
#include "site/window/displays/status_icons.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/component/site_session.h"

namespace {
enum : UINT { kFirstTool = 40246, kLastTool = 40430, kUpCommand = 40254, kFirstMode = 40428 };

// A null URL gives null, which also ends the parent walk in RebuildFolderList.
TURL* DisplayParentInKind(TURL* url) { return url ? FindDisplayParent(url, GetDisplayKind(url)) : nullptr; }

// Builds the same text Insert gives an entry, so the rebuild can tell whether the selected entry
// already names the current URL.
CString EntryText(const TURLHandle& url) {
    CString label;
    GetStatusIcon(url, label);
    CString prefix = GetLabelPrefix(url, DisplayParentInKind(url.GetURL()));
    return CString((std::string(prefix.GetString()) + label.GetString()).c_str());
}
}  // namespace

BEGIN_MESSAGE_MAP(CSiteDisplayToolBar, CToolBar)
    ON_UPDATE_COMMAND_UI_RANGE(kFirstTool, kLastTool, OnUpdateButton)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CSiteDisplayToolBar::CSiteDisplayToolBar() = default;

CSiteDisplayToolBar::~CSiteDisplayToolBar() {
    if (fDropDown && fDropDown->GetSafeHwnd())
        fDropDown->DestroyWindow();
    if (fAnchor.GetSafeHwnd())
        fAnchor.DestroyWindow();
}

BOOL CSiteDisplayToolBar::CreateBar(CWnd* parent, DWORD style) {
    if (!Create(parent, style, AFX_IDW_TOOLBAR))
        return FALSE;
    fDropDown = std::make_unique<CFolderDropDown>();
    // The drop-down is a child of the bar, so the bar's Create has to succeed first.
    if (!fDropDown->Create(WS_VISIBLE | WS_CHILD, RECT{0, 0, 175, 22}, this, kDropDownId))
        return FALSE;
    fDropDown->MoveWindow(0, 0, 175, 22);
    fDropDown->ResetContent();
    fDropDown->SetImageList(GetStatusImageList());
    if (!LoadToolBar(kToolBarResource))
        return FALSE;
    // Inserted at index 0 after the buttons are loaded, which puts the drop-down before every
    // button.
    InsertControl(0, fDropDown.get(), kDropDownId);
    fAnchor.Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 1, 1}, this, UINT(-1));
    return TRUE;
}

void CSiteDisplayToolBar::SetChooser(CDisplayChooser* chooser) {
    fChooser = chooser;
    // Forced so the list fills at once for the new chooser.
    RebuildFolderList(1);
}

void CSiteDisplayToolBar::Insert(const TURLHandle& url, int indent, const CString& prefix) {
    CString label;
    int image = GetStatusIcon(url, label);
    std::string text = std::string(prefix.GetString()) + label.GetString();
    // Each entry goes to the top of the list but the end of fEntries, so the two run in opposite
    // orders.
    fDropDown->InsertString(0, text.c_str());
    fDropDown->SetItemIcon(0, image, indent);
    fEntries.Append(url);
}

void CSiteDisplayToolBar::RebuildFolderList(int force) {
    if (!fDropDown)
        return;
    TURLHandle current = fChooser ? fChooser->GetCurrentURL() : TURLHandle();
    if (!current.GetURL()) {
        fDropDown->ResetContent();
        fEntries = TZQArray<TURLHandle>();
        return;
    }
    CString text = EntryText(current);
    // Unless forced, a selection whose text already matches, or a list that is dropped open, is
    // left as it is.
    if (!force && (fDropDown->GetLBText(fDropDown->GetCurSel()).Compare(text) == 0 || fDropDown->GetDroppedState()))
        return;
    fDropDown->ResetContent();
    fEntries = TZQArray<TURLHandle>();
    std::vector<TURL*> path{current.GetURL()};
    // A current URL c under p under top gives path [c, p, top].
    while (TURL* parent = DisplayParentInKind(path.back()))
        path.push_back(parent);
    int depth = int(path.size());
    TURL* top = path.back();
    TURL* fixed[4] = {HierarchyTop(kExternal), HierarchyTop(kOutsideFile), HierarchyTop(kMissingLink), SiteRootURL()};
    int k = 0;
    // Fixed tops ahead of the path's top are inserted before the path, those after it afterwards,
    // null ones skipped: with top equal to fixed[3] the order is fixed[0..2], c, p, top, and the
    // list reads top, p, c, fixed[2], fixed[1], fixed[0]. A top that is none of them puts all four
    // before the path.
    for (; k < 4; ++k) {
        if (fixed[k] == top)
            break;
        if (fixed[k])
            Insert(TURLHandle(fixed[k]), 0, CString());
    }
    for (int i = 0; i < depth; ++i) {
        TURLHandle at(path[size_t(i)]);
        // The deepest URL gets the largest indent and the top 0; each prefix is taken against the
        // URL's parent in the path, the top's against null.
        Insert(at, depth - 1 - i, GetLabelPrefix(at, i + 1 < depth ? path[size_t(i) + 1] : nullptr));
    }
    for (int j = k + 1; j < 4; ++j) {
        if (fixed[j] == top)
            break;
        if (fixed[j])
            Insert(TURLHandle(fixed[j]), 0, CString());
    }
    // Entries are inserted at the top: the list reads them last first.
    int index = 0;
    for (unsigned long i = 0; i < fEntries.GetNumberOfValues(); ++i)
        if (fEntries[i] == current)
            index = int(fEntries.GetNumberOfValues() - 1 - i);
    fDropDown->SetCurSel(index);
}

void CSiteDisplayToolBar::PlaceModeButtons() {
    int mode = CommandToIndex(kFirstMode);
    // The spacer is inserted once, before the first mode button, and only when that button is on
    // the bar.
    if (fSeparator < 0 && mode >= 0)
        fSeparator = InsertSpacer(mode, 12);
    if (fSeparator < 0)
        return;
    FitToClient();
    RECT client, separator, button;
    GetClientRect(&client);
    GetItemRect(fSeparator, &separator);
    GetItemRect(fSeparator + 2, &button);
    // The spacer fills what is left after three buttons as wide as the item two past it, less 8,
    // at least 12: a 600-wide client, 23-wide buttons and a spacer starting at 300 give 223.
    int width = std::max(12, int(client.right - 3 * (button.right - button.left) - client.left - separator.left) - 8);
    SetSpacerWidth(fSeparator, width);
}

void CSiteDisplayToolBar::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    FitToClient();
}

void CSiteDisplayToolBar::OnUpdateCmdUI(CFrameWnd*, BOOL) { UpdateState(); }

void CSiteDisplayToolBar::UpdateState() {
    UpdateButtons(this, FALSE);
    // A drop-down with focus is not rebuilt, so a list in use is not reset under the user.
    if (fDropDown && !fDropDown->HasFocus())
        RebuildFolderList(0);
}

void CSiteDisplayToolBar::OnUpdateButton(CCmdUI* ui) {
    CWnd* owner = GetParent();
    // The CCmdUI pointer travels in wParam; with no parent the button gets no state from here.
    if (owner)
        owner->SendMessage(kStateRequest, reinterpret_cast<WPARAM>(ui), kStateAsk);
}

void CSiteDisplayToolBar::ChooseEntry(int index) {
    unsigned long count = fEntries.GetNumberOfValues();
    // An index out of range, -1 when nothing is selected among them, or a missing chooser does
    // nothing.
    if (index < 0 || static_cast<unsigned long>(index) >= count || !fChooser)
        return;
    // Reverses the row into fEntries, and only a URL other than the current one is shown.
    const TURLHandle& url = fEntries[count - static_cast<unsigned long>(index) - 1];
    if (!(url == fChooser->GetCurrentURL()))
        fChooser->ShowURL(url);
}

BOOL CSiteDisplayToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // CFolderDropDown::OnChildNotify returns FALSE for this notification, so it arrives here after
    // the drop-down has given focus back.
    if (LOWORD(wParam) == kDropDownId && HIWORD(wParam) == CBN_SELENDOK) {
        ChooseEntry(fDropDown->GetCurSel());
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}
