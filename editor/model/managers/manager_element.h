#pragma once
// TManagerElement, a graphic element that manages one sub-tree as a small document of its own:
// the selection inside it, the caret, a key handler and a drag handler, and a broadcaster that
// tells listeners when its selection, focus or activity change. Managers nest; one manager of a
// window's tree is the current one, whose selection and caret are live, and the root keeps
// track of it. When the manager is current and the page is in edit mode, input is about its
// sub-tree; when it is not, the manager is one object inside its parent manager; in browse mode
// input goes to the live content.

#include <cstdint>

#include "editor/foundation/objects/broadcaster.h"
#include "editor/model/elements/graphic_element.h"

class TDragHandler;
class TDragInfo;
class TDropSite;
class THTMLTrackable;
class TKeyHandler;

// Messages of a manager's broadcaster; the parameter is the manager.
enum : long {
    kManagerActivated = 11000,
    kManagerDeactivated = 11001,
    kManagerBecameCurrent = 11002,
    kManagerStoppedBeingCurrent = 11003,
    kManagerSelectionChanged = 11005
};

// Commands the manager turns into actions itself.
enum : long {
    kCutCommand = 12,
    kCopyCommand = 13,
    kPasteCommand = 14,
    kClearCommand = 15,
    kSelectAllCommand = 16,
    kPlugInFilterGlobalCommand = 31,
    kPlugInFilterSelectionFirstCommand = 32,
    kPlugInFilterCreatorCommand = 34,
    kPlugInFilterInserterCommand = 35,
    kPlugInFilterSelectionSecondCommand = 36,
    kFindCommand = 2053,
    kReplaceAllCommand = 2054,
    kReplaceFindCommand = 2055,
    kReplaceFindFlaggedCommand = 2056,
    kSpellCommand = 2058,
    kAddWordCommand = 2059,
    kChangeSpellCommand = 2060,
    kIgnoreAllCommand = 2065,
    kChangeAllCommand = 2066,
    kSiteChangeAllCommand = 2067,
    kAlwaysEnabledCommand = 2997
};

// Drop effects.
enum : int { kDropRefused = 0, kDropMove = 1, kDropCopy = 2, kDropLocalData = 3 };

class TManagerElement : public TGraphicElement, public MBroadcaster {
public:
    // Takes the sub-tree (out of any container it has) and attaches it; null is allowed.
    TManagerElement(THTMLElement* subTree, uint8_t handleFlags);
    // A clone of the source's sub-tree and copies of its handlers; no listeners, no caret, not
    // active.
    TManagerElement(const TManagerElement& source);
    ~TManagerElement() override;

    virtual TManagerElement* GetParentManager();
    virtual TManagerElement* GetRootManager();
    virtual void SetCaretElement(THTMLElement* element);
    virtual TCommandAction* RouteMouseDown(const TMouseEvent& event, int clickCount);
    virtual int DragSelection(const TMouseEvent& event);
    virtual int KeyPress(int32_t key, int32_t modifiers);
    // Throws kThrownMissingOrBadState without a container.
    virtual void GetVisibleArea(TRect& rect);
    virtual void GetContentBounds(TRect& rect);
    virtual int ScrollBy(const TPoint& direction);
    virtual void ScrollToShowPoint(const TPoint& point);
    virtual void ScrollRectIntoView(const TRect& rect, int isPoint);
    virtual int ScrollSelectionIntoView();
    virtual void GetSelection(TRangeSpecifier& range);
    // The root's view state, a new value given back through FreeViewState.
    virtual void* GetViewState();
    virtual void SetViewState(void* state);
    virtual void FreeViewState(void* state);
    // Throws kThrownMissingOrBadState without a container.
    virtual void SetCurrentManager(TManagerElement* manager);
    virtual TManagerElement* GetCurrentManager();
    // Hooks: this manager has just become current; is about to stop being current.
    virtual void BecomeCurrent() {}
    virtual void StopBeingCurrent() {}
    virtual int AutoScrollForDrag(TDrawingPort* port, const TPoint& point);
    virtual int AcceptsDropPoint(const TPoint& point);
    virtual void GetDropArea(TRect& rect);
    virtual void ShowDropCaret(TDrawingPort* port, const TPoint& point);
    virtual void MoveDropCaret(TDrawingPort* port, const TPoint& point);
    virtual void HideDropCaret(TDrawingPort* port);
    virtual void InvalidateArea(const TRect&, int, int32_t) {}
    virtual int CanDropAt(const TRangeSpecifier& range, TManagerElement* source, int flag);
    // A new drop site the caller owns.
    virtual TDropSite* MakeDropSite();
    // Takes the element; answers the element to paste.
    virtual THTMLElement* UnwrapPastedElement(THTMLElement* element);
    virtual void SubTreePointToRange(const TPoint& point, TRangeSpecifier& range);
    // One of kDropRefused, kDropMove, kDropCopy, kDropLocalData; kDropRefused without data.
    virtual int GetDropEffect(TDragInfo* info);
    virtual TManagerElement* GetFocusFrameManager() { return this; }
    // Drawn by exclusive-or, so a second call takes the frame away; the flag is not read.
    virtual void DrawFocusFrame(TDrawingPort* port, const TRegion& clip, int show);
    virtual void DrawAncestorFrame(TDrawingPort*, const TRegion&, int) {}
    virtual TCommandAction* ActivateAt(const TMouseEvent& event);
    virtual int IsEditMode();
    // Always delivered to the root's listeners, as message 11007.
    virtual void PostURLNotice(void* notice);
    // Throws kThrownUnsupportedOrOutOfRange when this is not the current manager and
    // kThrownMissingOrBadState without a window port; answers whether start or end changed.
    virtual int SetSelectionRange(const TRangeSpecifier& range);
    virtual void OnActivated();
    virtual void OnDeactivated();
    virtual void SetDefaultCursor();
    // A new selectable the caller owns.
    virtual THTMLTrackable* MakeSelectable(int32_t mode, int32_t clickCount);
    virtual int SelectAtPoint(const TPoint& point);
    virtual void RegisterManager(TManagerElement* manager);
    virtual void UnregisterManager(TManagerElement* manager);
    virtual void RedrawSelectionChange(TDrawingPort* port, const TRangeSpecifier& oldRange,
                                       const TRangeSpecifier& newRange);

    THTMLElement* Clone() const override { return new TManagerElement(*this); }
    // From its frame up to the room its container gives (its own size without container).
    void GetMinimumSize(TPoint& size) override { size = TPoint(2 * fInset, 2 * fInset); }
    void GetMaximumSize(TPoint& size) override;
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void Reformat(int showInvisible) override;
    TManagerElement* GetManager() override { return this; }
    TElementKind GetKind() const override { return ElementKind("mngr"); }
    int IsKind(TElementKind kind) const override;
    void GetSelectionKind(const TRangeSpecifier& range, TSelectionKind& kind) override;
    int CanAccept(TElementKind kind) override;
    int32_t GetLength() const override;
    THTMLElement* CopyRange(const TRangeSpecifier& range) override;
    int32_t DeleteRange(TRangeSpecifier& range) override;
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override;
    int32_t ReplaceRange(THTMLElement* element, TRangeSpecifier& range) override;
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) override;
    TRegion* RangeToRegion(const TRangeSpecifier& range) override;
    TRegion* GetRangeRegion(const TRangeSpecifier& range) override;
    TTextElement* GetTextElement(const TInsertionSpecifier& where) override;
    TAttributeBundle* GetLink(const TRangeSpecifier& range, TURLHandle& url,
                              TAttributeBundle*& linkData) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    void BlinkCaret(TDrawingPort* port) override;
    void SetCaretState(const TRangeSpecifier& range) override;
    void HideCaret(TDrawingPort* port) override;
    void SetAttributes(TAttributeBundle* bundle) override;
    TAttributeBundle* GetAttributes() override;
    TAttributeBundle* DetachAttributes() override;
    void EnterBrowseMode() override;
    void EnterEditMode() override;
    void ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range, TUndoList* undo) override;
    int Matches(THTMLElement* other, int32_t options) override;
    int32_t ReplaceURL(const TURLHandle& url, int32_t mode, TCommandProcessor* processor,
                       int32_t flags) override;
    void CollectURLs(TZQArray<TURLHandle>& urls) override;
    int FindAnchor(const char* name, TRect& rect) override;
    THTMLElement* GetNamedAnchor(const char* name) override;
    void WriteTagStart(THTMLWriter& writer) override;
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;
    int WriteSelection(THTMLWriter& writer, int whole) override;
    THTMLElement* FindEnclosingForm(TManagerElement* manager, int32_t offset, int& found) override;
    // Replaces the sub-tree, taking the element out of any container it has; the previous
    // sub-tree is taken out but not deleted here. A null element throws
    // kThrownMissingOrBadState.
    void AddChild(THTMLElement* child) override;
    // Only the sub-tree; another element throws kThrownUnsupportedOrOutOfRange.
    void RemoveChild(THTMLElement* child) override;
    void ChildSizeChanged(THTMLElement* child, const TPoint& size) override;
    void MoveBy(const TPoint& offset) override;
    void GetAvailableSize(TPoint& size) override;
    void SetBounds(const TRect& rect) override;
    void CalcSize(TPoint& size) override;
    void Attach() override;
    void Detach() override;
    void DrawHandle(TDrawingPort* port, const TRect& rect, int code) override;
    TCommandAction* MouseDown(const TMouseEvent& event, int clickCount) override;
    TCommandAction* TrackHandles(const TMouseEvent& event, const TSelectionSpecifier& selection) override;
    TCommandAction* BrowseClick(const TMouseEvent& event, int clickCount) override;
    int AdjustCursor(const TPoint& point) override;
    int AdjustResizeCursor(const TPoint& point) override;
    int GetStatusText(const TPoint& point) override;
    void DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int show) override;
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    TMatch* FindText(const TSearchPattern& pattern, const TSearchOptions& options,
                     const TInsertionSpecifier& from, TSearchPosition& position) override;
    TSpellMatch* FindMisspelling(const TSearchOptions& options, const TInsertionSpecifier& from,
                                 TSearchPosition& position) override;

    // Each replaces the handler; the old one is deleted unless it is the same object.
    void SetKeyHandler(TKeyHandler* handler);
    void SetDragHandler(TDragHandler* handler);
    void MakeCurrent();
    // Current, with the selection shown as an outline.
    void MakeCurrentInactive();
    // Called by the root with 0 on the old current manager and 1 on the new one, both before
    // the switch.
    void NotifyCurrent(int flag);
    bool IsCurrentManager();
    // This manager is met walking up from the current manager's parent.
    bool IsInFocusChain();
    // This manager is met walking up from the given manager's parent.
    bool IsAncestorOf(TManagerElement* manager);
    bool IsParentOfCurrent();
    TCommandAction* DoCommandOnSelection(long command, intptr_t argument);
    void GetCommandStatusForSelection(long command, TCommandStatus& status);
    // Broadcasts kManagerSelectionChanged when start or end changed.
    void SetSelection(const TRangeSpecifier& range);
    // Sets the selection and scrolls its moving end into view (keyboard selection).
    void ChangeSelection(const TRangeSpecifier& range);
    bool IsPointInSelection(const TPoint& point);
    void ActivateManager();
    void DeactivateManager();
    int Drop(TDragInfo* info, const TPoint& where, int32_t effect, int32_t flags);
    // Makes the parent manager current and selects in it at the press (a single click on a
    // nested manager selects it as an object).
    void ClickInParent(const TMouseEvent& event);

    // Matches options: a manager matches a text element by its sub-tree.
    enum : int32_t { kMatchManagedText = 2 };

    THTMLElement* GetSubTree() const { return fSubTree; }
    TKeyHandler* GetKeyHandler() const { return fKeyHandler; }
    TDragHandler* GetDragHandler() const { return fDragHandler; }
    THTMLElement* GetCaretElement() const { return fCaretElement; }
    const TSelectionSpecifier& GetSelectionSpecifier() const { return fSelection; }
    const TRangeSpecifier& GetDropCaret() const { return fDropCaret; }
    bool IsDropCaretShown() const { return fDropCaretShown != 0; }
    bool IsActive() const { return fActive != 0; }
    bool HasLiveContent() const { return fLiveContent != 0; }
    void SetLiveContent(int flag) { fLiveContent = flag; }

protected:
    // left <= x < right, top <= y < bottom.
    static bool HoldsPoint(const TRect& rect, const TPoint& point) {
        return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
    }
    // Runs a scrolling tracker over the trackable through the installed tracker maker; the
    // trackable is the tracker's (or deleted when none can be made).
    int TrackScrolling(THTMLTrackable* trackable, const TMouseEvent& event);
    int TrackSelecting(TManagerElement* manager, int32_t mode, int32_t clickCount, const TMouseEvent& event);

    TSelectionSpecifier fSelection;
    THTMLElement* fSubTree;
    TKeyHandler* fKeyHandler = nullptr;
    TDragHandler* fDragHandler = nullptr;
    THTMLElement* fCaretElement = nullptr;
    TRegion* fSelectionRegion = nullptr;
    int32_t fRegionDirty = 1;
    int32_t fActive = 0;
    int32_t fLiveContent = 0;
    TRangeSpecifier fDropCaret;
    int32_t fDropCaretShown = 0;
    int32_t fQuickClickReselect = 1;

private:
    void AdoptSubTree(THTMLElement* subTree);
    // Takes the sub-tree out without deleting it.
    void ReleaseSubTree();
    // Forgets the caret element, hiding its caret first.
    void DropCaretElement();
};
