// Keyboard navigation of the text element: the caret moves by character, word, line,
// paragraph and page, and Shift extends the selection from its anchor.

#include <algorithm>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/text.h"

namespace {

bool Shift(int32_t modifiers) { return (modifiers & TModifierState::kShiftKey) != 0; }
bool Control(int32_t modifiers) { return (modifiers & TModifierState::kControlKey) != 0; }

// Steps back over any non-word characters, then over the word before them; for "ab cd" it returns
// 3 from 5, and from 3 it skips the space and returns 0.
long PreviousWordStart(TText* text, long at) {
    while (at > 0 && !IsWordChar(text->GetChar(at - 1)))
        --at;
    while (at > 0 && IsWordChar(text->GetChar(at - 1)))
        --at;
    return at;
}

// Forward mirror of PreviousWordStart, stopping at length: for "ab cd" it returns 2 from 0 and 5
// from 2.
long NextWordEnd(TText* text, long at, long length) {
    while (at < length && !IsWordChar(text->GetChar(at)))
        ++at;
    while (at < length && IsWordChar(text->GetChar(at)))
        ++at;
    return at;
}

// The ordered range between two offsets.
TRangeSpecifier Span(int32_t a, int32_t b) { return TRangeSpecifier(std::min(a, b), std::max(a, b)); }

// Every move result passes through here, so a reversed range throws kThrownUnsupportedOrOutOfRange
// instead of becoming the selection.
void RequireOrdered(const TRangeSpecifier& range) {
    if (range.end < range.start)
        throw kThrownUnsupportedOrOutOfRange;
}

}  // namespace

// The result becomes both the caller's range and fKeyboardRange, which the next move compares with
// its range to tell a continued Shift extension from a fresh one. Returns 1 when the offsets or
// only the lean changed.
int TEditTextElement::FinishMove(TRangeSpecifier& range, const TRangeSpecifier& result) {
    RequireOrdered(result);
    fKeyboardRange = result;
    const bool moved = result != range || result.lean != range.lean;
    range = result;
    return moved;
}

// A goal column or page goal is tied to the anchor it was measured from: when the anchor is at
// neither end of the range, both become -1, which the moves read as unset because they use only
// values of 0 or more.
void TEditTextElement::ResetKeyboardAnchor(const TRangeSpecifier& range) {
    if (fAnchor != range.start && fAnchor != range.end) {
        fGoalX = -1;
        fPageGoal = TPoint(-1, -1);
    }
    fAnchor = range.start;
}

// The step lambda moves one character, or with Control to a word boundary, and returns its input
// unchanged at a limit: leftward never below floor, rightward never past length.
int TEditTextElement::MoveHorizontally(TRangeSpecifier& range, int left, int32_t modifiers) {
    TCharsetSetter script(GetCharset());
    range = Clamped(range);
    const TRangeSpecifier r = range;
    TText* text = GetText();
    const int32_t length = GetLength();
    // True only when the range is the one the last keyboard move left and the anchor sits on one
    // of its ends, so Shift keeps moving the far end instead of restarting.
    const bool continuing = fKeyboardRange == r && r.start != r.end && (fAnchor == r.start || fAnchor == r.end);
    auto step = [&](int32_t from, int32_t floor) -> int32_t {
        if (left) {
            if (from <= floor)
                return from;
            return Control(modifiers) ? std::max<int32_t>(floor, int32_t(PreviousWordStart(text, from))) : from - 1;
        }
        if (from >= length)
            return from;
        return Control(modifiers) ? int32_t(NextWordEnd(text, from, length)) : from + 1;
    };
    TRangeSpecifier result = r;
    int32_t moving;
    if (r.start == r.end) {
        moving = step(r.start, 0);
        // At the text edge a caret has nowhere to go and the move returns 0.
        if (moving == r.start)
            return 0;
        fAnchor = r.start;
        result = Shift(modifiers) ? Span(r.start, moving) : TRangeSpecifier(moving, moving);
        if (!Shift(modifiers))
            fAnchor = moving;
    } else if (!Shift(modifiers)) {
        // Without Shift a selection collapses to its left or right end with no further step.
        moving = left ? r.start : r.end;
        result = TRangeSpecifier(moving, moving);
        fAnchor = moving;
    } else if (!continuing) {
        fAnchor = r.start;
        // A fresh Shift extension anchors at the start and steps the end with the start as floor:
        // from 4..9 a left step gives 4..8, and the range can shrink to a caret at 4 but not pass
        // it.
        moving = step(r.end, r.start);
        result = TRangeSpecifier(r.start, moving);
    } else {
        // The end away from the anchor steps with no floor of its own: with anchor 5 and range
        // 5..8, a left step gives 5..7.
        const int32_t away = fAnchor == r.start ? r.end : r.start;
        moving = step(away, 0);
        // The moving end does not cross the anchor.
        if (fAnchor == r.start)
            moving = std::max(moving, fAnchor);
        else
            moving = std::min(moving, fAnchor);
        result = Span(fAnchor, moving);
    }
    long line = 0;
    // The goal column is taken from the moving end so a following up or down arrow starts from
    // where this move left the caret.
    fGoalX = fView->OffsetToPoint(moving, line, 0, 0, 0).x;
    // Only a caret exactly at its line's start leans; MoveVertically reads lean as not being at a
    // line end.
    result.lean = result.start == result.end && result.start == fView->LineStart(fView->LineAt(result.start));
    return FinishMove(range, result);
}

int TEditTextElement::MoveVertically(TRangeSpecifier& range, int up, int32_t modifiers) {
    TCharsetSetter script(GetCharset());
    range = Clamped(range);
    const TRangeSpecifier r = range;
    TText* text = GetText();
    const int32_t length = GetLength();
    // Only when the range is the one the last keyboard move produced is the remembered goal column
    // reused.
    const bool keyboard = fKeyboardRange == r;
    const bool continuing = keyboard && r.start != r.end && (fAnchor == r.start || fAnchor == r.end);
    TRangeSpecifier result = r;
    if (Shift(modifiers) || r.start == r.end) {
        int32_t moving;
        if (continuing) {
            moving = fAnchor == r.start ? r.end : r.start;
        } else {
            moving = r.end;
            fAnchor = r.start;
        }
        // Decides which line an offset at a wrap belongs to: a caret goes by its lean, a selection
        // counts its moving end as a line end only when it is the range's end.
        const int lineEnd = r.start == r.end ? !r.lean : moving == r.end && r.end > r.start;
        long line = 0;
        const TPoint point = fView->OffsetToPoint(moving, line, 0, 0, lineEnd);
        int32_t target;
        long targetLine = line;
        if (Control(modifiers)) {
            long paraStart = 0, paraEnd = 0;
            if (up) {
                if (moving == 0)
                    return 0;
                // Up looks at the character before moving, so from a paragraph's start it goes to
                // the previous paragraph's start.
                text->GetParagraphRange(moving - 1, paraStart, paraEnd);
                target = int32_t(paraStart);
            } else {
                text->GetParagraphRange(std::min(moving, length), paraStart, paraEnd);
                target = int32_t(std::min<long>(paraEnd, length));
            }
            targetLine = fView->LineAt(target);
        } else {
            // There is no line above the first or below the last, so the move returns 0 and
            // changes nothing.
            if ((up && line == 0) || (!up && line >= fView->CountLines() - 1))
                return 0;
            const int32_t x = keyboard && fGoalX >= 0 ? fGoalX : point.x;
            fGoalX = x;
            targetLine = up ? line - 1 : line + 1;
            TPoint at;
            long found = 0;
            // One pixel below the target line's top puts the point inside that line, not on its
            // border.
            target = int32_t(std::min<long>(
                fView->PointToOffset(TPoint(x, fView->LineTop(targetLine) + 1), at, found), length));
        }
        if (Shift(modifiers))
            result = Span(fAnchor, target);
        else
            result = TRangeSpecifier(target, target);
        // Paragraph moves always lean; a line move leans only when it lands at its line's start.
        result.lean = result.start == result.end &&
                      (Control(modifiers) || result.start == fView->LineStart(targetLine));
        if (!Shift(modifiers))
            fAnchor = target;
    } else {
        // A selection without Shift collapses to its top or bottom end, or with Control to that
        // end's paragraph start or end, and a new goal column is measured there.
        int32_t to = up ? r.start : r.end;
        if (Control(modifiers)) {
            long paraStart = 0, paraEnd = 0;
            text->GetParagraphRange(std::min(to, length), paraStart, paraEnd);
            to = int32_t(up ? paraStart : std::min<long>(paraEnd, length));
        }
        result = TRangeSpecifier(to, to, to == fView->LineStart(fView->LineAt(to)));
        fAnchor = to;
        long line = 0;
        fGoalX = fView->OffsetToPoint(to, line).x;
    }
    return FinishMove(range, result);
}

int TEditTextElement::MoveToLineEnd(TRangeSpecifier& range, int toStart, int32_t modifiers) {
    TCharsetSetter script(GetCharset());
    range = Clamped(range);
    const TRangeSpecifier r = range;
    TText* text = GetText();
    const int32_t length = GetLength();
    auto boundary = [&](int32_t offset, int lineEnd) -> int32_t {
        if (Control(modifiers))
            return toStart ? 0 : length;
        const long line = fView->LineAt(offset, lineEnd);
        if (toStart)
            return int32_t(fView->LineStart(line));
        long end = fView->LineEnd(line);
        // A line ending in a line break is left before the break: a line "abc" plus a break
        // starting at 10 stops at 13, not 14.
        if (end > fView->LineStart(line) && IsLineBreakChar(text->GetChar(end - 1)))
            --end;
        return int32_t(std::min<long>(end, length));
    };
    TRangeSpecifier result;
    int32_t moving;
    if (r.start == r.end) {
        moving = boundary(r.start, !r.lean);
        // Already at its target with that target's lean, the caret stays; the same offset with the
        // other lean still counts as a move that changes only the lean.
        if (moving == r.start && (toStart ? r.lean : !r.lean))
            return 0;
        if (Shift(modifiers)) {
            fAnchor = r.start;
            result = Span(r.start, moving);
        } else {
            result = TRangeSpecifier(moving, moving);
            fAnchor = moving;
        }
    } else if (!Shift(modifiers)) {
        moving = toStart ? r.start : r.end;
        result = TRangeSpecifier(moving, moving);
        fAnchor = moving;
    } else {
        const bool continuing = fKeyboardRange == r && (fAnchor == r.start || fAnchor == r.end);
        if (!continuing)
            fAnchor = toStart ? r.end : r.start;
        const int32_t away = fAnchor == r.start ? r.end : r.start;
        moving = boundary(away, away == r.end);
        result = Span(fAnchor, moving);
    }
    result.lean = result.start == result.end && toStart && result.start == fView->LineStart(fView->LineAt(result.start));
    long line = 0;
    // After End the goal column is measured at the line end, so a following vertical move keeps
    // it.
    fGoalX = fView->OffsetToPoint(moving, line, 0, 0, !toStart).x;
    return FinishMove(range, result);
}

int TEditTextElement::MovePage(TRangeSpecifier& range, int up, int32_t modifiers, const TRect& visible,
                               TPoint& scrolled) {
    TCharsetSetter script(GetCharset());
    range = Clamped(range);
    const TRangeSpecifier r = range;
    const int32_t length = GetLength();
    const bool keyboard = fKeyboardRange == r;
    // The moving end is the one away from a valid anchor when the range continues a keyboard move;
    // otherwise the end moves and the start anchors.
    int32_t moving = r.end;
    if (keyboard && fAnchor >= 0 && (fAnchor == r.start || fAnchor == r.end))
        moving = fAnchor == r.start ? r.end : r.start;
    else
        fAnchor = r.start;
    long line = 0;
    TPoint point = fView->OffsetToPoint(moving, line, 0, 0, !r.lean);
    // The page goal's x keeps the column over repeated page moves; only its x is read back.
    if (keyboard && fPageGoal.x >= 0)
        point.x = fPageGoal.x;
    // Raised to at least 1 so a page move always goes somewhere: with a visible height of 300 the
    // target point is 301 pixels below the moving end.
    const int32_t height = std::max(1, visible.GetHeight());
    const int32_t dy = up ? -height : height;
    scrolled = TPoint(0, dy);
    TPoint at;
    long found = 0;
    const TPoint goal(point.x, point.y + dy + 1);
    const int32_t target = int32_t(std::min<long>(fView->PointToOffset(goal, at, found), length));
    fPageGoal = TPoint(point.x, goal.y);
    TRangeSpecifier result = Shift(modifiers) ? Span(fAnchor, target) : TRangeSpecifier(target, target);
    if (!Shift(modifiers))
        fAnchor = target;
    result.lean = 1;
    return FinishMove(range, result);
}
