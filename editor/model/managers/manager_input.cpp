// How a manager answers presses, cursor requests, keys, drags and drops, the commands it turns
// into actions itself, and searches wrapped around its sub-tree.

#include <memory>

#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/services/platform_probes.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/search_records.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/elements/trackable.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/key_handler.h"
#include "editor/model/managers/manager_actions.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/minature_element.h"

namespace {

// A quick click inside a selection, released within half a second, places the selection at
// the click instead of dragging it.
constexpr uint32_t kQuickClickTicks = 30;

}  // namespace

// Trackers.

int TManagerElement::TrackScrolling(THTMLTrackable* trackable, const TMouseEvent& event) {
    TTrackerMaker* maker = TTrackerMaker::Get();
    if (!maker) {
        delete trackable;
        return 0;
    }
    TTracker* tracker = maker->MakeScrollingTracker(trackable, event, GetWindowPort());
    return tracker ? TrackAndDelete(tracker, event) : 0;
}

int TManagerElement::TrackSelecting(TManagerElement* manager, int32_t mode, int32_t clickCount,
                                    const TMouseEvent& event) {
    return TrackScrolling(manager->MakeSelectable(mode, clickCount), event);
}

THTMLTrackable* TManagerElement::MakeSelectable(int32_t mode, int32_t clickCount) {
    return new THTMLSelectable(this, mode, clickCount);
}

// Presses.

TCommandAction* TManagerElement::MouseDown(const TMouseEvent& event, int clickCount) {
    // Only the low 16 bits of the click count are kept, so 0x10002 becomes 2 before any comparison
    // below.
    clickCount &= 0xFFFF;
    const TPoint point = event.where;
    TCommandAction* result = nullptr;
    // The press is handled in one of three ways. When current in edit mode, it works on the
    // selection inside the sub-tree. When in edit mode but not current, this manager is an object
    // in its parent and BrowseClick takes it. In browse mode with live content, the press goes to
    // the sub-tree. Any other press answers null.
    if (IsCurrentManager() && IsEditMode()) {
        // Only a single press may start a drag of the selection or hit the frame; a press inside
        // the selection goes straight to handle tracking.
        if (clickCount == 1) {
            if (IsPointInSelection(point))
                return TrackHandles(event, fSelection);
            result = ActivateAt(event);
        }
        // The sub-tree gets the press before the manager; the manager tracks a selection itself
        // only when no action came back.
        if (!result && fSubTree)
            result = fSubTree->MouseDown(event, clickCount);
        // This is asked again because ActivateAt or the sub-tree may have made another manager
        // current, and then this one must not track.
        if (!result && IsCurrentManager()) {
            TRangeSpecifier range;
            if (clickCount < 2) {
                PointToRange(point, range);
                int dragged = 0;
                // A press that lands on a range rather than a caret selects it first and then
                // tries to drag it. fQuickClickReselect is cleared for that call so a quick
                // release does not reselect at the point, and is restored afterwards.
                if (!event.IsShiftKeyDown() && !range.IsCaret()) {
                    SetSelection(range);
                    fQuickClickReselect = 0;
                    dragged = DragSelection(event);
                    fQuickClickReselect = 1;
                }
                // When nothing was dragged, an ordinary selection is tracked from the press; shift
                // extends the existing selection instead.
                if (!dragged)
                    TrackSelecting(this, event.IsShiftKeyDown() ? kSelectExtending : kSelectByPress, 1,
                                   event);
            } else {
                // Multiple clicks take the range that TrackPointToRange gives for that click
                // count, select it, and keep tracking with the same count.
                TrackPointToRange(point, clickCount, range);
                SetSelection(range);
                TrackSelecting(this, kSelectByClicks, clickCount, event);
            }
        }
    } else if (IsEditMode()) {
        result = BrowseClick(event, clickCount);
    } else if (fLiveContent) {
        result = fSubTree ? fSubTree->MouseDown(event, clickCount) : nullptr;
        if (!result)
            TrackScrolling(new THTMLTrackable(this), event);
    }
    return result;
}

TCommandAction* TManagerElement::RouteMouseDown(const TMouseEvent& event, int clickCount) {
    return MouseDown(event, clickCount);
}

// This answers 0 when the point is outside the selection, so MouseDown falls back to selection
// tracking.
int TManagerElement::DragSelection(const TMouseEvent& event) {
    const TPoint point = event.where;
    if (!IsPointInSelection(point))
        return 0;
    // A shift-press inside the selection extends it rather than dragging, but only while the
    // manager is active; otherwise it answers 0.
    if (event.IsShiftKeyDown()) {
        if (!fActive)
            return 0;
        TrackSelecting(this, kSelectExtending, 1, event);
        return 1;
    }
    // The tick count is taken before the dragger runs, so the elapsed time covers the whole
    // tracking.
    const uint32_t pressed = GetTicks();
    int dragged = 0;
    if (TTrackerMaker* maker = TTrackerMaker::Get()) {
        if (TTracker* dragger = maker->MakeDragger(new THTMLDraggable(this), event, GetWindowPort()))
            dragged = TrackAndDelete(dragger, event);
    }
    // A press at tick 100 that did not drag and returned by tick 120 gives 20 < 30, so the
    // selection moves to the point and SelectAtPoint's answer is returned.
    if (!dragged && fActive && fQuickClickReselect && GetTicks() - pressed < kQuickClickTicks)
        return SelectAtPoint(point);
    return dragged;
}

// As the current manager, the sub-tree's handles come first and then a drag of the selection.
// Otherwise this manager is an object in its parent and the graphic element's handle tracking
// applies.
TCommandAction* TManagerElement::TrackHandles(const TMouseEvent& event,
                                              const TSelectionSpecifier& selection) {
    TCommandAction* result = nullptr;
    if (IsCurrentManager()) {
        if (fSubTree)
            result = fSubTree->TrackHandles(event, selection);
        if (!result)
            DragSelection(event);
    } else {
        result = TGraphicElement::TrackHandles(event, selection);
    }
    // The dirty flag is set on every path because a drag or resize may have changed what the
    // selection covers.
    fRegionDirty = 1;
    return result;
}

TCommandAction* TManagerElement::BrowseClick(const TMouseEvent& event, int clickCount) {
    // In browse mode the click simply passes to the sub-tree, or answers null without one.
    if (!IsEditMode())
        return fSubTree ? fSubTree->BrowseClick(event, clickCount) : nullptr;
    // A single click in edit mode selects this manager inside its parent unless the sub-tree made
    // an action. The null action tells the caller the press was used.
    if (clickCount == 1) {
        if (TCommandAction* action = fSubTree ? fSubTree->BrowseClick(event, 1) : nullptr)
            return action;
        ClickInParent(event);
        return new TNullCommandAction;
    }
    // With two or more clicks this manager becomes current. A sub-tree that is itself a manager is
    // not asked, and selection tracking starts here.
    MakeCurrent();
    AdjustCursor(event.where);
    if (fSubTree && !fSubTree->IsKind(ElementKind("mngr")))
        if (TCommandAction* action = fSubTree->BrowseClick(event, clickCount))
            return action;
    TrackSelecting(this, kSelectByPress, 1, event);
    return new TNullCommandAction;
}

// Nothing happens without a parent. The tracking call below runs on this element but builds its
// selectable on the parent.
void TManagerElement::ClickInParent(const TMouseEvent& event) {
    TManagerElement* parent = GetParentManager();
    if (!parent)
        return;
    const TPoint point = event.where;
    parent->MakeCurrent();
    parent->AdjustCursor(point);
    TRangeSpecifier range;
    parent->PointToRange(point, range);
    int dragged = 0;
    if (!event.IsShiftKeyDown() && !range.IsCaret()) {
        parent->SetSelection(range);
        dragged = parent->DragSelection(event);
    }
    if (!dragged)
        TrackSelecting(parent, event.IsShiftKeyDown() ? kSelectExtending : kSelectByPress, 1, event);
}

// A resize handle wins first. For bounds (0,0,100,50) and fInset 4, the content is (4,4,96,46). A
// press at (2,20) lies in the frame band and selects this manager in its parent; a press at
// (50,20) answers null so the press continues into the manager.
TCommandAction* TManagerElement::ActivateAt(const TMouseEvent& event) {
    if (!IsEditMode())
        return nullptr;
    if (TCommandAction* action = ResizeByHandle(event))
        return action;
    TRect bounds, content;
    GetBounds(bounds);
    content = bounds;
    content.Inset(TPoint(fInset, fInset));
    if (HoldsPoint(content, event.where))
        return nullptr;
    TManagerElement* parent = GetParentManager();
    if (!parent)
        return nullptr;
    parent->MakeCurrent();
    parent->AdjustCursor(event.where);
    TRangeSpecifier range;
    // The centre of the bounds, not the press point, picks the range in the parent, so any press
    // on the frame selects the same spot.
    parent->PointToRange(bounds.GetCenter(), range);
    parent->SetSelection(range);
    return new TNullCommandAction;
}

// Cursors and status.

int TManagerElement::AdjustCursor(const TPoint& point) {
    // When not current, the graphic element's cursor is used in edit mode or without live content;
    // otherwise the sub-tree's cursor applies, but only under the point.
    const int edit = IsEditMode();
    TRect subBounds;
    if (fSubTree)
        fSubTree->GetBounds(subBounds);
    const bool inSubTree = fSubTree && HoldsPoint(subBounds, point);
    if (!IsCurrentManager()) {
        if (edit || !fLiveContent)
            return TGraphicElement::AdjustCursor(point);
        return inSubTree ? fSubTree->AdjustCursor(point) : 0;
    }
    if (edit && IsPointInSelection(point)) {
        // A one-unit selection, for example 5 to 6, that holds an embedded element in a body
        // sub-tree lets the sub-tree choose the cursor.
        if (fSubTree && fSubTree->IsKind(ElementKind("body")) && fSelection.end - fSelection.start == 1 &&
            static_cast<TTextElement*>(fSubTree)->GetElementAt(fSelection.start) &&
            fSubTree->AdjustCursor(point))
            return 1;
        SetCursorShape(0);
        return 1;
    }
    // When current, the order is: selection, then resize handles, then the sub-tree's own cursor,
    // then the default. Each returns 1 once a shape is set.
    if (edit && AdjustResizeCursor(point))
        return 1;
    if (inSubTree && fSubTree->AdjustCursor(point))
        return 1;
    if (edit)
        SetDefaultCursor();
    else
        SetCursorShape(0);
    return 1;
}

// The resize cursor is offered only by an active, current, resizable manager in edit mode.
int TManagerElement::AdjustResizeCursor(const TPoint& point) {
    if (IsEditMode() && IsResizable() && fActive && IsCurrentManager())
        return SetResizeCursor(point);
    return TGraphicElement::AdjustResizeCursor(point);
}

void TManagerElement::SetDefaultCursor() { SetCursorShape(0); }

// Status text comes from the sub-tree only when the point lies inside its bounds.
int TManagerElement::GetStatusText(const TPoint& point) {
    if (!fSubTree)
        return 0;
    TRect subBounds;
    fSubTree->GetBounds(subBounds);
    return HoldsPoint(subBounds, point) ? fSubTree->GetStatusText(point) : 0;
}

int TManagerElement::KeyPress(int32_t key, int32_t modifiers) {
    return fKeyHandler->HandleKey(key, modifiers);
}

// Drag and drop.

int TManagerElement::AutoScrollForDrag(TDrawingPort*, const TPoint&) { return 0; }

// HoldsPoint excludes the right and bottom edges, so a point exactly on the drop area's right edge
// is refused.
int TManagerElement::AcceptsDropPoint(const TPoint& point) {
    TRect area;
    GetDropArea(area);
    return HoldsPoint(area, point);
}

void TManagerElement::GetDropArea(TRect& rect) { GetBounds(rect); }

TDropSite* TManagerElement::MakeDropSite() { return new TDropSite(this); }

// Without a sub-tree, the range is reset to a default-constructed one.
void TManagerElement::SubTreePointToRange(const TPoint& point, TRangeSpecifier& range) {
    if (fSubTree)
        fSubTree->PointToRange(point, range);
    else
        range = TRangeSpecifier();
}

// Drawing happens only when the shown state changes, so repeated show or hide calls draw once.
// Hiding draws at fDropCaret, the spot last shown, rather than at the given range.
void TManagerElement::DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int show) {
    const int32_t shown = show ? 1 : 0;
    if (shown == fDropCaretShown)
        return;
    if (fSubTree)
        fSubTree->DrawCaret(port, shown ? range : fDropCaret, shown);
    fDropCaretShown = shown;
}

void TManagerElement::ShowDropCaret(TDrawingPort* port, const TPoint& point) {
    SubTreePointToRange(point, fDropCaret);
    DrawCaret(port, fDropCaret, 1);
}

// When the point maps to a new range, the caret is hidden at the old spot before fDropCaret is
// replaced. The final show draws nothing when the range did not move, because the caret is already
// shown.
void TManagerElement::MoveDropCaret(TDrawingPort* port, const TPoint& point) {
    TRangeSpecifier range;
    SubTreePointToRange(point, range);
    if (range != fDropCaret) {
        DrawCaret(port, fDropCaret, 0);
        fDropCaret = range;
    }
    DrawCaret(port, fDropCaret, 1);
}

void TManagerElement::HideDropCaret(TDrawingPort* port) { DrawCaret(port, fDropCaret, 0); }

// Only the current manager refuses anything: dropping its own non-caret selection back into
// itself. For a selection of 10 to 20, drops at 10, 15 and 20 are refused, while 9 and 21 are
// accepted.
int TManagerElement::CanDropAt(const TRangeSpecifier& range, TManagerElement* source, int flag) {
    if (!IsCurrentManager())
        return 1;
    if (!fSelection.IsCaret() && flag && source == this)
        return range.start < fSelection.start || range.start > fSelection.end;
    return 1;
}

// The drag must offer at least one listed format with its local flag. Data from another process is
// always copied. For local data the anchor is preferred over HTML, and without either element the
// effect is kDropLocalData.
int TManagerElement::GetDropEffect(TDragInfo* info) {
    if (!info)
        return kDropRefused;
    struct Accepted {
        TDragFormat format;
        int local;
    };
    static const Accepted kAccepted[] = {
        {TDragFormat::kLocalHTML, 1},     {TDragFormat::kURL, 0},
        {TDragFormat::kLocalAnchor, 1},   {TDragFormat::kFileName, 0},
        {TDragFormat::kLocalTable, 0},    {TDragFormat::kBitmap, 0},
        {TDragFormat::kNetscapeImage, 0}, {TDragFormat::kMetafile, 0},
        {TDragFormat::kImageList, 0},     {TDragFormat::kHTML, 0},
        {TDragFormat::kRichText, 1},      {TDragFormat::kText, 0},
        {TDragFormat::kLocalColor, 1},    {TDragFormat::kLocalMultipleURLs, 0}};
    bool offered = false;
    for (const Accepted& a : kAccepted)
        offered = offered || info->OffersFormat(a.format, a.local);
    if (!offered)
        return kDropRefused;
    if (!info->IsFromThisProcess())
        return kDropCopy;
    if (info->CountFormats() == 2 && info->OffersFormat(TDragFormat::kLocalColor, 1) &&
        info->OffersFormat(TDragFormat::kSecretDecoderRing, 1))
        return kDropCopy;
    THTMLElement* element = info->OffersFormat(TDragFormat::kLocalAnchor, 1)
                                ? info->GetData(TDragFormat::kLocalAnchor)
                                : info->GetData(TDragFormat::kLocalHTML);
    if (!element)
        return kDropLocalData;
    // An element that is not from the paste board and belongs to a different root manager is
    // copied. Within the same root it moves, unless the control key asks for a copy.
    if (!info->IsFromPasteBoard(element)) {
        TManagerElement* manager = element->GetManager();
        if ((manager ? manager->GetRootManager() : nullptr) != GetRootManager())
            return kDropCopy;
    }
    return IsControlKeyDown() ? kDropCopy : kDropMove;
}

// Elements that are not icons, or not miniatures, come back unchanged. A miniature is always
// deleted and replaced by what CloneIfKind answers for its shown element's kind, which is null
// when nothing is shown.
THTMLElement* TManagerElement::UnwrapPastedElement(THTMLElement* element) {
    if (!element || element->GetKind() != ElementKind("icon"))
        return element;
    auto* miniature = dynamic_cast<TMinatureElement*>(element);
    if (!miniature)
        return element;
    THTMLElement* shown = miniature->GetShownElement();
    THTMLElement* unwrapped = shown ? miniature->CloneIfKind(shown->GetKind()) : nullptr;
    delete miniature;
    return unwrapped;
}

int TManagerElement::Drop(TDragInfo* info, const TPoint& where, int32_t effect, int32_t flags) {
    return fDragHandler->Drop(info, where, effect, flags);
}

// Commands.

TCommandAction* TManagerElement::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    using Kind = TManagerActionKind;
    // Every case passes the command and an argument through to the action maker, with either this
    // manager or the root as the target.
    auto make = [&](Kind kind, TManagerElement* target, long withCommand, intptr_t withArgument) {
        return TManagerActionMaker::Make(kind, target, withCommand, withArgument);
    };
    switch (command) {
    case kCutCommand: return make(Kind::kCut, this, command, 0);
    case kCopyCommand: return make(Kind::kCopy, this, command, 0);
    case kPasteCommand: return make(Kind::kPaste, this, command, 0);
    case kClearCommand: return make(Kind::kClear, this, command, 0);
    // Select all covers 0 to the sub-tree's length, for example 0 to 42, or 0 to 0 without a
    // sub-tree. The work is already done, so a null action is returned.
    case kSelectAllCommand:
        SetSelection(TRangeSpecifier(0, fSubTree ? fSubTree->GetLength() : 0));
        return new TNullCommandAction;
    case kPlugInFilterGlobalCommand: {
        TManagerElement* root = GetRootManager();
        if (!root)
            return nullptr;
        // The root is made current before the global filter action is built on it.
        root->SetCurrentManager(root);
        return make(Kind::kPlugInFilterGlobal, root, command, argument);
    }
    case kPlugInFilterSelectionFirstCommand:
    case kPlugInFilterSelectionSecondCommand:
        return make(Kind::kPlugInFilterSelection, this, command, argument);
    case kPlugInFilterCreatorCommand: return make(Kind::kPlugInFilterCreator, this, command, argument);
    case kPlugInFilterInserterCommand: return make(Kind::kPlugInFilterInserter, this, command, argument);
    case kFindCommand: return make(Kind::kFind, this, command, 0);
    case kReplaceAllCommand: return make(Kind::kReplaceAll, this, command, 0);
    case kReplaceFindCommand: return make(Kind::kReplaceFind, this, command, 0);
    // The flagged replace uses the same action kind as plain replace-find, told apart only by
    // argument 1.
    case kReplaceFindFlaggedCommand: return make(Kind::kReplaceFind, this, command, 1);
    case kSpellCommand: return make(Kind::kSpell, this, command, 0);
    case kAddWordCommand: return make(Kind::kAddWord, this, command, 0);
    case kChangeSpellCommand: return make(Kind::kChangeSpell, this, command, 1);
    case kIgnoreAllCommand: return make(Kind::kIgnoreAll, this, command, 0);
    case kChangeAllCommand: return make(Kind::kChangeAll, this, command, 0);
    case kSiteChangeAllCommand: return make(Kind::kSiteChangeAll, this, command, 0);
    // Commands outside this list go to the sub-tree, but only while this manager is current.
    default: return fSubTree && IsCurrentManager() ? fSubTree->DoCommand(command, range, argument) : nullptr;
    }
}

void TManagerElement::GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) {
    // The status is left untouched unless the manager is current and in edit mode.
    if (!IsEditMode() || !IsCurrentManager())
        return;
    switch (command) {
    case kCutCommand:
    case kCopyCommand:
    case kClearCommand: status.enabled = !range.IsCaret(); return;
    // Paste is enabled only when the scrap holds a local HTML element whose kind this manager can
    // accept.
    case kPasteCommand: {
        TScrap* scrap = TScrap::Get();
        THTMLElement* element = scrap ? scrap->PeekScrapElement(TDragFormat::kLocalHTML) : nullptr;
        status.enabled = element && CanAccept(element->GetKind());
        return;
    }
    case kSelectAllCommand:
    case kAlwaysEnabledCommand: status.enabled = 1; return;
    default:
        if (fSubTree)
            fSubTree->GetCommandStatus(command, range, status);
    }
}

// Searching.

namespace {

// Searches the sub-tree from the insertion point; the search's root wraps around once to the
// start when nothing was found and the options ask for it.
template <class Match, class SubTreeSearch, class Again>
Match* SearchWrapping(TManagerElement* manager, const TSearchOptions& options,
                      const TInsertionSpecifier& from, TSearchPosition& position, SubTreeSearch subTreeSearch,
                      Again again) {
    Match* result = nullptr;
    // The sub-tree search is skipped when the position says stop, when there is no sub-tree, or
    // when the offset is -1. Only the wrap check runs then.
    if (!position.stop && manager->GetSubTree() && from.offset != -1)
        result = subTreeSearch(manager->GetSubTree());
    // Only the search root wraps. wrapped is set before restarting at offset 0 so the second pass
    // cannot wrap again.
    if (!result && position.IsSearchRoot(manager) && !position.wrapped && !position.noWrap &&
        options.wrapAround) {
        position.wrapped = 1;
        return again(TInsertionSpecifier(0, 0));
    }
    return result;
}

}  // namespace

TMatch* TManagerElement::FindText(const TSearchPattern& pattern, const TSearchOptions& options,
                                  const TInsertionSpecifier& from, TSearchPosition& position) {
    // The restart calls FindText again, so the second pass goes through the same checks, now with
    // wrapped set.
    return SearchWrapping<TMatch>(
        this, options, from, position,
        [&](THTMLElement* subTree) { return subTree->FindText(pattern, options, from, position); },
        [&](const TInsertionSpecifier& start) { return FindText(pattern, options, start, position); });
}

TSpellMatch* TManagerElement::FindMisspelling(const TSearchOptions& options, const TInsertionSpecifier& from,
                                              TSearchPosition& position) {
    // The same wrapping as FindText, with the spelling search used on the sub-tree and on the
    // restart.
    return SearchWrapping<TSpellMatch>(
        this, options, from, position,
        [&](THTMLElement* subTree) { return subTree->FindMisspelling(options, from, position); },
        [&](const TInsertionSpecifier& start) { return FindMisspelling(options, start, position); });
}
