#pragma once
// Frame windows and their control bars: a frame shows a menu bar built from its CMenu, the
// control bars made as its children along its top and bottom edges, and its client area (the
// MDI client of an MDI frame). Menu items and tool-bar buttons send WM_COMMAND to the frame;
// before a popup opens, and for tool bars at idle time, each item's state is asked of the
// frame's command routing with CN_UPDATE_COMMAND_UI through a CCmdUI.

#include <memory>
#include <vector>

#include "platform/mfc/menu.h"
#include "platform/mfc/window.h"

enum : UINT {
    ID_SEPARATOR = 0,
    AFX_IDW_TOOLBAR = 0xE800,
    AFX_IDW_STATUS_BAR = 0xE801,
    AFX_IDW_PANE_FIRST = 0xE900,
};

// Control-bar styles.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_TOP = CBRS_ALIGN_TOP,
    CBRS_BOTTOM = CBRS_ALIGN_BOTTOM,
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x0020,
    CBRS_SIZE_DYNAMIC = 0x0040,
};

// Frame styles beside the window styles.
enum : DWORD { FWS_ADDTOTITLE = 0x00008000 };

// The state of one menu item or button while its update handler runs.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked.
    virtual void SetCheck(int check = 1);
    virtual void SetText(const char* text);

    // Asks target for the item's state; without an update handler the item is enabled when a
    // command handler is there, when disableIfNoHandler is set.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;     // the menu holding the item, for a menu item
    CMenu* m_pSubMenu = nullptr;  // the popup of the item, for a popup
    CWnd* m_pOther = nullptr;     // the bar, for a button
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

class CFrameWnd;

// A bar along an edge of its frame.
class CControlBar : public CWnd {
public:
    DWORD GetBarStyle() const { return fBarStyle; }
    void SetBarStyle(DWORD style) { fBarStyle = style; }
    void EnableDocking(DWORD style) { fDockStyle = style; }
    // The height the bar takes along its edge.
    virtual int GetBarHeight() const;
    // Sets the state of each of its items from the frame's routing.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {}

protected:
    BOOL CreateBar(CWnd* parent, DWORD style, UINT id);

    DWORD fBarStyle = 0;
    DWORD fDockStyle = 0;
};

class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD extendedStyle, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  UINT id = AFX_IDW_TOOLBAR);
    // The buttons and pictures of tool-bar resource id; FALSE when it is missing.
    BOOL LoadToolBar(UINT id);
    int GetButtonCount() const;
    // The command of button i; 0 for a separator.
    UINT GetItemID(int index) const;
    // The state the last update gave button i.
    BOOL IsButtonEnabled(int index) const;
    BOOL IsButtonChecked(int index) const;
    int GetBarHeight() const override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // Sets each button's state from target's update handlers (a bar that is not its frame's).
    void UpdateButtons(CCmdTarget* target, BOOL disableIfNoHandler);

    // Puts a control window into the bar in front of item index (at the end when beyond the
    // last); the item counts as command id. Answers the item's index.
    int InsertControl(int index, CWnd* control, UINT id);
    // An empty item of width pixels in front of item index; answers its index.
    int InsertSpacer(int index, int width);
    BOOL SetSpacerWidth(int index, int width);
    // The index of the item of command id, -1 when none.
    int CommandToIndex(UINT id) const;
    // Item index's rectangle in the bar's client coordinates.
    void GetItemRect(int index, RECT* rect) const;
    // Lays the buttons out over the bar's client area (after the bar moved or changed size).
    void FitToClient();

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> fPrivate;
};

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // Pane i shows indicator ids[i]: ID_SEPARATOR the message pane, any other id a pane that
    // starts with the text of that string.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const;
    BOOL SetPaneText(int index, const char* text);
    void GetPaneText(int index, CString& text) const;
    int GetBarHeight() const override;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> fPrivate;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the frame as a top-level window titled with string resource id (the application's
    // title when there is none), with menu id as its menu bar and accelerator table id as its
    // keys when ZQLocal has them. FALSE when the window cannot be made.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = DWORD(WS_OVERLAPPEDWINDOW) | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr);

    // The menu of the menu bar; the frame owns it. NULL when the frame has none.
    CMenu* GetMenu() const { return fMenu.get(); }
    // Takes the menu as the menu bar's (the old one is deleted) and shows it.
    void SetMenu(CMenu* menu);
    // Shows the menu bar as the menu now is.
    void DrawMenuBar();
    // Sets the states of the menu items of popup (a menu of the menu bar) from the routing.
    void UpdatePopup(CMenu* popup);

    // Lays out the menu bar, the bars along the edges and the client area.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The frame's idle update of its bars.
    virtual void OnIdleUpdateCmdUI();
    // Whether commands without a handler show disabled (they do).
    BOOL m_bAutoMenuEnable = TRUE;

    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    // The status-bar prompt of a menu item: the text of the string resource of its id, up to a
    // line feed; empty without one.
    virtual void GetMessageString(UINT id, CString& message) const;
    // Puts the text into the message pane of the frame's status bar, when it has one.
    void SetMessageText(const char* text);
    void EnableDocking(DWORD style) { fDockStyle = style; }
    void DockControlBar(CControlBar* bar);
    // Shows or hides a bar and lays the frame out again.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    // Routing of a command: the frame's own map, then the application's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The frame's menu bar as it shows now: the texts of its top-level items, in order.
    std::vector<CString> GetMenuBarTexts() const;
    // Runs the command of the item of the menu bar's popups as a click on it would (the state of
    // the item decides whether it runs); FALSE when the item is not there or is disabled.
    BOOL ChooseMenuCommand(UINT id);
    // The menu bar shows the menu of source (this frame's own when NULL), whose commands then go
    // to source: an MDI frame shows its active child's menu this way.
    void ShowMenuOf(CFrameWnd* source);

protected:
    // Makes the client area; CMDIFrameWnd makes its MDI client.
    virtual BOOL OnCreateClient(LPCREATESTRUCT createStruct);
    // Makes the menu bar and the client area; -1 when the client cannot be made.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

    CWnd* fClient = nullptr;  // the window filling what the bars leave
    DWORD fDockStyle = 0;

private:
    friend struct CFramePrivate;
    friend class CMDIFrameWnd;
    friend class CMDIChildWnd;
    std::unique_ptr<CMenu> fMenu;
    HWND fMenuSource = nullptr;  // the frame whose menu the bar shows; NULL: this one
    bool fNoMenuBar = false;     // an MDI child shows its menu in its MDI frame's bar
    CFrameWnd* MenuSource();
    struct TPrivate;
    std::unique_ptr<TPrivate> fPrivate;
};

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;
    // The active MDI child window; NULL when there is none.
    CFrameWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    CWnd* GetMDIClient() const { return fClient; }
    // Commands go to the active child first (its view, then the child), then to the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // The menu bar and keys follow the active child: its menu shows, and the frame's own keys
    // that the child also has give way to the child's.
    void OnChildActivated();

protected:
    BOOL OnCreateClient(LPCREATESTRUCT createStruct) override;

private:
    std::unique_ptr<CWnd> fMDIClient;
};

// A frame inside the MDI client of the program's main window when that is an MDI frame (a
// top-level window otherwise): its menu shows in the main window's menu bar while it is active,
// and its keys work while the focus is inside it.
class CMDIChildWnd : public CFrameWnd {
public:
    ~CMDIChildWnd() override;
    // rect, when not empty, is where the frame goes in the MDI client.
    BOOL LoadFrame(UINT resourceId, DWORD style = DWORD(WS_OVERLAPPEDWINDOW) | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr) override;
    BOOL DestroyWindow() override;
    // Makes the frame the active child (the focus goes into it).
    void MDIActivate();
    // The MDI frame the child lives in; NULL for a top-level one.
    CMDIFrameWnd* GetMDIFrame() const;
    // The view commands go to first; NULL: none.
    virtual CWnd* GetActiveView() const { return nullptr; }
    // The view first, then the frame's own map, then the application's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Where LoadFrame places the frame in the MDI client; empty: Qt's choice.
    RECT m_rectInitial = {0, 0, 0, 0};

    // A frame without a menu of its own in parent's MDI client at rect (client coordinates of
    // the MDI client); a NULL parent makes a top-level window at rect. FALSE when the window
    // cannot be made.
    virtual BOOL CreateChild(const char* title, DWORD style, const RECT& rect, CMDIFrameWnd* parent);
    // The view that fills the frame; it stays the caller's.
    void SetView(CWnd* view);
    CWnd* GetView() const { return fClient; }
    // Shows the frame and makes it the active document window.
    virtual void ActivateFrame(int cmdShow = -1);
    // The frame's rectangle when shown normally, in the MDI client's coordinates.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;

private:
    void* fSubWindow = nullptr;  // the MDI area's window around the frame
};

// A small floating frame with a thin caption, kept above its owner window.
class CMiniFrameWnd : public CFrameWnd {
public:
    // rect is in screen coordinates; the window is owned by parent's top-level window.
    BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect,
                CWnd* parent, UINT id) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT createStruct) override { return TRUE; }
};

enum : DWORD { MFS_SYNCACTIVE = 0x0100 };

// How many menu items fit one above the other on the screen: the screen's height over the
// menu bar's.
int AfxGetMenuRows();
