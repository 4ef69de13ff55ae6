/*
 * Manages the MDI child window of one page document. Each live frame adds itself to a
 * function-local list in its constructor and removes itself in its destructor, and it raises or
 * lowers the application's page-window count at the same points. Cascade placement, the duplicate
 * check in OpenPage and the static accessors all read that list. LoadFrame picks the starting
 * rectangle and builds the window, and the base class calls OnCreateClient during that build to
 * make the element view, its link follower and its drop target. Commands reach the frame through
 * OnCmdMsg, and WM_CLOSE goes through OnClose so unsaved changes are offered before DestroyWindow;
 * PostNcDestroy then deletes the frame, and its destructor hands the document back to the
 * template.
 */
#include "editor/shell/frame/page_frame.h"

#include "editor/shell/dragdrop/page_drop_target.h"

#include <algorithm>

#include "editor/editing/commands/command_processor.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/shell/app/the_app.h"
#include "editor/shell/documents/html_doc_template.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/views/element_view_wnd.h"
#include "platform/mfc/file_dialog.h"
#include "platform/mfc/message_box.h"
#include "platform/win32/process.h"

namespace {

// Only kPageFramePane is a window id; the others are string resources, either loaded directly or
// handed to the alert service.
enum : UINT {
    kPageFramePane = 0xE900,           // the pane id MFC's layout fills
    kFailedToCreatePrompt = 61700,     // the window could not be made
    kSaveChangesPrompt = 346,          // save the changes to ^1?
    kNoFileForPreviewAlert = 347,      // the browser needs a file
    kBrowserNotStartedAlert = 296,     // the browser could not be started
};

// A function-local static, so the list exists before the first frame is constructed. It holds
// non-owning pointers in construction order, and every entry is a frame whose destructor has not
// yet run.
std::vector<CPageFrame*>& PageFrames() {
    static std::vector<CPageFrame*> frames;
    return frames;
}

// The offset in client pixels between successive cascade corners. With four corners, a window can
// start up to 48 pixels right and down of the shrunken client's top left.
constexpr int kCascadeStep = 16;

}  // namespace

// Counts how many given corners match each candidate corner exactly. Only a strictly smaller count
// replaces the best, so ties keep the lowest i. Example: client (0,0,800,600) gives area
// (2,2,798,598); given corners (2,2) and (18,18), the counts for i=0..3 are 1,1,0,0, so i=2 wins
// and the result is (34,34,798,598).
TRect ChooseCascadeRect(const TRect& client, const std::vector<TPoint>& corners) {
    const TRect area(client.left + 2, client.top + 2, client.right - 2, client.bottom - 2);
    int best = 0;
    // -1 means nothing has been counted yet, so corner 0 always becomes the first best.
    long fewest = -1;
    for (int i = 0; i < 4; ++i) {
        const TPoint corner(area.left + kCascadeStep * i, area.top + kCascadeStep * i);
        const long count = std::count_if(corners.begin(), corners.end(), [&](const TPoint& at) {
            return at.x == corner.x && at.y == corner.y;
        });
        if (fewest < 0 || count < fewest) {
            fewest = count;
            best = i;
        }
    }
    // Only the top left is offset. Windows placed at later corners are therefore smaller, but they
    // still reach the area's bottom right.
    return TRect(area.left + kCascadeStep * best, area.top + kCascadeStep * best, area.right, area.bottom);
}

// Registration and the count change happen before any window exists. The destructor undoes both,
// so a frame that fails LoadFrame and is deleted leaves the list and the count as they were.
CPageFrame::CPageFrame(CPageDoc* document, CHTMLDocTemplate* pages) : fDocument(document), fPages(pages) {
    fShowToolbars = TPreferences::GetShowToolbars() != 0;
    fUseBrowserControl = 0;  // no browser control can be embedded here: previews go to the desktop's
    PageFrames().push_back(this);
    CTheApp::ChangePageWindowCount(1);
}

// The window is destroyed first if it still exists. The drop target is reset before the view it
// was registered on. The document is closed through the template last, after the frame has left
// the list, so OpenPage can no longer return this frame for it.
CPageFrame::~CPageFrame() {
    if (m_hWnd != nullptr)
        DestroyWindow();
    fDropTarget.reset();
    fView.reset();
    auto& frames = PageFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    CTheApp::ChangePageWindowCount(-1);
    if (fPages != nullptr && fDocument != nullptr)
        fPages->CloseDocument(fDocument);
}

const std::vector<CPageFrame*>& CPageFrame::GetPageFrames() { return PageFrames(); }

int CPageFrame::GetPageFrameCount() { return int(PageFrames().size()); }

// Returns FALSE after showing the failure prompt, and the caller then deletes the frame, as
// OpenPage does. Without an MDI main window and client, the window gets a fixed 800 by 600
// rectangle at (40,40).
BOOL CPageFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
    // The window opens at the cascade corner fewest page windows stand at.
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
        main != nullptr && main->GetMDIClient() != nullptr) {
        RECT client;
        main->GetMDIClient()->GetClientRect(&client);
        std::vector<TPoint> corners;
        for (CPageFrame* frame : PageFrames()) {
            // Skips this frame, frames that have no window yet, and minimised frames, so none of
            // them weigh on the choice of corner.
            if (frame == this || frame->GetSafeHwnd() == nullptr || frame->IsIconic())
                continue;
            RECT at;
            frame->GetWindowRect(&at);
            // GetWindowRect gives screen coordinates. Converting them to MDI client coordinates
            // lets them compare with the client-based candidate corners.
            main->GetMDIClient()->ScreenToClient(&at);
            corners.emplace_back(at.left, at.top);
        }
        const TRect rect = ChooseCascadeRect(TRect(client.left, client.top, client.right, client.bottom), corners);
        m_rectInitial = RECT{rect.left, rect.top, rect.right, rect.bottom};
    } else {
        m_rectInitial = RECT{40, 40, 840, 640};
    }
    if (!CMDIChildWnd::LoadFrame(resourceId, style, parent)) {
        CString prompt;
        prompt.LoadString(kFailedToCreatePrompt);
        AfxMessageBox(prompt, MB_OK);
        return FALSE;
    }
    // With no MDI frame, the initial rectangle is applied by hand after creation.
    if (GetMDIFrame() == nullptr)
        MoveWindow(m_rectInitial);
    // The title can only be set once the window exists, so it is refreshed here from the document.
    OnUpdateFrameTitle(TRUE);
    if (fView)
        fView->SetFocus();
    return TRUE;
}

BOOL CPageFrame::OnCreateClient(LPCREATESTRUCT createStruct) {
    // The view is created at the size given in the create structure and with the pane id, so the
    // frame's layout keeps sizing it. On failure fView is reset, and every later use checks fView
    // before touching it.
    fView = std::make_unique<CElementViewWnd>(fDocument);
    if (!fView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                       RECT{0, 0, createStruct->cx, createStruct->cy}, this, kPageFramePane)) {
        fView.reset();
        return FALSE;
    }
    // A file: URL is first opened as a page in this program. Any other URL, and any file page that
    // OpenPage refuses (including one refused by the window limit, which OpenPage keeps here), is
    // handed to xdg-open as a detached process. Example: an https link goes straight to xdg-open.
    fView->SetLinkFollower([](CElementViewWnd* view, const TURLHandle& url) {
        auto* frame = dynamic_cast<CPageFrame*>(view->GetParent());
        if (frame == nullptr || !url.GetURL())
            return;
        const std::string text = url.GetAsString();
        // rfind with a start position of 0 only matches at the start, which makes this a prefix
        // test for "file:".
        const char* file = text.rfind("file:", 0) == 0 ? url.GetAsFilename() : nullptr;
        const std::string path = file ? file : "";
        if (!path.empty() && OpenPage(path.c_str(), frame->fPages) != nullptr)
            return;
        const char* argv[] = {"xdg-open", text.c_str(), nullptr};
        StartDetachedProcess(FindProgramPath("xdg-open"), argv, nullptr);
    });
    // The drop target is tied to the view and registered on it. fClient is set to the view so the
    // base frame treats the view as its client window.
    fDropTarget = std::make_unique<TPageDropTarget>(fView.get());
    fDropTarget->Register(fView.get());
    fClient = fView.get();
    return TRUE;
}

CWnd* CPageFrame::GetActiveView() const { return fView.get(); }

// The window limit is checked before any document is opened. If the template returns a document
// that is already shown, its existing frame is activated and returned, and the browse preference
// is not applied to it.
CPageFrame* CPageFrame::OpenPage(const char* path, CHTMLDocTemplate* pages, bool limit) {
    if (pages == nullptr)
        return nullptr;
    if (limit && CTheApp::GetOpenWindowCount() >= CTheApp::GetOpenWindowLimit()) {
        TAlert(382, 1, TAlert::kOKAlert, 1);
        return nullptr;
    }
    const int preferred = TPreferences::GetOpenPagesIn();
    CPageDoc* document = pages->OpenDocumentFile(path, kReadEdit);
    if (document == nullptr)
        return nullptr;
    // A page already open in a window comes to the front there.
    for (CPageFrame* frame : PageFrames())
        if (frame->GetDocument() == document) {
            frame->MDIActivate();
            return frame;
        }
    auto* frame = new CPageFrame(document, pages);
    if (!frame->LoadFrame()) {
        // Deleting the frame runs the destructor, which also closes the just-opened document
        // through the template.
        delete frame;
        return nullptr;
    }
    // Browse mode is set only after LoadFrame, so the view exists to receive it.
    if (preferred == kReadBrowse)
        frame->SetBrowseMode(TRUE);
    frame->MDIActivate();
    return frame;
}

// Ignores the MFC flag. The title is the document title, with " *" appended while the document is
// modified, e.g. "index *".
void CPageFrame::OnUpdateFrameTitle(BOOL) {
    if (fDocument == nullptr)
        return;
    std::string title = fDocument->GetTitle();
    if (fDocument->IsModified())
        title += " *";
    SetWindowText(title.c_str());
}

// Returns 0 with no side effects when the mode is unchanged. Otherwise it commits any pending
// command on the document's processor first, so the switch never happens with a command still
// open.
int CPageFrame::SetBrowseMode(BOOL browse) {
    const int32_t mode = browse ? 1 : 0;
    if (mode == fBrowseMode)
        return 0;
    if (fDocument != nullptr && fDocument->GetCommandProcessor() != nullptr)
        fDocument->GetCommandProcessor()->CommitCommand();
    fBrowseMode = mode;
    if (fView) {
        fView->SetBrowseMode(mode != 0);
        fView->SetFocus();
    }
    return 1;
}

int CPageFrame::ShowInWebBrowser() {
    if (fDocument == nullptr)
        return 0;
    if ((fDocument->IsModified() && TPreferences::GetSaveBeforePreview()) || fDocument->GetPathName().empty())
        SavePage(fDocument->GetPathName().empty());
    if (fDocument->GetPathName().empty()) {
        TAlert(kNoFileForPreviewAlert, 1, TAlert::kOKAlert, 1);
        return 0;
    }
    // No browser control can be embedded on this desktop: the page goes to the user's browser.
    const std::string url = "file://" + fDocument->GetPathName();
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    const CString program = FindProgramPath("xdg-open");
    if (program.IsEmpty() || !StartDetachedProcess(program, argv, nullptr)) {
        TAlert(kBrowserNotStartedAlert, 0, TAlert::kOKAlert, 1);
        return 0;
    }
    SetBrowseMode(TRUE);
    return 1;
}

// Returns SetBrowseMode's answer, so it gives 0 when the frame is already browsing.
int CPageFrame::HideWebBrowser() {
    fUseBrowserControl = 0;
    return SetBrowseMode(TRUE);
}

// RecalcLayout makes the frame lay out its bars and client again with the new flag.
void CPageFrame::ShowToolbars(BOOL show) {
    fShowToolbars = show ? 1 : 0;
    RecalcLayout();
}

// Cancelling the dialog returns FALSE without saving. The title is refreshed whatever the outcome,
// so the " *" marker matches the document's modified state afterwards.
BOOL CPageFrame::SavePage(bool askName) {
    if (fDocument == nullptr)
        return FALSE;
    std::string path = fDocument->GetPathName();
    if (askName || path.empty()) {
        CFileDialog dialog(FALSE, "html", path.empty() ? nullptr : path.c_str());
        if (dialog.DoModal() != IDOK)
            return FALSE;
        path = static_cast<const char*>(dialog.GetPathName());
    }
    const BOOL saved = fDocument->DoSave(path.c_str(), true) ? TRUE : FALSE;
    OnUpdateFrameTitle(TRUE);
    return saved;
}

// When the answer is Yes, the result is SavePage's, so a cancelled name dialog or a failed save
// counts as cancel. Cancel and any other answer also give FALSE.
BOOL CPageFrame::SaveModified() {
    if (fDocument == nullptr || !fDocument->IsModified())
        return TRUE;
    const std::string text = FormatString(kSaveChangesPrompt, fDocument->GetTitle());
    switch (AfxMessageBox(text.c_str(), MB_YESNOCANCEL)) {
    case IDYES: return SavePage(false);
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

// Returning before DestroyWindow keeps the window open when the user cancels. Pending commands are
// committed before the window goes.
void CPageFrame::OnClose() {
    if (!SaveModified())
        return;
    if (fDocument != nullptr && fDocument->GetCommandProcessor() != nullptr)
        fDocument->GetCommandProcessor()->CommitCommand();
    DestroyWindow();
}

void CPageFrame::PostNcDestroy() {
    // The window owns itself from LoadFrame on, as MFC's frames do.
    delete this;
}

// The base routing gets the first chance. Of the rest, only the listed ids are claimed, in three
// passes: a handler-info probe is answered with this frame as the target, an update enables the
// item and sets checks, and anything else runs the command.
BOOL CPageFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // pExtra is a CCmdUI only for update notifications; for the other codes it is left unused.
    auto* ui = nCode == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(pExtra) : nullptr;
    switch (nID) {
    case kModeButtonCommand:
    case kToggleBrowseCommand:
    case kPreviewInBrowserCommand:
    case kOwnBrowseModeCommand:
    case kCloseWindowCommand:
    case kCloseCommand:
    case kShowToolbarsCommand:
    case kSaveCommand:
    case kSaveAsCommand:
        break;
    default:
        return FALSE;
    }
    if (pHandlerInfo != nullptr) {
        static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo)->pTarget = this;
        return TRUE;
    }
    if (ui != nullptr) {
        // Everything is enabled first. Save then overrides this, so an unmodified page that has a
        // file shows Save grayed.
        ui->Enable(TRUE);
        if (nID == kToggleBrowseCommand)
            ui->SetCheck(fBrowseMode);
        else if (nID == kShowToolbarsCommand)
            ui->SetCheck(fShowToolbars);
        else if (nID == kSaveCommand)
            ui->Enable(fDocument != nullptr && (fDocument->IsModified() || fDocument->GetPathName().empty()));
        return TRUE;
    }
    switch (nID) {
    case kModeButtonCommand:
    case kToggleBrowseCommand: SetBrowseMode(!fBrowseMode); break;
    // The preview command sets the browser-control flag before previewing, and HideWebBrowser
    // clears it again.
    case kPreviewInBrowserCommand: fUseBrowserControl = 1; ShowInWebBrowser(); break;
    case kOwnBrowseModeCommand: HideWebBrowser(); break;
    case kCloseWindowCommand:
    // Close goes through WM_CLOSE, so it reaches OnClose through WindowProc and gets the save
    // prompt.
    case kCloseCommand: SendMessage(WM_CLOSE, 0, 0); break;
    case kShowToolbarsCommand: ShowToolbars(!fShowToolbars); break;
    case kSaveCommand: SavePage(false); break;
    case kSaveAsCommand: SavePage(true); break;
    default: break;
    }
    return TRUE;
}

// WM_CLOSE is taken before the base class, so only OnClose's save-and-destroy path runs. Focus
// given to the frame is passed on to the view, when one exists.
LRESULT CPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: OnClose(); return 0;
    case WM_SETFOCUS:
        if (fView)
            fView->SetFocus();
        return 0;
    default: return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
}
