/*
 * Implements editing and geometry for the text element. Every edit goes through Replace: it checks
 * the range against the text's length (the terminator left out) and the length limit, copies what
 * is removed, changes the text, then has the view adjust and reflow its lines and the element
 * resize. Hit tests map points through the view to offsets, with a lean that marks a caret at a
 * line start. Range geometry builds rectangles and regions line by line from the view's metrics.
 * Layout, hit-test and edit calls run under a TCharsetSetter for the element's charset.
 */
#include "editor/editing/text_element/edit_text_element.h"

#include <algorithm>
#include <memory>

#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"

namespace {

// A new view uses this rectangle as both its frame and its clip until SetBounds or MoveBy places
// it.
const TRect kUnplacedFrame(0, 0, 30000, 30000);
const TPoint kTextInset(4, 0);

TText* NewStyledText() { return new TStyledText(64, GetDefaultCharStyle()); }

}  // namespace

TEditTextElement::TEditTextElement(int wrap) : TEditTextElement(nullptr, wrap) {}

// A null text gets a new styled text for the view. The view then reports back to this element as
// its owner.
TEditTextElement::TEditTextElement(TText* text, int wrap)
    : fView(new TEditTextView(kUnplacedFrame, kUnplacedFrame, text ? text : NewStyledText(), wrap, 0, kTextInset)) {
    fView->SetOwner(this);
}

// The copied view belongs to the new element, so its owner is set to this instead of being left
// pointing at other.
TEditTextElement::TEditTextElement(const TEditTextElement& other)
    : TTextElement(other), fView(new TEditTextView(*other.fView)), fLengthLimit(other.fLengthLimit) {
    SetCharset(other.GetCharset());
    fView->SetOwner(this);
}

// The element owns fView: it is deleted here, and the copy constructor builds a separate view.
TEditTextElement::~TEditTextElement() { delete fView; }

// Only offsets 0 to GetLength - 1 can hold an element. Outside that, or where no mark sits, this
// returns null.
THTMLElement* TEditTextElement::GetElementAt(int32_t offset) {
    if (offset < 0 || offset >= GetLength())
        return nullptr;
    TElementMark* mark = GetText()->GetMarkAt(offset);
    return mark ? mark->GetElement() : nullptr;
}

// The text's own length counts a terminating character, which the element leaves out. For example,
// "abc" plus its terminator has length 4, and the element reports 3.
int32_t TEditTextElement::GetLength() const { return int32_t(GetText()->GetLength() - 1); }

// For example, with length 10, the range 12..-3 clamps to 10..0 and then swaps to 0..10. The lean
// is kept unchanged.
TRangeSpecifier TEditTextElement::Clamped(const TRangeSpecifier& range) const {
    const int32_t length = GetLength();
    TRangeSpecifier clamped = range;
    clamped.start = std::clamp(range.start, 0, length);
    clamped.end = std::clamp(range.end, 0, length);
    if (clamped.end < clamped.start)
        std::swap(clamped.start, clamped.end);
    return clamped;
}

// Unlike Clamped, this repairs nothing, and a reversed range also throws. Replace calls it before
// changing anything, so a throw here leaves the text and the view as they were.
void TEditTextElement::RequireValid(const TRangeSpecifier& range) const {
    if (range.start < 0 || range.end < range.start || range.end > GetLength())
        throw kThrownUnsupportedOrOutOfRange;
}

// The view adjusts for the edit before reflowing from start through the count new characters. The
// cached caret rectangle is then dropped and the element's size updated last.
void TEditTextElement::TextEdited(long start, long end, long count) {
    fView->AdjustForEdit(start, end, count);
    fView->Reflow(start, start + count);
    fCaretRectValid = false;
    UpdateSize();
}

template <typename Insert>
TText* TEditTextElement::Replace(long count, TRangeSpecifier& range, Insert insert) {
    TCharsetSetter script(GetCharset());
    RequireValid(range);
    // Only inserting edits are checked against the limit, using the length after the edit. For
    // example, length 10 with range 2..5 and count 4 gives 10 - 3 + 4 = 11.
    if (count > 0 && GetLength() - (range.end - range.start) + count > fLengthLimit)
        throw kThrownUnsupportedOrOutOfRange;
    TText* own = GetText();
    // What goes is copied before the text changes. The copy passes to the caller only at the end,
    // so a throw in between frees it.
    std::unique_ptr<TText> removed(range.end > range.start ? own->CopyRange(range.start, range.end) : nullptr);
    // A positive count leaves it to insert to replace the whole range. A count of 0 simply deletes
    // the range.
    if (count > 0)
        insert(own);
    else if (range.end > range.start)
        own->DeleteRange(range.start, range.end);
    TextEdited(range.start, range.end, count);
    // One inserted line break leaves the caret at the start of the next line, so the lean becomes
    // 1. A zero character is excluded even if IsLineBreakChar accepts it.
    if (count == 1 && IsLineBreakChar(own->GetChar(range.start)) && own->GetChar(range.start) != 0) {
        fCaretRectValid = false;
        range.lean = 1;
    }
    // range.end now marks the end of the inserted text. For example, 2..5 replaced by 4 characters
    // becomes 2..6, and a deletion becomes 2..2.
    range.end = range.start + int32_t(count);
    return removed.release();
}

TText* TEditTextElement::ReplaceText(const TText* text, TRangeSpecifier& range) {
    // The source's terminator is not copied, so a source of length 5 with a terminator inserts 4
    // characters. A null text inserts none, which makes the call a deletion.
    const long count = text ? text->GetLength() - (text->HasTerminator() ? 1 : 0) : 0;
    const long start = range.start, end = range.end;
    return Replace(count, range, [&](TText* own) { own->ReplaceFromText(start, end, text, 0, count); });
}

TText* TEditTextElement::ReplaceWithRunes(const unsigned short* runes, long count, TRangeSpecifier& range) {
    const long start = range.start, end = range.end;
    // Null runes insert nothing, so the range is deleted whatever count says.
    return Replace(runes ? count : 0, range, [&](TText* own) { own->Replace(start, end, runes, count); });
}

THTMLElement* TEditTextElement::CopyRange(const TRangeSpecifier& range) {
    TCharsetSetter script(GetCharset());
    const TRangeSpecifier r = Clamped(range);
    // The copy is a new element over a copy of the clamped range, with wrap 1. Its width is the
    // widest laid-out line plus the inset on both sides.
    auto* copy = new TEditTextElement(GetText()->CopyRange(r.start, r.end), 1);
    copy->SetCharset(GetCharset());
    TEditTextView& view = copy->GetView();
    int32_t height = view.GetTextHeight();
    // When the copy ends in a line break, the line after that break is left out of its height.
    if (r.end > r.start && IsLineBreakChar(GetText()->GetChar(r.end - 1)) && view.CountLines() > 1)
        height -= view.GetLineHeight(view.CountLines() - 1);
    copy->StoreBounds(TRect(0, 0, view.GetMaxRight() + 2 * view.GetInset().x, height));
    return copy;
}

int32_t TEditTextElement::DeleteRange(TRangeSpecifier& range) {
    RequireValid(range);
    // count is taken before the range changes. The removed text is freed at once.
    const int32_t count = range.end - range.start;
    delete ReplaceText(nullptr, range);
    range.end = range.start;
    return count;
}

// Inserts the other element's text at range.start, removing nothing, and answers the offset just
// past the insertion. The element is deleted only on success; after a throw it stays with the
// caller.
int32_t TEditTextElement::InsertElement(THTMLElement* element, const TRangeSpecifier& range) {
    auto* other = dynamic_cast<TTextElement*>(element);
    if (!other || !other->GetText())
        throw kThrownUnsupportedOrOutOfRange;
    TRangeSpecifier at(range.start, range.start, range.lean);
    delete ReplaceText(other->GetText(), at);
    delete element;
    return at.end;
}

// A null element deletes the range. The answer is the number of characters removed, counted before
// ReplaceText rewrites range.end.
int32_t TEditTextElement::ReplaceRange(THTMLElement* element, TRangeSpecifier& range) {
    const TText* text = nullptr;
    if (element) {
        auto* other = dynamic_cast<TTextElement*>(element);
        if (!other || !other->GetText())
            throw kThrownUnsupportedOrOutOfRange;
        text = other->GetText();
    }
    const int32_t removed = range.end - range.start;
    delete ReplaceText(text, range);
    delete element;
    return removed;
}

void TEditTextElement::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    TCharsetSetter script(GetCharset());
    TPoint at;
    long line = 0;
    // A hit past the last character, on the terminator, clamps to GetLength.
    const int32_t offset = int32_t(std::min<long>(fView->PointToOffset(point, at, line), GetLength()));
    // Lean 1 marks a caret at the start of the line that was hit, so it shows there rather than at
    // the end of the previous line.
    range = TRangeSpecifier(offset, offset, offset == fView->LineStart(line) ? 1 : 0);
}

void TEditTextElement::TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) {
    TCharsetSetter script(GetCharset());
    TPoint at;
    long line = 0;
    const long offset = std::min<long>(fView->PointToOffset(point, at, line), GetLength());
    long start = offset, end = offset;
    if (clickCount == 2) {
        GetText()->GetWordRange(offset, start, end);
    } else {
        start = fView->LineStart(line);
        end = std::max(start, fView->LineEnd(line) - 1);
    }
    start = std::clamp<long>(start, 0, GetLength());
    end = std::clamp<long>(end, start, GetLength());
    // Lean 1 is given only to an empty range that sits at a line start.
    range = TRangeSpecifier(int32_t(start), int32_t(end),
                            start == end && start == fView->LineStart(fView->LineAt(start)) ? 1 : 0);
}

void TEditTextElement::RangeToRect(const TRangeSpecifier& range, TRect& rect) {
    TCharsetSetter script(GetCharset());
    const TRangeSpecifier r = Clamped(range);
    long startLine = 0, endLine = 0;
    // The start is placed at the previous line's end when its lean is 0, and the end at its own
    // line's end only for a non-empty range. On one line, the rectangle runs from start to end and
    // is at least one pixel wide. Over several lines, it spans the whole frame width down to the
    // bottom of the end line.
    const TPoint from = fView->OffsetToPoint(r.start, startLine, 0, 0, !r.lean);
    const TPoint to = fView->OffsetToPoint(r.end, endLine, 0, 0, r.end > r.start);
    const int32_t bottom = fView->LineTop(endLine) + fView->GetLineHeight(endLine);
    if (startLine == endLine)
        rect = TRect(from.x, from.y, std::max(to.x, from.x + 1), bottom);
    else
        rect = TRect(fView->GetFrame().left, from.y, fView->GetFrame().right, bottom);
}

void TEditTextElement::AddRangeRegion(const TRangeSpecifier& range, TRegion& region) {
    const TRangeSpecifier r = Clamped(range);
    if (r.start == r.end)
        return;
    long first = 0, last = 0;
    // The start is measured at a line start and the end at a line end, so an offset on a line
    // boundary falls in the lines the range actually covers.
    const TPoint a = fView->OffsetToPoint(r.start, first, 0, 0, 0);
    const TPoint b = fView->OffsetToPoint(r.end, last, 0, 0, 1);
    const TPoint origin = fView->GetOrigin();
    // A line's right edge is its laid-out right. A line ending in a break gets 4 pixels more, so a
    // selected break shows.
    auto lineRight = [&](long line) {
        const TLineMetrics& m = fView->LineMetrics(line);
        const long end = fView->LineEnd(line);
        const bool broken = end > fView->LineStart(line) && IsLineBreakChar(GetText()->GetChar(end - 1));
        return origin.x + m.x + m.width + (broken ? 4 : 0);
    };
    auto band = [&](long line, int32_t left, int32_t right) {
        const int32_t top = fView->LineTop(line);
        if (right > left)
            region.Union(TRegion(TRect(left, top, right, top + fView->GetLineHeight(line))));
    };
    if (first == last) {
        band(first, a.x, b.x);
        return;
    }
    // The first line runs from the start to its right edge, middle lines are full, and the last
    // line runs from its left edge to the end.
    band(first, a.x, lineRight(first));
    for (long line = first + 1; line < last; ++line)
        band(line, origin.x + fView->LineMetrics(line).x, lineRight(line));
    band(last, origin.x + fView->LineMetrics(last).x, b.x);
}

TRegion* TEditTextElement::RangeToRegion(const TRangeSpecifier& range) {
    TCharsetSetter script(GetCharset());
    auto* region = new TRegion(TRect::kEmpty);
    AddRangeRegion(range, *region);
    // The region is clipped to the view's clip rectangle, and the caller owns it.
    region->Intersect(TRegion(fView->GetClipRect()));
    return region;
}

void TEditTextElement::MoveBy(const TPoint& offset) {
    // The view's clip and frame move with the element, so later layout, hit tests and drawing use
    // the new position.
    THTMLElement::MoveBy(offset);
    TRect clip = fView->GetClipRect();
    clip.Offset(offset);
    fView->SetClipRect(clip);
    TRect frame = fView->GetFrame();
    frame.Offset(offset);
    fView->SetFrame(frame);
    fCaretRectValid = false;
}

void TEditTextElement::SetBounds(const TRect& rect) {
    THTMLElement::SetBounds(rect);
    TCharsetSetter script(GetCharset());
    // The new bounds become both the clip and the frame of the view.
    fView->SetClipRect(rect);
    fView->SetFrame(rect);
    fCaretRectValid = false;
}

void TEditTextElement::CalcSize(TPoint& size) {
    TCharsetSetter script(GetCharset());
    // The view lays out to the offered size and answers the size it needs, which replaces size.
    size = fView->SetSize(size.x, size.y);
    fCaretRectValid = false;
}

TCommandAction* TEditTextElement::MouseDown(const TMouseEvent&, int) {
    // A mouse click drops the keyboard range and the anchor back to -1.
    fKeyboardRange = TRangeSpecifier(-1, -1);
    fAnchor = -1;
    return nullptr;
}

void TEditTextElement::Restyled(long start, long end) {
    TCharsetSetter script(GetCharset());
    fView->Reflow(start, end);
    fCaretRectValid = false;
    UpdateSize();
}

void TEditTextElement::StylesChanged() {
    TCharsetSetter script(GetCharset());
    fView->Reformat();
    fCaretRectValid = false;
    UpdateSize();
}

int32_t TEditTextElement::GetAlignmentsInRange(const TRangeSpecifier& range) {
    const TRangeSpecifier r = Clamped(range);
    int32_t alignments = 0;
    TText* text = GetText();
    // Walks the paragraph-style runs from start through end and ORs their alignments together. end
    // is included, so the paragraph holding end also counts. A run end that does not advance stops
    // the loop.
    for (long at = r.start; at <= r.end;) {
        TStyleRefPair pair;
        const long runEnd = text->GetParaStyleAt(at, pair);
        if (auto* style = static_cast<TParaStyle*>(pair.GetStyleObject()))
            alignments |= style->GetValues().fAlignment;
        if (runEnd <= at)
            break;
        at = runEnd;
    }
    return alignments;
}
