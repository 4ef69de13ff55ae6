#include "editor/editing/layout/edit_text_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "editor/editing/layout/face_text_iter.h"
#include "editor/editing/layout/line_mark_cache.h"
#include "editor/editing/layout/tests/layout_test_support.h"
#include "editor/editing/layout/text_formatter.h"
#include "editor/model/fonts/font.h"
#include "editor/model/text/text.h"

namespace {

constexpr int32_t kWidth = 300;

struct TScript {
    const char* name;
    const char* language;
    const char* codePage;
    int32_t charset;
};

const TScript kScripts[] = {
    {"Latin1", "de", "ISO-8859-1", kLatinCharset},
    {"Japanese", "ja", "SHIFT_JIS", kShiftJISCharset},
};

class LayoutOfRealText : public ::testing::TestWithParam<TScript> {
protected:
    void SetUp() override {
        charset = std::make_unique<TCharsetSetter>(GetParam().charset);
        const std::string bytes = ReferenceParagraph(GetParam().language, GetParam().codePage, 1500);
        ASSERT_FALSE(bytes.empty()) << "no reference page of " << GetParam().language;
        view = std::make_unique<TEditTextView>(TRect(10, 20, 10 + kWidth, 30000), TRect(0, 0, 30000, 30000),
                                               BaseFontText(bytes), 1, 0, TPoint(4, 0));
        view->SetOwner(&log);
        text = view->GetText();
    }

    // The width of start .. end - 1 measured character by character in the runs' fonts.
    int32_t Measure(long start, long end) {
        TFaceGapTextIter iter(text, start, end);
        int32_t sum = 0, width;
        TLineMetrics metrics;
        while (iter.NextChar(width, metrics) != kFaceIterEnd)
            sum += width;
        return sum;
    }

    std::unique_ptr<TCharsetSetter> charset;
    std::unique_ptr<TEditTextView> view;
    TText* text = nullptr;
    TInvalidationLog log;
};

}  // namespace

// Lines tile the text, end at a break opportunity, fit the width, and take every chunk that fits.
TEST_P(LayoutOfRealText, BreaksLinesGreedilyAtBreakOpportunities) {
    const int32_t room = view->GetFormatWidth();
    ASSERT_GT(view->CountLines(), 3);
    EXPECT_EQ(view->LineStart(0), 0);
    EXPECT_EQ(view->LineEnd(view->CountLines() - 1), text->GetLength());
    for (long i = 0; i + 1 < view->CountLines(); ++i) {
        const long start = view->LineStart(i), end = view->LineEnd(i);
        ASSERT_EQ(view->LineStart(i + 1), end) << i;
        ASSERT_GT(end, start) << i;
        const unsigned short last = text->GetChar(end - 1), next = text->GetChar(end);
        // A line ends after a space or before a chunk that stands alone.
        EXPECT_TRUE(last == ' ' || EndsChunk(next) || last >= 256) << i;
        // Without its ending space the line fits; with the next chunk it would not.
        const long visibleEnd = last == ' ' ? end - 1 : end;
        EXPECT_LE(Measure(start, visibleEnd), room) << i;
        long chunkEnd = end + 1;
        while (chunkEnd < text->GetLength() && !EndsChunk(text->GetChar(chunkEnd)) && next < 256 && next != ' ')
            ++chunkEnd;
        EXPECT_GT(Measure(start, next == ' ' ? end + 1 : chunkEnd), room) << i;
        // The width reached: a space that did not fit is not counted.
        EXPECT_TRUE(view->LineMetrics(i).width == Measure(start, end) ||
                    (last == ' ' && view->LineMetrics(i).width == Measure(start, end - 1)))
            << i;
    }
}

// Every offset maps to a point that maps back to it, and the points run left to right, line by
// line.
TEST_P(LayoutOfRealText, MapsEveryOffsetToAPointAndBack) {
    long previousLine = 0;
    int32_t previousX = -1;
    for (long offset = 0; offset < text->GetLength(); ++offset) {
        long line = -1;
        const TPoint point = view->OffsetToPoint(offset, line);
        ASSERT_EQ(line, view->LineAt(offset)) << offset;
        ASSERT_GE(line, previousLine) << offset;
        if (line == previousLine)
            ASSERT_GE(point.x, previousX) << offset;
        previousLine = line;
        previousX = point.x;
        EXPECT_EQ(point.y, view->LineTop(line)) << offset;
        TPoint back;
        long backLine = -1;
        EXPECT_EQ(view->PointToOffset(TPoint(point.x + 1, point.y + 1), back, backLine), offset) << offset;
        EXPECT_EQ(backLine, line) << offset;
        EXPECT_EQ(back, point) << offset;
    }
    // Beyond the right of a line is its end; below the text, the end of the last line.
    TPoint back;
    long line = 0;
    const bool broken = IsLineBreakChar(text->GetChar(view->LineEnd(1) - 1));
    EXPECT_EQ(view->PointToOffset(TPoint(30000, view->LineTop(1) + 1), back, line), view->LineEnd(1) - broken);
    EXPECT_EQ(view->PointToOffset(TPoint(0, 29000), back, line), text->GetLength() - 1);
    EXPECT_EQ(line, view->CountLines() - 1);
}

// An edit in the middle reflows and invalidates only the lines it touched.
TEST_P(LayoutOfRealText, RedrawsOnlyTheLinesAnEditDamaged) {
    ASSERT_GT(view->CountLines(), 6);
    const long line = view->CountLines() / 2;
    const long at = view->LineStart(line) + 1;
    std::vector<TFormattedLine> before;
    for (long i = 0; i < view->CountLines(); ++i) {
        TFormattedLine copy;
        copy.SetFrom(TFormattedLine());
        copy.fPosition = view->LineStart(i);
        copy.fLength = view->LineLength(i);
        copy.fMetrics = view->LineMetrics(i);
        before.push_back(copy);
    }
    const int32_t firstTop = view->LineTop(0), lastTop = view->LineTop(view->CountLines() - 1);
    log.rects.clear();
    const unsigned short x = 'x';
    text->Replace(at, at, &x, 1);
    view->AdjustForEdit(at, at, 1);
    view->Reflow(at, at + 1);
    ASSERT_FALSE(log.rects.empty());
    // The lines far from the edit were not invalidated, and stayed as they were (shifted).
    EXPECT_FALSE(log.Touches(firstTop, firstTop + 1));
    EXPECT_FALSE(log.Touches(lastTop, lastTop + 1));
    EXPECT_TRUE(log.Touches(view->LineTop(line), view->LineTop(line) + 1));
    ASSERT_EQ(view->CountLines(), long(before.size()));
    long changed = 0;
    for (long i = 0; i < view->CountLines(); ++i) {
        const long shift = before[i].fPosition > at ? 1 : 0;
        const bool same = view->LineStart(i) == before[i].fPosition + shift &&
                          view->LineMetrics(i) == before[i].fMetrics;
        if (!same) {
            ++changed;
            EXPECT_TRUE(log.Touches(view->LineTop(i), view->LineTop(i) + 1)) << i;
        } else if (std::abs(i - line) > 1) {
            EXPECT_FALSE(log.Touches(view->LineTop(i), view->LineTop(i) + 1)) << i;
        }
    }
    // A word-wrapped paragraph takes the letter on its line; characters that each end a chunk
    // push one character on down to the paragraph's end.
    if (GetParam().charset == kLatinCharset)
        EXPECT_LE(changed, 3);
    else
        EXPECT_GE(changed, 1);
    // And the reflowed lines are those a full layout makes.
    TEditTextView full(view->GetFrame(), view->GetClipRect(), static_cast<TText*>(text->Clone()), 1, 0,
                       TPoint(4, 0));
    ASSERT_EQ(full.CountLines(), view->CountLines());
    for (long i = 0; i < full.CountLines(); ++i) {
        EXPECT_EQ(full.LineStart(i), view->LineStart(i)) << i;
        EXPECT_EQ(full.LineMetrics(i), view->LineMetrics(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, LayoutOfRealText, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// Random edits anywhere leave the same lines as laying the edited text out afresh.
TEST(EditTextView, ReflowAfterRandomEditsEqualsAFullLayout) {
    TCharsetSetter latin(kLatinCharset);
    const std::string bytes = ReferenceParagraph("en", "ISO-8859-1", 4000);
    ASSERT_FALSE(bytes.empty());
    TEditTextView view(TRect(0, 0, 260, 30000), TRect(0, 0, 30000, 30000), BaseFontText(bytes), 1, 0, TPoint(4, 0));
    TText* text = view.GetText();
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % n;
    };
    const unsigned short pieces[][4] = {{'a', 0}, {' ', 0}, {'\n', 0}, {'w', 'o', 'r', 'd'}};
    for (int round = 0; round < 300; ++round) {
        const long length = text->GetLength() - 1;
        const long start = long(next(uint32_t(length + 1)));
        const long end = std::min(length, start + long(next(3) == 0 ? next(40) : 0));
        const int kind = int(next(4));
        const long count = kind == 3 ? 4 : 1;
        text->Replace(start, end, pieces[kind], count);
        view.AdjustForEdit(start, end, count);
        view.Reflow(start, start + count);
        TEditTextView full(view.GetFrame(), view.GetClipRect(), static_cast<TText*>(text->Clone()), 1, 0, TPoint(4, 0));
        ASSERT_EQ(full.CountLines(), view.CountLines()) << round;
        for (long i = 0; i < full.CountLines(); ++i) {
            ASSERT_EQ(full.LineStart(i), view.LineStart(i)) << round << " line " << i;
            ASSERT_EQ(full.LineLength(i), view.LineLength(i)) << round << " line " << i;
            ASSERT_EQ(full.LineMetrics(i), view.LineMetrics(i)) << round << " line " << i;
        }
        ASSERT_EQ(full.GetTextHeight(), view.GetTextHeight()) << round;
    }
}

// Offsets from outside the text are clamped, never read past.
TEST(EditTextView, ClampsOffsetsPointsAndLineIndicesFromOutside) {
    TEditTextView view(TRect(0, 0, 200, 30000), TRect(0, 0, 30000, 30000), BaseFontText("one two\nthree"), 1, 0,
                       TPoint(4, 0));
    long line = -1;
    for (long offset : {-5L, -1L, 14L, 100000L, 0x7FFFFFFFL}) {
        const TPoint point = view.OffsetToPoint(offset, line);
        const TPoint clamped = view.OffsetToPoint(std::clamp(offset, 0L, 13L), line);
        EXPECT_EQ(point, clamped) << offset;
        EXPECT_GE(line, 0);
        EXPECT_LT(line, view.CountLines());
    }
    for (long index : {-3L, 2L, 99L}) {
        EXPECT_EQ(view.GetLineHeight(index), view.GetLineHeight(std::clamp(index, 0L, view.CountLines() - 1)));
        EXPECT_EQ(view.LineTop(index), view.LineTop(std::clamp(index, 0L, view.CountLines() - 1)));
    }
    TPoint back;
    EXPECT_EQ(view.PointToOffset(TPoint(-100, -100), back, line), 0);
    EXPECT_EQ(view.PointToOffset(TPoint(100000, 100000), back, line), 13);
}

// An empty text has one line; its first baseline lies the inset plus the line's ascent down.
TEST(EditTextView, AnEmptyTextHasOneLine) {
    TEditTextView view(TRect(0, 0, 200, 30000), TRect(0, 0, 30000, 30000), BaseFontText(""), 1, 0, TPoint(4, 3));
    ASSERT_EQ(view.CountLines(), 1);
    TPoint size;
    int32_t baseline = 0;
    view.GetFirstBaseline(size, baseline);
    EXPECT_EQ(baseline, 3 + view.LineMetrics(0).ascent);
    EXPECT_GT(view.LineMetrics(0).height, 0);
}

// A preformatted or non-wrapping line never wraps; moving the frame keeps the lines.
TEST(EditTextView, NonWrappingLinesStayWholeAndMovingKeepsTheLines) {
    TCharsetSetter latin(kLatinCharset);
    const std::string bytes = ReferenceParagraph("en", "ISO-8859-1", 600);
    TEditTextView view(TRect(0, 0, 100, 30000), TRect(0, 0, 30000, 30000), BaseFontText(bytes), 0, 0, TPoint(4, 0));
    EXPECT_EQ(view.CountLines(), 1);
    view.SetWrap(1);
    const long wrapped = view.CountLines();
    EXPECT_GT(wrapped, 3);
    const long start3 = view.LineStart(3);
    view.SetFrame(TRect(50, 70, 150, 30070));
    EXPECT_EQ(view.CountLines(), wrapped);
    EXPECT_EQ(view.LineStart(3), start3);
    long line = 0;
    EXPECT_EQ(view.OffsetToPoint(0, line).y, 70);
}

// The shared cache is handed out once at a time, and dropped after a large run.
TEST(LineMarkCache, ANestedRunGetsAPrivateCacheAndALargeRunDropsTheShared) {
    TLineMarkCache* shared = AcquireLineMarkCache();
    TLineMarkCache* nested = AcquireLineMarkCache();
    EXPECT_NE(shared, nested);
    ReleaseLineMarkCache(nested);
    EXPECT_EQ(PeekSharedLineMarkCache(), shared);
    for (long i = 0; i < 3000; ++i)
        shared->GetMark(i);
    ReleaseLineMarkCache(shared);
    EXPECT_EQ(PeekSharedLineMarkCache(), nullptr);
    TLineMarkCache* again = AcquireLineMarkCache();
    EXPECT_EQ(again->CountMarks(), 0);
    ReleaseLineMarkCache(again);
}
