/*
 * Draws the element and keeps its XOR highlight and caret in step with the screen. fDrawn records
 * the selection currently inverted. DrawSelection compares the wanted selection with fDrawn and
 * toggles only the stretches that differ, because inverting a stretch twice restores its pixels.
 * The caret is a one-pixel inverted column whose rectangle is cached until an edit, move or layout
 * change clears fCaretRectValid. BlinkCaret inverts it at most once per blink interval.
 */
#include <algorithm>

#include "editor/editing/selection/no_selection.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/fonts/script_system.h"

void TEditTextElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    TCharsetSetter script(GetCharset());
    // Redrawing the view leaves no highlight on screen, so fDrawn is reset first. The selection is
    // then inverted again unless it is hidden or ClampRange rejects it, with an inactive selection
    // framed.
    fView->Draw(port, clip);
    fDrawn = gNoSelection;
    TRangeSpecifier range = selection;
    if (selection.drawingMode == kSelectionHidden || !ClampRange(range))
        return;
    ToggleRange(port, range.start, range.end, selection.drawingMode == kSelectionInactive);
    fDrawn = TSelectionSpecifier(range, selection.drawingMode);
}

void TEditTextElement::ToggleRange(TDrawingPort* port, int32_t start, int32_t end, bool frame) {
    if (start >= end || !port)
        return;
    // The region is owned here and freed when the method returns.
    std::unique_ptr<TRegion> region(RangeToRegion(TRangeSpecifier(start, end)));
    if (!region->IsEmpty())
        port->InvertRegion(*region, frame);
}

void TEditTextElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    if (!IsRangeValid(selection))
        throw kThrownUnsupportedOrOutOfRange;
    TCharsetSetter script(GetCharset());
    TSelectionSpecifier s = selection;
    ClampRange(s);
    TSelectionSpecifier& d = fDrawn;
    if (s.drawingMode == kSelectionShown) {
        if (s == d)
            return;
        // When an old shown selection overlaps the new one, only the differences are toggled. For
        // example, drawn 3..8 and wanted 5..10 toggle 3..5 off and 8..10 on, leaving 5..10
        // inverted.
        if (d.start != d.end && d.drawingMode == kSelectionShown && s.end > d.start && s.start < d.end) {
            // Only the differences change.
            if (s.start < d.start) {
                ToggleRange(port, s.start, d.start, false);
                d.start = s.start;
            } else if (s.start > d.start) {
                ToggleRange(port, d.start, s.start, false);
                d.start = s.start;
            }
            ToggleRange(port, std::min(d.end, s.end), std::max(d.end, s.end), false);
            d.end = s.end;
            return;
        }
        // Otherwise the old highlight is toggled off in its own style, and the new one is filled.
        if (d.start != d.end && d.drawingMode != kSelectionHidden)
            ToggleRange(port, d.start, d.end, d.drawingMode == kSelectionInactive);
        ToggleRange(port, s.start, s.end, false);
        d = s;
        return;
    }
    // Another mode takes the selection's stretch out of what is drawn.
    if (d.start == d.end || d.drawingMode == kSelectionHidden) {
        if (s.drawingMode == kSelectionInactive) {
            ToggleRange(port, s.start, s.end, true);
            d = s;
        }
        return;
    }
    if (s.start != d.start && s.end != d.end)
        throw kThrownUnsupportedOrOutOfRange;
    const bool frame = d.drawingMode == kSelectionInactive;
    // Toggles off the shared stretch, which must keep one end of what is drawn. For example, drawn
    // 2..9 shown and wanted 2..5 hidden toggle 2..5, leaving 5..9 recorded as drawn.
    const int32_t from = std::max(s.start, d.start), to = std::min(s.end, d.end);
    ToggleRange(port, from, to, frame);
    if (s.start == d.start)
        d.start = std::min(d.end, s.end);
    else
        d.end = std::max(d.start, s.start);
}

void TEditTextElement::ComputeCaretRect() {
    long line = 0;
    const TPoint point = fView->OffsetToPoint(fCaretOffset, line, 0, 0, fCaretAtLineEnd);
    // The caret is the pixel column just left of the offset's point and is as tall as its line.
    fCaretRect = TRect(point.x - 1, point.y, point.x, point.y + fView->GetLineHeight(line));
    fCaretRectValid = true;
}

const TRect& TEditTextElement::GetCaretRect() {
    if (!fCaretRectValid)
        ComputeCaretRect();
    return fCaretRect;
}

void TEditTextElement::SetCaretState(const TRangeSpecifier& range) {
    TCharsetSetter script(GetCharset());
    // The caret starts hidden. Lean 0 asks for the line-end position, as in RangeToRect.
    fCaretVisible = false;
    fCaretOffset = std::clamp(range.start, 0, GetLength());
    fCaretAtLineEnd = !range.lean;
    ComputeCaretRect();
}

void TEditTextElement::InvertCaret(TDrawingPort* port) {
    if (!port)
        return;
    TRect caret = GetCaretRect();
    TRect clip = fView->GetClipRect();
    clip.right -= 1;
    clip.bottom -= 1;
    caret.Intersect(clip);
    if (!caret.IsEmpty())
        port->InvertRect(caret, 0);
}

void TEditTextElement::BlinkCaret(TDrawingPort* port) {
    const uint32_t now = GetTicks();
    // The signed difference keeps the test right across a wrap of the tick counter. For example,
    // now 5 with fNextBlink 0xFFFFFFF0 gives 21, so the blink is due.
    if (int32_t(now - fNextBlink) < 0)
        return;
    TCharsetSetter script(GetCharset());
    InvertCaret(port);
    fCaretVisible = !fCaretVisible;
    fNextBlink = now + GetCaretBlinkTicks();
}

void TEditTextElement::HideCaret(TDrawingPort* port) {
    // Erasing means inverting again, so fCaretVisible must follow every inversion, or a later call
    // would draw the caret instead of erasing it.
    if (!fCaretVisible)
        return;
    InvertCaret(port);
    fCaretVisible = false;
}

// Inverts a caret for range without touching the blink state or the cache. It is clipped to the
// element's bounds rather than to the view's clip.
void TEditTextElement::DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int) {
    if (!port)
        return;
    TCharsetSetter script(GetCharset());
    long line = 0;
    const TPoint point = fView->OffsetToPoint(std::clamp(range.start, 0, GetLength()), line, 0, 0, !range.lean);
    TRect caret(point.x - 1, point.y, point.x, point.y + fView->GetLineHeight(line));
    TRect bounds;
    GetBounds(bounds);
    caret.Intersect(bounds);
    if (!caret.IsEmpty())
        port->InvertRect(caret, 0);
}
