#include "editor/model/contexts/font_context.h"

#include <gtest/gtest.h>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

TCharStyleValues ValuesAt(const TReadPage& page, long offset) {
    TStyleRefPair pair;
    page.text->GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
}

int HTMLSizeAt(const TReadPage& page, long offset) {
    return PointsToHTMLSize(ValuesAt(page, offset).GetFont()->GetPointSize());
}

bool RedAt(const TReadPage& page, long offset) {
    TColorEntry* colour = ValuesAt(page, offset).fColor;
    return colour && colour->color == TRGBColor::kRed;
}

std::string FaceAt(const TReadPage& page, long offset) {
    TAttributeBundle* link = page.LinkAt(offset);
    TAttribute* face = link ? link->GetAttribute(kAttrFACE) : nullptr;
    const char* text = face ? face->GetText() : nullptr;
    return text ? text : "";
}

// A page, its characters, and by character its HTML size and whether a mark ("1") is there.
struct TStyledCase {
    const char* page;
    const char* chars;
    const char* sizes;
    const char* marked;
};

// Checks each case's sizes, and its marks against marked(page, offset).
template <size_t N, typename Marked>
void ExpectStyles(const TStyledCase (&cases)[N], Marked marked) {
    for (const TStyledCase& c : cases) {
        TReadPage page(c.page);
        ASSERT_EQ(page.Chars(), c.chars) << c.page;
        for (long i = 0; c.chars[i]; i++) {
            EXPECT_EQ(HTMLSizeAt(page, i), c.sizes[i] - '0') << c.page << " at " << i;
            EXPECT_EQ(marked(page, i), c.marked[i] == '1') << c.page << " at " << i;
        }
    }
}

}  // namespace

// Each end tag undoes its own tag's change; the characters after it keep the others.
TEST(FontContext, EachEndTagUndoesItsOwnChange) {
    // Marked: red.
    const TStyledCase cases[] = {
        {"<FONT SIZE=+1><FONT COLOR=red>x</FONT>y</FONT>z", "xyz", "443", "100"},
        {"a<BIG>b</BIG>c", "abc", "343", "000"},
        {"a<SMALL>b</SMALL>c", "abc", "323", "000"},
        {"<FONT COLOR=red><BIG>x</BIG>y</FONT>z", "xyz", "433", "110"},
        {"<BIG><FONT COLOR=red>x</BIG>y</FONT>z", "xyz", "433", "110"},
        {"<BIG><BIG>x</BIG>y</BIG>z", "xyz", "543", "000"},
        // A size held at its top moves back by the steps it really moved.
        {"<FONT SIZE=7><BIG>x</BIG>y</FONT>z", "xyz", "773", "000"},
        {"<FONT SIZE=1><SMALL>x</SMALL>y</FONT>z", "xyz", "113", "000"},
    };
    ExpectStyles(cases, RedAt);
}

// The end tag of a block undoes every change before the block ends.
TEST(FontContext, ABlockEndUndoesEveryChange) {
    TReadPage page("<FONT SIZE=+1><FONT COLOR=red>x</P>y</FONT></FONT>z");
    ASSERT_EQ(page.Chars(), "x\nyz");
    EXPECT_EQ(HTMLSizeAt(page, 0), 4);
    EXPECT_TRUE(RedAt(page, 0));
    for (long i : {2, 3}) {
        EXPECT_EQ(HTMLSizeAt(page, i), 3) << i;
        EXPECT_FALSE(RedAt(page, i)) << i;
    }
}

// A face sets the family of its first name and the FACE of the runs, except in monospaced text,
// which keeps its family; its end gives both back.
TEST(FontContext, AFaceChangesTheFamilyOutsideMonospacedText) {
    NeedFonts();
    TReadPage plain("a<FONT FACE=\"Courier New, Arial\">b</FONT>c");
    ASSERT_EQ(plain.Chars(), "abc");
    EXPECT_EQ(FaceAt(plain, 1), "Courier New, Arial");
    EXPECT_EQ(FaceAt(plain, 2), "");
    const unsigned short courier[] = {'C', 'o', 'u', 'r', 'i', 'e', 'r', ' ', 'N', 'e', 'w', 0};
    int16_t courierFamily = GetFontManager()->FindFamily(courier, 1)->GetID();
    EXPECT_EQ(ValuesAt(plain, 1).GetFont()->GetFamilyID(), courierFamily);
    EXPECT_EQ(ValuesAt(plain, 2).fFamily, ValuesAt(plain, 0).fFamily);

    TReadPage typed("<TT>a<FONT FACE=Arial>b</FONT>c</TT>");
    ASSERT_EQ(typed.Chars(), "abc");
    EXPECT_EQ(FaceAt(typed, 1), "Arial");
    EXPECT_EQ(ValuesAt(typed, 1).fFamily, ValuesAt(typed, 0).fFamily);
    EXPECT_EQ(FaceAt(typed, 2), "");
}

// A FONT kept as written inside a handled one keeps its end tag; the outer change ends with
// the outer end tag.
TEST(FontContext, AKeptFontInsideKeepsItsOwnEndTag) {
    SetKeepUnknownMarkup(1);
    TReadPage page("<FONT SIZE=+1>a<FONT CLASS=z>b</FONT>c</FONT>d");
    ASSERT_EQ(page.Chars(), "a#b#cd");
    EXPECT_EQ(page.KeptAt(3), "</FONT>");
    EXPECT_EQ(HTMLSizeAt(page, 4), 4);
    EXPECT_EQ(HTMLSizeAt(page, 5), 3);
}

TEST(FontContext, ChangeRecordsCompareByKeyFlagsDeltaColourAndFace) {
    TAttribute arial(kAttrFACE, kTextKind, intptr_t(SStringUtils::strdup("Arial", 0)));
    TAttribute times(kAttrFACE, kTextKind, intptr_t(SStringUtils::strdup("Times", 0)));
    TColorEntry* red = TColorTable::FindOrAddColor(TRGBColor::kRed);
    TChangeData base(kFontTag, kFontSizeChange | kFontFaceChange, 1, red, &arial, 3);
    const struct {
        TChangeData other;
        bool same;
    } cases[] = {
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 1, red, &arial, 3), true},
        {TChangeData(kBigTag, kFontSizeChange | kFontFaceChange, 1, red, &arial, 3), false},
        {TChangeData(kFontTag, kFontSizeChange, 1, red, &arial, 3), false},
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 2, red, &arial, 3), false},
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 1, nullptr, &arial, 3), false},
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 1, red, &times, 3), false},
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 1, red, nullptr, 3), false},
        {TChangeData(kFontTag, kFontSizeChange | kFontFaceChange, 1, red, &arial, 4), false},
    };
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(base.IsSame(cases[i].other), cases[i].same) << i;
    TChangeData none(kFontTag, kFontColorChange, 0, red, nullptr, 3);
    EXPECT_TRUE(none.IsSame(TChangeData(kFontTag, kFontColorChange, 0, red, nullptr, 3)));
}

// A phrase that began before the font change and ends inside it gives back the style from before
// the phrase; the font change stays until its own end tag.
TEST(FontContext, APhraseEndingInsideKeepsTheOpenChanges) {
    // Marked: bold.
    const TStyledCase cases[] = {
        {"<B><FONT SIZE=+1>x</B>y</FONT>z", "xyz", "443", "100"},
        {"<B><FONT SIZE=-1><BIG>x</B>y</BIG>w</FONT>z", "xywz", "3323", "1000"},
        {"<FONT SIZE=+1><B>x</B>y</FONT>z", "xyz", "443", "100"},
        {"<I><FONT COLOR=red SIZE=+2>x</I>y</FONT>z", "xyz", "553", "000"},
    };
    ExpectStyles(cases,
                 [](const TReadPage& page, long i) { return (page.StyleBitsAt(i) & kBoldStyle) != 0; });
    TReadPage red("<I><FONT COLOR=red>x</I>y</FONT>z");
    EXPECT_TRUE(RedAt(red, 1));
    EXPECT_FALSE(RedAt(red, 2));
    EXPECT_EQ(red.StyleBitsAt(1) & kItalicStyle, 0);
}
