#pragma once
// CTheApp, the one application object of Tessary: InitInstance brings the editor up in a fixed
// order and ExitInstance takes it down in a fixed order; between the two it answers the
// application commands and keeps the program-wide window counts.

#include <memory>

#include "editor/shell/app/command_line.h"
#include "editor/shell/app/hand_over.h"
#include "platform/mfc/app.h"

class CHTMLDocTemplate;
class CMainFrame;
class CPaletteFrame;
class TComponentHost;

class CTheApp : public CWinApp, public THandOverTarget {
public:
    CTheApp();
    ~CTheApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(long count) override;
    // Timer ticks and mouse moves never start idle work again.
    BOOL IsIdleMessage(UINT message) override;

    // The checks of an open from the command line, a hand-over or a drop: a name that does not
    // exist gives alert 618, a name with "#" or "?" alert 206; both answer false. true when
    // the name may be opened.
    bool CheckDocumentName(const char* name);

    // What a later start hands over: a page (checked as every open is, then shown in a page
    // window), a folder as a site, and the window to the front.
    BOOL OpenDocumentFile(const char* pathOrURL) override;
    // File New and File Open: refused with alert 382 at the window limit.
    void OnFileNew();
    void OnFileOpen();
    CHTMLDocTemplate* GetPageTemplate() const { return fPages.get(); }
    void OpenFolderAsSite(const char* folder) override;
    void BringToFront() override;

    // The three palettes, made with the main window as their owner; false (none left) when any
    // of them cannot be made.
    bool CreatePalettes();

    // The window counts: page windows, and the windows the components count.
    static int GetOpenWindowCount();
    static int GetOpenWindowLimit() { return 25; }
    static int IncrementComponentWindowCount();
    static int DecrementComponentWindowCount();
    static void ChangePageWindowCount(int change);

    const CZQCmdLineInfo& GetCommandLine() const { return fCommandLine; }
    CMainFrame* GetMainFrame() const { return fMainFrame; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Shows the alert of string id; start-up's own alerts are OK boxes.
    void Alert(UINT id, int severity);
    // Start-up steps 2 and 4: the first-instance lock, and the hand-over to a running copy,
    // waiting up to 50 tries 100 ms apart for its window. true when this start ends here.
    bool HandOverToRunningCopy();

    CZQCmdLineInfo fCommandLine;
    CMainFrame* fMainFrame = nullptr;
    CPaletteFrame* fPalettes[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<TComponentHost> fHost;
    std::unique_ptr<CHTMLDocTemplate> fPages;
    HANDLE fInstanceLock = nullptr;
    bool fListening = false;
    bool fStarted = false;
    bool fHasResources = false;
};
