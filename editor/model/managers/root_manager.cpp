/*
 * Root of an element tree in a window: it owns the view port, URL holder, appearance bundle and a
 * drag-and-drop handler on which managers register as drop sites. fCurrentManager, the root itself
 * at first, receives presses, cursor and status queries, drags, drops, commands and caret work.
 * When a point falls outside it, the queries walk up its parent managers and then fall back to the
 * root's base behaviour. SetCurrentManager moves focus frames, activation and broadcasts between
 * managers; SetBrowseMode switches fEditMode and the tree. Painting uses the window port, or
 * fOffscreenPort while PaintTreeOffscreen runs.
 */
#include "editor/model/managers/root_manager.h"

#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/urls/url_holder.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/trackable.h"
#include "editor/model/fonts/rescript.h"
#include "editor/model/managers/appearance_bundle.h"
#include "editor/model/managers/drag_drop_handler.h"
#include "editor/model/managers/drawing_pass.h"
#include "editor/model/managers/open_page_registry.h"
#include "editor/model/managers/page_services.h"
#include "editor/model/elements/text_element.h"

namespace {

// Half-open: right and bottom edges lie outside, so rect (0, 0, 10, 10) does not hold point (10,
// 5).
bool Holds(const TRect& rect, const TPoint& point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool BoundsHold(THTMLElement* element, const TPoint& point) {
    TRect bounds;
    element->GetBounds(bounds);
    return Holds(bounds, point);
}

// Only the manager's subtree is passed on; the URL holder is ignored.
void SyncCharsetToFocus(TManagerElement* current, TURLHolder*, int activating) {
    ::SyncCharsetToFocus(current->GetSubTree(), activating);
}

bool IsSyncPending(TRootManager* root) {
    // Without an installed registry nothing is ever pending.
    TOpenPageRegistry* registry = TOpenPageRegistry::Get();
    return registry && registry->IsOpenPageSyncPending(root);
}

// The manager itself or the element it manages is of the kind.
bool IsOrManages(TManagerElement* manager, TElementKind kind) {
    return manager->IsKind(kind) || (manager->GetSubTree() && manager->GetSubTree()->IsKind(kind));
}

}  // namespace

// One broadcaster shared by every root, made on first use; Activate sends kRootActivated through
// it.
MBroadcaster& GetGlobalManagerBroadcaster() {
    static MBroadcaster broadcaster;
    return broadcaster;
}

TRootManager::TRootManager(TDragViewPort* port)
    : TManagerElement(nullptr, 0), fCurrentManager(this), fViewPort(port) {
    // A root needs a port; it owns it and deletes it with itself.
    if (!port)
        throw kThrownMissingOrBadState;
    fInset = 0;
    fLiveContent = 1;
    fDragDropHandler = new TDragDropHandler(this);
    // The root is its own first drop site; RegisterManager needs fDragDropHandler, so the handler
    // is made first.
    RegisterManager(this);
    fAppearance = new TAppearanceBundle;
}

// A copy has no view port, is its own current manager, gets a new drop handler, a clone of the URL
// holder and an appearance bundle built from the source's.
TRootManager::TRootManager(const TRootManager& source)
    : TManagerElement(source), fCurrentManager(this), fViewPort(nullptr),
      fURLHolder(source.fURLHolder ? source.fURLHolder->Clone() : nullptr),
      fAppearance(source.fAppearance ? new TAppearanceBundle(*source.fAppearance) : nullptr),
      fShowInvisible(source.fShowInvisible) {
    fDragDropHandler = new TDragDropHandler(this);
    RegisterManager(this);
}

TRootManager::~TRootManager() {
    // The registry forgets the root before its owned objects are deleted.
    if (TOpenPageRegistry* registry = TOpenPageRegistry::Get())
        registry->ForgetOpenPageRecord(this);
    delete fViewPort;
    delete fURLHolder;
    delete fAppearance;
    delete fDragDropHandler;
}

const TURLHandle& TRootManager::GetDocumentURL() {
    return fURLHolder ? fURLHolder->GetDocumentURL() : TURLHandle::kEmpty;
}

const TURLHandle& TRootManager::GetBaseURL() {
    return fURLHolder ? fURLHolder->GetBaseURL() : TURLHandle::kEmpty;
}

TDrawingPort* TRootManager::GetWindowPort() { return fViewPort; }

TDrawingPort* TRootManager::GetDrawingPort() {
    // While PaintTreeOffscreen runs, drawing goes to the off-screen port; otherwise it goes to the
    // view port.
    return fOffscreenPort ? fOffscreenPort : static_cast<TDrawingPort*>(fViewPort);
}

void TRootManager::Reformat(int showInvisible) {
    // The same setting needs no reformat; the field changes only after the base reformat returns,
    // so a throw leaves the old value.
    if (showInvisible == fShowInvisible)
        return;
    TManagerElement::Reformat(showInvisible);
    fShowInvisible = showInvisible;
}

int TRootManager::IsKind(TElementKind kind) const {
    return kind == ElementKind("root") || TManagerElement::IsKind(kind);
}

int TRootManager::CanAccept(TElementKind kind) { return GetSubTree() ? GetSubTree()->CanAccept(kind) : 0; }

void TRootManager::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    if (GetSubTree())
        GetSubTree()->PointToRange(point, range);
    else
        range = TRangeSpecifier(0, 0);
}

void TRootManager::TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) {
    if (GetSubTree())
        GetSubTree()->TrackPointToRange(point, clickCount, range);
    else
        range = TRangeSpecifier(0, 0);
}

void TRootManager::SetBounds(const TRect& rect) {
    if (!fViewPort)
        throw kThrownMissingOrBadState;
    TRect old;
    GetBounds(old);
    TManagerElement::SetBounds(rect);
    // The port gets one pixel less than the bounds each way, only when they change: 640 by 480
    // bounds give a 639 by 479 port.
    if (old != rect)
        fViewPort->SetPortSize(TPoint(rect.GetWidth() - 1, rect.GetHeight() - 1));
}

void TRootManager::BlinkCaret(TDrawingPort* port) {
    if (fCurrentManager == this)
        TManagerElement::BlinkCaret(port);
    else
        fCurrentManager->BlinkCaret(port);
}

int TRootManager::AdjustCursor(const TPoint& point) {
    if (fCurrentManager == this)
        return TManagerElement::AdjustCursor(point);
    int handled = 0;
    // Inside the current manager's bounds only it is asked; outside them, its parent managers
    // below the root are asked in turn, then the root's base.
    if (BoundsHold(fCurrentManager, point)) {
        handled = fCurrentManager->AdjustCursor(point);
    } else {
        for (TManagerElement* m = fCurrentManager->GetParentManager(); m && m != this && !handled;
             m = m->GetParentManager())
            handled = m->AdjustCursor(point);
        if (!handled)
            handled = TManagerElement::AdjustCursor(point);
    }
    // When nobody set a cursor, edit mode uses the root's own default cursor and browse mode the
    // base one; the answer is 1 either way.
    if (!handled) {
        if (fEditMode)
            SetDefaultCursor();
        else
            TManagerElement::SetDefaultCursor();
    }
    return 1;
}

int TRootManager::GetStatusText(const TPoint& point) {
    if (fCurrentManager == this)
        return TManagerElement::GetStatusText(point);
    // Same search as AdjustCursor, but the first non-zero status from a parent manager wins, and
    // the base gives the last answer.
    if (BoundsHold(fCurrentManager, point))
        return fCurrentManager->GetStatusText(point);
    for (TManagerElement* m = fCurrentManager->GetParentManager(); m && m != this; m = m->GetParentManager())
        if (int status = m->GetStatusText(point))
            return status;
    return TManagerElement::GetStatusText(point);
}

TCommandAction* TRootManager::BrowseClick(const TMouseEvent& event, int clickCount) {
    // The subtree gets the click first; its action, or in browse mode its null, is the answer.
    TCommandAction* action = GetSubTree() ? GetSubTree()->BrowseClick(event, clickCount) : nullptr;
    if (action || !fEditMode)
        return action;
    // In edit mode an unhandled click makes the root current and tracks a press selection with
    // scrolling; the null action marks the press as handled.
    MakeCurrent();
    AdjustCursor(event.where);
    TrackScrolling(MakeSelectable(kSelectByPress, 1), event);
    return new TNullCommandAction;
}

TCommandAction* TRootManager::RouteMouseDown(const TMouseEvent& event, int clickCount) {
    // Presses are ignored while the source and page forms wait to be brought in step.
    if (IsSyncPending(this))
        return nullptr;
    // In browse mode, a click the root's browse path handles ends here.
    if (!fEditMode)
        if (TCommandAction* action = BrowseClick(event, clickCount))
            return action;
    if (fCurrentManager == this)
        return MouseDown(event, clickCount);
    if (BoundsHold(fCurrentManager, event.where))
        return fCurrentManager->RouteMouseDown(event, clickCount);
    // Only the nearest parent that holds the point is tried, and the walk does not stop before the
    // root. If it is the current manager's focus frame manager it may activate at the point;
    // otherwise it gets a browse click. If neither acts, the root's MouseDown takes the press.
    for (TManagerElement* m = fCurrentManager->GetParentManager(); m; m = m->GetParentManager()) {
        if (!BoundsHold(m, event.where))
            continue;
        if (m == fCurrentManager->GetFocusFrameManager())
            if (TCommandAction* action = m->ActivateAt(event))
                return action;
        if (TCommandAction* action = m->BrowseClick(event, clickCount))
            return action;
        break;
    }
    return MouseDown(event, clickCount);
}

int TRootManager::DragSelection(const TMouseEvent& event) {
    // Drags starting inside the current manager are its own; the rest go to the root's base.
    if (fCurrentManager != this && BoundsHold(fCurrentManager, event.where))
        return fCurrentManager->DragSelection(event);
    return TManagerElement::DragSelection(event);
}

void TRootManager::GetVisibleArea(TRect& rect) {
    if (fViewPort)
        fViewPort->GetVisibleRect(rect);
    else
        GetBounds(rect);
}

// The caller owns the new int and hands it back to FreeViewState; SetViewState ignores null and
// reformats only when the saved setting differs.
void* TRootManager::GetViewState() { return new int32_t(fShowInvisible); }

void TRootManager::SetViewState(void* state) {
    if (state && *static_cast<int32_t*>(state) != fShowInvisible)
        Reformat(*static_cast<int32_t*>(state));
}

void TRootManager::FreeViewState(void* state) { delete static_cast<int32_t*>(state); }

void TRootManager::DrawFocusFrames(TDrawingPort* port, const TRegion& clip, TManagerElement* frame,
                                   TManagerElement* commonAncestor, int show) {
    // Draws the frame itself, then each ancestor frame up to but not including commonAncestor; a
    // null ancestor draws all the way up.
    frame->DrawFocusFrame(port, clip, show);
    for (TManagerElement* m = frame->GetParentManager(); m && m != commonAncestor; m = m->GetParentManager())
        m->DrawAncestorFrame(port, clip, show);
}

void TRootManager::SetCurrentManager(TManagerElement* manager) {
    if (!manager)
        throw kThrownMissingOrBadState;
    // A manager not in edit mode never takes over from an editing current manager; otherwise the
    // root takes its place. For example, in browse mode with the root current, asking for a child
    // gives the root, which is already current, so nothing happens.
    if (!manager->IsEditMode()) {
        if (fCurrentManager->IsEditMode())
            return;
        manager = this;
    }
    if (manager == fCurrentManager)
        return;
    Invalidate();
    TDrawingPort* port = GetWindowPort();
    TRect visible = TRect::kMax;
    if (port)
        port->GetVisibleRect(visible);
    const TRegion visibleRegion(visible);
    TManagerElement* oldFrame = fCurrentManager->GetFocusFrameManager();
    TManagerElement* newFrame = manager->GetFocusFrameManager();
    // Frames are redrawn only in edit mode, with a port, when the focus frame changes. common is
    // the nearest ancestor of the old frame that is over the new one, so only frames below it are
    // erased and redrawn.
    const bool reframe = fEditMode && port && oldFrame != newFrame;
    TManagerElement* common = oldFrame->GetParentManager();
    while (common && !common->IsAncestorOf(newFrame))
        common = common->GetParentManager();
    if (reframe) {
        TDrawingPass pass(port);
        DrawFocusFrames(port, visibleRegion, oldFrame, common, 0);
    }

    // The old manager stops being current, is told so and loses activation before the new one is
    // told, stored and made current.
    TManagerElement* old = fCurrentManager;
    old->StopBeingCurrent();
    const bool wasActive = old->IsActive();
    old->NotifyCurrent(0);
    if (wasActive)
        old->DeactivateManager();
    manager->NotifyCurrent(1);
    fCurrentManager = manager;
    manager->BecomeCurrent();

    if (reframe) {
        TDrawingPass pass(port);
        DrawFocusFrames(port, visibleRegion, newFrame, common, 1);
    }
    BroadcastMessage(kCurrentManagerChanged, manager);
    // The new manager is activated only when the old one was active, so the window's activation
    // passes along.
    if (wasActive) {
        manager->ActivateManager();
        BroadcastMessage(kCurrentManagerActive, manager);
    }
}

int TRootManager::AcceptsDropPoint(const TPoint& point) {
    // A point over the outermost manager below the root that holds the current one is left to it;
    // the root accepts only the rest of its drop area.
    if (fCurrentManager != this) {
        TManagerElement* outermost = fCurrentManager;
        while (outermost->GetParentManager() && outermost->GetParentManager() != this)
            outermost = outermost->GetParentManager();
        if (BoundsHold(outermost, point))
            return 0;
    }
    TRect area;
    GetDropArea(area);
    return Holds(area, point);
}

void TRootManager::GetDropArea(TRect& rect) {
    TPoint size(0, 0);
    if (fViewPort)
        fViewPort->GetPortSize(size);
    rect = TRect(0, 0, size.x, size.y);
}

void TRootManager::PostURLNotice(void* notice) {
    // The previous flag is restored after the broadcast, so nested notices leave the outer value
    // in place.
    const int broadcasting = fBroadcasting;
    fBroadcasting = 1;
    BroadcastMessage(kURLNotice, notice);
    fBroadcasting = broadcasting;
}

void TRootManager::RegisterManager(TManagerElement* manager) { fDragDropHandler->AddDropSite(manager); }

void TRootManager::UnregisterManager(TManagerElement* manager) { fDragDropHandler->RemoveDropSite(manager); }

THTMLElement* TRootManager::GetSelectedFormElement() {
    TManagerElement* current = fCurrentManager;
    if (!current)
        return nullptr;
    const TSelectionSpecifier& s = current->GetSelectionSpecifier();
    THTMLElement* flow = current->GetSubTree();
    // A selection of exactly one element of kind newf in a body flow answers that element;
    // otherwise the form around the selection start is searched.
    if (s.end - s.start == 1 && flow && flow->IsKind(ElementKind("body")))
        if (THTMLElement* element = static_cast<TTextElement*>(flow)->GetElementAt(s.start))
            if (element->GetKind() == ElementKind("newf"))
                return element;
    int found = 0;
    return FindEnclosingForm(current, s.start, found);
}

void TRootManager::SetURLHolder(TURLHolder* holder) {
    // The root takes the holder. Setting the same holder again keeps it; any other deletes the one
    // before. With null, the URL queries answer kEmpty.
    if (holder != fURLHolder)
        delete fURLHolder;
    fURLHolder = holder;
}

TManagerElement* TRootManager::CurrentInEditMode() {
    return fCurrentManager && fCurrentManager->IsEditMode() ? fCurrentManager : nullptr;
}

void TRootManager::Activate() {
    if (fCurrentManager->IsActive())
        return;
    // A pending sync repaints the whole root on activation.
    if (IsSyncPending(this))
        Invalidate();
    fCurrentManager->ActivateManager();
    // Charset follows focus only for an editing current manager; the selection's rect is then
    // invalidated so the selection redraws.
    if (fCurrentManager->IsEditMode())
        SyncCharsetToFocus(fCurrentManager, fURLHolder, 1);
    TRect rect;
    fCurrentManager->RangeToRect(fCurrentManager->GetSelectionSpecifier(), rect);
    fCurrentManager->InvalidateRect(rect);
    GetGlobalManagerBroadcaster().BroadcastMessage(kRootActivated, this);
    BroadcastMessage(kCurrentManagerActive, fCurrentManager);
}

void TRootManager::Deactivate() {
    if (!fCurrentManager->IsActive())
        return;
    fCurrentManager->DeactivateManager();
    TRect rect;
    fCurrentManager->RangeToRect(fCurrentManager->GetSelectionSpecifier(), rect);
    fCurrentManager->InvalidateRect(rect);
}

void TRootManager::ShowCaret() {
    TManagerElement* current = CurrentInEditMode();
    if (!current)
        return;
    SyncCharsetToFocus(current, fURLHolder, 0);
    const TSelectionSpecifier& s = current->GetSelectionSpecifier();
    // For a caret, the text element at the insertion point and its lean becomes the caret element
    // before the caret state is set.
    if (s.IsCaret())
        current->SetCaretElement(current->GetTextElement(TInsertionSpecifier(s.start, s.lean)));
    current->SetCaretState(s);
}

void TRootManager::HideCaret() {
    if (TManagerElement* current = CurrentInEditMode())
        current->HideCaret(GetWindowPort());
}

void TRootManager::BlinkCaretTick() {
    TPageServices* services = TPageServices::Get();
    // No blinking while an input-method composition is open.
    if (services && services->IsCompositionOpen())
        return;
    if (TManagerElement* current = CurrentInEditMode())
        current->BlinkCaret(GetWindowPort());
}

void TRootManager::PaintTree(TDrawingPort* port, const TRegion& clip) {
    // Clearing the off-screen port sends drawing and invalidation to the view port; drawing is
    // clipped to the region.
    fOffscreenPort = nullptr;
    TClipState clipState(port);
    port->ClipToRegion(clip);
    Draw(port, clip, TSelectionSpecifier::kNoSelection);
    if (fEditMode)
        DrawFocusFrames(port, clip, fCurrentManager->GetFocusFrameManager(), nullptr, 1);
}

void TRootManager::PaintTreeOffscreen(TDrawingPort* port, const TRegion& clip) {
    // The tree draws and invalidates through the off-screen port until the end, also when a
    // drawing operation throws.
    struct TOffscreenScope {
        TDrawingPort*& slot;
        ~TOffscreenScope() { slot = nullptr; }
    } scope{fOffscreenPort = port};
    Draw(port, clip, TSelectionSpecifier::kNoSelection);
    if (fEditMode)
        DrawFocusFrames(port, clip, fCurrentManager->GetFocusFrameManager(), nullptr, 1);
}

void TRootManager::SetBrowseMode(int browse) {
    // Open pages of the base URL are brought in step on every call, also when the mode already
    // matches.
    if (TOpenPageRegistry* registry = TOpenPageRegistry::Get())
        registry->SyncOpenPagesWithURL(GetBaseURL());
    // When already in the asked mode, nothing more is done.
    if ((browse != 0) == (fEditMode == 0))
        return;
    fEditMode = browse ? 0 : 1;
    TManagerElement* current = fCurrentManager;
    // Leaving edit mode while an active current manager is or manages an image or table makes the
    // root current before the switch.
    if (browse && current->IsActive() &&
        (IsOrManages(current, ElementKind("imag")) || IsOrManages(current, ElementKind("tabl"))))
        MakeCurrent();
    current = fCurrentManager;
    if (!browse) {
        EnterEditMode();
        if (current->IsActive()) {
            // Back in edit mode, the kept selection is clamped to the content before selection,
            // caret and blinking are restored.
            TRangeSpecifier selection = current->GetSelectionSpecifier();
            current->ClampRange(selection);
            current->SetSelection(selection);
            current->SetCaretState(selection);
            current->BlinkCaret(GetWindowPort());
        }
    } else {
        // The caret is hidden while the tree is still in edit mode.
        if (current->IsActive())
            current->HideCaret(GetWindowPort());
        EnterBrowseMode();
    }
    Invalidate();
    BroadcastMessage(kEditModeSwitched, this);
}

TCommandAction* TRootManager::DoCommandInCurrent(long command, intptr_t argument) {
    TManagerElement* current = CurrentInEditMode();
    // Commands run only for an editing current manager, while GetCommandStatusInCurrent asks the
    // current manager in any mode.
    return current ? current->DoCommandOnSelection(command, argument) : nullptr;
}

void TRootManager::GetCommandStatusInCurrent(long command, TCommandStatus& status) {
    fCurrentManager->GetCommandStatusForSelection(command, status);
}

int TRootManager::Drop(TDragInfo* info, const TPoint& where, int32_t effect, int32_t flags) {
    // Drops go to the current manager, or to the base when the root itself is current.
    if (fCurrentManager == this)
        return TManagerElement::Drop(info, where, effect, flags);
    return fCurrentManager->Drop(info, where, effect, flags);
}
