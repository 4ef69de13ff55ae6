#pragma once
// CDisplayChooser, the content of a details window: the list display that suits the folder
// shown (the site's folders, the missing links, the external URLs or the local files outside
// the site) above the links display, under a header with the site display tool bar and a title
// strip. It switches among three display modes, lets the bar between the panes be dragged,
// routes the edit commands to the display that holds the edit focus, answers the tool bar's
// states, and closes its window when the folder it shows leaves the site.

#include <memory>

#include "platform/mfc/window.h"
#include "platform/win32/gdi_objects.h"
#include "site/window/component/site_view.h"

class CCmdUI;
class CEasyScroll;
class CLinksPane;
class CSiteDisplayToolBar;
class CURLListCtrl;
class MEditSupport;

class CDisplayChooser : public CWnd, public MSiteView {
public:
    enum : UINT { kFocusRequestMessage = 3025, kStateRequest = 1224, kStateAsk = 837 };
    enum { kHeaderHeight = 28, kBarHeight = 4, kToolBarMinimum = 548, kTitleWidth = 90 };

    CDisplayChooser();
    ~CDisplayChooser() override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, unsigned int id);
    virtual void ShowURL(TURLHandle url);

    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return fMode; }
    const TURLHandle& GetCurrentURL() const { return fCurrentURL; }
    int GetLinksPaneHeight() const { return fLinksHeight; }
    // The edit-focus display when it is one of this chooser's displays, else NULL.
    MEditSupport* GetFocusedDisplay();
    void UpdateTitle();
    // Runs edit operation 0 cut, 1 copy, 2 paste, 3 select all (ask set: the "can" question);
    // askComponent routes to the site tree's edit first when it has the focus.
    int RouteEdit(int op, bool askComponent, bool ask);
    bool CheckCurrentURL();
    // The list's selection moved: the tool bar's states follow.
    void SelectionMoved();

    CURLListCtrl* GetListDisplay() const { return fList; }
    CLinksPane* GetLinksDisplay() const { return fLinks; }
    CEasyScroll* GetLinksHost() const { return fLinksHost; }
    CSiteDisplayToolBar* GetToolBar() const { return fToolBar.get(); }
    // The bar between the panes, in client coordinates (mode 0).
    RECT GetBarRect();
    // The state the chooser gives a tool-bar item.
    void UpdateCommandState(CCmdUI* ui);

    static CDisplayChooser* GetFirstChooser();
    static CDisplayChooser* FindChooserOfFrame(CWnd* frame);

    // MSiteView
    int SiteLoaded() override { return 1; }
    void URLsMoved(const TZQArray<TURLHandle>&, const TURLHandle&) override {}
    void URLRenamed(const TURLHandle& url) override;
    void URLsDeleted(const TZQArray<TURLHandle>& urls) override;
    void URLsUnlinked(const TZQArray<TURLHandle>& urls) override;
    void URLsAdded(int, const TZQArray<TURLHandle>&, CWnd*) override {}
    void URLReplaced(const TURLHandle& old, const TURLHandle& replacement) override;
    void URLStatusChanged(const TURLHandle&) override {}
    void URLReloaded(const TURLHandle&) override {}
    void SettingsChanged() override {}
    void RefreshView() override {}
    void URLRetargeted(const TURLHandle& old, const TURLHandle& replacement) override { URLReplaced(old, replacement); }
    void URLsGathered(const TURLHandle& folder) override;
    void URLsLockChanged(const TZQArray<TURLHandle>&) override {}
    void URLsProcessed(const TZQArray<TURLHandle>&) override {}
    int GetCommandContext(TURLHandle& focus, TURLHandle& target, TZQArray<TURLHandle>& selection, CWnd*& display,
                          const int*& greyedCommands, int& viewCommands) override;
    void DoViewCommand(int command) override;

protected:
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    LRESULT OnFocusRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnStateRequest(WPARAM wParam, LPARAM lParam);
    void OnToolCommand(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CEasyScroll* fLinksHost = nullptr;
    CLinksPane* fLinks = nullptr;
    CURLListCtrl* fList = nullptr;
    int fMode = 0;
    int fLinksHeight = 150;
    POINT fDragPoint{0, 0};
    POINT fDragStart{0, 0};
    CBrush fBarBrush;
    CBitmap fBarBitmap;
    int fGrabOffset = 0;
    std::unique_ptr<CSiteDisplayToolBar> fToolBar;
    TURLHandle fCurrentURL;
    int fListHadFocus = 1;
    int fCacheValid = 0;
    TZQArray<TSiteURL*> fCacheSelection;
    int fCache[10] = {};
    bool fDragging = false;

    void LayoutPanes();
    int LinksHeight(const RECT& client) const;
    void DrawTrackingBar();
    void CloseWindow();
    void CollectSelection(TZQArray<TSiteURL*>& selection);
};

// The view of a details window: its only content is the chooser.
class CDisplayChooserView : public CWnd {
public:
    ~CDisplayChooserView() override;
    CDisplayChooser* GetChooser() const { return fChooser.get(); }

protected:
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* oldWnd);
    void OnEdit(UINT id);
    void OnUpdateEdit(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CDisplayChooser> fChooser;
};
