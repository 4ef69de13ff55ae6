/*
 * Exercises the editable text element on its own: copying and deleting ranges, refusing ranges
 * outside the text, clamping points, carets and selections to the text, click counts that pick a
 * word or a line, and XOR drawing of the selection and caret on an off-screen surface. Most tests
 * start from Placed, which lays the text out in a box at (10,10), and compare pixel images read
 * back through Surface. Refusals arrive as thrown long codes, which each test catches and compares
 * with kThrownUnsupportedOrOutOfRange.
 */
#include "editor/editing/text_element/edit_text_element.h"

#include <gtest/gtest.h>

#include "editor/editing/selection/no_selection.h"
#include "editor/editing/text_element/tests/text_element_test_support.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "testing/offscreen_surface.h"

namespace {

// Lays BaseFontText of the bytes into bounds left 10, top 10, right 10 + width, bottom 190; the
// default width 200 gives TRect(10, 10, 210, 190). The caller owns the returned element.
std::unique_ptr<TEditTextElement> Placed(const std::string& bytes, int32_t width = 200) {
    auto element = std::make_unique<TEditTextElement>(BaseFontText(bytes), 1);
    element->SetBounds(TRect(10, 10, 10 + width, 190));
    return element;
}

// Reads the pixels currently on the surface's drawing port, so images taken before and after a
// draw can be compared.
PixelImage Surface(const OffscreenSurface& surface) { return surface.port->GetDC()->GetSurfaceImage(); }

}  // namespace

TEST(EditTextElement, ANewElementOverAnEmptyTextHasNoUnits) {
    EnsureGuiApplication();
    TEditTextElement element(1);
    EXPECT_EQ(element.GetLength(), 0);
    // The text under an empty element holds one unit while the element reports 0, so the element's
    // length does not count that unit.
    EXPECT_EQ(element.GetText()->GetLength(), 1);
    EXPECT_EQ(element.GetKind(), ElementKind("text"));
    EXPECT_TRUE(element.IsKind(ElementKind("text")));
}

TEST(EditTextElement, DeletesAndCopiesRangesAndRefusesRangesOutsideTheText) {
    auto element = Placed("abcdefgh");
    TRangeSpecifier range(3, 5);
    // The copy of [3,5) has 2 units. Deleting the same range returns 2, takes the length from 8 to
    // 6 and collapses the range so that its end becomes its start, 3.
    std::unique_ptr<THTMLElement> copy(element->CopyRange(range));
    EXPECT_EQ(copy->GetLength(), 2);
    EXPECT_EQ(element->DeleteRange(range), 2);
    EXPECT_EQ(element->GetLength(), 6);
    EXPECT_EQ(range.end, 3);
    // The refused ranges are a negative start, a start after the end, an end of 7 past the length
    // 6, and a start of 9 past the length. Each must throw and leave the length at 6.
    for (const TRangeSpecifier& bad : {TRangeSpecifier(-1, 2), TRangeSpecifier(4, 2), TRangeSpecifier(2, 7),
                                       TRangeSpecifier(9, 9)}) {
        // ReplaceText takes the range by reference, so a copy is passed and bad stays intact for
        // the failure message.
        TRangeSpecifier r = bad;
        long thrown = -1;
        try {
            delete element->ReplaceText(nullptr, r);
        } catch (long code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange) << bad.start << ".." << bad.end;
        EXPECT_EQ(element->GetLength(), 6);
    }
    // A line break typed alone leaves a caret on the new line.
    TRangeSpecifier caret(2, 2);
    // Key 13 goes in as one rune at the caret 2..2; afterwards the caret's end is 3 and its lean
    // is 1.
    const unsigned short lineBreak = 13;
    delete element->ReplaceWithRunes(&lineBreak, 1, caret);
    EXPECT_EQ(caret.lean, 1);
    EXPECT_EQ(caret.end, 3);
}

TEST(EditTextElement, PointsFromOutsideAreClampedToTheText) {
    // A width of 80 makes the long text wrap onto several lines, so far-off points must clamp
    // across lines as well as within one.
    auto element = Placed("one two three four five six seven", 80);
    TRangeSpecifier range;
    element->PointToRange(TPoint(-500, -500), range);
    EXPECT_EQ(range.start, 0);
    element->PointToRange(TPoint(5000, 5000), range);
    EXPECT_EQ(range.start, element->GetLength());
    // Caret offsets beyond either end clamp to the text's length or to 0.
    element->SetCaretState(TRangeSpecifier(99999, 99999));
    EXPECT_EQ(element->GetCaretOffset(), element->GetLength());
    element->SetCaretState(TRangeSpecifier(-7, -7));
    EXPECT_EQ(element->GetCaretOffset(), 0);
    TRect rect;
    // A range from -3 to 100000 still gives a non-empty rectangle, because it is held to the text.
    element->RangeToRect(TRangeSpecifier(-3, 100000), rect);
    EXPECT_FALSE(rect.IsEmpty());
    OffscreenSurface surface(240, 200, TRGBColor::kWhite);
    // An end past the text is drawn to the text's end; a start past it or ends out of order are
    // refused.
    element->DrawSelection(surface.port, TSelectionSpecifier(3, 99999, kSelectionShown));
    EXPECT_EQ(element->GetDrawnSelection().end, element->GetLength());
    // The refused selections are a start past the text, ends in reverse order (8..2), and two
    // negative ends.
    for (const TSelectionSpecifier& bad : {TSelectionSpecifier(9999, 9999, 0), TSelectionSpecifier(8, 2, 0),
                                           TSelectionSpecifier(-5, -1, 0)}) {
        long thrown = -1;
        try {
            element->DrawSelection(surface.port, bad);
        } catch (long code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, kThrownUnsupportedOrOutOfRange) << bad.start << ".." << bad.end;
    }
}

TEST(EditTextElement, TwoClicksTakeAWordAndOthersTheLine) {
    // The apostrophe ends the word, so two clicks on offset 1 of "don't stop" select 0..3, that is
    // "don".
    auto element = Placed("don't stop");
    long line = 0;
    // The click lands one pixel right of and below the point of offset 1, so it falls inside that
    // character.
    const TPoint point = element->GetView().OffsetToPoint(1, line);
    TRangeSpecifier range;
    element->TrackPointToRange(TPoint(point.x + 1, point.y + 1), 2, range);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 3);
    element->TrackPointToRange(TPoint(point.x + 1, point.y + 1), 1, range);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, element->GetLength() - 0 - 0 > 0 ? element->GetView().LineEnd(0) - 1 : 0);
}

// The off-screen picture of a selection and a caret: the highlight inverts exactly the range's
// region, the caret one pixel column, and drawing either a second time gives the background back.
TEST(EditTextElement, XorSelectionAndCaretDrawnTwiceRestoreThePixels) {
    // The Latin charset stays current for the whole test, so the element is laid out and drawn in
    // it.
    TCharsetSetter latin(kLatinCharset);
    auto element = Placed(ReferenceParagraph("de", "ISO-8859-1", 300), 200);
    OffscreenSurface plain(240, 200, TRGBColor::kWhite);
    // Drawing with gNoSelection gives the plain text as a baseline. FlushText pushes buffered text
    // onto the surface before it is read.
    element->Draw(plain.port, TRegion(TRect(0, 0, 240, 200)), gNoSelection);
    plain.port->FlushText();
    const PixelImage text = Surface(plain);

    OffscreenSurface selected(240, 200, TRGBColor::kWhite);
    const TSelectionSpecifier selection(5, 60, kSelectionShown);
    element->Draw(selected.port, TRegion(TRect(0, 0, 240, 200)), selection);
    selected.port->FlushText();
    const PixelImage highlighted = Surface(selected);
    std::unique_ptr<TRegion> region(element->RangeToRegion(selection));
    ASSERT_FALSE(region->IsEmpty());
    int inside = 0, changedInside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool in = region->Contains(TPoint(x, y));
            // Only the low 24 bits of each pixel are compared, so the top byte never counts as a
            // change.
            const bool changed = (text.At(x, y) & 0xFFFFFF) != (highlighted.At(x, y) & 0xFFFFFF);
            inside += in;
            changedInside += in && changed;
            // A changed pixel outside the range's region fails at once. Together with the count
            // below, this means the highlight changes exactly the region.
            if (!in) {
                ASSERT_FALSE(changed) << x << "," << y;
            }
        }
    // More than 100 pixels inside keeps the region from being trivially small, and every one of
    // them must have changed.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(changedInside, inside);
    EXPECT_TRUE(element->GetDrawnSelection() == selection);

    // The caret: one column inverted, and inverted back.
    element->SetCaretState(TRangeSpecifier(70, 70));
    // The caret starts hidden, so one blink draws it.
    element->BlinkCaret(selected.port);
    EXPECT_TRUE(element->IsCaretVisible());
    const PixelImage withCaret = Surface(selected);
    const TRect caret = element->GetCaretRect();
    EXPECT_EQ(caret.GetWidth(), 1);
    // A one-pixel rectangle is inverted as the line at its right edge.
    EXPECT_NE(withCaret.At(caret.right, caret.top + 1) & 0xFFFFFF,
              highlighted.At(caret.right, caret.top + 1) & 0xFFFFFF);
    // Hiding the caret inverts the same column again, so the image equals the highlighted one
    // exactly.
    element->HideCaret(selected.port);
    EXPECT_FALSE(element->IsCaretVisible());
    EXPECT_EQ(Surface(selected), highlighted);

    // Taking the selection away again by XOR leaves the text alone.
    element->DrawSelection(selected.port, TSelectionSpecifier(5, 60, kSelectionHidden));
    // Drawing 5..60 as hidden inverts the same region back, which restores the plain text image.
    EXPECT_EQ(Surface(selected), text);
    // A changed selection inverts only the difference and ends as if drawn afresh.
    element->DrawSelection(selected.port, TSelectionSpecifier(10, 40, kSelectionShown));
    // Going from 10..40 to 20..50 inverts only 10..20 and 40..50. The result must match a fresh
    // draw of 20..50 pixel for pixel.
    element->DrawSelection(selected.port, TSelectionSpecifier(20, 50, kSelectionShown));
    OffscreenSurface fresh(240, 200, TRGBColor::kWhite);
    element->Draw(fresh.port, TRegion(TRect(0, 0, 240, 200)), TSelectionSpecifier(20, 50, kSelectionShown));
    fresh.port->FlushText();
    EXPECT_EQ(Surface(selected), Surface(fresh));
}
