/*
 * A manager element wraps one sub-tree that it owns and, while it is the current manager, hands
 * selection, editing and hit-testing calls to that sub-tree; otherwise it answers them as a
 * graphic element of its own. Questions about view state, the current manager, edit mode and URL
 * notices go to whatever GetRootManager answers, and registration climbs the parent managers from
 * Attach and Detach. The manager keeps a selection, the caret element inside the sub-tree and a
 * cached selection region that edits, moves and resizes mark dirty. It owns a key handler and a
 * drag handler, made through the installed makers.
 */
#include "editor/model/managers/manager_element.h"

#include <algorithm>

#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/key_handler.h"

// The sub-tree is adopted before the handlers exist; each handler comes from the maker installed
// for its kind, or is the default one that handles nothing. The selection starts as the hidden
// range 0..0.
TManagerElement::TManagerElement(THTMLElement* subTree, uint8_t handleFlags)
    : TGraphicElement(handleFlags), fSelection(0, 0, kSelectionHidden), fSubTree(nullptr) {
    if (subTree)
        AdoptSubTree(subTree);
    fKeyHandler = TKeyHandler::Make(this);
    fDragHandler = TDragHandler::Make(this);
}

TManagerElement::TManagerElement(const TManagerElement& source)
    : TGraphicElement(source), MBroadcaster(source), fSelection(source.fSelection), fSubTree(nullptr),
      fLiveContent(source.fLiveContent) {
    // The copy clones the sub-tree instead of sharing it, so each manager owns its own.
    if (source.fSubTree)
        AdoptSubTree(source.fSubTree->Clone());
    // Copy keeps the source's manager in the new handler, so each copy is rebound here.
    fKeyHandler = source.fKeyHandler->Copy();
    fKeyHandler->SetManager(this);
    fDragHandler = source.fDragHandler->Copy();
    fDragHandler->SetManager(this);
}

TManagerElement::~TManagerElement() {
    // The manager owns its sub-tree, the cached selection region and both handlers.
    delete fSubTree;
    delete fSelectionRegion;
    delete fKeyHandler;
    delete fDragHandler;
}

void TManagerElement::AdoptSubTree(THTMLElement* subTree) {
    // An element has one owner.
    if (THTMLElement* container = subTree->GetContainer())
        container->RemoveChild(subTree);
    fSubTree = subTree;
    // The container is set before Attach so that a manager inside the sub-tree, registering
    // through GetParentManager, finds this manager above it.
    subTree->SetContainer(this);
    subTree->Attach();
}

void TManagerElement::DropCaretElement() {
    if (!fCaretElement)
        return;
    // Hides the caret through the window port and forgets the element, ahead of edits that may
    // remove it from the sub-tree.
    fCaretElement->HideCaret(GetWindowPort());
    fCaretElement = nullptr;
}

// Structure and the current manager.

TManagerElement* TManagerElement::GetParentManager() {
    THTMLElement* container = GetContainer();
    return container ? container->GetManager() : nullptr;
}

TManagerElement* TManagerElement::GetRootManager() {
    // Climbs parent managers; at a manager with no parent this version answers null, so the answer
    // is whatever the topmost manager's GetRootManager gives.
    TManagerElement* parent = GetParentManager();
    return parent ? parent->GetRootManager() : nullptr;
}

void* TManagerElement::GetViewState() {
    // The root != this test keeps a root that answers itself with this same forwarding version
    // from calling itself without end; with no root there is no view state.
    TManagerElement* root = GetRootManager();
    return root && root != this ? root->GetViewState() : nullptr;
}

void TManagerElement::SetViewState(void* state) {
    TManagerElement* root = GetRootManager();
    if (root && root != this)
        root->SetViewState(state);
}

void TManagerElement::FreeViewState(void* state) {
    TManagerElement* root = GetRootManager();
    if (root && root != this)
        root->FreeViewState(state);
}

void TManagerElement::SetCurrentManager(TManagerElement* manager) {
    // A detached manager cannot change the current manager and throws.
    if (!GetContainer())
        throw kThrownMissingOrBadState;
    TManagerElement* root = GetRootManager();
    if (root && root != this)
        root->SetCurrentManager(manager);
}

TManagerElement* TManagerElement::GetCurrentManager() {
    TManagerElement* root = GetRootManager();
    return root && root != this ? root->GetCurrentManager() : nullptr;
}

int TManagerElement::IsEditMode() {
    TManagerElement* root = GetRootManager();
    return root && root != this ? root->IsEditMode() : 0;
}

void TManagerElement::PostURLNotice(void* notice) {
    TManagerElement* root = GetRootManager();
    if (root && root != this)
        root->PostURLNotice(notice);
}

void TManagerElement::RegisterManager(TManagerElement* manager) {
    // Registration climbs parent managers one step at a time; where none is left, this version
    // drops it.
    if (TManagerElement* parent = GetParentManager())
        parent->RegisterManager(manager);
}

void TManagerElement::UnregisterManager(TManagerElement* manager) {
    if (TManagerElement* parent = GetParentManager())
        parent->UnregisterManager(manager);
}

void TManagerElement::Attach() { RegisterManager(this); }

void TManagerElement::Detach() { UnregisterManager(this); }

void TManagerElement::MakeCurrent() {
    // Skips the call to the root when already current.
    if (!IsCurrentManager())
        SetCurrentManager(this);
}

void TManagerElement::MakeCurrentInactive() {
    MakeCurrent();
    // The manager becomes current but shows its selection as inactive.
    fSelection.drawingMode = kSelectionInactive;
}

void TManagerElement::NotifyCurrent(int flag) {
    // Acts only when flag disagrees with IsCurrentManager, so when losing, the manager is still
    // current as its selection is cleared, which SetSelectionRange requires.
    if ((flag != 0) == IsCurrentManager())
        return;
    if (!flag)
        SetSelection(TSelectionSpecifier::kNoSelection);
    BroadcastMessage(flag ? kManagerBecameCurrent : kManagerStoppedBeingCurrent, this);
}

bool TManagerElement::IsCurrentManager() { return GetCurrentManager() == this; }

bool TManagerElement::IsAncestorOf(TManagerElement* manager) {
    if (!manager)
        return false;
    // The walk starts at the manager's parent, so a manager is not its own ancestor; null answers
    // false.
    for (TManagerElement* m = manager->GetParentManager(); m; m = m->GetParentManager())
        if (m == this)
            return true;
    return false;
}

// The current manager itself is not in its own focus chain; only its ancestors are.
bool TManagerElement::IsInFocusChain() { return IsAncestorOf(GetCurrentManager()); }

bool TManagerElement::IsParentOfCurrent() {
    TManagerElement* current = GetCurrentManager();
    return current && current->GetParentManager() == this;
}

void TManagerElement::ActivateManager() {
    // A repeated activation does nothing; only a change runs OnActivated and its broadcast.
    if (fActive)
        return;
    fActive = 1;
    fSelection.drawingMode = kSelectionShown;
    OnActivated();
}

void TManagerElement::DeactivateManager() {
    if (!fActive)
        return;
    fActive = 0;
    // The current manager keeps its selection drawn as inactive; any other manager hides it.
    fSelection.drawingMode = IsCurrentManager() ? kSelectionInactive : kSelectionHidden;
    OnDeactivated();
}

void TManagerElement::OnActivated() { BroadcastMessage(kManagerActivated, this); }

void TManagerElement::OnDeactivated() { BroadcastMessage(kManagerDeactivated, this); }

void TManagerElement::SetKeyHandler(TKeyHandler* handler) {
    // Takes ownership of the new handler and deletes the old one unless it is the same object.
    if (handler != fKeyHandler)
        delete fKeyHandler;
    fKeyHandler = handler;
}

void TManagerElement::SetDragHandler(TDragHandler* handler) {
    // Same ownership rule as SetKeyHandler.
    if (handler != fDragHandler)
        delete fDragHandler;
    fDragHandler = handler;
}

// The selection and the caret.

void TManagerElement::GetSelection(TRangeSpecifier& range) {
    // Copies the endpoints and lean but not the drawing mode.
    range.start = fSelection.start;
    range.lean = fSelection.lean;
    range.end = fSelection.end;
}

int TManagerElement::SetSelectionRange(const TRangeSpecifier& range) {
    // Only the current manager may change its selection.
    if (!IsCurrentManager())
        throw kThrownUnsupportedOrOutOfRange;
    // Same endpoints: only the lean is updated, nothing is redrawn, and 0 tells SetSelection to do
    // nothing more.
    if (range.start == fSelection.start && range.end == fSelection.end) {
        fSelection.lean = range.lean;
        return 0;
    }
    TDrawingPort* port = GetWindowPort();
    if (!port)
        throw kThrownMissingOrBadState;
    // The old caret element is dropped before any range is drawn.
    if (fSelection.IsCaret())
        SetCaretElement(nullptr);
    // A shown selection erases only the old parts outside the new range; otherwise an old range is
    // erased whole. A caret has no highlight to erase.
    if (fSelection.drawingMode == kSelectionShown)
        RedrawSelectionChange(port, fSelection, range);
    else if (!fSelection.IsCaret())
        DrawSelection(port, TSelectionSpecifier(fSelection, kSelectionHidden));
    fSelection.start = range.start;
    fSelection.end = range.end;
    fSelection.lean = range.lean;
    // The new range is drawn in the manager's present mode; a caret gets no range drawing here.
    if (!fSelection.IsCaret())
        DrawSelection(port, fSelection);
    // The cached region still describes the old range.
    fRegionDirty = 1;
    return 1;
}

void TManagerElement::SetSelection(const TRangeSpecifier& range) {
    if (!SetSelectionRange(range))
        return;
    // The caret element is looked up afresh from the text element at the caret's offset and lean;
    // a range leaves none.
    SetCaretElement(nullptr);
    if (fSelection.IsCaret())
        SetCaretElement(GetTextElement(TInsertionSpecifier(fSelection.start, fSelection.lean)));
    BroadcastMessage(kManagerSelectionChanged, this);
}

void TManagerElement::RedrawSelectionChange(TDrawingPort* port, const TRangeSpecifier& oldRange,
                                            const TRangeSpecifier& newRange) {
    // Erases the old parts outside the new range. E.g. old 2..10 and new 5..8 give before 2..5 and
    // after 8..10; old 2..4 and new 6..9 give before 2..4 and an empty after.
    TSelectionSpecifier before(oldRange.start, std::min(newRange.start, oldRange.end), kSelectionHidden);
    TSelectionSpecifier after(std::max(oldRange.start, newRange.end), oldRange.end, kSelectionHidden);
    if (before.start < before.end)
        DrawSelection(port, before);
    // Parts starting at or past the end of the content are not drawn.
    if (after.start < after.end && after.start < GetLength())
        DrawSelection(port, after);
}

void TManagerElement::SetCaretElement(THTMLElement* element) {
    if (element == fCaretElement)
        return;
    THTMLElement* old = fCaretElement;
    fCaretElement = element;
    // An inactive manager records the element but neither hides the old caret nor sets up the new
    // one.
    if (!fActive)
        return;
    if (old)
        old->HideCaret(GetWindowPort());
    if (element)
        element->SetCaretState(fSelection);
}

bool TManagerElement::IsPointInSelection(const TPoint& point) {
    if (fSelection.IsCaret()) {
        // A caret has no region: any stale one is freed and the point is never inside.
        if (fRegionDirty) {
            delete fSelectionRegion;
            fSelectionRegion = nullptr;
            fRegionDirty = 0;
        }
        return false;
    }
    if (fRegionDirty) {
        delete fSelectionRegion;
        // The region is rebuilt only when asked after a change, and is owned here.
        fSelectionRegion = RangeToRegion(fSelection);
        fRegionDirty = 0;
    }
    return fSelectionRegion && fSelectionRegion->Contains(point);
}

int TManagerElement::SelectAtPoint(const TPoint& point) {
    TRangeSpecifier range;
    PointToRange(point, range);
    SetSelection(range);
    // Always answers 1, even when the range did not change.
    return 1;
}

TCommandAction* TManagerElement::DoCommandOnSelection(long command, intptr_t argument) {
    return DoCommand(command, fSelection, argument);
}

void TManagerElement::GetCommandStatusForSelection(long command, TCommandStatus& status) {
    GetCommandStatus(command, fSelection, status);
}

void TManagerElement::BlinkCaret(TDrawingPort* port) {
    if (IsCurrentManager() && fCaretElement)
        fCaretElement->BlinkCaret(port);
}

void TManagerElement::SetCaretState(const TRangeSpecifier& range) {
    if (IsCurrentManager() && fCaretElement)
        fCaretElement->SetCaretState(range);
}

void TManagerElement::HideCaret(TDrawingPort* port) {
    if (IsCurrentManager() && fCaretElement)
        fCaretElement->HideCaret(port);
}

// Drawing.

void TManagerElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    // While current, only the sub-tree draws, with the manager's own selection in edit mode and
    // none in browse mode; the passed selection and the graphic element's drawing are skipped.
    if (IsCurrentManager()) {
        if (fSubTree)
            fSubTree->Draw(port, clip, IsEditMode() ? fSelection : TSelectionSpecifier::kNoSelection);
        return;
    }
    // Not current, the sub-tree draws unselected and the graphic element draws over it with the
    // passed selection.
    if (fSubTree)
        fSubTree->Draw(port, clip, TSelectionSpecifier::kNoSelection);
    TGraphicElement::Draw(port, clip, selection);
}

void TManagerElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    // Only the current manager's selection lies inside its sub-tree; otherwise the whole manager
    // is the selected graphic.
    if (!IsCurrentManager())
        TGraphicElement::DrawSelection(port, selection);
    else if (fSubTree)
        fSubTree->DrawSelection(port, selection);
}

void TManagerElement::DrawHandle(TDrawingPort* port, const TRect& rect, int code) {
    // The current manager's handles are plain outlines.
    if (IsCurrentManager())
        port->DrawRect(rect, 0);
    else
        TGraphicElement::DrawHandle(port, rect, code);
}

void TManagerElement::DrawFocusFrame(TDrawingPort* port, const TRegion& clip, int) {
    TDrawingState state(port);
    TRect b;
    GetBounds(b);
    {
        port->SetPen(TRGBColor::kRed, 4, TDrawingPort::kDottedPen, TDrawingPort::kXorMode);
        // The block bounds the clip state's lifetime to the frame drawing, ahead of the handles.
        TClipState clipState(port);
        port->ClipToRegion(clip);
        // Four rectangles, each shifted by one pixel, form a band; e.g. bounds 0,0,100,50 yield
        // 0,0,96,46 through 3,3,99,49. In XOR mode a second identical call erases what the first
        // drew.
        for (int32_t i = 0; i < 4; ++i)
            port->DrawRect(TRect(b.left + i, b.top + i, b.right - 4 + i, b.bottom - 4 + i), 1);
    }
    if (fHandleFlags) {
        port->SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kXorMode);
        DrawHandles(port);
        port->SetPenStyle(TDrawingPort::kSolidPen);
        DrawHandles(port);
    }
}

void TManagerElement::Reformat(int showInvisible) {
    // Reformatting can move the selection on screen, so the cached region is invalidated.
    fRegionDirty = 1;
    if (fSubTree)
        fSubTree->Reformat(showInvisible);
}

// Forwarding to the sub-tree.

int TManagerElement::IsKind(TElementKind kind) const {
    return kind == ElementKind("mngr") || TGraphicElement::IsKind(kind);
}

void TManagerElement::GetSelectionKind(const TRangeSpecifier& range, TSelectionKind& kind) {
    // While current, the sub-tree answers for the manager's own selection, ignoring the passed
    // range.
    if (fSubTree && IsCurrentManager())
        fSubTree->GetSelectionKind(fSelection, kind);
    else
        THTMLElement::GetSelectionKind(range, kind);
}

int TManagerElement::CanAccept(TElementKind kind) { return fSubTree ? fSubTree->CanAccept(kind) : 0; }

int32_t TManagerElement::GetLength() const { return fSubTree ? fSubTree->GetLength() : 0; }

THTMLElement* TManagerElement::CopyRange(const TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->CopyRange(range);
    // Not current, the manager is copied whole whatever the range.
    return Clone();
}

int32_t TManagerElement::DeleteRange(TRangeSpecifier& range) {
    // Deleting needs a sub-tree and current status; otherwise it throws.
    if (!fSubTree || !IsCurrentManager())
        throw kThrownUnsupportedOrOutOfRange;
    // The caret element may be among what is deleted, so it is dropped first.
    DropCaretElement();
    return fSubTree->DeleteRange(range);
}

int32_t TManagerElement::InsertElement(THTMLElement* element, const TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->InsertElement(element, range);
    return THTMLElement::InsertElement(element, range);
}

int32_t TManagerElement::ReplaceRange(THTMLElement* element, TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager()) {
        // As in DeleteRange, the caret element is dropped before the replace.
        DropCaretElement();
        return fSubTree->ReplaceRange(element, range);
    }
    return THTMLElement::ReplaceRange(element, range);
}

void TManagerElement::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        fSubTree->PointToRange(point, range);
    else
        TGraphicElement::PointToRange(point, range);
}

void TManagerElement::TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        fSubTree->TrackPointToRange(point, clickCount, range);
    else
        THTMLElement::TrackPointToRange(point, clickCount, range);
}

TRegion* TManagerElement::RangeToRegion(const TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->RangeToRegion(range);
    return TGraphicElement::RangeToRegion(range);
}

TRegion* TManagerElement::GetRangeRegion(const TRangeSpecifier& range) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->GetRangeRegion(range);
    return THTMLElement::GetRangeRegion(range);
}

TTextElement* TManagerElement::GetTextElement(const TInsertionSpecifier& where) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->GetTextElement(where);
    return THTMLElement::GetTextElement(where);
}

TAttributeBundle* TManagerElement::GetLink(const TRangeSpecifier& range, TURLHandle& url,
                                           TAttributeBundle*& linkData) {
    if (fSubTree && IsCurrentManager())
        return fSubTree->GetLink(range, url, linkData);
    return THTMLElement::GetLink(range, url, linkData);
}

void TManagerElement::RangeToRect(const TRangeSpecifier& range, TRect& rect) {
    // Unlike its neighbours, this forwards whenever there is a sub-tree, current or not.
    if (fSubTree)
        fSubTree->RangeToRect(range, rect);
    else
        TGraphicElement::RangeToRect(range, rect);
}

void TManagerElement::SetAttributes(TAttributeBundle* bundle) {
    if (fSubTree)
        fSubTree->SetAttributes(bundle);
    else
        delete bundle;  // the manager keeps no bundle of its own
}

TAttributeBundle* TManagerElement::GetAttributes() { return fSubTree ? fSubTree->GetAttributes() : nullptr; }

TAttributeBundle* TManagerElement::DetachAttributes() {
    return fSubTree ? fSubTree->DetachAttributes() : nullptr;
}

void TManagerElement::EnterBrowseMode() {
    if (fSubTree)
        fSubTree->EnterBrowseMode();
}

void TManagerElement::EnterEditMode() {
    if (fSubTree)
        fSubTree->EnterEditMode();
}

void TManagerElement::ApplyStyleChange(const TAttribute* change, const TRangeSpecifier&, TUndoList* undo) {
    if (!fSubTree)
        return;
    // The passed range is ignored: the change covers the whole sub-tree, 0 to its length, and the
    // manager then resizes.
    fSubTree->ApplyStyleChange(change, TRangeSpecifier(0, fSubTree->GetLength()), undo);
    UpdateSize();
}

int TManagerElement::Matches(THTMLElement* other, int32_t options) {
    if (!fSubTree || !other)
        return 0;
    // Two managers match through their sub-trees; a bare text element matches only with
    // kMatchManagedText set; anything else never matches.
    if (other->IsKind(ElementKind("mngr"))) {
        THTMLElement* otherSubTree = static_cast<TManagerElement*>(other)->GetSubTree();
        return otherSubTree ? fSubTree->Matches(otherSubTree, options) : 0;
    }
    if (other->IsKind(ElementKind("text")) && (options & kMatchManagedText))
        return fSubTree->Matches(other, options);
    return 0;
}

int32_t TManagerElement::ReplaceURL(const TURLHandle& url, int32_t mode, TCommandProcessor* processor,
                                    int32_t flags) {
    return fSubTree ? fSubTree->ReplaceURL(url, mode, processor, flags) : 0;
}

void TManagerElement::CollectURLs(TZQArray<TURLHandle>& urls) {
    if (fSubTree)
        fSubTree->CollectURLs(urls);
}

int TManagerElement::FindAnchor(const char* name, TRect& rect) {
    return fSubTree ? fSubTree->FindAnchor(name, rect) : 0;
}

THTMLElement* TManagerElement::GetNamedAnchor(const char* name) {
    return fSubTree ? fSubTree->GetNamedAnchor(name) : nullptr;
}

void TManagerElement::WriteTagStart(THTMLWriter& writer) {
    if (fSubTree)
        fSubTree->WriteTagStart(writer);
}

int TManagerElement::WriteAttributes(THTMLWriter& writer) {
    return fSubTree ? fSubTree->WriteAttributes(writer) : 0;
}

void TManagerElement::WriteTagEnd(THTMLWriter& writer) {
    if (fSubTree)
        fSubTree->WriteTagEnd(writer);
}

int TManagerElement::WriteSelection(THTMLWriter& writer, int whole) {
    return fSubTree ? fSubTree->WriteSelection(writer, whole) : THTMLElement::WriteSelection(writer, whole);
}

THTMLElement* TManagerElement::FindEnclosingForm(TManagerElement* manager, int32_t offset, int& found) {
    THTMLElement* form = fSubTree ? fSubTree->FindEnclosingForm(manager, offset, found)
                                  : THTMLElement::FindEnclosingForm(manager, offset, found);
    // Whatever the search found, reaching the manager being searched for sets found.
    if (manager == this)
        found = 1;
    return form;
}

// The sub-tree as the manager's one child.

void TManagerElement::AddChild(THTMLElement* child) {
    // A null child throws, and re-adding the present sub-tree changes nothing.
    if (!child)
        throw kThrownMissingOrBadState;
    if (child == fSubTree)
        return;
    // The sub-tree it replaces stays the caller's and no longer points here.
    if (fSubTree)
        ReleaseSubTree();
    AdoptSubTree(child);
    child->UpdateSize();
}

void TManagerElement::RemoveChild(THTMLElement* child) {
    // Only the present sub-tree can be removed; it is released, not deleted, so it stays the
    // caller's.
    if (!child || child != fSubTree)
        throw kThrownUnsupportedOrOutOfRange;
    ReleaseSubTree();
    UpdateSize();
}

void TManagerElement::ReleaseSubTree() {
    // The caret element lies in the sub-tree, which may be deleted once it is out.
    fCaretElement = nullptr;
    fRegionDirty = 1;
    // Detach runs while the container is still set, so unregistration can still climb to the
    // parent managers.
    fSubTree->Detach();
    fSubTree->SetContainer(nullptr);
    fSubTree = nullptr;
}

void TManagerElement::ChildSizeChanged(THTMLElement* child, const TPoint& size) {
    if (!fSubTree)
        return;
    // Size reports are accepted only from the sub-tree.
    if (child != fSubTree)
        throw kThrownUnsupportedOrOutOfRange;
    TPoint old;
    child->GetBoundsSize(old);
    // An unchanged size stops here, so nothing propagates up.
    if (old == size)
        return;
    TRect bounds;
    child->GetBounds(bounds);
    // The child keeps its origin and takes the new size; the manager then recomputes its own.
    bounds.SetSize(size);
    child->SetBounds(bounds);
    UpdateSize();
}

void TManagerElement::MoveBy(const TPoint& offset) {
    // Moving shifts the selection on screen, so the cached region is invalidated.
    fRegionDirty = 1;
    if (fSubTree)
        fSubTree->MoveBy(offset);
    THTMLElement::MoveBy(offset);
}

void TManagerElement::GetMaximumSize(TPoint& size) {
    // Not through GetMaxSize: a root answers its available size from this one.
    if (THTMLElement* container = GetContainer())
        container->GetAvailableSize(size);
    else
        GetBoundsSize(size);
}

void TManagerElement::GetAvailableSize(TPoint& size) {
    GetBoundsSize(size);
    // The inset comes off once per axis, e.g. bounds 100 by 50 with inset 4 leave 96 by 46.
    size.x -= fInset;
    size.y -= fInset;
}

void TManagerElement::SetBounds(const TRect& rect) {
    fRegionDirty = 1;
    if (fSubTree) {
        TRect inner(rect), current;
        inner.Inset(TPoint(fInset, fInset));
        fSubTree->GetBounds(current);
        // The sub-tree is set only when its inner rectangle differs, sparing a redundant
        // SetBounds.
        if (inner != current)
            fSubTree->SetBounds(inner);
    }
    THTMLElement::SetBounds(rect);
}

void TManagerElement::CalcSize(TPoint& size) {
    if (fSubTree)
        fSubTree->CalcSize(size);
    else
        size = TPoint::kZero;
    // The inset is added twice per axis, e.g. a sub-tree of 200 by 100 with inset 3 gives 206 by
    // 106.
    size.x += 2 * fInset;
    size.y += 2 * fInset;
}

// Scrolling.

void TManagerElement::GetVisibleArea(TRect& rect) {
    TManagerElement* parent = GetParentManager();
    // A manager with no parent manager has no visible area here and throws.
    if (!parent)
        throw kThrownMissingOrBadState;
    parent->GetVisibleArea(rect);
    // The current manager narrows its parent's visible area to its own bounds.
    if (IsCurrentManager()) {
        TRect bounds;
        GetBounds(bounds);
        rect.Intersect(bounds);
    }
}

void TManagerElement::GetContentBounds(TRect& rect) { GetBounds(rect); }

void TManagerElement::ScrollToShowPoint(const TPoint& point) {
    // Scrolls only when the window port is a view port; otherwise nothing happens.
    if (auto* port = dynamic_cast<TViewPort*>(GetWindowPort()))
        port->AutoScroll(point);
}

void TManagerElement::ScrollRectIntoView(const TRect& rect, int isPoint) {
    if (auto* port = dynamic_cast<TViewPort*>(GetWindowPort()))
        port->ScrollIntoView(rect, isPoint);
}

int TManagerElement::ScrollBy(const TPoint& direction) {
    TRect visible, content;
    GetVisibleArea(visible);
    TManagerElement* parent = GetParentManager();
    // A manager that is not current measures against its parent's content.
    if (!IsCurrentManager() && parent)
        parent->GetContentBounds(content);
    else
        GetContentBounds(content);
    const int32_t dx = direction.x, dy = direction.y;
    // Only the sign of each component counts: scrolling is possible when the visible area has room
    // to move that way inside the content.
    bool possible = (dx < 0 && visible.left > content.left) || (dx > 0 && visible.right < content.right) ||
                    (dy < 0 && visible.top > content.top) || (dy > 0 && visible.bottom < content.bottom);
    if (!possible)
        return 0;
    auto target = [](int32_t delta, int32_t low, int32_t high) {
        // The point lies past the leading edge by delta, and zero keeps the low edge; e.g. visible
        // top 0, bottom 100 and dy 10 target y 110, while dx 0 targets the visible left.
        return delta < 0 ? low + delta : delta == 0 ? low : high + delta;
    };
    ScrollToShowPoint(
        TPoint(target(dx, visible.left, visible.right), target(dy, visible.top, visible.bottom)));
    return 1;
}

int TManagerElement::ScrollSelectionIntoView() {
    // Browse mode never scrolls to the selection.
    if (!IsEditMode())
        return 0;
    TRect rect, bounds;
    RangeToRect(fSelection, rect);
    GetBounds(bounds);
    // An empty rectangle falls back to the manager's whole bounds; any other is clipped to them.
    if (rect == TRect::kEmpty)
        rect = bounds;
    else
        rect.Intersect(bounds);
    ScrollRectIntoView(rect, 0);
    return 1;
}

void TManagerElement::ChangeSelection(const TRangeSpecifier& range) {
    // Same endpoints: no change and no scrolling.
    if (range.start == fSelection.start && range.end == fSelection.end)
        return;
    // The end moved when the start stayed put or moved right while the end grew; e.g. 5..8 to
    // 5..12 is true, 5..8 to 3..8 is false.
    const bool movingEnd =
        range.start >= fSelection.start && (range.end > fSelection.end || range.start == fSelection.start);
    SetSelection(range);
    TRangeSpecifier unit(range);
    // A range longer than one unit is cut to its moving end: 5..12 with the end moving becomes
    // 11..12, and 3..8 with the start moving becomes 3..4.
    if (unit.end - unit.start > 1)
        unit =
            movingEnd ? TRangeSpecifier(unit.end - 1, unit.end) : TRangeSpecifier(unit.start, unit.start + 1);
    TRect r, visible;
    RangeToRect(unit, r);
    GetVisibleArea(visible);
    // The visible rectangle shifts just far enough to bring that edge of the unit inside, bottom
    // and right when the end moves, top and left when the start moves, and is then scrolled into
    // view.
    if (movingEnd) {
        if (r.bottom > visible.bottom || r.bottom < visible.top)
            visible.Offset(TPoint(0, r.bottom - visible.bottom));
        if (r.right > visible.right || r.right < visible.left)
            visible.Offset(TPoint(r.right - visible.right, 0));
    } else {
        if (r.top > visible.bottom || r.top < visible.top)
            visible.Offset(TPoint(0, r.top - visible.top));
        if (r.left > visible.right || r.left < visible.left)
            visible.Offset(TPoint(r.left - visible.left, 0));
    }
    ScrollRectIntoView(visible, 0);
}
