#include "editor/shell/app/the_app.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <chrono>
#include <thread>

#include "editor/editing/keys/text_key_handler.h"
#include "editor/embedding/components/component.h"
#include "editor/embedding/editor/tessary_component.h"
#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/services/process_helpers.h"
#include "editor/foundation/services/watched_files.h"
#include "editor/inspector/palette_frame.h"
#include "editor/shell/alerts/alert_box.h"
#include "editor/shell/app/busy_cursor.h"
#include "editor/shell/app/editor_component_services.h"
#include "editor/shell/documents/html_doc_template.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/frame/main_frame.h"
#include "editor/shell/frame/page_frame.h"
#include "editor/shell/views/icon_bitmaps.h"
#include "platform/mfc/file_dialog.h"
#include "editor/shell/prefs/preference_store.h"
#include "editor/shell/prefs/stored_settings.h"
#include "editor/shell/resources/shell_resources.h"
#include "platform/win32/resources.h"

namespace {

int gPageWindowCount = 0;
int gComponentWindowCount = 0;

// The palettes in the order they are made: kind, title, id, and the toggle's two texts.
struct TPaletteRow {
    int kind;
    UINT title;
    UINT id;
    UINT hiddenText;
    UINT shownText;
};
constexpr TPaletteRow kPaletteRows[] = {
    {CPaletteFrame::kInspector, kInspectorTitleString, 2349, kShowInspectorString, kHideInspectorString},
    {CPaletteFrame::kPasteboard, kPasteboardTitleString, 2348, kShowPasteboardString, kHidePasteboardString},
    {CPaletteFrame::kColorPanel, kColorPanelTitleString, 2347, kShowColorPanelString, kHideColorPanelString},
};

// The main frame's style: an overlapped window whose title names its document.
constexpr DWORD kMainFrameStyle = 0xCF8000;


void StoreFramePlacement(const TFramePlacement& placement) {
    WINDOWPLACEMENT block{};
    block.length = sizeof block;
    block.ptMinPosition = POINT{-1, -1};
    block.ptMaxPosition = POINT{-1, -1};
    block.rcNormalPosition = placement.normal;
    WriteMainFramePlacement(block, placement.maximized ? 1 : 0);
}

bool ReadFramePlacement(TFramePlacement& placement) {
    WINDOWPLACEMENT block{};
    int zoomed = 0;
    ReadMainFramePlacement(block, zoomed);
    placement.normal = block.rcNormalPosition;
    placement.maximized = zoomed != 0;
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTheApp, CWinApp)
    ON_COMMAND(57600, OnFileNew)
    ON_COMMAND(57601, OnFileOpen)
END_MESSAGE_MAP()

CTheApp::CTheApp() : CWinApp("Tessary"), fPages(new CHTMLDocTemplate("\nPage\n\nHTML Files\n.html;.htm;.shtml")) {}

CTheApp::~CTheApp() = default;

void CTheApp::OnFileNew() {
    if (GetOpenWindowCount() >= GetOpenWindowLimit()) {
        Alert(382, 1);
        return;
    }
    CPageFrame::OpenPage("", fPages.get());
}

void CTheApp::OnFileOpen() {
    if (GetOpenWindowCount() >= GetOpenWindowLimit()) {
        Alert(382, 1);
        return;
    }
    CFileDialog dialog(TRUE, "html", nullptr, OFN_HIDEREADONLY | 0x1000u,
                       "HTML Files (*.html;*.htm)|*.html;*.htm|All Files (*.*)|*.*||");
    if (dialog.DoModal() == IDOK)
        CPageFrame::OpenPage(dialog.GetPathName(), fPages.get());
}

void CTheApp::Alert(UINT id, int severity) { TAlert alert(id, severity, TAlert::kOKAlert, 0); }

BOOL CTheApp::InitInstance() {
    // 1. The resource library first: without it there is no text to say anything else with.
    if (!AfxLoadResourceModule()) {
        AfxReportStartupFailure("ZQLocal.so not found. Exiting Tessary");
        return FALSE;
    }
    fHasResources = true;
    InstallAlertBoxes();
    // 3. The command line.
    fCommandLine.Parse(m_argc, m_argv);
    // 2, 4. One copy runs at a time: a later start hands its command line over and ends.
    if (HandOverToRunningCopy()) {
        EndWithoutFailure();
        return FALSE;
    }
    // 6, 7. The process helpers; the directory the program started in.
    try {
        GWinUtil::Init();
    } catch (...) {
        return FALSE;
    }
    GWinUtil::SaveCurrentDirectory();
    // 12. Every preference from the settings.
    LoadPreferences();
    // 14. The system objects the editor draws with.
    LoadCursors();
    // The components' host stands for the main window until there is one.
    fHost = std::make_unique<TComponentHost>();
    // 17. The main frame.
    CMainFrame::sReadPlacement = ReadFramePlacement;
    CMainFrame::sWritePlacement = StoreFramePlacement;
    fMainFrame = new CMainFrame;
    if (!fMainFrame->LoadFrame(kMainFrameResource, kMainFrameStyle)) {
        delete fMainFrame;
        fMainFrame = nullptr;
        AfxReportStartupFailure("The main window could not be made. Exiting Tessary");
        return FALSE;
    }
    m_pMainWnd = fMainFrame;
    AfxSetMainWnd(fMainFrame);
    TShellIconBitmaps::InstallForProgram();
    // Every manager made from here on moves its caret by the text key handlers.
    InstallTextKeyHandlers();
    CMainFrame::sEndBusyAtIdle = EndBusyAtIdle;
    fListening = StartHandOverListener(*this) != FALSE;
    // 21. The palettes.
    if (!CreatePalettes()) {
        AfxReportStartupFailure("The palettes could not be made. Exiting Tessary");
        return FALSE;
    }
    fMainFrame->SetPalettes(fPalettes[0], fPalettes[2], fPalettes[1]);
    // The editor's own component, before the main window shows.
    InstallEditorComponentServices();
    CreateEditorComponent();
    // 24. Back to the directory the program started in.
    GWinUtil::RestoreCurrentDirectory();
    // 25. The main window shows as it was left.
    if (fMainFrame->WasMaximizedAtStart())
        m_nCmdShow = SW_SHOWMAXIMIZED;
    fMainFrame->ShowWindow(m_nCmdShow);
    fMainFrame->UpdateWindow();
    // 26, 28. A folder named on the command line waits for the site window; a file is
    // checked as every open is.
    const bool openFolder = IsFolderArgument(
        fCommandLine.m_nShellCommand == CZQCmdLineInfo::FileOpen ? kFileOpen : kFileNew, fCommandLine.m_strFileName);
    if (fCommandLine.m_nShellCommand == CZQCmdLineInfo::FileOpen && !openFolder) {
        if (fCommandLine.m_strFileName.IsEmpty())
            Alert(kFileNotOpenedString, 1);
        else if (CheckDocumentName(fCommandLine.m_strFileName))
            CPageFrame::OpenPage(fCommandLine.m_strFileName, fPages.get(), false);
    }
    // 29. Each palette shows without activation, or stays hidden, as it was left.
    for (CPaletteFrame* palette : fPalettes)
        palette->ShowAsSaved();
    // 30. What was left off the screen comes back into reach.
    fMainFrame->KeepWindowsOnScreen();
    // 31. Start-up is over: from here on a later start finds this copy by its window alone.
    if (fInstanceLock != nullptr)
        AfxCloseInstanceLock(fInstanceLock);
    fInstanceLock = nullptr;
    fStarted = true;
    // 32. The site core beside the program joins the components by its full path; it learns
    // the case-sensitivity preference. (The libraries of "Components" wait for the site window.)
    fHost->LoadComponentLibrary((std::string(AfxGetProgramFolder()) + "/libbrevane.so").c_str());
    CallComponent("Brevane", 0, TPreferences::GetCaseSensitive());
    // 36. The folder of the command line opens as a site.
    if (openFolder)
        OpenFolderArgumentAsSite(fCommandLine.m_strFileName);
    return TRUE;
}

bool CTheApp::CreatePalettes() {
    bool made = true;
    for (size_t i = 0; i < 3 && made; ++i) {
        const TPaletteRow& row = kPaletteRows[i];
        fPalettes[i] = CreatePaletteWindow(row.kind, row.title, row.id, row.hiddenText, row.shownText, fMainFrame);
        made = fPalettes[i] != nullptr;
    }
    if (!made)
        for (CPaletteFrame*& palette : fPalettes) {
            if (palette != nullptr)
                palette->DestroyWindow();
            delete palette;
            palette = nullptr;
        }
    return made;
}

int CTheApp::ExitInstance() {
    if (fListening)
        StopHandOverListener();
    fListening = false;
    int status = CWinApp::ExitInstance();
    UnwatchAllFiles();
    if (fStarted) {
        // The palettes have stored their places while the main window closed; now the record.
        SavePreferences();
        QuitBusyCursorThread();
        fHost->FreeComponentLibraries();
        fHost.reset();
    }
    CMainFrame::sReadPlacement = nullptr;
    CMainFrame::sWritePlacement = nullptr;
    CMainFrame::sEndBusyAtIdle = nullptr;
    if (fMainFrame != nullptr) {
        if (fMainFrame->GetSafeHwnd() != nullptr)
            fMainFrame->DestroyWindow();
        delete fMainFrame;
        fMainFrame = nullptr;
        m_pMainWnd = nullptr;
        AfxSetMainWnd(nullptr);
    }
    fHost.reset();
    if (fInstanceLock != nullptr)
        AfxCloseInstanceLock(fInstanceLock);
    fInstanceLock = nullptr;
    DeleteEditorComponent();
    // The resource library goes last.
    if (fHasResources)
        AfxFreeResourceModule();
    return status;
}

BOOL CTheApp::OnIdle(long count) {
    BOOL more = CWinApp::OnIdle(count);
    if (fMainFrame != nullptr && fMainFrame->GetCommandTargets().DoIdle(count))
        more = TRUE;
    return more;
}

BOOL CTheApp::IsIdleMessage(UINT message) { return message != WM_TIMER && message != WM_MOUSEMOVE; }

bool CTheApp::CheckDocumentName(const char* name) {
    if (name != nullptr && *name != 0 && access(name, F_OK) != 0) {
        Alert(kFileNotOpenedString, 1);
        return false;
    }
    if (name != nullptr && (std::strchr(name, '#') != nullptr || std::strchr(name, '?') != nullptr)) {
        Alert(kSpecialCharacterString, 1);
        return false;
    }
    return true;
}

int CTheApp::GetOpenWindowCount() { return gPageWindowCount + gComponentWindowCount; }

int CTheApp::IncrementComponentWindowCount() { return ++gComponentWindowCount + gPageWindowCount; }

int CTheApp::DecrementComponentWindowCount() { return --gComponentWindowCount + gPageWindowCount; }

void CTheApp::ChangePageWindowCount(int change) { gPageWindowCount += change; }

bool CTheApp::HandOverToRunningCopy() {
    BOOL existed = FALSE;
    fInstanceLock = AfxCreateInstanceLock(kFirstInstanceLockName, &existed);
    if (!existed && !AfxFindListeningCopy(kMainFrameClassName))
        return false;
    // A copy that is still starting gets up to five seconds to show its window.
    bool found = false;
    for (int i = 0; i < 50 && !(found = AfxFindListeningCopy(kMainFrameClassName) != FALSE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!found)
        return false;
    int shellCommand = fCommandLine.m_nShellCommand == CZQCmdLineInfo::FileOpen ? kFileOpen : kFileNew;
    int result = HandOverCommandLine(shellCommand, fCommandLine.m_strFileName);
    if (result == kHandOverNotTaken)
        return false;  // this start opens its files itself
    if (fInstanceLock != nullptr)
        AfxCloseInstanceLock(fInstanceLock);
    fInstanceLock = nullptr;
    return true;
}

BOOL CTheApp::OpenDocumentFile(const char* pathOrURL) {
    BringToFront();
    if (!CheckDocumentName(pathOrURL))
        return FALSE;
    // Opens from the command line and hand-overs are not held to the window limit.
    return CPageFrame::OpenPage(pathOrURL, fPages.get(), false) != nullptr ? TRUE : FALSE;
}

void CTheApp::OpenFolderAsSite(const char* folder) {
    BringToFront();
    OpenFolderArgumentAsSite(folder);
}

void CTheApp::BringToFront() {
    if (fMainFrame != nullptr && fMainFrame->GetSafeHwnd() != nullptr)
        fMainFrame->ShowWindow(fMainFrame->IsIconic() ? SW_RESTORE : SW_SHOW);
}
