/*
 * Builds the content of a details window: a chooser window with a list display for the shown
 * folder, a scrolled links pane below it, a tool bar and a title strip, plus the view that owns
 * the chooser. ShowURL settles on a folder and replaces the list with one that suits its display
 * kind. LayoutPanes places the panes from fMode and fLinksHeight, and OnPaint and the mouse
 * handlers draw and drag the bar between them. Commands go to whichever of its displays holds the
 * edit focus, and tool-bar states come from a cache keyed by the selection. Site notifications
 * recheck the shown folder and post a close to the frame when it no longer passes.
 */
#include "site/window/chooser/display_chooser.h"

#include <algorithm>
#include <vector>

#include "editor/foundation/services/component_call.h"
#include "editor/foundation/services/site_settings.h"
#include "platform/mfc/cursor.h"
#include "platform/mfc/frame.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"
#include "site/Kernel/site_url.h"
#include "site/window/chooser/details_frame.h"
#include "site/window/chooser/easy_scroll.h"
#include "site/window/chooser/site_display_toolbar.h"
#include "site/window/displays/details_display.h"
#include "site/window/displays/status_icons.h"
#include "site/window/displays/edit_support.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/commands/site_commands.h"
#include "site/window/component/site_session.h"
#include "site/window/commands/url_verifier.h"

namespace {

enum : UINT {
    kCut = 40246, kCopy = 40247, kPaste = 40248, kDelete = 40249, kUnlink = 40250, kVerify = 40251,
    kNewFolder = 40252, kRepair = 40253, kUp = 40254, kFolderList = 40256, kNewPage = 40378,
    kModeFirst = 40428, kModeLast = 40430
};
enum { kTitleString = 525, kFrameTitleString = 505, kBarBitmap = 570, kEditorWindowOpened = 14,
       kEditorWindowClosed = 15, kSiteEditCommand = 27, kCanSiteEditCommand = 28, kCanSiteEdit = 29 };
// Slots of fCache, one per tool-bar command whose state UpdateCommandState caches.
enum { kCacheCut, kCacheCopy, kCachePaste, kCacheNewFolder, kCacheNewPage, kCacheUp, kCacheUnlink, kCacheRepair,
       kCacheDelete, kCacheVerify };

// Every live chooser, oldest first: the constructor appends and the destructor removes, so the
// lookups below see only choosers that still exist.
std::vector<CDisplayChooser*>& Choosers() {
    static std::vector<CDisplayChooser*> choosers;
    return choosers;
}

CString ChooserText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

// Mixes the two colours linearly by column: column 0 gives face and column == columns gives
// caption. With face channel 192, caption channel 128 and column 45 of 90, the channel is (45*128
// + 45*192) / 90 = 160.
COLORREF Blend(COLORREF face, COLORREF caption, int column, int columns) {
    auto part = [&](BYTE f, BYTE c) { return BYTE((column * c + (columns - column) * f) / columns); };
    return RGB(part(GetRValue(face), GetRValue(caption)), part(GetGValue(face), GetGValue(caption)),
               part(GetBValue(face), GetBValue(caption)));
}

// Setting 2 gives mode 1, setting 3 gives mode 2, and any other value gives mode 0.
int ModeOfSetting(int setting) { return setting == 2 ? 1 : setting == 3 ? 2 : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDisplayChooser, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_MESSAGE(kFocusRequestMessage, OnFocusRequest)
    ON_MESSAGE(kStateRequest, OnStateRequest)
    ON_COMMAND_RANGE(kCut, kFolderList, OnToolCommand)
    ON_COMMAND_RANGE(kModeFirst, kModeLast, OnToolCommand)
    ON_COMMAND_RANGE(kNewPage, kNewPage, OnToolCommand)
END_MESSAGE_MAP()

CDisplayChooser::CDisplayChooser() {
    // The bar's pattern: the picture of bitmap 570 tiled, inverted over what it crosses.
    std::vector<uint32_t> bits(8 * 8, 0xFFFFFF);
    // Pixels start white and are replaced only where the resource has them, at most 8 by 8; a row
    // stops at its first zero entry.
    if (const AFX_BITMAP_RESOURCE* bitmap = AfxFindBitmap(kBarBitmap))
        for (int y = 0; y < std::min(bitmap->height, 8); ++y)
            for (int x = 0; x < std::min(bitmap->width, 8) && bitmap->rows[y] && bitmap->rows[y][x]; ++x)
                bits[size_t(y) * 8 + size_t(x)] = AfxPicturePixel(bitmap->rows[y][x], 0xFFFFFF);
    fBarBitmap.CreateBitmap(8, 8, 1, 32, bits.data());
    fBarBrush.CreatePatternBrush(&fBarBitmap);
    // The chooser owns the settings object it is handed, so it deletes it once the mode is read.
    if (TSiteSettings* settings = GetSiteSettings()) {
        fMode = ModeOfSetting(settings->value);
        delete settings;
    }
    Choosers().push_back(this);
}

CDisplayChooser::~CDisplayChooser() {
    auto& choosers = Choosers();
    choosers.erase(std::remove(choosers.begin(), choosers.end(), this), choosers.end());
    // The window is destroyed before the panes are deleted, so no message reaches a pane that is
    // already gone.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete fList;
    fList = nullptr;
    fToolBar.reset();
    // The pane deletes the links display it holds.
    delete fLinksHost;
}

CDisplayChooser* CDisplayChooser::GetFirstChooser() { return Choosers().empty() ? nullptr : Choosers().front(); }

// Walks each chooser's parent chain, so a frame matches a chooser nested at any depth; the first
// match in registration order wins.
CDisplayChooser* CDisplayChooser::FindChooserOfFrame(CWnd* frame) {
    for (CDisplayChooser* chooser : Choosers())
        for (CWnd* at = chooser->GetParent(); at; at = at->GetParent())
            if (at == frame)
                return chooser;
    return nullptr;
}

BOOL CDisplayChooser::Create(const RECT& rect, CWnd* parent, unsigned int id) {
    return CWnd::Create("", "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// The order matters: the links pane must exist inside its scrolling host before the tool bar is
// tied to this chooser and the chooser joins the site views, because both can call back into it.
int CDisplayChooser::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    CallEditor(kEditorWindowOpened);
    fLinksHost = new CEasyScroll;
    fLinksHost->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, this, 0);
    fLinks = new CLinksPane;
    fLinks->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 400}, fLinksHost, 0);
    fLinksHost->SetChild(fLinks);
    fToolBar = std::make_unique<CSiteDisplayToolBar>();
    fToolBar->CreateBar(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
    fToolBar->SetChooser(this);
    AddSiteView(this);
    // Tells the nearest enclosing details frame which chooser it holds; the frame gets nothing
    // when no details frame encloses the chooser.
    for (CWnd* at = GetParent(); at; at = at->GetParent())
        if (auto* frame = dynamic_cast<CDetailsFrame*>(at)) {
            frame->SetChooser(this);
            break;
        }
    return 0;
}

// Undoes OnCreate: the editor is told the window closed, the chooser leaves the site views, and
// the list gives up the edit focus before it is destroyed, so the focus never points at a deleted
// display.
void CDisplayChooser::OnDestroy() {
    CallEditor(kEditorWindowClosed);
    RemoveSiteView(this);
    if (fList) {
        if (GetEditFocus() == fList)
            SetEditFocus(nullptr);
        fList->DestroyWindow();
        delete fList;
        fList = nullptr;
    }
    fToolBar.reset();
    CWnd::OnDestroy();
}

// Mode 2 gives the links pane everything below the header. The other modes use the dragged height
// but leave 78 pixels for the header, bar and list: with a 300-pixel client, 150 stays 150, while
// with a 200-pixel client it drops to 122. The result can go below zero on very short clients, and
// the callers clamp it.
int CDisplayChooser::LinksHeight(const RECT& client) const {
    int height = client.bottom - client.top;
    if (fMode == 2)
        return height - kHeaderHeight;
    return std::min(fLinksHeight, height - 78);
}

// The bar sits just above the links pane and is kBarHeight tall: with the client bottom at 300 and
// a links height of 150, it spans 146 to 150.
RECT CDisplayChooser::GetBarRect() {
    RECT client;
    GetClientRect(&client);
    int h = LinksHeight(client);
    return RECT{client.left, client.bottom - h - kBarHeight, client.right, client.bottom - h};
}

// The tool bar keeps at least kToolBarMinimum width and otherwise leaves kTitleWidth on the right
// for the title strip. In mode 0 the list fills from the header down to the bar. In mode 1 the
// links pane is not placed, so the list runs to the client bottom. In mode 2 the list is squeezed
// to zero height. With no list yet, the links host fills everything below the header.
void CDisplayChooser::LayoutPanes() {
    RECT client;
    GetClientRect(&client);
    int width = client.right - client.left;
    if (fToolBar) {
        fToolBar->MoveWindow(client.left, client.top, std::max(int(kToolBarMinimum), width - kTitleWidth), kHeaderHeight);
        fToolBar->PlaceModeButtons();
    }
    int top = client.top + kHeaderHeight;
    int listBottom = client.bottom;
    if (fList && fMode != 1 && fLinksHost) {
        int h = std::max(LinksHeight(client), 0);
        fLinksHost->MoveWindow(client.left, client.bottom - h, width, h);
        listBottom = client.bottom - h - kBarHeight;
    }
    if (fList) {
        if (fMode == 2)
            fList->MoveWindow(client.left, top, width, 0);
        else
            fList->MoveWindow(client.left, top, width, std::max(listBottom - top, 0));
    } else if (fLinksHost) {
        fLinksHost->MoveWindow(client.left, top, width, std::max(int(client.bottom) - top, 0));
    }
    // The bar is invalidated after the panes move because OnPaint draws it directly onto the
    // chooser, and no child window covers it.
    RECT bar = GetBarRect();
    InvalidateRect(&bar, TRUE);
}

void CDisplayChooser::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    LayoutPanes();
}

// Returning TRUE skips erasing, since OnPaint fills the header and bar itself and the panes cover
// the rest.
BOOL CDisplayChooser::OnEraseBkgnd(CDC*) { return TRUE; }

void CDisplayChooser::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    RECT bar{0, 0, 0, 0};
    if (fToolBar)
        fToolBar->GetWindowRect(&bar), ScreenToClient(&bar);
    // The header strip runs from the tool bar's right edge to the client's right edge; clipping
    // keeps the gradient and the title inside it.
    RECT header{bar.right, client.top, client.right, client.top + kHeaderHeight};
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&header);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&header, face);
    dc.FillSolidRect(header.left, 26, header.right - header.left, 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(header.left, 27, header.right - header.left, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The caption gradient is drawn only on displays with more than 8 bits per pixel; on 8-bit or
    // lower displays the strip stays plain face colour and the two text colours swap.
    bool deep = dc.GetDeviceCaps(BITSPIXEL) > 8;
    if (deep) {
        COLORREF caption = RGB(0, 0, 128);
        for (int i = 0; i < kTitleWidth; ++i)
            dc.FillSolidRect(client.right - kTitleWidth + i, 0, 1, 26, Blend(face, caption, i, kTitleWidth));
    }
    CString title = ChooserText(kTitleString);
    SIZE extent = dc.GetTextExtent(title.GetString(), title.GetLength());
    COLORREF shadow = GetSysColor(COLOR_3DDKSHADOW), light = GetSysColor(COLOR_WINDOW);
    if (!deep)
        std::swap(shadow, light);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(shadow);
    // The title is drawn twice, one pixel apart, with the shadow colour first, so the second pass
    // appears raised above it.
    dc.TextOut(client.right - extent.cx - 10, 7, title.GetString(), title.GetLength());
    dc.SetTextColor(light);
    dc.TextOut(client.right - extent.cx - 11, 6, title.GetString(), title.GetLength());
    dc.RestoreDC(saved);
    // The bar is painted only in mode 0 with a list, matching where OnLButtonDown and OnSetCursor
    // treat it as draggable.
    if (fMode == 0 && fList) {
        RECT rect = GetBarRect();
        dc.FillSolidRect(&rect, face);
        dc.DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    }
}

void CDisplayChooser::DrawTrackingBar() {
    RECT client;
    GetClientRect(&client);
    CDC* dc = GetDC();
    CBrush* old = dc->SelectObject(&fBarBrush);
    // PATINVERT inverts the pixels, so drawing at the same spot twice restores them. The callers
    // rely on this to erase the old position before drawing the new one.
    dc->PatBlt(0, fDragPoint.y - fGrabOffset - kBarHeight, client.right, kBarHeight, PATINVERT);
    dc->SelectObject(old);
    ReleaseDC(dc);
}

void CDisplayChooser::OnLButtonDown(UINT flags, POINT point) {
    RECT bar = GetBarRect();
    // A drag starts only on the bar in mode 0 with a list present; any other click goes to default
    // handling.
    if (fMode != 0 || !fList || point.y < bar.top || point.y >= bar.bottom) {
        Default();
        return;
    }
    RECT client;
    GetClientRect(&client);
    SetCapture();
    fDragging = true;
    fDragStart = fDragPoint = point;
    // The offset is where the click sits relative to the bar's bottom edge, so the tracking bar
    // starts exactly on the real bar. With the client bottom at 300, a height of 150 and a click
    // at y 148, the offset is -2 and DrawTrackingBar draws from 148 + 2 - 4 = 146, the bar's top.
    fGrabOffset = LinksHeight(client) + point.y - client.bottom;
    DrawTrackingBar();
}

void CDisplayChooser::OnMouseMove(UINT flags, POINT point) {
    if (!fDragging) {
        Default();
        return;
    }
    // Erases the tracking bar at the old point, then draws it at the new one.
    DrawTrackingBar();
    fDragPoint = point;
    DrawTrackingBar();
}

void CDisplayChooser::OnLButtonUp(UINT flags, POINT point) {
    if (!fDragging) {
        Default();
        return;
    }
    // The tracking bar is erased before capture is released, so no inverted stripe is left behind.
    DrawTrackingBar();
    fDragging = false;
    ReleaseCapture();
    RECT client;
    GetClientRect(&client);
    // Dragging upward enlarges the links pane. The new height is capped so 78 pixels remain and is
    // kept at 30 or more: from 150, a drag from y 148 to 100 gives 198, which stays 198 in a
    // 300-pixel client.
    int height = LinksHeight(client) + (fDragStart.y - point.y);
    height = std::min(height, int(client.bottom - client.top) - 78);
    fLinksHeight = std::max(height, 30);
    LayoutPanes();
}

// The up-down sizing cursor is shown only over the bar while it can be dragged; elsewhere the
// default cursor applies.
BOOL CDisplayChooser::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (fMode == 0 && fList) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(&point);
        RECT bar = GetBarRect();
        if (point.y >= bar.top && point.y < bar.bottom) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return BOOL(Default());
}

// Climbs from the given URL to its nearest 'dir ' ancestor, or keeps the URL itself when none is
// found. An empty external folder, other than the external folder itself, gives way to its parent.
void CDisplayChooser::ShowURL(TURLHandle url) {
    TURL* start = url.GetURL();
    TURL* folder = start;
    while (folder && folder->GetType() != 'dir ')
        folder = FindDisplayParent(folder, true);
    if (!folder)
        folder = start;
    if (folder && folder->GetType() == 'dir ' && GetDisplayKind(folder) == kExternal &&
        !IsURLNamed(folder, kExternalFolder) && folder->GetNumberOfKids() == 0)
        if (TURL* parent = FindDisplayParent(folder, kExternal))
            folder = parent;
    TURLHandle shown(folder);
    // When the folder is already shown, only the links pane follows the URL, and the list and its
    // selection stay as they are.
    if (folder && shown == fCurrentURL) {
        fLinks->ShowURL(url);
        return;
    }
    fCurrentURL = shown;
    CURLListCtrl* list = nullptr;
    switch (GetDisplayKind(folder)) {
    case kInSite: list = new CDetailsDisplay; break;
    case kMissingLink: list = new CErrorsDisplay; break;
    case kExternal: list = new CExternalsDisplay; break;
    default: list = new CLocalsDisplay; break;
    }
    // The focus is recorded before the list is swapped. The new list is created and laid out
    // before the old one is destroyed, and the focus then returns to whichever pane had it.
    MEditSupport* focus = GetEditFocus();
    bool linksHadFocus = focus && focus == fLinks->GetEditSupport();
    bool listHadFocus = focus && fList && focus == fList;
    fLinksHost->ShowWindow(fMode == 1 ? SW_HIDE : SW_SHOW);
    list->CreateList(RECT{0, 0, 1, 1}, this, 0);
    list->SetLinksDisplay(fLinks);
    list->SetFolderURL(fCurrentURL);
    fLinks->ShowURL(TURLHandle());
    CURLListCtrl* old = fList;
    fList = list;
    LayoutPanes();
    if (old) {
        if (GetEditFocus() == old)
            SetEditFocus(nullptr);
        old->DestroyWindow();
        delete old;
    }
    if (linksHadFocus)
        SetEditFocus(fLinks->GetEditSupport());
    else if (listHadFocus)
        SetEditFocus(fList);
    fLinks->ShowURL(url);
    UpdateTitle();
    // The folder changed, so the cached tool-bar states no longer apply.
    fCacheValid = 0;
}

void CDisplayChooser::SetDisplayMode(int mode) {
    // Out-of-range and unchanged modes are ignored. Mode 1 hides the links pane; the other modes
    // show it again with the URL it stored, then the focus moves to the pane that stays usable.
    if (mode == fMode || mode < 0 || mode > 2)
        return;
    fMode = mode;
    fLinksHost->ShowWindow(mode == 1 ? SW_HIDE : SW_SHOW);
    if (mode != 1)
        fLinks->ShowStoredURL();
    LayoutPanes();
    if (mode == 1 && fLinks)
        SetEditFocus(fList);
    else if (mode == 2 && fList)
        SetEditFocus(fLinks->GetEditSupport());
    Invalidate();
    if (fToolBar)
        fToolBar->UpdateState();
}

// A side effect records which pane answered in fListHadFocus; OnFocusRequest uses it to restore
// the focus later.
MEditSupport* CDisplayChooser::GetFocusedDisplay() {
    MEditSupport* focus = GetEditFocus();
    if (focus && fList && focus == fList) {
        fListHadFocus = 1;
        return focus;
    }
    if (focus && fLinks && focus == fLinks->GetEditSupport()) {
        fListHadFocus = 0;
        return focus;
    }
    return nullptr;
}

// The frame title is the frame string, a space, the label prefix taken from the folder's parent,
// and the folder's status label. The tool bar's folder list is rebuilt and the header repainted so
// the title strip follows.
void CDisplayChooser::UpdateTitle() {
    CDetailsFrame* frame = nullptr;
    for (CWnd* at = GetParent(); at && !frame; at = at->GetParent())
        frame = dynamic_cast<CDetailsFrame*>(at);
    if (frame) {
        CString label;
        GetStatusIcon(fCurrentURL, label);
        TURL* parent = fCurrentURL.GetURL() ? FindDisplayParent(fCurrentURL.GetURL(), true) : nullptr;
        CString prefix = parent ? GetLabelPrefix(fCurrentURL, parent) : CString();
        std::string title = std::string(ChooserText(kFrameTitleString).GetString()) + " " + prefix.GetString() +
                            label.GetString();
        frame->SetFrameTitle(title.c_str());
    }
    if (fToolBar)
        fToolBar->RebuildFolderList(1);
    RECT header;
    GetClientRect(&header);
    header.bottom = header.top + kHeaderHeight;
    InvalidateRect(&header, TRUE);
}

// A list display hands over its site URLs directly; any other focused display gives handles that
// are cast to site URLs. With no focused display, the selection stays empty.
void CDisplayChooser::CollectSelection(TZQArray<TSiteURL*>& selection) {
    MEditSupport* focus = GetFocusedDisplay();
    if (auto* list = dynamic_cast<CURLListCtrl*>(focus)) {
        list->GetSelectedSiteURLs(selection);
        return;
    }
    if (focus) {
        TZQArray<TURLHandle> handles;
        focus->GetSelection(handles);
        for (unsigned long i = 0; i < handles.GetNumberOfValues(); ++i)
            selection.Append(static_cast<TSiteURL*>(handles[i].GetURL()));
    }
}

void CDisplayChooser::SelectionMoved() {
    fCacheValid = 0;
    if (fToolBar)
        fToolBar->UpdateState();
}

// With no folder shown, every item is disabled. The mode items are checked when their offset from
// kModeFirst equals fMode.
void CDisplayChooser::UpdateCommandState(CCmdUI* ui) {
    if (!fCurrentURL.GetURL()) {
        ui->Enable(FALSE);
        return;
    }
    UINT id = ui->m_nID;
    if (id >= kModeFirst && id <= kModeLast) {
        ui->Enable(TRUE);
        ui->SetCheck(int(id - kModeFirst) == fMode ? 1 : 0);
        return;
    }
    if (id == kFolderList) {
        ui->Enable(TRUE);
        return;
    }
    TZQArray<TSiteURL*> selection;
    CollectSelection(selection);
    // The cache is reused only while it is valid and the selection holds the same pointers in the
    // same order; any difference recomputes every slot at once.
    bool same = fCacheValid && selection.GetNumberOfValues() == fCacheSelection.GetNumberOfValues();
    for (unsigned long i = 0; same && i < selection.GetNumberOfValues(); ++i)
        same = selection[i] == fCacheSelection[i];
    if (!same) {
        fCacheValid = 1;
        fCacheSelection = selection;
        TZQArray<TURLHandle> handles;
        for (unsigned long i = 0; i < selection.GetNumberOfValues(); ++i)
            handles.Append(TURLHandle(selection[i]));
        MEditSupport* focus = GetFocusedDisplay();
        fCache[kCacheCut] = focus ? focus->CanCut() : 0;
        fCache[kCacheCopy] = focus ? focus->CanCopy() : 0;
        fCache[kCachePaste] = focus ? focus->CanPaste() : 0;
        bool details = dynamic_cast<CDetailsDisplay*>(focus) != nullptr;
        fCache[kCacheNewFolder] = fCache[kCacheNewPage] = details;
        fCache[kCacheUp] = FindDisplayParent(fCurrentURL.GetURL(), GetDisplayKind(fCurrentURL)) != nullptr;
        fCache[kCacheUnlink] = HasReferences(handles);
        fCache[kCacheRepair] = handles.GetNumberOfValues() == 1 && GetDisplayKind(handles[0]) == kMissingLink;
        fCache[kCacheDelete] = CanDeleteURLs(handles);
        bool verify = true;
        for (unsigned long i = 0; i < handles.GetNumberOfValues(); ++i)
            verify = verify && GetDisplayKind(handles[i]) == kExternal;
        // Verify is enabled when every selected URL is external, which includes an empty
        // selection, or when no display has the focus. With an empty selection, OnToolCommand
        // verifies all of the list's URLs.
        fCache[kCacheVerify] = verify || !focus;
    }
    int state = 0;
    switch (id) {
    case kCut: state = fCache[kCacheCut]; break;
    case kCopy: state = fCache[kCacheCopy]; break;
    case kPaste: state = fCache[kCachePaste]; break;
    case kDelete: state = fCache[kCacheDelete]; break;
    case kUnlink: state = fCache[kCacheUnlink]; break;
    case kVerify: state = fCache[kCacheVerify]; break;
    case kNewFolder: state = fCache[kCacheNewFolder]; break;
    case kRepair: state = fCache[kCacheRepair]; break;
    case kUp: state = fCache[kCacheUp]; break;
    case kNewPage: state = fCache[kCacheNewPage]; break;
    default: state = 0; break;
    }
    ui->Enable(state != 0);
}

// Only a request whose lParam is kStateAsk is answered; wParam then carries the CCmdUI to set.
// Either way the return value is 1.
LRESULT CDisplayChooser::OnStateRequest(WPARAM wParam, LPARAM lParam) {
    if (lParam != LPARAM(kStateAsk))
        return 1;
    UpdateCommandState(reinterpret_cast<CCmdUI*>(wParam));
    return 1;
}

// wParam asks for activation and lParam asks to leave the panes' active state alone. When neither
// display holds the edit focus, the list gets it if it last had it outside mode 2, or always in
// mode 1; otherwise the links pane gets it. The Windows focus then follows the edit focus.
LRESULT CDisplayChooser::OnFocusRequest(WPARAM wParam, LPARAM lParam) {
    int activate = int(wParam), keepPaint = int(lParam);
    if (!keepPaint) {
        if (fList)
            fList->SetActive(activate);
        if (fLinks)
            fLinks->SetActive(activate);
    }
    if (!activate)
        return 0;
    if (!GetFocusedDisplay()) {
        if (((fListHadFocus && fMode != 2) || fMode == 1) && fList) {
            SetEditFocus(fList);
            fList->SelectURL(fLinks->GetCentreURL());
        } else if (fLinks) {
            SetEditFocus(fLinks->GetEditSupport());
            fLinks->SelectCentre();
        }
    }
    MEditSupport* focus = GetFocusedDisplay();
    if (focus == fList && fList)
        fList->SetFocus();
    else if (fLinks && focus)
        fLinks->SetFocus();
    return 0;
}

// Returns the answer of a "can" question, or 1 once an operation has run. It returns 0 when no
// display of this chooser has the focus.
int CDisplayChooser::RouteEdit(int op, bool askComponent, bool ask) {
    // The site tree and the label editors take the menu's commands first while they have the focus.
    if (askComponent && CallComponent("Vandrel", kCanSiteEdit))
        return int(ask ? CallComponent("Vandrel", kCanSiteEditCommand, op) : CallComponent("Vandrel", kSiteEditCommand, op));
    MEditSupport* focus = GetFocusedDisplay();
    if (!focus)
        return 0;
    switch (op) {
    case 0:
        if (ask)
            return focus->CanCut();
        focus->Cut();
        return 1;
    case 1:
        if (ask)
            return focus->CanCopy();
        focus->Copy();
        return 1;
    case 2:
        if (ask)
            return focus->CanPaste();
        focus->Paste();
        return 1;
    default:
        if (ask)
            return focus->CanSelectAll();
        focus->SelectAll();
        return 1;
    }
}

void CDisplayChooser::OnToolCommand(UINT id) {
    // The selection is captured before the command runs, because commands such as Up replace the
    // list.
    TZQArray<TURLHandle> selection;
    if (MEditSupport* focus = GetFocusedDisplay())
        focus->GetSelection(selection);
    switch (id) {
    case kCut: RouteEdit(0, false, false); break;
    case kCopy: RouteEdit(1, false, false); break;
    case kPaste: RouteEdit(2, false, false); break;
    case kDelete: DeleteURLs(selection); break;
    case kUnlink: UnlinkURLs(selection); break;
    case kVerify:
        if (selection.GetNumberOfValues() == 0 && fList)
            fList->GetAllURLs(selection);
        VerifySelectedURLs(selection);
        break;
    case kNewFolder: NewFolder(fCurrentURL, fList); break;
    case kNewPage: NewPage(fCurrentURL, fList, -1); break;
    case kRepair: MessageBeep(0); break;
    case kUp:
        if (TURL* parent = FindDisplayParent(fCurrentURL.GetURL(), GetDisplayKind(fCurrentURL)))
            ShowURL(TURLHandle(parent));
        break;
    case kFolderList: break;
    default:
        if (id >= kModeFirst && id <= kModeLast)
            SetDisplayMode(int(id - kModeFirst));
        break;
    }
    // Every tool command clears the state cache and refreshes the tool bar, since the selection or
    // the folder may have changed.
    SelectionMoved();
}

// Fails on an empty or invalid handle. The missing-links, local and external folders always pass;
// any other folder is accepted or refused by the updater of its display kind.
bool CDisplayChooser::CheckCurrentURL() {
    TURL* url = fCurrentURL.GetURL();
    if (!url || !fCurrentURL.IsValid())
        return false;
    if (IsURLNamed(url, kMissingLinksFolder) || IsURLNamed(url, kLocalFolder) || IsURLNamed(url, kExternalFolder))
        return true;
    std::unique_ptr<CUpdater> updater(NewUpdater(GetDisplayKind(url)));
    return updater->Accept(url) != 0;
}

// The close is posted rather than run, so the frame and this chooser are torn down after the
// current notification returns, not inside it.
void CDisplayChooser::CloseWindow() {
    for (CWnd* at = GetParent(); at; at = at->GetParent())
        if (dynamic_cast<CDetailsFrame*>(at)) {
            at->PostMessage(WM_CLOSE);
            return;
        }
}

void CDisplayChooser::URLRenamed(const TURLHandle& url) {
    if (url == fCurrentURL)
        UpdateTitle();
    else if (!CheckCurrentURL())
        CloseWindow();
}

// Closes on the first deleted URL that is the shown folder, or as soon as the shown folder fails
// the check. An empty array leaves the window open.
void CDisplayChooser::URLsDeleted(const TZQArray<TURLHandle>& urls) {
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        if (urls[i] == fCurrentURL || !CheckCurrentURL()) {
            CloseWindow();
            return;
        }
}

void CDisplayChooser::URLsUnlinked(const TZQArray<TURLHandle>&) {
    if (!CheckCurrentURL())
        CloseWindow();
}

// A replaced folder is shown in its replacement's place; any other replacement only rechecks the
// shown folder.
void CDisplayChooser::URLReplaced(const TURLHandle& old, const TURLHandle& replacement) {
    if (old == fCurrentURL)
        ShowURL(replacement);
    else if (!CheckCurrentURL())
        CloseWindow();
}

void CDisplayChooser::URLsGathered(const TURLHandle&) {
    if (CheckCurrentURL())
        UpdateTitle();
    else
        CloseWindow();
}

// Forwards to the focused display when it is a site view; otherwise it returns 0 and leaves the
// outputs untouched.
int CDisplayChooser::GetCommandContext(TURLHandle& focus, TURLHandle& target, TZQArray<TURLHandle>& selection,
                                       CWnd*& display, const int*& greyedCommands, int& viewCommands) {
    auto* view = dynamic_cast<MSiteView*>(GetFocusedDisplay());
    return view ? view->GetCommandContext(focus, target, selection, display, greyedCommands, viewCommands) : 0;
}

void CDisplayChooser::DoViewCommand(int command) {
    if (auto* view = dynamic_cast<MSiteView*>(GetFocusedDisplay()))
        view->DoViewCommand(command);
}

// --- the view ---

BEGIN_MESSAGE_MAP(CDisplayChooserView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_COMMAND_RANGE(57634, 57637, OnEdit)
    ON_COMMAND_RANGE(40029, 40029, OnEdit)
    ON_UPDATE_COMMAND_UI_RANGE(57634, 57637, OnUpdateEdit)
    ON_UPDATE_COMMAND_UI(40029, OnUpdateEdit)
END_MESSAGE_MAP()

CDisplayChooserView::~CDisplayChooserView() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// The view owns the chooser; failing to create the chooser's window fails the view's creation by
// returning -1.
int CDisplayChooserView::OnCreate(LPCREATESTRUCT createStruct) {
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    fChooser = std::make_unique<CDisplayChooser>();
    return fChooser->Create(RECT{0, 0, 1, 1}, this, 0) ? 0 : -1;
}

void CDisplayChooserView::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The chooser always fills the view, once its window exists.
    if (fChooser && fChooser->GetSafeHwnd())
        fChooser->MoveWindow(0, 0, cx, cy);
}

// Asks the chooser to activate its focus pane without changing the displays' active painting.
void CDisplayChooserView::OnSetFocus(CWnd*) {
    if (fChooser)
        fChooser->SendMessage(CDisplayChooser::kFocusRequestMessage, 1, 1);
}

namespace {
// Maps the edit ids to RouteEdit's operations; any other id becomes 3, select all.
int EditOpOf(UINT id) {
    switch (id) {
    case 57635: return 0;
    case 57634: return 1;
    case 57637: return 2;
    default: return 3;
    }
}
}  // namespace

// Only the mapped edit ids are routed, with the site tree given the first chance at each.
void CDisplayChooserView::OnEdit(UINT id) {
    if (fChooser && (id == 57634 || id == 57635 || id == 57637 || id == 40029))
        fChooser->RouteEdit(EditOpOf(id), true, false);
}

void CDisplayChooserView::OnUpdateEdit(CCmdUI* ui) {
    ui->Enable(fChooser && fChooser->RouteEdit(EditOpOf(ui->m_nID), true, true) != 0);
}
