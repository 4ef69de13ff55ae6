/*
 * Runs the main MDI window. On creation it restores the stored placement, builds the tool and
 * status bars, and starts the caret-blink and animation timers. The blink timer ticks the caret
 * window that has the focus, and the animation timer runs the animation step. OnCmdMsg routes
 * commands first through the target chain, then through the merged site commands, then to the
 * frame's handlers. Closing stores the placement, closes every child window, and destroys the
 * palettes before the frame. Placement storage, ending the busy cursor and the preferences sheet
 * all come through static hooks that the application sets.
 */
#include "editor/shell/frame/main_frame.h"

#include <algorithm>

#include "editor/embedding/components/component.h"
#include "editor/foundation/platform_services/browser.h"
#include "editor/inspector/palette_frame.h"
#include "editor/shell/app/animation_list.h"
#include "editor/shell/frame/keep_on_screen.h"
#include "editor/shell/prefs/preference_store.h"
#include "editor/shell/resources/shell_resources.h"
#include "platform/mfc/app.h"
#include "platform/win32/component_message.h"


namespace {

// The status bar panes are the message pane (pane 0, which OnStatusText writes) and the progress
// pane.
const UINT kIndicators[] = {ID_SEPARATOR, CMainFrame::kProgressPane};

// The product's home page when the preferences name none.
const char kDefaultHomePage[] = "https://tessary.example.org/";

constexpr UINT kCaretBlinkMilliseconds = 530;
constexpr UINT kAnimationMilliseconds = 33;

}  // namespace

std::function<bool(TFramePlacement&)> CMainFrame::sReadPlacement;
std::function<void(const TFramePlacement&)> CMainFrame::sWritePlacement;
std::function<void()> CMainFrame::sEndBusyAtIdle;
std::function<void()> CMainFrame::sShowPreferences;

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_MESSAGE(kComponentRequestMessage, OnComponentRequest)
    ON_MESSAGE(kStatusTextMessage, OnStatusText)
    ON_MESSAGE(kWatchedFileCheckMessage, OnWatchedFileCheck)
    ON_COMMAND(kCloseAllCommand, OnCloseAll)
    ON_UPDATE_COMMAND_UI(kCloseAllCommand, OnUpdateCloseAll)
    ON_COMMAND(kPreferencesCommand, OnPreferences)
    ON_UPDATE_COMMAND_UI(kPreferencesCommand, OnUpdatePreferences)
    ON_COMMAND_RANGE(kToggleInspectorCommand, kToggleInspectorCommand, OnTogglePalette)
    ON_COMMAND_RANGE(kToggleColorPanelCommand, kToggleColorPanelCommand, OnTogglePalette)
    ON_COMMAND_RANGE(kTogglePasteboardCommand, kTogglePasteboardCommand, OnTogglePalette)
    ON_UPDATE_COMMAND_UI(kToggleInspectorCommand, OnUpdateTogglePalette)
    ON_UPDATE_COMMAND_UI(kToggleColorPanelCommand, OnUpdateTogglePalette)
    ON_UPDATE_COMMAND_UI(kTogglePasteboardCommand, OnUpdateTogglePalette)
    ON_COMMAND(kHomePageCommand, OnHomePage)
    ON_UPDATE_COMMAND_UI(kHomePageCommand, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
    : fSite(TSiteCommands::THooks{
          [](UINT id, UINT type) {
              // The site's message hook shows a string resource in a message box of the given type
              // and returns the button the user chose.
              CString text;
              text.LoadString(id);
              return AfxMessageBox(text, type);
          },
          nullptr, nullptr, nullptr,
          [this]() { SetFocus(); },
          [](const CStringArray& names) { return AfxChooseFromList(nullptr, names, -1); },
          []() { return 0; }}) {}

// The window is destroyed here when the frame is deleted while its window still exists.
CMainFrame::~CMainFrame() {
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMDIFrameWnd::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT createStruct) {
    if (CMDIFrameWnd::OnCreate(createStruct) == -1)
        return -1;
    // The placement is used only when the hook reads it. An empty or inverted rectangle keeps the
    // default position, but the maximised flag is still taken.
    TFramePlacement placement{};
    if (sReadPlacement && sReadPlacement(placement)) {
        const RECT& r = placement.normal;
        if (r.right > r.left && r.bottom > r.top)
            MoveWindow(r);
        fMaximizedAtStart = placement.maximized;
    }
    // If either bar fails to build, OnCreate answers -1, and the window's creation fails.
    if (!fToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !fToolBar.LoadToolBar(kMainFrameToolBar))
        return -1;
    if (!fStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !fStatusBar.SetIndicators(kIndicators, int(sizeof kIndicators / sizeof kIndicators[0])))
        return -1;
    fToolBar.SetBarStyle(fToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    fToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&fToolBar);
    // Both timers belong to this window, so OnTimer receives both ids.
    SetTimer(kCaretBlinkTimer, kCaretBlinkMilliseconds);
    SetTimer(kAnimationTimer, kAnimationMilliseconds);
    // The main frame's tool bar is made and then kept hidden; the page windows carry their own.
    ShowControlBar(&fToolBar, FALSE, FALSE);
    CString title;
    title.LoadString(kMainWindowTitleString);
    SetWindowText(title);
    return 0;
}

// The title is always the fixed string resource; the active document's name is never added.
void CMainFrame::OnUpdateFrameTitle(BOOL) {
    CString title;
    title.LoadString(kMainWindowTitleString);
    SetWindowText(title);
}

// The site's prompts come first. Only ids the site has no prompt for fall back to the frame's
// default strings.
void CMainFrame::GetMessageString(UINT id, CString& message) const {
    if (!fSite.GetPrompt(id, message))
        CMDIFrameWnd::GetMessageString(id, message);
}

// Chain and site commands run only for a real execution (pHandlerInfo null), not for MFC's handler
// probe. Merged site items never reach the frame's own handlers or MFC's routing.
BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && fTargets.DoMenuCommand(nID))
        return TRUE;
    if (nCode == CN_UPDATE_COMMAND_UI && fTargets.UpdateMenuCommand(nID, static_cast<CCmdUI*>(pExtra)))
        return TRUE;
    if (fSite.IsMergedCommand(nID)) {
        if (nCode == CN_COMMAND && pHandlerInfo == nullptr)
            return fSite.DoCommand(nID);
        if (nCode == CN_COMMAND) {
            // The probe: a merged item that was grayed when merged stays grayed.
            static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo)->pTarget = this;
            return fSite.MergedEnabled(nID) != 0;
        }
        return FALSE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI && fSite.UpdateCommand(nID, static_cast<CCmdUI*>(pExtra), GetMenu()))
        return TRUE;
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && fSite.DoCommand(nID))
        return TRUE;
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Adding a window twice keeps one entry, so it gets one blink per tick.
void CMainFrame::AddCaretWindow(MCaretWindow* window) {
    if (std::find(fCaretWindows.begin(), fCaretWindows.end(), window) == fCaretWindows.end())
        fCaretWindows.push_back(window);
}

void CMainFrame::RemoveCaretWindow(MCaretWindow* window) {
    fCaretWindows.erase(std::remove(fCaretWindows.begin(), fCaretWindows.end(), window), fCaretWindows.end());
}

void CMainFrame::SetPalettes(CPaletteFrame* inspector, CPaletteFrame* colorPanel, CPaletteFrame* pasteboard) {
    fPalettes[0] = inspector;
    fPalettes[1] = colorPanel;
    fPalettes[2] = pasteboard;
}

void CMainFrame::AnimationStep() {
    if (sEndBusyAtIdle)
        sEndBusyAtIdle();
    AnimateNextElement();
}

// Default runs first, so the base handling of WM_TIMER happens for every timer id.
void CMainFrame::OnTimer(UINT_PTR id) {
    Default();
    if (id == kCaretBlinkTimer) {
        HWND focus = ::GetFocus();
        // The loop walks a copy, so a window removed during a blink does not disturb the
        // iteration.
        std::vector<MCaretWindow*> windows = fCaretWindows;
        for (MCaretWindow* window : windows)
            if (CWnd* wnd = window->GetCaretWindow(); wnd != nullptr && wnd->GetSafeHwnd() == focus)
                window->BlinkCaret();
    } else if (id == kAnimationTimer) {
        AnimationStep();
    }
}

// wParam carries the request code and lParam the request pointer. Without a component host the
// request is dropped, and the answer is still 0.
LRESULT CMainFrame::OnComponentRequest(WPARAM wParam, LPARAM lParam) {
    TComponentHost* host = TComponentHost::Get();
    if (host != nullptr)
        host->OnComponentMessage(unsigned(wParam), reinterpret_cast<TComponentRequest*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnStatusText(WPARAM wParam, LPARAM lParam) {
    // The frame takes the CString that wParam points to, shows it in pane 0 and deletes it.
    // Messages whose lParam is not 345 change nothing.
    if (wParam != 0 && lParam == 345) {
        CString* text = reinterpret_cast<CString*>(wParam);
        fStatusBar.SetPaneText(0, *text);
        delete text;
    }
    return 0;
}

LRESULT CMainFrame::OnWatchedFileCheck(WPARAM, LPARAM) { return 0; }

// Closes the active child again and again; each WM_CLOSE either removes it, so another becomes
// active, or leaves it active. A child still active after its close, or met a second time, ends
// the loop with FALSE. TRUE comes only when no child is left.
BOOL CMainFrame::CloseChildFrames() {
    std::vector<CFrameWnd*> asked;
    for (;;) {
        CFrameWnd* child = MDIGetActive();
        if (child == nullptr)
            return TRUE;
        if (std::find(asked.begin(), asked.end(), child) != asked.end())
            return FALSE;
        asked.push_back(child);
        child->SendMessage(WM_CLOSE, 0, 0);
        if (MDIGetActive() == child)
            return FALSE;  // its save prompt was cancelled
    }
}

// Palettes keep their small caption height plus 4 pixels on screen. The frame keeps its sizing
// border plus caption height plus 4, and is left alone when maximised.
void CMainFrame::KeepWindowsOnScreen() {
    RECT work;
    GetWorkArea(work);
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    auto keep = [&](CWnd* wnd, int margin) {
        if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr)
            return;
        RECT rect;
        wnd->GetWindowRect(&rect);
        RECT kept = KeepRectOnScreen(rect, work, margin, monitors);
        // Only the position is compared, because KeepRectOnScreen keeps the size.
        if (kept.left != rect.left || kept.top != rect.top)
            wnd->MoveWindow(kept);
    };
    for (CPaletteFrame* palette : fPalettes)
        keep(palette, GetSystemMetrics(SM_CYSMCAPTION) + 4);
    if (!IsZoomed())
        keep(this, GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) + 4);
}

void CMainFrame::OnClose() {
    // The placement is written before the children are asked to close. So it is stored even when a
    // child refuses and the frame stays open.
    if (sWritePlacement) {
        TFramePlacement placement{};
        GetWindowRect(&placement.normal);
        placement.maximized = IsZoomed() != FALSE;
        sWritePlacement(placement);
    }
    if (!CloseChildFrames())
        return;
    // The palettes store their places as they go, before the main window does.
    for (CPaletteFrame*& palette : fPalettes)
        if (palette != nullptr) {
            // The frame deletes the palettes handed to SetPalettes and clears their slots, so
            // later toggles find none.
            palette->DestroyWindow();
            delete palette;
            palette = nullptr;
        }
    DestroyWindow();
}

void CMainFrame::OnCloseAll() { CloseChildFrames(); }

void CMainFrame::OnUpdateCloseAll(CCmdUI* cmdUI) {
    // The item is enabled while any child window is open. Each update also clears the site's
    // merged tables.
    cmdUI->Enable(MDIGetActive() != nullptr);
    fSite.ClearMergedTables();
}

void CMainFrame::OnPreferences() {
    if (sShowPreferences)
        sShowPreferences();
}

// The item is disabled when the application has set no preferences hook.
void CMainFrame::OnUpdatePreferences(CCmdUI* cmdUI) { cmdUI->Enable(sShowPreferences != nullptr); }

// Maps each toggle command to its SetPalettes slot. An unset palette gives null, which disables
// the item.
CPaletteFrame* CMainFrame::PaletteOfCommand(UINT id) const {
    switch (id) {
    case kToggleInspectorCommand: return fPalettes[0];
    case kToggleColorPanelCommand: return fPalettes[1];
    case kTogglePasteboardCommand: return fPalettes[2];
    default: return nullptr;
    }
}

void CMainFrame::OnTogglePalette(UINT id) {
    if (CPaletteFrame* palette = PaletteOfCommand(id))
        palette->ToggleVisibility();
}

void CMainFrame::OnUpdateTogglePalette(CCmdUI* cmdUI) {
    if (CPaletteFrame* palette = PaletteOfCommand(cmdUI->m_nID))
        palette->UpdateToggle(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

// Opens the built-in home page in the default browser.
void CMainFrame::OnHomePage() {
    // The preferences' "Tessary URL" joins here once the registry section is read.
    OpenInDefaultBrowser(kDefaultHomePage);
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
