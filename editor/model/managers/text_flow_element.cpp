/*
 * A text element owns a text and a static text view over that same text; the view does the line
 * layout and maps points, offsets and rectangles. The elements embedded in the text are reached
 * through the text's element marks. The flow becomes their container when it is built, copies them
 * when it is cloned or a range is copied, and deletes them on destruction or when their range is
 * deleted. Draw paints the text and records the highlight in fShown; DrawSelection then inverts
 * only what differs from fShown. The caret is drawn by exclusive-or, with fCaretShown tracking
 * whether it is on screen. SetBounds and MoveBy keep the view's frame equal to the element's
 * bounds.
 */
#include "editor/model/managers/text_flow_element.h"

#include <algorithm>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/iterator.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/fonts/font_face_action.h"
#include "editor/model/managers/drawing_pass.h"
#include "editor/model/managers/style_undo.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/style_change.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/styled_text.h"

namespace {

// The element marks of the text, in text order; none for a text without marks.
std::vector<TElementMark*> ElementMarks(TText* text) {
    // This is a snapshot vector, not a live walk, so callers may remove and add marks while they
    // loop over it.
    std::vector<TElementMark*> marks;
    // Only a text that passes this class test is treated as an embedding text; any other text
    // answers no marks.
    if (!text || !text->IsClass(7))
        return marks;
    for (TMark* mark : static_cast<TEmbeddingText*>(text)->GetMarkList()->Marks())
        if (static_cast<TObject*>(mark)->IsClass(11))
            marks.push_back(static_cast<TElementMark*>(mark));
    return marks;
}

// Hands each element mark of the text to use in text order, walking the marks where they are:
// a long page's closing or adopting holds no list of them beside the page.
template <class Use>
void ForEachElementMark(TText* text, Use use) {
    if (!text || !text->IsClass(7))
        return;
    // Nothing is copied here: use runs while the heap iterator walks the marks, and the iterator
    // is deleted afterwards.
    TIterator* marks = static_cast<TEmbeddingText*>(text)->NewMarkIterator();
    while (TObject* mark = marks->Next())
        if (mark->IsClass(11))
            use(static_cast<TElementMark*>(mark));
    delete marks;
}

// The marks of a copied text still name the elements of the text it was copied from: each gets
// a copy of its own.
void CopyEmbeddedElements(TText* text) {
    // The loop runs over the snapshot, so replacing marks in the list does not disturb it.
    for (TElementMark* mark : ElementMarks(text)) {
        // The copy mark names a clone of the element and keeps the old mark's position.
        auto* copy = new TElementMark(static_cast<TGraphicElement*>(mark->GetElement()->Clone()));
        copy->fPosition = mark->fPosition;
        TMarkList* list = static_cast<TEmbeddingText*>(text)->GetMarkList();
        // The old mark, which names the source's element, is swapped for the copy.
        list->Remove(mark);
        delete mark;
        list->Add(copy);
    }
}

}  // namespace

// Null gives null. Otherwise the text is cloned, and each element mark in the clone then gets an
// element of its own.
TText* CopyFlowText(const TText* text) {
    if (text == nullptr)
        return nullptr;
    auto* copy = static_cast<TText*>(text->Clone());
    CopyEmbeddedElements(copy);
    return copy;
}

void DeleteFlowElements(TText* text) {
    // Only the elements are deleted; the marks stay in the text.
    ForEachElementMark(text, [](TElementMark* mark) { delete mark->GetElement(); });
}

// The view is built over the same text that the flow owns.
TTextFlowElement::TTextFlowElement(TText* text) : fText(text), fView(text) { AdoptEmbeddedElements(); }

TTextFlowElement::TTextFlowElement(const TTextFlowElement& source)
    : TTextElement(source), fText(static_cast<TText*>(source.fText->Clone())), fView(fText) {
    CopyEmbeddedElements(fText);
    AdoptEmbeddedElements();
}

TTextFlowElement::~TTextFlowElement() {
    // The elements are deleted first, while the marks that name them still exist, and only then
    // the text.
    DeleteFlowElements(fText);
    delete fText;
}

void TTextFlowElement::AdoptEmbeddedElements() {
    ForEachElementMark(fText, [this](TElementMark* mark) {
        if (THTMLElement* element = mark->GetElement()) {
            element->SetContainer(this);
            TPoint size;
            element->GetBoundsSize(size);
            // An element whose bounds are still zero in size is measured by CalcSize and placed at
            // the origin. Elements that already have a size keep their bounds.
            if (size.x == 0 && size.y == 0) {
                element->CalcSize(size);
                element->SetBounds(TRect(0, 0, size.x, size.y));
            }
        }
    });
}

template <typename F>
bool TTextFlowElement::ForEachEmbedded(F f) const {
    for (TElementMark* mark : ElementMarks(fText))
        if (mark->GetElement() && f(static_cast<THTMLElement*>(mark->GetElement())))
            return true;
    return false;
}

void TTextFlowElement::CallEmbedded(void (THTMLElement::*operation)()) {
    ForEachEmbedded([&](THTMLElement* element) {
        (element->*operation)();
        // Answers false so that every element is visited.
        return false;
    });
}

THTMLElement* TTextFlowElement::GetElementAt(int32_t offset) {
    // Only an embedding character has a mark. In "a#b#c", offset 0 answers null and offset 1
    // answers its element.
    TElementMark* mark = fText->IsEmbeddingAt(offset) ? fText->GetMarkAt(offset) : nullptr;
    return mark ? mark->GetElement() : nullptr;
}

TTextColors TTextFlowElement::GetTextColors() { return TTextColors{TRGBColor::kBlack, TRGBColor::kBlue}; }

// The text's length counts its terminator and the flow's does not: "Plain text\nand more" gives
// 19.
int32_t TTextFlowElement::GetLength() const { return int32_t(fText->GetLength() - 1); }

void TTextFlowElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    TRect bounds;
    GetBounds(bounds);
    TRect area = clip.GetBounds();
    // Only the part of the clip that lies inside the bounds is drawn.
    area.Intersect(bounds);
    fView.Draw(port, area, GetTextColors());
    // A highlight is drawn only when the selection is shown or inactive and is not empty.
    const bool visible = selection.drawingMode != kSelectionHidden && !selection.IsCaret();
    if (visible)
        InvertRange(port, selection.start, selection.end, selection.drawingMode);
    // Drawn where the window's pixels come from (or, for a free element, the one port it has),
    // the caret is gone and the highlight is the one just drawn.
    if (port == GetDrawingPort() || !GetDrawingPort()) {
        fCaretShown = false;
        // This is what DrawSelection later compares against; a caret or a hidden selection is
        // recorded as no highlight.
        fShown = visible ? selection : TSelectionSpecifier(0, 0, kSelectionHidden);
    }
}

void TTextFlowElement::InvertRange(TDrawingPort* port, long start, long end, int32_t mode) {
    // Empty and reversed ranges draw nothing.
    if (start >= end)
        return;
    std::vector<TRect> rects;
    fView.RangeToRects(start, end, rects);
    for (const TRect& r : rects)
        port->InvertRect(r, mode == kSelectionInactive);
}

// Example: shown 3 to 16, then a hidden 3 to 8 gives a new start of min(max(8, 3), 16) = 8. A
// hidden 12 to 20 over a shown 8 to 16 cuts the end to max(12, 8) = 12.
void TTextFlowElement::DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) {
    if (!port)
        return;
    TDrawingPass pass(port);
    TSelectionSpecifier wanted = selection;
    if (selection.drawingMode == kSelectionHidden) {
        // Takes the range out of the highlight from whichever end it covers.
        wanted = fShown;
        if (selection.start <= fShown.start)
            wanted.start = std::min(std::max(selection.end, fShown.start), fShown.end);
        else if (selection.end >= fShown.end)
            wanted.end = std::max(selection.start, fShown.start);
        else
            wanted.start = wanted.end = 0;
    }
    // An empty result is treated as no highlight at all.
    if (wanted.IsCaret())
        wanted = TSelectionSpecifier(0, 0, kSelectionHidden);
    // Same visible mode and overlapping ranges: going from 2 to 5 to 3 to 16 inverts only 2 to 3
    // and 5 to 16.
    const bool sameForm = wanted.drawingMode == fShown.drawingMode &&
                          fShown.drawingMode != kSelectionHidden && wanted.start < fShown.end &&
                          fShown.start < wanted.end;
    if (sameForm) {
        // Only the two ends change.
        InvertRange(port, std::min(fShown.start, wanted.start), std::max(fShown.start, wanted.start),
                    wanted.drawingMode);
        InvertRange(port, std::min(fShown.end, wanted.end), std::max(fShown.end, wanted.end),
                    wanted.drawingMode);
    } else {
        // Otherwise the old highlight is erased whole, and then the new one is drawn whole.
        if (fShown.drawingMode != kSelectionHidden)
            InvertRange(port, fShown.start, fShown.end, fShown.drawingMode);
        if (wanted.drawingMode != kSelectionHidden)
            InvertRange(port, wanted.start, wanted.end, wanted.drawingMode);
    }
    fShown = wanted;
}

void TTextFlowElement::InvertCaret(TDrawingPort* port) {
    TDrawingPass pass(port);
    // Exclusive-or, so a second call at the same offset erases the caret.
    port->InvertRect(fView.OffsetToCaretRect(fCaretOffset), 0);
}

void TTextFlowElement::SetCaretState(const TRangeSpecifier& range) {
    // A selection that is not a caret means no caret, stored as -1.
    const long offset = range.IsCaret() ? range.start : -1;
    if (offset == fCaretOffset)
        return;
    // The old caret is erased before the offset changes, because HideCaret inverts at
    // fCaretOffset. In the other order a stray caret would stay on screen.
    if (fCaretShown)
        if (TDrawingPort* port = GetWindowPort())
            HideCaret(port);
    fCaretOffset = offset;
}

void TTextFlowElement::BlinkCaret(TDrawingPort* port) {
    // Without a caret, that is an offset of -1, nothing blinks.
    if (!port || fCaretOffset < 0)
        return;
    InvertCaret(port);
    // Each blink flips the caret on or off.
    fCaretShown = !fCaretShown;
}

void TTextFlowElement::HideCaret(TDrawingPort* port) {
    // Only inverts when the caret is on screen, so calling it twice is harmless.
    if (port && fCaretShown) {
        InvertCaret(port);
        fCaretShown = false;
    }
}

void TTextFlowElement::DrawCaret(TDrawingPort* port, const TRangeSpecifier& range, int) {
    if (!port)
        return;
    TDrawingPass pass(port);
    // Drawn at range.start and independent of fCaretOffset and fCaretShown; the caller erases it
    // by drawing it again.
    port->InvertRect(fView.OffsetToCaretRect(range.start), 0);
}

void TTextFlowElement::Reformat(int showInvisible) {
    // Zero hides the invisible characters.
    fView.SetHideInvisible(!showInvisible);
    UpdateSize();
    Invalidate();
}

THTMLElement* TTextFlowElement::CopyRange(const TRangeSpecifier& range) {
    TRangeSpecifier r = range;
    // A range that ClampRange refuses gives no copy.
    if (!ClampRange(r))
        return nullptr;
    TText* part = fText->CopyRange(r.start, r.end);
    // The copied part still names this flow's elements, so it gets copies of its own before a new
    // flow takes it.
    CopyEmbeddedElements(part);
    return new TTextFlowElement(part);
}

int32_t TTextFlowElement::DeleteRange(TRangeSpecifier& range) {
    // Answers 0 when the range cannot be clamped. Otherwise it answers 1 and leaves the range as a
    // caret at its start.
    if (!ClampRange(range))
        return 0;
    // Elements whose mark lies in [start, end) are deleted before the text deletes their
    // characters. In "a#b#c", deleting 0 to 2 takes the element at 1.
    for (TElementMark* mark : ElementMarks(fText))
        if (mark->fPosition >= range.start && mark->fPosition < range.end)
            delete mark->GetElement();
    fText->DeleteRange(range.start, range.end);
    // The view is invalidated first, so the size update lays out the shortened text.
    fView.Invalidate();
    UpdateSize();
    Invalidate();
    range.end = range.start;
    return 1;
}

void TTextFlowElement::PointToRange(const TPoint& point, TRangeSpecifier& range) {
    const long offset = fView.PointToOffset(point);
    range = TRangeSpecifier(int32_t(offset), int32_t(offset));
}

void TTextFlowElement::TrackPointToRange(const TPoint& point, int clickCount, TRangeSpecifier& range) {
    PointToRange(point, range);
    long start = range.start, end = range.end;
    if (clickCount == 2)
        fText->GetWordRange(range.start, start, end);
    else if (clickCount >= 3)
        fText->GetParagraphRange(range.start, start, end);
    // The end never goes past GetLength, so the terminator is never selected.
    end = std::min<long>(end, GetLength());
    range = TRangeSpecifier(int32_t(start), int32_t(end));
}

void TTextFlowElement::RangeToRect(const TRangeSpecifier& range, TRect& rect) {
    rect = fView.RangeToRect(range.start, range.end);
}

TRegion* TTextFlowElement::RangeToRegion(const TRangeSpecifier& range) {
    return fView.RangeToRegion(range.start, range.end);
}

void TTextFlowElement::MoveBy(const TPoint& offset) {
    THTMLElement::MoveBy(offset);
    TRect frame = fView.GetFrame();
    frame.Offset(offset);
    // The view's frame moves with the element, so hit tests and drawing stay aligned.
    fView.SetFrame(frame);
}

void TTextFlowElement::SetBounds(const TRect& rect) {
    THTMLElement::SetBounds(rect);
    // The view's frame is the element's bounds, insets included.
    fView.SetFrame(rect);
}

void TTextFlowElement::CalcSize(TPoint& size) {
    TPoint inset;
    fView.GetInset(inset);
    // The layout width is the offered width less an inset on each side, never below 0: width 100
    // with inset 4 lays out at 92. size.x is left as it is.
    size.y = fView.Layout(std::max<int32_t>(0, size.x - 2 * inset.x));
}

int TTextFlowElement::FindAnchor(const char* name, TRect& rect) {
    // An element that is itself the named anchor answers its own bounds; otherwise the search goes
    // on inside it. The first match in text order wins.
    return ForEachEmbedded([&](THTMLElement* element) {
        if (element->GetNamedAnchor(name)) {
            element->GetBounds(rect);
            return true;
        }
        return element->FindAnchor(name, rect) != 0;
    });
}

THTMLElement* TTextFlowElement::GetNamedAnchor(const char* name) {
    THTMLElement* found = nullptr;
    ForEachEmbedded(
        [&](THTMLElement* element) { return (found = element->GetNamedAnchor(name)) != nullptr; });
    return found;
}

void TTextFlowElement::CollectURLs(TZQArray<TURLHandle>& urls) {
    ForEachEmbedded([&](THTMLElement* element) {
        element->CollectURLs(urls);
        return false;
    });
}

void TTextFlowElement::Attach() { CallEmbedded(&THTMLElement::Attach); }

void TTextFlowElement::Detach() { CallEmbedded(&THTMLElement::Detach); }

void TTextFlowElement::ChildSizeChanged(THTMLElement* child, const TPoint& size) {
    // The child keeps its top-left and takes the new size. The view is invalidated so the line
    // holding the child is laid out again.
    TRect bounds;
    child->GetBounds(bounds);
    bounds.SetSize(size);
    child->SetBounds(bounds);
    fView.Invalidate();
    UpdateSize();
}

void TTextFlowElement::EnterBrowseMode() { CallEmbedded(&THTMLElement::EnterBrowseMode); }

void TTextFlowElement::EnterEditMode() { CallEmbedded(&THTMLElement::EnterEditMode); }

int TTextFlowElement::WriteSelection(THTMLWriter& writer, int) {
    // Only a text that passes this class test is written, as a styled text; any other text writes
    // nothing and answers 0.
    if (!fText->IsClass(6))
        return 0;
    writer.WriteStyledText(static_cast<TStyledText*>(fText), this);
    return 1;
}

void TTextFlowElement::ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range,
                                        TUndoList* undo) {
    if (!change || !fText || !fText->IsClass(6))
        return;
    // last is GetLength. start is clamped into [0, last] and end into [start, last], so 5 to 99 on
    // a 19-long flow becomes 5 to 19.
    long last = fText->GetLength() - 1;
    long start = std::clamp<long>(range.start, 0, last);
    long end = std::clamp<long>(range.end, start, last);
    ApplyTextStyleChange(this, fText, change, start, end, undo);
    StylesChanged();
}

TCommandAction* TTextFlowElement::DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) {
    // Only a face command with a non-zero argument makes the face action here; everything else
    // goes to the base class.
    if (command == kFontFaceCommand && argument)
        return new TFontFaceAction(this, reinterpret_cast<const unsigned short*>(argument), range);
    return TTextElement::DoCommand(command, range, argument);
}

void TTextFlowElement::StylesChanged() {
    // The view is invalidated first, so the size update lays out the newly styled text.
    fView.Invalidate();
    UpdateSize();
    Invalidate();
}
