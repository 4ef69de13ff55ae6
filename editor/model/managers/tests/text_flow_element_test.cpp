/*
 * Tests of the text flow element: which kinds it answers, how it breaks lines, how points and
 * offsets map to each other, how a selection is redrawn piece by piece, and who owns embedded
 * elements when a flow is copied or a range is deleted. FlowOf builds a flow that is laid out at a
 * given width and placed at (10, 20), so its lines have real positions. The drawing test compares
 * an offscreen image built from selection changes with one drawn in a single pass. The ownership
 * tests put element marks into a text by hand before the flow takes the text.
 */
#include "editor/model/managers/text_flow_element.h"

#include <gtest/gtest.h>

#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/managers/tests/page_test_support.h"
#include "testing/offscreen_surface.h"

namespace {

// Lays out the text at the given width and gets its height from CalcSize, then sets bounds with
// the top-left at (10, 20) so the view's frame matches the bounds. For example, width 1000 gives
// bounds from 10 to 1010 across. The caller owns the flow it gets back.
TTextFlowElement* FlowOf(const char* text, int32_t width) {
    EnsureGuiApplication();
    auto* flow = new TTextFlowElement(new TStructureText(3, text, -1));
    TPoint size(width, 0);
    flow->CalcSize(size);
    flow->SetBounds(TRect(10, 20, 10 + size.x, 20 + size.y));
    return flow;
}

// An embedded text of a kind of its own, as a table cell's is.
class TCellText : public TEmbeddedTextElement {
public:
    using TEmbeddedTextElement::TEmbeddedTextElement;
    // Only GetKind is overridden, yet the test below expects this class to answer "text" and
    // "body" too, so IsKind must also report the kinds of the base classes.
    TElementKind GetKind() const override { return ElementKind("cell"); }
};

}  // namespace

// A flow is a text; an embedded text is a body and a text besides its own kind.
TEST(TextFlowElement, AnswersTheKindsOfATextAndABody) {
    EnsureGuiApplication();
    TTextFlowElement flow(new TStructureText(3, "flow", -1));
    TEmbeddedTextElement body(new TStructureText(3, "body", -1));
    TCellText cell(new TStructureText(3, "cell", -1));
    struct Case {
        THTMLElement* element;
        bool text, body, cell;
    };
    // Each row gives the expected answers for "text", "body" and "cell". No element is ever a
    // "mngr".
    for (const Case& c : {Case{&flow, true, false, false}, Case{&body, true, true, false},
                          Case{&cell, true, true, true}}) {
        EXPECT_EQ(bool(c.element->IsKind(ElementKind("text"))), c.text) << c.element->GetKind();
        EXPECT_EQ(bool(c.element->IsKind(ElementKind("body"))), c.body) << c.element->GetKind();
        EXPECT_EQ(bool(c.element->IsKind(ElementKind("cell"))), c.cell) << c.element->GetKind();
        EXPECT_FALSE(c.element->IsKind(ElementKind("mngr")));
    }
}

TEST(TextFlowElement, BreaksParagraphsIntoLinesAtSpacesToFitItsWidth) {
    // At width 1000 the whole first paragraph fits, so only the newline breaks the text. The
    // second line starts at 14: 13 characters of "one two three" plus the newline.
    std::unique_ptr<TTextFlowElement> wide(FlowOf("one two three\nfour", 1000));
    TStaticTextView& view = wide->GetTextView();
    ASSERT_EQ(view.CountLines(), 2);
    EXPECT_EQ(view.GetLine(1).start, 14);
    // This is the pixel width of "one two ", offsets 0 to 8, measured between two caret
    // rectangles.
    const int32_t oneTwo = view.OffsetToCaretRect(8).left - view.OffsetToCaretRect(0).left;

    // Room for "one two " only: "three" goes to a line of its own.
    std::unique_ptr<TTextFlowElement> narrow(FlowOf("one two three\nfour", oneTwo + 4 + 3));
    TStaticTextView& lines = narrow->GetTextView();
    // The three lines are "one two ", "three" and "four". The first ends at 8, right after the
    // space, and the next one starts at that same offset.
    ASSERT_EQ(lines.CountLines(), 3);
    EXPECT_EQ(lines.GetLine(0).end, 8);
    EXPECT_EQ(lines.GetLine(1).start, 8);
    EXPECT_GT(lines.GetLine(1).top, lines.GetLine(0).top);
    // The content height ends at the bottom of the last line.
    EXPECT_EQ(lines.GetContentHeight(), lines.GetLine(2).top + lines.GetLine(2).Height());
}

TEST(TextFlowElement, PointsAndOffsetsMapBothWays) {
    std::unique_ptr<TTextFlowElement> flow(FlowOf("Plain text\nand more", 1000));
    // Each offset must come back from a point one pixel inside its own caret rectangle, always as
    // a caret.
    for (int32_t offset = 0; offset < flow->GetLength(); ++offset) {
        TRect caret;
        flow->RangeToRect(TRangeSpecifier(offset, offset), caret);
        TRangeSpecifier range;
        flow->PointToRange(TPoint(caret.left + 1, caret.top + 1), range);
        EXPECT_EQ(range.start, offset) << offset;
        EXPECT_TRUE(range.IsCaret());
    }
    // Beyond the end of a line is its end; below the text, the last line.
    TRangeSpecifier range;
    // The flow's top is at y 20, so y 25 lies in the first line. A point right of "Plain text"
    // gives 10, the offset before the newline.
    flow->PointToRange(TPoint(900, 25), range);
    EXPECT_EQ(range.start, 10);
    // Below the text the point gives GetLength, which is 19 for "Plain text\nand more".
    flow->PointToRange(TPoint(900, 900), range);
    EXPECT_EQ(range.start, flow->GetLength());
    // Two clicks take a word, three a paragraph.
    TRect caret;
    flow->RangeToRect(TRangeSpecifier(7, 7), caret);
    // Offset 7 lies inside "text", so two clicks take the word from 6 to 10.
    flow->TrackPointToRange(TPoint(caret.left + 1, caret.top + 1), 2, range);
    EXPECT_EQ(range.start, 6);
    EXPECT_EQ(range.end, 10);
    flow->TrackPointToRange(TPoint(caret.left + 1, caret.top + 1), 3, range);
    EXPECT_EQ(range.start, 0);
    // The paragraph may or may not include its newline, so only a lower bound on its end is
    // checked.
    EXPECT_GE(range.end, 10);
    // A range over two lines is two rectangles.
    std::vector<TRect> rects;
    // The range 6 to 14 covers "text", the newline and "and", which sit on two lines.
    flow->GetTextView().RangeToRects(6, 14, rects);
    EXPECT_EQ(rects.size(), 2u);
}

TEST(TextFlowElement, AChangedSelectionInvertsOnlyWhatChangedAndEndsAsADrawnOne) {
    std::unique_ptr<TTextFlowElement> flow(FlowOf("Plain text\nand more text", 200));
    OffscreenSurface changed(240, 80, TRGBColor::kWhite);
    // The full draw records the highlight 2 to 5 as the one shown.
    flow->Draw(changed.port, TRegion(TRect(0, 0, 240, 80)), TSelectionSpecifier(2, 5, kSelectionShown));
    // This selection has the same mode and overlaps the shown one, so only 2 to 3 and 5 to 16 are
    // inverted.
    flow->DrawSelection(changed.port, TSelectionSpecifier(3, 16, kSelectionShown));
    // Taking 3 .. 8 out of the highlight leaves 8 .. 16.
    flow->DrawSelection(changed.port, TSelectionSpecifier(3, 8, kSelectionHidden));
    changed.port->FlushText();
    EXPECT_EQ(flow->GetShownHighlight().start, 8);
    EXPECT_EQ(flow->GetShownHighlight().end, 16);

    OffscreenSurface drawn(240, 80, TRGBColor::kWhite);
    flow->Draw(drawn.port, TRegion(TRect(0, 0, 240, 80)), TSelectionSpecifier(8, 16, kSelectionShown));
    drawn.port->FlushText();
    // The inversions must cancel each other exactly, so the image equals one drawn in a single
    // pass with 8 to 16 selected.
    EXPECT_EQ(changed.port->GetDC()->GetSurfaceImage(), drawn.port->GetDC()->GetSurfaceImage());

    OffscreenSurface plain(240, 80, TRGBColor::kWhite);
    flow->Draw(plain.port, TRegion(TRect(0, 0, 240, 80)), TSelectionSpecifier::kNoSelection);
    plain.port->FlushText();
    // Differs from the plain drawing, which proves the highlight really shows.
    EXPECT_NE(plain.port->GetDC()->GetSurfaceImage(), drawn.port->GetDC()->GetSurfaceImage());
}

TEST(TextFlowElement, CopiesAndCopiedRangesOwnCopiesOfTheirEmbeddedElements) {
    EnsureGuiApplication();
    // The mark at offset 2, the '#', names the inner manager element.
    auto* text = new TStructureText(3, "ab#cd", -1);
    auto* inner = new TManagerElement(new TBodyElement(new TStructureText(3, "in", -1)), 0);
    auto* mark = new TElementMark(inner);
    mark->fPosition = 2;
    text->GetMarkList()->Add(mark);
    TTextFlowElement flow(text);
    EXPECT_EQ(flow.GetElementAt(2), inner);
    // The flow's constructor makes itself the container of the embedded element.
    EXPECT_EQ(inner->GetContainer(), &flow);

    // Clone copies the element as well, and the copy's container is the cloned flow.
    std::unique_ptr<THTMLElement> copy(flow.Clone());
    THTMLElement* copied = static_cast<TTextFlowElement*>(copy.get())->GetElementAt(2);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, inner);
    EXPECT_EQ(copied->GetContainer(), copy.get());

    // The range 1 to 4 is "b#c". Its mark moves to offset 1 and names a copy of the element of its
    // own.
    std::unique_ptr<THTMLElement> part(flow.CopyRange(TRangeSpecifier(1, 4)));
    EXPECT_EQ(part->GetLength(), 3);
    THTMLElement* partInner = static_cast<TTextFlowElement*>(part.get())->GetElementAt(1);
    ASSERT_NE(partInner, nullptr);
    EXPECT_NE(partInner, inner);
}

TEST(TextFlowElement, DeletingARangeTakesItsEmbeddedElementsAndMovesTheMarksAfterIt) {
    EnsureGuiApplication();
    // The two marks sit at offsets 1 and 3, on the two '#' characters.
    auto* text = new TStructureText(3, "a#b#c", -1);
    TManagerElement* inner[2];
    for (int i = 0; i < 2; ++i) {
        inner[i] = new TManagerElement(new TBodyElement(new TStructureText(3, "in", -1)), 0);
        auto* mark = new TElementMark(inner[i]);
        mark->fPosition = 1 + 2 * i;
        text->GetMarkList()->Add(mark);
    }
    TTextFlowElement flow(text);
    TRangeSpecifier gone(0, 2);
    // Deleting 0 to 2 removes "a#" together with the element at 1. This leaves 3 characters, and
    // the mark that was at 3 is now at 1.
    flow.DeleteRange(gone);
    EXPECT_EQ(flow.GetLength(), 3);
    EXPECT_EQ(text->CountMarks(), 1);
    EXPECT_EQ(flow.GetElementAt(0), nullptr);
    EXPECT_EQ(flow.GetElementAt(1), inner[1]);
}
