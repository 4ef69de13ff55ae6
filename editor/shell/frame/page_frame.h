#pragma once
// CPageFrame, the window of one page: an MDI child of the main window whose client area is the
// page's element view. It opens where the fewest page windows already stand (the four cascade
// corners), keeps its title from its page, switches the page between edit and browse mode (and
// previews it in the desktop's browser), saves and closes it, and answers the page-window
// commands of its menu. The page windows of the program are counted here.

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "platform/mfc/frame.h"

class CElementViewWnd;
class TPageDropTarget;
class CHTMLDocTemplate;
class CPageDoc;

// The menu and accelerator resource of page windows.
constexpr UINT kPageFrameResource = 446;

// Commands the page window answers itself.
enum : UINT {
    kModeButtonCommand = 2018,
    kPreviewInBrowserCommand = 40001,
    kOwnBrowseModeCommand = 40002,
    kCloseWindowCommand = 40032,
    kToggleBrowseCommand = 40218,
    kShowToolbarsCommand = 40423,
    kSaveCommand = 57603,
    kSaveAsCommand = 57604,
    kCloseCommand = 57602,
};

// Of the cascade corners i = 0..3 at (left + 16 i, top + 16 i) of the MDI client (shrunk by 2),
// the one fewest windows stand at (their normal top-left corner exactly there; minimised ones
// do not count), the lowest i on a tie; the answer runs from it to the client's bottom right.
TRect ChooseCascadeRect(const TRect& client, const std::vector<TPoint>& corners);

class CPageFrame : public CMDIChildWnd {
public:
    // The window of the document; the template owns the document and closes it with the window.
    CPageFrame(CPageDoc* document, CHTMLDocTemplate* pages);
    ~CPageFrame() override;

    // Makes the window with its view; FALSE (reported with prompt 61700) when it cannot.
    BOOL LoadFrame(UINT resourceId = kPageFrameResource, DWORD style = DWORD(WS_OVERLAPPEDWINDOW) | WS_VISIBLE,
                   CWnd* parent = nullptr) override;

    // Edit (0) or browse (1); answers 1 when the mode changed.
    int SetBrowseMode(BOOL browse);
    BOOL IsBrowseMode() const { return fBrowseMode != 0; }
    // Shows the page's file in the desktop's browser; saves first when it has unsaved changes or
    // no file (alert 347 when it still has none). 1 when the browser was started.
    int ShowInWebBrowser();
    // The browse mode that follows links inside the window.
    int HideWebBrowser();
    void ShowToolbars(BOOL show);
    BOOL GetShowToolbars() const { return fShowToolbars != 0; }
    // Save (a name is asked for a page without one) and Save As.
    BOOL SavePage(bool askName);
    // Shows the local HTML file (a new page for an empty path) in a window of its own, in edit
    // or browse mode as "Open Pages In" says (a page asked for as source opens laid out: there
    // is no source view). With limit set the window limit refuses it with alert 382.
    static CPageFrame* OpenPage(const char* path, CHTMLDocTemplate* pages, bool limit = true);

    CElementViewWnd* GetElementView() const { return fView.get(); }
    CWnd* GetActiveView() const override;
    CPageDoc* GetDocument() const { return fDocument; }
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The live page windows, oldest first.
    static const std::vector<CPageFrame*>& GetPageFrames();
    static int GetPageFrameCount();

protected:
    BOOL OnCreateClient(LPCREATESTRUCT createStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // Asks to save a modified page; FALSE when the user cancelled or the save failed.
    BOOL SaveModified();
    void OnClose();

private:
    CPageDoc* fDocument;
    CHTMLDocTemplate* fPages;
    std::unique_ptr<CElementViewWnd> fView;
    std::unique_ptr<TPageDropTarget> fDropTarget;  // revoked before the view goes
    int32_t fBrowseMode = 0;
    int32_t fShowToolbars = 1;
    int32_t fUseBrowserControl = 0;
};
