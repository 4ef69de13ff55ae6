/*
 * Draws and tracks the selection decoration of an element shown as one rectangle, and resizes it
 * through handles. Every decoration is drawn by inverting pixels, so drawing the same thing twice
 * removes it; fDecoration records what is on screen so DrawSelection can add, change or remove it
 * without a full redraw, and Draw resets it when the element is painted whole. Handle hit tests,
 * the resize cursor and the resize tracker share the same handle codes, and a finished drag
 * becomes a resize action.
 */
#include "editor/model/elements/graphic_element.h"

#include <cstdlib>

#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/command_action.h"

TGraphicElement::TGraphicElement(uint8_t handleFlags) : fHandleFlags(handleFlags) {}

TGraphicElement::TGraphicElement(const TGraphicElement& source)
    : TSimpleElement(source), fHandleFlags(source.fHandleFlags), fAlignment(source.fAlignment),
      fInset(source.fInset), fSpare(source.fSpare) {}

// Equal minimum and maximum sizes leave nothing to drag, whatever handles the element has.
int TGraphicElement::IsResizable() {
    TPoint minimum, maximum;
    GetMinimumSize(minimum);
    GetMaximumSize(maximum);
    if (minimum == maximum)
        return 0;
    return fHandleFlags != 0;
}

// The requested size is stored first; the container may then lay out and grant another, which is
// read back from the bounds.
void TGraphicElement::SetSize(const TPoint& size) {
    if (!IsResizable())
        return;
    fWidth = size.x;
    fHeight = size.y;
    if (THTMLElement* container = GetContainer())
        container->ChildSizeChanged(this, size);
    TPoint granted;
    GetBoundsSize(granted);
    fWidth = granted.x;
    fHeight = granted.y;
    Invalidate();
}

void TGraphicElement::DrawHandle(TDrawingPort* port, const TRect& rect, int) { port->InvertRect(rect, 0); }

TCommandAction* TGraphicElement::MakeResizeAction(const TRect& newBounds) {
    return new TResizeAction(this, newBounds);
}

// One pixel in from the right and bottom, so inversions stay inside the bounds.
TRect TGraphicElement::DecorationRect() const {
    TRect rect;
    GetBounds(rect);
    --rect.right;
    --rect.bottom;
    return rect;
}

void TGraphicElement::DrawInverted(TDrawingPort* port) {
    TDrawingState state(port);
    port->InvertRect(DecorationRect(), 0);
}

void TGraphicElement::DrawOutline(TDrawingPort* port) {
    TDrawingState state(port);
    port->InvertRect(DecorationRect(), 1);
}

// Handles sit one pixel inside the top left and two inside the bottom right. With bounds
// (0,0,100,50), L=1, T=1, R=98, B=48, midY=24 and midX=49, so the right handle covers
// (94,22)-(98,27) and the bottom handle (47,44)-(52,48). The top edge never has one, and corners
// appear only with bottom handles and that side's handles.
void TGraphicElement::DrawHandles(TDrawingPort* port) {
    TDrawingState state(port);
    TRect b;
    GetBounds(b);
    int32_t L = b.left + 1, T = b.top + 1, R = b.right - 2, B = b.bottom - 2;
    int32_t midY = T + ((B - T) >> 1), midX = L + ((R - L) >> 1);
    if (fHandleFlags & kRightHandles)
        DrawHandle(port, TRect(R - 4, midY - 2, R, midY + 3), kRightHandle);
    if (fHandleFlags & kLeftHandles)
        DrawHandle(port, TRect(L, midY - 2, L + 4, midY + 3), kLeftHandle);
    if (fHandleFlags & kBottomHandles) {
        DrawHandle(port, TRect(midX - 2, B - 4, midX + 3, B), kBottomHandle);
        if (fHandleFlags & kRightHandles)
            DrawHandle(port, TRect(R - 4, B - 4, R, B), kBottomRightHandle);
        if (fHandleFlags & kLeftHandles)
            DrawHandle(port, TRect(L, B - 4, L + 4, B), kBottomLeftHandle);
    }
}

// Turns what fDecoration says is shown into the asked frame by inverting: with handles it first
// removes an inverted rectangle, without handles it first removes outline and handles. Asked for
// the frame already shown, it erases it.
void TGraphicElement::DrawSelectionFrame(TDrawingPort* port, int withHandles) {
    if (withHandles) {
        if (fDecoration == kInvertedDecoration)
            DrawInverted(port);
        DrawOutline(port);
        DrawHandles(port);
    } else {
        if (fDecoration == kHandlesDecoration) {
            DrawOutline(port);
            DrawHandles(port);
        }
        DrawInverted(port);
    }
}

void TGraphicElement::Draw(TDrawingPort* port, const TRegion&, const TSelectionSpecifier& selection) {
    // A full draw starts with nothing recorded as shown, so DrawSelectionFrame below only draws.
    fDecoration = kNoDecoration;
    // Nothing is drawn when the selection misses the element or is hidden; an inactive selection
    // gets just the outline.
    if (!IntersectsRange(selection))
        return;
    TSelectionSpecifier clamped(selection);
    ClampRange(clamped);
    if (clamped.drawingMode == kSelectionHidden)
        return;
    if (clamped.drawingMode == kSelectionInactive) {
        DrawOutline(port);
        fDecoration = kOutlineDecoration;
        return;
    }
    int resizable = IsResizable();
    DrawSelectionFrame(port, resizable);
    fDecoration = resizable ? kHandlesDecoration : kInvertedDecoration;
}

void TGraphicElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    if (selection.drawingMode == kSelectionShown) {
        int resizable = IsResizable();
        // Redraws only when nothing is shown or the shown frame no longer fits the element's
        // resizability.
        if (fDecoration == kNoDecoration || resizable != (fDecoration == kHandlesDecoration)) {
            DrawSelectionFrame(port, resizable);
            fDecoration = resizable ? kHandlesDecoration : kInvertedDecoration;
        }
    } else if (selection.drawingMode == kSelectionInactive) {
        if (fDecoration == kOutlineDecoration)
            return;
        // Drawing what is shown again takes it away.
        if (fDecoration != kNoDecoration)
            DrawSelectionFrame(port, fDecoration == kHandlesDecoration);
        DrawOutline(port);
        fDecoration = kOutlineDecoration;
    } else {
        // Any other mode removes whatever is shown.
        if (fDecoration == kOutlineDecoration)
            DrawOutline(port);
        else if (fDecoration == kInvertedDecoration || fDecoration == kHandlesDecoration)
            DrawSelectionFrame(port, fDecoration == kHandlesDecoration);
        fDecoration = kNoDecoration;
    }
}

int TGraphicElement::Matches(THTMLElement* other, int32_t options) {
    if (!THTMLElement::Matches(other, options))
        return 0;
    if (!(options & kMatchSizes))
        return 1;
    TPoint mine, theirs;
    GetBoundsSize(mine);
    other->GetBoundsSize(theirs);
    return mine == theirs;
}

int TGraphicElement::AdjustCursor(const TPoint& point) {
    if (int handled = AdjustResizeCursor(point))
        return handled;
    return TSimpleElement::AdjustCursor(point);
}

// The resize cursor is offered only while handles are on screen.
int TGraphicElement::AdjustResizeCursor(const TPoint& point) {
    if (IsResizable() && fDecoration == kHandlesDecoration)
        return SetResizeCursor(point);
    return 0;
}

// Zones are 9 pixels deep from the right, left and bottom edges and reach 4 pixels either side of
// the middle. With bounds (0,0,100,50), (95,25) is the right handle, (95,45) bottom right and
// (50,45) the bottom handle. Where the side zones overlap on a narrow element, the right side
// wins.
int TGraphicElement::HitTestHandle(const TPoint& point) const {
    TRect b;
    GetBounds(b);
    int32_t midY = b.top + ((b.bottom - b.top) >> 1), midX = b.left + ((b.right - b.left) >> 1);
    if (point.x >= b.right - 9) {
        if (point.y >= b.bottom - 9)
            return kBottomRightHandle;
        return std::abs(midY - point.y) <= 4 ? kRightHandle : kNoHandle;
    }
    if (point.x <= b.left + 9) {
        if (point.y >= b.bottom - 9)
            return kBottomLeftHandle;
        return std::abs(midY - point.y) <= 4 ? kLeftHandle : kNoHandle;
    }
    return point.y >= b.bottom - 9 && std::abs(midX - point.x) <= 4 ? kBottomHandle : kNoHandle;
}

// Points outside the bounds get no cursor. Right, bottom right, bottom and bottom left each get
// their own shape; the left handle alone gets none and false.
bool TGraphicElement::SetResizeCursor(const TPoint& point) {
    TRect b;
    GetBounds(b);
    bool inside = point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom;
    if (!IsResizable() || !inside)
        return false;
    int code = HitTestHandle(point);
    int cursor;
    if (code & 2)
        cursor = code & 4 ? 9 : 7;
    else if (code & 4)
        cursor = code & 1 ? 8 : 6;
    else
        return false;
    SetCursorShape(cursor);
    return true;
}

// The tracker comes from an installed maker; without one, or when Track answers false, a null
// command action is returned rather than nullptr. The tracked rectangle passes through
// ConstrainSize, and an unchanged one gives no action.
TCommandAction* TGraphicElement::ResizeByHandle(const TMouseEvent& event) {
    if (!IsResizable())
        return nullptr;
    int code = HitTestHandle(event.where);
    if (code == kNoHandle)
        return nullptr;
    TRect old;
    GetBounds(old);
    TResizeTracker::Maker maker = TResizeTracker::GetMaker();
    TResizeTracker* tracker = maker ? maker(this, code, event, GetWindowPort(), old) : nullptr;
    if (!tracker || !Track(tracker, event)) {
        delete tracker;
        return new TNullCommandAction;
    }
    TRect rect = tracker->GetFinalRect();
    delete tracker;
    TPoint size(rect.GetWidth(), rect.GetHeight());
    if (ConstrainSize(size))
        rect.SetSize(size);
    return rect != old ? MakeResizeAction(rect) : nullptr;
}

// A point above or left of the bounds gives the caret before the element (0,0), one beyond the
// right or bottom the caret after it (1,1), and any other the whole element (0,1).
void TGraphicElement::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    TRect b;
    GetBounds(b);
    if (point.x < b.left || point.y < b.top)
        range = TRangeSpecifier(0, 0, 1);
    else if (point.x > b.right || point.y > b.bottom)
        range = TRangeSpecifier(1, 1, 0);
    else
        range = TRangeSpecifier(0, 1, 1);
}

// A caret is one pixel wide at the left edge, or at the right edge when it is after the element;
// with bounds left 10 and right 50 a caret at 1 covers 49 to 50.
void TGraphicElement::RangeToRect(const TRangeSpecifier& range, TRect& rect) {
    GetBounds(rect);
    if (!range.IsCaret())
        return;
    if (range.start != 0)
        rect.left = rect.right - 1;
    else
        rect.right = rect.left + 1;
}

// Handles can be dragged only while they are shown and the selection is valid for this element.
TCommandAction* TGraphicElement::TrackHandles(const TMouseEvent& event,
                                              const TSelectionSpecifier& selection) {
    if (IsRangeValid(selection) && fDecoration == kHandlesDecoration)
        return ResizeByHandle(event);
    return nullptr;
}
