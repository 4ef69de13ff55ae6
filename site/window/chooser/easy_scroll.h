#pragma once
// CEasyScroll, the scrolling pane of a details window's links display: it holds one child of a
// fixed size, centres it when there is room, and lets the user drag the contents with the mouse.
// CLinksPane stands in that pane for the links display until the in/out map is there: it names
// the URL whose links it would draw.

#include "platform/mfc/scroll_view.h"
#include "site/window/displays/links_display.h"
#include "site/window/displays/edit_support.h"

class CEasyScroll : public CScrollView {
public:
    ~CEasyScroll() override;
    // The child to hold; the pane owns it from then on.
    void SetChild(CWnd* child);
    CWnd* GetChild() const { return fChild; }
    void SetChildRect(const RECT& rect);
    void CenterChild();
    // A step of the drag scroll by (dx, dy): what the contents move on each axis (0 where the
    // step is refused).
    SIZE DragScrollBy(int dx, int dy);

protected:
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, POINT point);
    void OnSetFocus(CWnd* oldWnd);
    void OnEditCommand(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* fChild = nullptr;
    int fChildWidth = 0, fChildHeight = 0;
    RECT fLastRect{0, 0, 0, 0};
};

class CLinksPane : public CWnd, public MLinksDisplay, public MEditSupport {
public:
    CWnd* GetDisplayWindow() override { return this; }
    MEditSupport* GetEditSupport() override { return this; }
    void ShowURL(const TURLHandle& url) override;
    void ShowStoredURL() override { ShowURL(fStored); }
    TURLHandle GetCentreURL() override { return fShown; }
    void SelectCentre() override {}
    void SetActive(int active) override { Invalidate(); }
    POINT GetMenuPoint() override { return POINT{0, 0}; }
    void LoseEditFocus() override {}
    const TURLHandle& GetShownURL() const { return fShown; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    TURLHandle fShown, fStored;
};
