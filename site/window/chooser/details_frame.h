#pragma once
// CDetailsFrame, the document window of the main frame that shows one place of the site: its
// view's display chooser lists a folder and the links of the selected URL. New frames take the
// least used of four cascade positions; the last one to close keeps its placement.

#include "platform/mfc/frame.h"

class CDisplayChooser;
class CDisplayChooserView;

class CDetailsFrame : public CMDIChildWnd {
public:
    enum : UINT { kCloseCommand = 40032 };

    CDetailsFrame();
    ~CDetailsFrame() override;

    void SetFrameTitle(const char* title);
    const CString& GetFrameTitle() const { return fTitle; }
    void SetChooser(CDisplayChooser* chooser) { fChooser = chooser; }
    CDisplayChooser* GetChooser() const { return fChooser; }
    const RECT& GetCreationRect() const { return fCreationRect; }
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void ActivateFrame(int cmdShow = -1) override;

    // A new details window with its view and chooser, shown when visible; NULL when it cannot
    // be made. The window deletes itself when it is destroyed.
    static CDisplayChooser* CreateDetailsWindow(const char* title, bool visible);
    static int GetDetailsFrameCount();

protected:
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnDestroy();
    void OnClose();
    void OnCloseCommand();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CString fTitle;
    CDisplayChooser* fChooser = nullptr;
    int fLastActive = -1;
    RECT fCreationRect{0, 0, 0, 0};
    CDisplayChooserView* fView = nullptr;
    void PlaceInCascade();
};
