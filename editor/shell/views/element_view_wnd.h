#pragma once
// CElementViewWnd, the element view: the window that shows a page's element tree and lets the
// user edit it. It owns the tree's root manager (a page manager over the page's body), paints
// it through an off-screen port over the damaged rectangle, turns keys into key codes and typing
// commands, hands presses (with triple clicks) to the root manager, places the input method's
// composition at the caret, and turns the menu commands of its table into kernel command codes
// whose actions it posts as undoable commands. The foundation sees it as a CElementView.

#include <cstdint>
#include <memory>

#include "editor/foundation/urls/url_handle.h"
#include "editor/shell/documents/url_documents.h"
#include "editor/shell/frame/main_frame.h"
#include "editor/shell/views/element_view.h"
#include "editor/shell/views/html_view.h"

class CCmdUI;
class CPageDoc;
class TCommandAction;
class THTMLCommand;
class TContextInfo;
class TPageBody;
class TPageManager;

// How a menu item of the view's table updates.
enum class TUpdateRule : char {
    kEnabled,          // E: enabled when the command is
    kEnabledChecked,   // EC: enabled as the status says, ticked when its mark is 18
    kStyleBit,         // ES(bit)
    kAlignment,        // EA(value)
    kFontSize,         // the relative font size items
    kAlways            // A
};

struct TViewCommand {
    UINT id;
    long code;
    TUpdateRule rule;
    int32_t value;  // the style bit, the alignment, or the relative size
};

// The row of a menu id, or null.
const TViewCommand* FindViewCommand(UINT id);

class CElementViewWnd : public CHTMLView, public CElementView, public MCaretWindow {
public:
    // The view of the page document (not owned; it outlives the view).
    explicit CElementViewWnd(CPageDoc* document);
    ~CElementViewWnd() override;

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id) override;

    // The view's slots after CHTMLView's.
    virtual int ExecuteCommand(long code, intptr_t argument) { return DoKernelCommand(code, argument); }
    void BlinkCaret() override;
    virtual TDocumentContext* GetDocumentContext();
    virtual int DoCommandCode(long code) { return DoKernelCommand(code, intptr_t(0)); }
    virtual TPageManager* CreateRootManager();

    void GetDocumentExtent(TPoint& size) override;
    TRootManager* GetRootManager() override;
    int DoKernelCommand(long code, intptr_t argument) override;
    TCommandProcessor* GetCommandProcessor() override;
    TCommandContext* GetCommandContext() override;
    void HandleMouseDown(UINT flags, int x, int y, int clickCount) override;
    void ToolTipShown() override;
    int PaintOffscreen(CDC* dc) override;

    // What the foundation asks.
    CURLDoc* GetURLDocument() const override;
    int DoKernelCommand(int code, int argument) override { return DoKernelCommand(long(code), intptr_t(argument)); }
    int QueryCommand(int code) override { return QueryKernelCommand(long(code)); }
    CWnd* GetCaretWindow() override { return this; }

    // Whether the current target would do the code now (edit mode only).
    int QueryKernelCommand(long code);
    // The state a menu item of the view's commands takes.
    void UpdateCommand(UINT id, CCmdUI* ui);
    // Runs a menu command of the view; FALSE when it is none of the view's.
    BOOL RunCommand(UINT id);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Posts the action as an undoable command; 1 when posted (a null or empty action is deleted).
    // A command that throws while it runs is reported (alert 4894) and leaves the page as it was.
    int PostKernelAction(TCommandAction* action);
    // The key-down table: a navigation key becomes its key code for the character handler.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // The typing road of a character or key code.
    void OnChar(UINT character, UINT repeat, UINT flags);

    CPageDoc* GetDocument() const { return fDocument; }
    TPageBody* GetBody() const { return fBody; }
    TContextInfo* GetContextInfo() const { return fContext.get(); }
    bool IsOffscreenPainting() const { return fOffscreen; }
    // Rows and columns the style bar's table grid asks for; 0 when none.
    void SetPendingTableSize(int rows, int columns) { fPendingRows = rows, fPendingColumns = columns; }
    // Browse mode shows the page as read: links are followed, nothing is edited.
    void SetBrowseMode(bool browse);
    // Where a press in browse mode went: the URL of the link under it, made absolute.
    using LinkFollower = void (*)(CElementViewWnd* view, const TURLHandle& url);
    void SetLinkFollower(LinkFollower follower) { fFollower = follower; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void OnSize(int width, int height);
    void OnActivate(bool active);
    int PostReported(THTMLCommand* command);
    // The frame's title follows the page's modified state.
    void NoteDocumentChanged();
    // The composition goes where the caret of the current text element is.
    bool PlaceComposition();
    // In browse mode, follows the link under the point; true when there was one.
    bool FollowLinkAt(const TPoint& where);

private:
    CPageDoc* fDocument;
    std::unique_ptr<TRootManager> fRoot;
    TPageManager* fPage = nullptr;
    TPageBody* fBody = nullptr;  // owned by the root's tree
    std::unique_ptr<TContextInfo> fContext;
    bool fOffscreen = true;
    int fPendingRows = 0, fPendingColumns = 0;
    // The last double click, for a third click at its spot.
    uint32_t fDoubleClickTime = 0;
    POINT fDoubleClickAt = {0, 0};
    bool fComposing = false;
    LinkFollower fFollower = nullptr;
};
