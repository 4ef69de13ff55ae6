#pragma once
// CSiteDisplayToolBar, the tool bar in the header of a details window: the chooser's command
// buttons, the three display-mode buttons at its right end, and the folder drop-down with the
// path of the folder shown among the tops of the site's display hierarchies. It asks its
// chooser for every button's state.

#include <memory>

#include "platform/mfc/frame.h"
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"

class CDisplayChooser;
class CFolderDropDown;

class CSiteDisplayToolBar : public CToolBar {
public:
    enum : UINT { kToolBarResource = 714, kDropDownId = 40256, kStateRequest = 1224, kStateAsk = 837 };

    CSiteDisplayToolBar();
    ~CSiteDisplayToolBar() override;
    // Makes the bar and its drop-down, and loads its buttons.
    BOOL CreateBar(CWnd* parent, DWORD style);
    void SetChooser(CDisplayChooser* chooser);
    void RebuildFolderList(int force);
    void PlaceModeButtons();
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // The idle update of the bar: the buttons' states, and the drop-down unless it is in use.
    void UpdateState();
    CFolderDropDown* GetDropDown() const { return fDropDown.get(); }
    const TZQArray<TURLHandle>& GetEntries() const { return fEntries; }
    // Shows the entry's URL, as choosing it in the drop-down does.
    void ChooseEntry(int index);
    int GetModeSeparator() const { return fSeparator; }

protected:
    void OnUpdateButton(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    int fSeparator = -1;
    std::unique_ptr<CFolderDropDown> fDropDown;
    CDisplayChooser* fChooser = nullptr;
    TZQArray<TURLHandle> fEntries;
    CWnd fAnchor;
    void Insert(const TURLHandle& url, int indent, const CString& prefix);
};
