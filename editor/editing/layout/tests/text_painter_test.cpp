/*
 * Tests the painter's hit testing, tab widths, alignment and paragraph spacing, and the
 * formatter's line breaking, each on a view built over a styled text in the script's base font.
 * Each test builds a view with ViewOf, changes paragraph style over the whole text with
 * SetParagraph, then calls Reformat so the new style reaches the line metrics before they are
 * read.
 */
#include "editor/editing/layout/text_painter.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/editing/layout/face_text_iter.h"
#include "editor/editing/layout/tests/layout_test_support.h"
#include "editor/editing/layout/text_formatter.h"
#include "editor/model/fonts/font.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/text.h"

namespace {

// Lines are laid out against width; wrap is passed through to the view, and 0 gives the
// non-wrapping views of the last test.
std::unique_ptr<TEditTextView> ViewOf(const std::string& bytes, int32_t width, int wrap = 1) {
    return std::make_unique<TEditTextView>(TRect(0, 0, width, 30000), TRect(0, 0, 30000, 30000), BaseFontText(bytes),
                                           wrap, 0, TPoint(0, 0));
}

// Applies values to the whole text, 0 .. length, so every paragraph takes them; mask selects which
// fields of values count.
void SetParagraph(TText* text, int32_t mask, const TParaStyleValues& values) {
    text->ApplyParaStyleChange(mask, 0, text->GetLength(), values, nullptr);
}

}  // namespace

// A point in the left half of a character maps before it, the middle and right of it after.
TEST(TextPainter, APointMapsToTheNearerSideOfACharacter) {
    auto view = ViewOf("MMMM", 400);
    TTextPainter& painter = *view->GetPainter();
    TText* text = view->GetText();
    TFont* font = GetBaseFont();
    const int32_t w = font->CharWidth('M');
    ASSERT_GT(w, 3);
    const TLineMetrics& line = view->LineMetrics(0);
    int32_t x = 0;
    // With w the width of M, line.x + 1.5w is the midpoint of the second M, which is not in its
    // left half, so MapLine walks past it to offset 2 at x 2w.
    EXPECT_EQ(painter.MapLine(text, line, 0, 5, 5, line.x + w + w / 2, x), 2);
    EXPECT_EQ(x, line.x + 2 * w);
    // One pixel less lies in the left half of the second M, so the walk stops before it at offset
    // 1.
    EXPECT_EQ(painter.MapLine(text, line, 0, 5, 5, line.x + w + w / 2 - 1, x), 1);
    EXPECT_EQ(x, line.x + w);
    // kMapToStop ignores x and walks to the stop, 3, at 3w.
    EXPECT_EQ(painter.MapLine(text, line, 0, 5, 3, kMapToStop, x), 3);
    EXPECT_EQ(x, line.x + 3 * w);
}

// Tabs reach the next default stop in left-aligned paragraphs and take no room in centred or
// right-aligned ones.
TEST(TextPainter, TabsTakeNoRoomInCentredOrRightAlignedParagraphs) {
    auto view = ViewOf("a\tb", 400);
    TText* text = view->GetText();
    TTextPainter& painter = *view->GetPainter();
    // From x 10 the tab reaches the next default stop, interval - 10; from 0 it takes a whole
    // interval.
    EXPECT_EQ(painter.TabWidthAt(text, 10, 1), text->GetTabInterval() - 10);
    EXPECT_EQ(painter.TabWidthAt(text, 0, 1), text->GetTabInterval());
    for (int32_t alignment : {kCentreAlign, kRightAlign}) {
        TParaStyleValues values;
        values.fAlignment = alignment;
        SetParagraph(text, kAlignmentValue, values);
        // Centred and right-aligned paragraphs give a tab 0 at any x.
        EXPECT_EQ(painter.TabWidthAt(text, 10, 1), 0) << alignment;
    }
}

// A right-aligned line stands at the right margin, a centred one in the middle.
TEST(TextPainter, AlignedLinesStandAtTheirMargin) {
    auto view = ViewOf("short", 400);
    TText* text = view->GetText();
    const int32_t width = view->LineMetrics(0).width;
    TParaStyleValues values;
    values.fAlignment = kRightAlign;
    SetParagraph(text, kAlignmentValue, values);
    view->Reformat();
    // With no margins, a right-aligned line keeps all the free room, 400 - width, on its left.
    EXPECT_EQ(view->LineMetrics(0).x, 400 - width);
    values.fAlignment = kCentreAlign;
    SetParagraph(text, kAlignmentValue, values);
    view->Reformat();
    // A centred line takes half the free room, rounded down.
    EXPECT_EQ(view->LineMetrics(0).x, (400 - width) / 2);
    values.fLeftIndent = 30;
    values.fAlignment = kLeftAlign;
    SetParagraph(text, kAlignmentValue | kLeftIndentValue, values);
    view->Reformat();
    // A left-aligned line stands at its left indent.
    EXPECT_EQ(view->LineMetrics(0).x, 30);
}

// Space before a paragraph's first line and after its last raise those lines.
TEST(TextPainter, ParagraphSpacingRaisesTheFirstAndLastLines) {
    auto view = ViewOf("one\ntwo", 400);
    const TLineMetrics plain = view->LineMetrics(0);
    TParaStyleValues values;
    values.fSpaceBefore = 7;
    values.fSpaceAfter = 5;
    SetParagraph(view->GetText(), kSpaceBeforeValue | kSpaceAfterValue, values);
    view->Reformat();
    EXPECT_EQ(view->LineMetrics(0).ascent, plain.ascent + 7);
    EXPECT_EQ(view->LineMetrics(0).height, plain.height + 12);
}

// A preformatted paragraph never wraps; a non-wrapping view cuts a double-byte line only past
// 4608 pixels.
TEST(TextFormatter, PreformattedAndNonWrappingLinesStayWhole) {
    // In Latin, a wrapping view 120 wide breaks the paragraph into more than three lines; the
    // preformatted kind then keeps the whole text on one line.
    TCharsetSetter latin(kLatinCharset);
    const std::string words = ReferenceParagraph("en", "ISO-8859-1", 800);
    auto view = ViewOf(words, 120);
    EXPECT_GT(view->CountLines(), 3);
    TParaStyleValues values;
    values.fKind = kPreformattedKind;
    SetParagraph(view->GetText(), kParaKindValue, values);
    view->Reformat();
    EXPECT_EQ(view->CountLines(), 1);

    // The double-byte limit applies only in a double-byte script, so 2000 m's in a non-wrapping
    // Latin view stay one line.
    auto latinLine = ViewOf(std::string(2000, 'm'), 100, 0);
    EXPECT_EQ(latinLine->CountLines(), 1);
    TCharsetSetter japanese(kShiftJISCharset);
    std::string kana;
    for (int i = 0; i < 600; ++i)
        kana += "\x82\xa0";
    auto japaneseLine = ViewOf(kana, 100, 0);
    ASSERT_GT(japaneseLine->CountLines(), 1);
    // Each line but the last passes the limit by less than one character: the formatter cuts only
    // after the character that crossed it.
    for (long i = 0; i + 1 < japaneseLine->CountLines(); ++i) {
        EXPECT_GT(japaneseLine->LineMetrics(i).width, kDoubleByteLineLimit) << i;
        EXPECT_LE(japaneseLine->LineMetrics(i).width - GetBaseFont()->CharWidth(0x82A0), kDoubleByteLineLimit) << i;
    }
}
