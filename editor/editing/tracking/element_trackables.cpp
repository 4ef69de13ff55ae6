/*
 * Supplies the mouse-tracking pieces for editing elements. TElementTrackable bounds and scrolls a
 * drag through the element's manager, and TSelectionTrackable turns a press and the moves after it
 * into a selection anchored where the press began. THTMLResizable turns the mouse point into new
 * bounds for a graphic element within its size limits. THTMLResizer drives it through TLoop, which
 * keeps an exclusive-or outline of the bounds on screen and leaves fFinal as the chosen or the
 * starting rectangle. InstallElementTrackers registers the tracker maker and the resizer factory.
 */
#include "editor/editing/tracking/element_trackables.h"

#include <algorithm>
#include <cmath>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/elements/trackable.h"
#include "editor/model/managers/manager_element.h"

namespace {

// The visible area of a manager; an unplaced manager limits nothing.
TRect TrackVisibleArea(TManagerElement* manager) {
    TRect area(-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF);
    if (!manager)
        return area;
    // A long thrown by GetVisibleArea is swallowed and the area is returned as it stands.
    try {
        manager->GetVisibleArea(area);
    } catch (long) {
    }
    return area;
}

// The one-pixel frame of the rectangle, clipped when a clip is given.
TRegion TrackFrameOf(const TRect& rect, const TRegion* clip) {
    // The frame is the rectangle less its one-pixel inset, as 0,0,10,10 less 1,1,9,9; a rectangle
    // two pixels or less across has no inset and is all frame.
    TRegion frame(rect);
    TRect inner = rect;
    inner.left += 1;
    inner.top += 1;
    inner.right -= 1;
    inner.bottom -= 1;
    if (inner.left < inner.right && inner.top < inner.bottom)
        frame.Subtract(TRegion(inner));
    if (clip)
        frame.Intersect(*clip);
    return frame;
}

// Drawn by exclusive-or: the same region drawn twice leaves the pixels as they were.
void TrackDrawOutline(TDrawingPort* port, const TRegion& region) {
    if (!port || region.IsEmpty())
        return;
    port->BeginDrawing(nullptr);
    port->InvertRegion(region, 0);
    port->EndDrawing();
}

}  // namespace

// Element trackables.

TElementTrackable::TElementTrackable(THTMLElement* element) : fElement(element) {
    if (!element)
        throw kThrownMissingOrBadState;
}

// A manager element scrolls itself only while it is the current manager, otherwise its parent
// manager; other elements scroll their manager. Either may be null.
TManagerElement* TElementTrackable::ScrollingManager() const {
    if (fElement->GetKind() == ElementKind("mngr")) {
        auto* manager = static_cast<TManagerElement*>(fElement);
        return manager->IsCurrentManager() ? manager : manager->GetParentManager();
    }
    return fElement->GetManager();
}

void TElementTrackable::GetLimits(TRect& limits) { limits = TrackVisibleArea(fElement->GetManager()); }

// With no manager nothing scrolls and 0 is returned; otherwise the manager's result, with a
// drawing state on its window port held for the call.
int TElementTrackable::ScrollBy(const TPoint& delta) {
    TManagerElement* manager = ScrollingManager();
    if (!manager)
        return 0;
    TDrawingState state(manager->GetWindowPort());
    return manager->ScrollBy(delta);
}

// Selection trackables.

TSelectionTrackable::TSelectionTrackable(TManagerElement* manager, int32_t mode, int32_t clickCount)
    : TElementTrackable(manager), fMode(mode), fClickCount(int16_t(clickCount)) {}

TManagerElement* TSelectionTrackable::Manager() const { return static_cast<TManagerElement*>(fElement); }

// The press point becomes the range, and the mode decides the anchor that later moves are measured
// from.
void TSelectionTrackable::TrackStart(TDrawingPort*, const TPoint& point) {
    TManagerElement* m = Manager();
    m->SetCaretElement(nullptr);
    m->PointToRange(point, fRange);
    TRangeSpecifier current;
    m->GetSelection(current);
    switch (fMode) {
    case kSelectExtending: {
        // Extending keeps the far end of the current selection: with selection 10..20, a press at
        // 5 gives 5..20 and a press at 25 gives 10..25.
        const int32_t anchor = fRange.start < current.start ? current.end : current.start;
        fAnchor = TRangeSpecifier(anchor, anchor, 0);
        if (fRange.start < anchor)
            fRange.end = anchor;
        else
            fRange = TRangeSpecifier(anchor, fRange.end, fRange.lean);
        break;
    }
    case kSelectByClicks:
        // A multi-click press takes in the current selection through Extend, and the whole becomes
        // the anchor.
        fRange.Extend(current);
        fAnchor = fRange;
        break;
    default:
        fAnchor = fRange;
        break;
    }
    SelectionChanged(fRange);
    m->SetSelectionRange(fRange);
    // A press on the current caret offset with the other lean leaves the offsets unchanged, so the
    // caret element for that lean is set here.
    if (fRange.IsCaret() && fRange.start == current.start && fRange.end == current.end && fRange.lean != current.lean)
        m->SetCaretElement(m->GetTextElement(TInsertionSpecifier(fRange.start, fRange.lean)));
}

void TSelectionTrackable::TrackMove(TDrawingPort*, const TPoint& point) {
    TManagerElement* m = Manager();
    TRangeSpecifier under;
    if (fMode == kSelectByClicks)
        m->TrackPointToRange(point, fClickCount, under);
    else
        m->PointToRange(point, under);
    // The anchor stays selected whole: a point before it selects from the point to the anchor's
    // end, any other from the anchor's start to whichever end lies further.
    if (under.start < fAnchor.start)
        fRange = TRangeSpecifier(under.start, fAnchor.end, under.lean);
    else
        fRange = TRangeSpecifier(fAnchor.start, std::max(fAnchor.end, under.end), fAnchor.lean);
    SelectionChanged(fRange);
    m->SetSelectionRange(fRange);
}

int TSelectionTrackable::TrackEnd(TDrawingPort*, const TPoint&) {
    TManagerElement* m = Manager();
    // Listeners hear of the selection change once, when the press ends, not on each move.
    m->BroadcastMessage(kManagerSelectionChanged, m);
    TRangeSpecifier selection;
    m->GetSelection(selection);
    if (selection.IsCaret())
        m->SetCaretElement(m->GetTextElement(TInsertionSpecifier(selection.start, selection.lean)));
    return 1;
}

// Resizables.

THTMLResizable::THTMLResizable(TGraphicElement* element, uint8_t handle, int32_t limit)
    : TElementTrackable(element), fHandle(handle), fLimit(limit) {
    // Handle 0 names no edge to drag and throws; the starting bounds are kept for proportional
    // resizing.
    if (handle == 0)
        throw kThrownUnsupportedOrOutOfRange;
    element->GetBounds(fStartBounds);
}

TGraphicElement* THTMLResizable::GetGraphic() const { return static_cast<TGraphicElement*>(fElement); }

void THTMLResizable::GetLimits(TRect& limits) {
    if (fElement->GetKind() == ElementKind("mngr")) {
        auto* manager = static_cast<TManagerElement*>(fElement);
        // A manager that is current, or has no parent, is limited by its parent manager's area,
        // which is unlimited without a parent.
        if (manager->IsCurrentManager() || !manager->GetParentManager()) {
            limits = TrackVisibleArea(manager->GetParentManager());
            return;
        }
    }
    limits = TrackVisibleArea(fElement->GetManager());
}

int THTMLResizable::ScrollBy(const TPoint& delta) {
    // A manager element scrolls its parent manager, other elements their own; no manager returns
    // 0.
    TManagerElement* manager = fElement->GetKind() == ElementKind("mngr")
                                   ? static_cast<TManagerElement*>(fElement)->GetParentManager()
                                   : fElement->GetManager();
    if (!manager)
        return 0;
    TDrawingState state(manager->GetWindowPort());
    return manager->ScrollBy(delta);
}

void THTMLResizable::SizeLimits(TPoint& minimum, TPoint& maximum) {
    TGraphicElement* element = GetGraphic();
    element->GetMinimumSize(minimum);
    element->GetMaximumSize(maximum);
    // A nonzero fLimit caps the maximum by the room the container has available.
    if (fLimit && element->GetContainer()) {
        TPoint room;
        element->GetContainer()->GetAvailableSize(room);
        maximum.x = std::min(maximum.x, room.x);
        maximum.y = std::min(maximum.y, room.y);
    }
    // A maximum below the minimum wins: the element can never be made larger than the room.
    minimum.x = std::min(minimum.x, maximum.x);
    minimum.y = std::min(minimum.y, maximum.y);
}

void THTMLResizable::ComputeBounds(const TPoint& point, TRect& rect, bool proportional) {
    fElement->GetBounds(rect);
    TPoint minimum, maximum;
    SizeLimits(minimum, maximum);
    if (proportional) {
        // Proportional resizing is done only with the right and bottom handles together; any other
        // handle throws.
        if (fHandle != (kRightHandles | kBottomHandles))
            throw kThrownUnsupportedOrOutOfRange;
        const TRect& s = fStartBounds;
        if (s.right == s.left) {
            rect = s;
            return;
        }
        // k and c describe y = kx + c through the start rectangle's top-left and bottom-right
        // corners; a zero width or height keeps the start bounds.
        const double k = double(s.bottom - s.top) / double(s.right - s.left);
        const int32_t c = int32_t(s.top - k * s.left);
        if (k == 0) {
            rect = s;
            return;
        }
        // Where the horizontal and the vertical through the mouse meet the diagonal; the
        // corner goes to the middle of the two.
        const int32_t x1 = int32_t((point.y - c) / k), y1 = point.y;
        const int32_t x2 = point.x, y2 = int32_t(k * point.x + c);
        // With start 0,0,100,50, k is 0.5 and c 0; the mouse at 120,80 meets the diagonal at
        // 160,80 and 120,60, so the corner goes to 140,70.
        TRect r(s.left, s.top, (x1 + x2) / 2, (y1 + y2) / 2);
        const int32_t width = r.right - r.left;
        // A width outside the limits is set to the limit and the bottom put back on the diagonal.
        if (width < minimum.x) {
            r.right = s.left + minimum.x;
            r.bottom = int32_t((s.left + minimum.x) * k + c);
        } else if (width > maximum.x) {
            r.right = s.left + maximum.x;
            r.bottom = int32_t((s.left + maximum.x) * k + c);
        }
        const int32_t height = r.bottom - r.top;
        bool stays = true;
        // A height fix moves the right edge back along the diagonal; if that breaks the width
        // limit the other way, no proportional size fits and the start bounds are kept.
        if (height < minimum.y) {
            r.bottom = s.top + minimum.y;
            r.right = int32_t((s.top + minimum.y - c) / k);
            stays = r.right - r.left <= maximum.x;
        } else if (height > maximum.y) {
            r.bottom = s.top + maximum.y;
            r.right = int32_t((s.top + maximum.y - c) / k);
            stays = r.right - r.left >= minimum.x;
        }
        rect = stays ? r : s;
        return;
    }
    // Each dragged edge follows the mouse with its size held between the limits; std::max keeps
    // the clamp's upper bound from falling below its lower one, and a mouse past the fixed edge
    // gives the minimum size.
    if (fHandle & kRightHandles) {
        if (point.x > rect.left)
            rect.right = rect.left + std::clamp(point.x - rect.left, minimum.x, std::max(minimum.x, maximum.x));
        else
            rect.right = rect.left + minimum.x;
    }
    if (fHandle & kLeftHandles) {
        if (point.x < rect.right)
            rect.left = rect.right - std::clamp(rect.right - point.x, minimum.x, std::max(minimum.x, maximum.x));
        else
            rect.left = rect.right - minimum.x;
    }
    if (fHandle & kBottomHandles) {
        if (point.y > rect.top)
            rect.bottom = rect.top + std::clamp(point.y - rect.top, minimum.y, std::max(minimum.y, maximum.y));
        else
            rect.bottom = rect.top + minimum.y;
    }
}

// The resizer's loop.

class THTMLResizer::TLoop : public TScrollingTracker {
public:
    TLoop(THTMLResizable* resizable, const TMouseEvent& event, TDrawingPort* port, const TRect& start)
        : TScrollingTracker(resizable, event, port), fStartRect(start), fCurrentRect(start), fLastRect(start) {}

    bool StartTracking(const TMouseEvent& event) override {
        fCurrent = event.where;
        fCurrentRect = fLastRect = fStartRect;
        fClip = TRegion(fLimits);
        // fShown records exactly what is on screen so it can later be flipped back.
        fShown = TrackFrameOf(fCurrentRect, &fClip);
        TrackDrawOutline(fPort, fShown);
        fMoved = fScrolled = 0;
        return true;
    }

    bool ContinueTracking(const TMouseEvent& event) override {
        const TPoint point = event.where;
        fScrolled = 0;
        // Auto-scrolling starts only after a first move, so a press near the edge does not scroll
        // at once; a scroll rebuilds the clip from fLimits.
        if (fMoved && (fScrolled = AutoScroll(point)))
            fClip = TRegion(fLimits);
        if (fScrolled || point != fCurrent) {
            fMoved = 1;
            fCurrent = point;
            // Holding Shift asks for a proportional resize.
            static_cast<THTMLResizable*>(fTrackable)->ComputeBounds(point, fCurrentRect, event.IsShiftKeyDown());
            if (fCurrentRect != fLastRect) {
                TRegion next = TrackFrameOf(fCurrentRect, &fClip);
                TRegion change = next;
                // Inverting only the difference of the old and new outlines turns the old one off
                // and the new one on in one pass.
                change.Xor(fShown);
                TrackDrawOutline(fPort, change);
                fShown = next;
                fLastRect = fCurrentRect;
            }
        }
        return true;
    }

    int StopTracking(const TMouseEvent&) override {
        // The outline is erased before the last bounds are kept; a cancelled run returns 0.
        TrackDrawOutline(fPort, fShown);
        fShown = TRegion();
        fFinal = fCurrentRect;
        return fCancelled ? 0 : 1;
    }

    void AbandonTracking(const TMouseEvent& event, bool windowAlive) override {
        fCancelled = 1;
        // The outline is erased only while the window still exists, and the start bounds become
        // final.
        if (windowAlive)
            TrackDrawOutline(fPort, fShown);
        fShown = TRegion();
        fFinal = fStartRect;
    }

    TRect fStartRect, fCurrentRect, fLastRect, fFinal;
    TRegion fClip, fShown;
};

THTMLResizer::THTMLResizer(THTMLResizable* resizable, const TMouseEvent& event, TDrawingPort* port,
                           const TRect& start)
    : fLoop(new TLoop(resizable, event, port, start)), fFinal(start) {}

THTMLResizer::~THTMLResizer() { delete fLoop; }

int THTMLResizer::Track(const TMouseEvent& event) {
    const int result = TrackMouse(fLoop, event);
    // A zero result keeps the starting rectangle whatever the loop held.
    fFinal = result ? fLoop->fFinal : fLoop->fStartRect;
    return result;
}

const TRegion& THTMLResizer::GetShownOutline() const { return fLoop->fShown; }

int THTMLResizer::WasCancelled() const { return fLoop->IsCancelled(); }

// What the element tree runs.

namespace {

class TEditingTrackerMaker : public TTrackerMaker {
public:
    TTracker* MakeScrollingTracker(THTMLTrackable* trackable, const TMouseEvent& event, TDrawingPort* port) override {
        TTrackable* own = nullptr;
        // The given trackable is replaced: a selectable one by a selection trackable built from
        // its manager, mode and click count, anything else by an element trackable for its
        // element, and the given one is deleted.
        if (auto* selectable = dynamic_cast<THTMLSelectable*>(trackable))
            own = new TSelectionTrackable(selectable->GetManager(), selectable->GetMode(), selectable->GetClickCount());
        else
            own = new TElementTrackable(trackable->GetElement());
        delete trackable;
        return new TScrollingTracker(own, event, port);
    }
    // Dragging a selection out as data needs the desktop's drag and drop, which the platform
    // does not offer: the press selects instead.
    TTracker* MakeDragger(THTMLDraggable* draggable, const TMouseEvent&, TDrawingPort*) override {
        delete draggable;
        return nullptr;
    }
};

}  // namespace

TResizeTracker* MakeElementResizer(TGraphicElement* element, int handle, const TMouseEvent& event,
                                   TDrawingPort* port, const TRect& oldBounds) {
    // A zero limit leaves the size uncapped by the container's room.
    return new THTMLResizer(new THTMLResizable(element, uint8_t(handle), 0), event, port, oldBounds);
}

void InstallElementTrackers() {
    // Static so the installed pointer stays valid for the rest of the program.
    static TEditingTrackerMaker maker;
    TTrackerMaker::Install(&maker);
    TResizeTracker::InstallMaker(&MakeElementResizer);
}
