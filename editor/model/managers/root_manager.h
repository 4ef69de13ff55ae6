#pragma once
// TRootManager, the manager at the top of a window's element tree. It binds the tree to its
// window: it owns the window's port, the holder of the document and base URL, the drag-and-drop
// handler and the page's appearance; it knows which manager of the tree is current, switches
// the tree between edit and browse mode, and is where the view paints, routes presses and
// cursor requests, blinks the caret, runs commands and drops.

#include <cstdint>

#include "editor/model/managers/manager_element.h"

class TAppearanceBundle;
class TDragDropHandler;
class TDragViewPort;
class TURLHolder;

// Messages of a root's broadcaster, beside the manager's.
enum : long {
    kCurrentManagerChanged = 11004,  // parameter: the new current manager
    kEditModeSwitched = 11006,       // the root
    kURLNotice = 11007,              // the notice posted
    kCurrentManagerActive = 11011,   // the current manager
    kRootActivated = 11012           // the root, on the global manager broadcaster
};

// The one broadcaster on which every root tells that its window was activated.
MBroadcaster& GetGlobalManagerBroadcaster();

class TRootManager : public TManagerElement {
public:
    // Takes the port; a null one throws kThrownMissingOrBadState. In edit mode, showing
    // invisible elements, with the appearance of the user's preferences.
    explicit TRootManager(TDragViewPort* port);
    // No port; a clone of the URL holder and a copy of the appearance; in edit mode.
    TRootManager(const TRootManager& source);
    ~TRootManager() override;

    // The form element the current selection lies in or is, or null.
    virtual THTMLElement* GetSelectedFormElement();

    THTMLElement* Clone() const override { return new TRootManager(*this); }
    const TURLHandle& GetDocumentURL() override;
    const TURLHandle& GetBaseURL() override;
    TDrawingPort* GetWindowPort() override;
    // The off-screen port while PaintTreeOffscreen draws, else the window's.
    TDrawingPort* GetDrawingPort() override;
    void Reformat(int showInvisible) override;
    TElementKind GetKind() const override { return ElementKind("root"); }
    int IsKind(TElementKind kind) const override;
    int CanAccept(TElementKind kind) override;
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) override;
    void GetMaxSize(TPoint& size) override { GetAvailableSize(size); }
    void GetAvailableSize(TPoint& size) override { GetMaximumSize(size); }
    // Throws kThrownMissingOrBadState without a port; the port's size follows, one pixel less
    // each way.
    void SetBounds(const TRect& rect) override;
    void BlinkCaret(TDrawingPort* port) override;
    int AdjustCursor(const TPoint& point) override;
    int GetStatusText(const TPoint& point) override;
    TCommandAction* BrowseClick(const TMouseEvent& event, int clickCount) override;
    TManagerElement* GetRootManager() override { return this; }
    TCommandAction* RouteMouseDown(const TMouseEvent& event, int clickCount) override;
    int DragSelection(const TMouseEvent& event) override;
    void GetVisibleArea(TRect& rect) override;
    // The show-invisible flag.
    void* GetViewState() override;
    void SetViewState(void* state) override;
    void FreeViewState(void* state) override;
    // Throws kThrownMissingOrBadState for null.
    void SetCurrentManager(TManagerElement* manager) override;
    TManagerElement* GetCurrentManager() override { return fCurrentManager; }
    int AcceptsDropPoint(const TPoint& point) override;
    void GetDropArea(TRect& rect) override;
    void DrawFocusFrame(TDrawingPort*, const TRegion&, int) override {}
    void DrawAncestorFrame(TDrawingPort*, const TRegion&, int) override {}
    int IsEditMode() override { return fEditMode; }
    void PostURLNotice(void* notice) override;
    void RegisterManager(TManagerElement* manager) override;
    void UnregisterManager(TManagerElement* manager) override;

    // Takes the holder.
    void SetURLHolder(TURLHolder* holder);
    TURLHolder* GetURLHolder() const { return fURLHolder; }
    // Focus into and out of the window.
    void Activate();
    void Deactivate();
    using TManagerElement::HideCaret;
    void ShowCaret();
    void HideCaret();
    // The caret timer's tick.
    void BlinkCaretTick();
    // The tree drawn clipped to the region, with the focus frames of the current manager's
    // chain in edit mode.
    void PaintTree(TDrawingPort* port, const TRegion& clip);
    // The same into an off-screen port, unclipped, which the tree draws through meanwhile.
    void PaintTreeOffscreen(TDrawingPort* port, const TRegion& clip);
    void SetBrowseMode(int browse);
    TCommandAction* DoCommandInCurrent(long command, intptr_t argument);
    void GetCommandStatusInCurrent(long command, TCommandStatus& status);
    int Drop(TDragInfo* info, const TPoint& where, int32_t effect, int32_t flags);

    TDragViewPort* GetViewPort() const { return fViewPort; }
    TAppearanceBundle* GetAppearance() const { return fAppearance; }
    TDragDropHandler* GetDragDropHandler() const { return fDragDropHandler; }
    int GetShowInvisible() const { return fShowInvisible; }

protected:
    // The current manager when it is in edit mode, else null.
    TManagerElement* CurrentInEditMode();
    // Draws the focus frame of the manager and the ancestor frames above it, up to the
    // common ancestor (exclusive) or the top.
    static void DrawFocusFrames(TDrawingPort* port, const TRegion& clip, TManagerElement* frame,
                                TManagerElement* commonAncestor, int show);

    TManagerElement* fCurrentManager;
    TDragViewPort* fViewPort;
    TDrawingPort* fOffscreenPort = nullptr;
    TURLHolder* fURLHolder = nullptr;
    TAppearanceBundle* fAppearance = nullptr;
    TDragDropHandler* fDragDropHandler = nullptr;
    int32_t fEditMode = 1;
    int32_t fShowInvisible = 1;
};
