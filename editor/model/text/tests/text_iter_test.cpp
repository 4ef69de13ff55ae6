#include "editor/model/text/text_iter.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/styled_text.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

// The measuring runs of a text as (start, end) pairs.
std::vector<std::pair<long, long>> RunsOf(TText& text) {
    TGapTextIter it(&text, 0, text.GetLength() - 1);
    std::vector<std::pair<long, long>> runs;
    int width = 0;
    TLineHeight height;
    while (it.NextRun(&width, &height) != kEndOfText)
        runs.emplace_back(it.GetLastOffset(), it.GetOffset());
    return runs;
}

}  // namespace

TEST(TextIterators, RunsEndWhereALineMayBreak) {
    NeedFonts();
    TStyledText text("ab cd, (ef) g\nh", -1, nullptr);
    using R = std::vector<std::pair<long, long>>;
    // A space alone; "," stays with "cd"; "(" stays with "ef"; ")" with what precedes it.
    EXPECT_EQ(RunsOf(text), (R{{0, 2}, {2, 3}, {3, 6}, {6, 7}, {7, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}}));
}

TEST(TextIterators, DoubleByteBracketsKeepTheirCharactersAndWidthsAdd) {
    NeedFonts();
    TCharsetSetter japanese(kShiftJISCharset);
    // An ideograph, an opening bracket, two ideographs, a closing bracket, an ideograph.
    std::u16string s = {0x889F, 0x8169, 0x88A0, 0x88A1, 0x816A, 0x88A2};
    TStyledText text(Runes(s), static_cast<long>(s.size()), nullptr);
    using R = std::vector<std::pair<long, long>>;
    EXPECT_EQ(RunsOf(text), (R{{0, 1}, {1, 3}, {3, 5}, {5, 6}}));
    TGapTextIter it(&text, 0, text.GetLength() - 1);
    int total = 0, width = 0;
    while (it.Next(&width, nullptr) != kEndOfText)
        total += width;
    TGapTextIter runs(&text, 0, text.GetLength() - 1);
    int runTotal = 0;
    while (runs.NextRun(&width, nullptr) != kEndOfText)
        runTotal += width;
    EXPECT_EQ(runTotal, total);
    EXPECT_GT(total, 0);
}
