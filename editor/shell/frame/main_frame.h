#pragma once
// CMainFrame, the main window: the MDI frame that holds the page and image windows, carries the
// status bar and the (hidden) tool bar, owns the caret-blink and animation timers, receives the
// components' requests, and answers the window-level, palette and site commands. Commands go
// first to the command-target chain (the focused page's text elements join it), then to the
// merged site menu, then to the frame's own handlers and the application.

#include <functional>
#include <vector>

#include "editor/shell/frame/command_target_chain.h"
#include "editor/shell/frame/site_commands.h"
#include "platform/mfc/frame.h"

class CPaletteFrame;

// A window that wants the caret-blink tick while it has the focus.
class MCaretWindow {
public:
    virtual ~MCaretWindow() = default;
    virtual CWnd* GetCaretWindow() = 0;
    virtual void BlinkCaret() = 0;
};

// Where the frame's placement is kept between runs (the registry's preferences).
struct TFramePlacement {
    RECT normal;     // the frame's rectangle when not maximised, in screen coordinates
    bool maximized;
};

class CMainFrame : public CMDIFrameWnd {
public:
    // Timer ids and private messages.
    enum : UINT {
        kCaretBlinkTimer = 2001,
        kAnimationTimer = 2002,
        kComponentRequestMessage = 1524,
        kPaletteFocusMessage = 2028,
        kFileCheckMessage = 2029,
        kWatchedFileCheckMessage = 2031,
        kClipboardSyncMessage = 2032,
        kStatusTextMessage = 2033,
        kProgressPane = 711,
    };

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // The frame's own prompts of the server submenu and the merged site items come first.
    void GetMessageString(UINT id, CString& message) const override;

    TCommandTargetChain& GetCommandTargets() { return fTargets; }
    TSiteCommands& GetSiteCommands() { return fSite; }
    CToolBar& GetToolBar() { return fToolBar; }
    CStatusBar& GetStatusBar() { return fStatusBar; }

    void AddCaretWindow(MCaretWindow* window);
    void RemoveCaretWindow(MCaretWindow* window);

    // The palettes whose toggles the frame answers (the application makes them).
    void SetPalettes(CPaletteFrame* inspector, CPaletteFrame* colorPanel, CPaletteFrame* pasteboard);

    // Moves the palettes, and the frame itself when not maximised, back into the work area
    // where they lie (almost) off a single screen.
    void KeepWindowsOnScreen();

    // Closes the document windows, the active one first; false when one refused.
    BOOL CloseChildFrames();
    // Whether the placement read at creation was maximised (read once by start-up).
    bool WasMaximizedAtStart() const { return fMaximizedAtStart; }

    // How the frame reads and stores its placement; unset, it keeps the default placement.
    static std::function<bool(TFramePlacement&)> sReadPlacement;
    static std::function<void(const TFramePlacement&)> sWritePlacement;
    // Ends a pending busy-until-idle cursor; run first on every animation tick.
    static std::function<void()> sEndBusyAtIdle;
    // Runs the preferences sheet; unset, the command is disabled.
    static std::function<void()> sShowPreferences;

    // One step of the animation cycle: each of N registered elements ticks once every N + 1
    // steps.
    void AnimationStep();

protected:
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnClose();
    void OnTimer(UINT_PTR id);
    LRESULT OnComponentRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    LRESULT OnWatchedFileCheck(WPARAM wParam, LPARAM lParam);

    void OnCloseAll();
    void OnUpdateCloseAll(CCmdUI* cmdUI);
    void OnPreferences();
    void OnUpdatePreferences(CCmdUI* cmdUI);
    void OnTogglePalette(UINT id);
    void OnUpdateTogglePalette(CCmdUI* cmdUI);
    void OnHomePage();
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);

    DECLARE_MESSAGE_MAP()

private:
    CPaletteFrame* PaletteOfCommand(UINT id) const;

    TCommandTargetChain fTargets;
    TSiteCommands fSite;
    CToolBar fToolBar;
    CStatusBar fStatusBar;
    std::vector<MCaretWindow*> fCaretWindows;
    CPaletteFrame* fPalettes[3] = {nullptr, nullptr, nullptr};
    bool fMaximizedAtStart = false;
};
