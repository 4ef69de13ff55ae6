#include "editor/model/fonts/rescript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

const TCharStyleValues& ValuesAt(const TText& text, long offset) {
    static TStyleRefPair pair;
    text.GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
}

void SetSlotFont(TText& text, int16_t id, int16_t size, long start, long end) {
    text.SetFontID(id, GetFont(id, size, 0), start, end);
}

}  // namespace

TEST(Rescript, CharactersTheNewScriptCannotHoldAreReplacedOrDropped) {
    NeedFonts();
    std::unique_ptr<TGapText> japanese;
    {
        TCharsetSetter setter(kShiftJISCharset);
        japanese = std::make_unique<TGapText>("a\x93\xfa\x96{b", -1);
    }
    TCharsetSetter latin(kLatinCharset);
    RescriptText(japanese.get(), 1);
    EXPECT_EQ(Chars(*japanese), (std::u16string{u'a', 0x93FA, 0x967B, u'b'}));
    RescriptText(japanese.get(), 0);
    EXPECT_EQ(Chars(*japanese), (std::u16string{u'a', 160, 160, u'b'}));

    TGapText western("a\xe9 b\xfc", -1);
    TCharsetSetter korean(kEUCKRCharset);
    RescriptText(&western, 0);
    EXPECT_EQ(Chars(western), U("a b"));
}

TEST(Rescript, RunFontsFollowTheirSlotsIntoTheCurrentScript) {
    NeedFonts();
    std::unique_ptr<TStructureText> text;
    {
        TCharsetSetter latin(kLatinCharset);
        text = std::make_unique<TStructureText>(3, "body fixed wide", -1);
        SetSlotFont(*text, -7, 10, 5, 10);
        SetSlotFont(*text, -4, 12, 11, 15);
        ASSERT_EQ(ValuesAt(*text, 0).fFamily, -3);
    }
    TCharsetSetter japanese(kShiftJISCharset);
    RemapFonts(text.get());
    const struct {
        long offset;
        int32_t family;
        int16_t size;
    } cases[] = {{0, -11, 12}, {5, -13, 10}, {11, -4, 12}};
    for (const auto& c : cases) {
        const TCharStyleValues& v = ValuesAt(*text, c.offset);
        EXPECT_EQ(v.fFamily, c.family) << c.offset;
        EXPECT_EQ(v.GetFont(), GetFont(static_cast<int16_t>(c.family), c.size, 0)) << c.offset;
    }
    EXPECT_EQ(Chars(*text), U("body fixed wide"));
}

// A plain text's fixed font is 12 points as the Japanese fixed font and 10 as any other.
TEST(Rescript, APlainTextsFontFollowsItsSlot) {
    NeedFonts();
    const struct {
        int32_t charset;
        int16_t from;
        int16_t size;
        int32_t family;
        int16_t remapped;
    } cases[] = {{kShiftJISCharset, -5, 10, -13, 12},
                 {kEUCKRCharset, -5, 12, -21, 10},
                 {kShiftJISCharset, -2, 12, -10, 12},
                 {kShiftJISCharset, -3, 12, -3, 12}};
    for (const auto& c : cases) {
        std::unique_ptr<TGapText> text;
        {
            TCharsetSetter latin(kLatinCharset);
            text = std::make_unique<TGapText>("code", -1);
            SetSlotFont(*text, c.from, c.size, 0, text->GetLength() - 1);
        }
        TCharsetSetter setter(c.charset);
        RemapFonts(text.get());
        const TCharStyleValues& v = ValuesAt(*text, 0);
        EXPECT_EQ(v.fFamily, c.family) << c.from;
        EXPECT_EQ(v.GetFont(), GetFont(static_cast<int16_t>(c.family), c.remapped, 0)) << c.from;
    }
}
