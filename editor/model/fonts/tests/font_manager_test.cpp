/*
 * Tests the font manager's logic with plain TFont objects: HTML sizes and points, family lookup
 * and id assignment, sharing of one font per family, size and face, the default-family rules,
 * reference counting past the manager's end, width sums and the dump format. TPlainFontManager
 * overrides only NewFont, so every other path is the manager's own.
 */
#include "editor/model/fonts/font_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"

namespace {

// A manager whose fonts are plain, unmeasured fonts: its logic is tested without the desktop.
class TPlainFontManager : public TFontManager {
public:
    // Fonts made here carry no measurements; widths come only from the subclass in the widths
    // test.
    TFont* NewFont(TFontFamily* family, int16_t pointSize, int32_t face) override {
        return new TFont(family, pointSize, face);
    }
};

// Widens each byte to a char16_t, which is enough for the ASCII names used here.
std::u16string Name(const char* text) { return std::u16string(text, text + strlen(text)); }

// char16_t and unsigned short have the same size, so the string's buffer passes as the runes the
// manager takes.
const unsigned short* Runes(const std::u16string& text) {
    return reinterpret_cast<const unsigned short*>(text.c_str());
}

// Ids follow the order of adding: the first family is 1 and the second 2.
TFontFamily* AddFamily(TFontManager& manager, const char* name) {
    std::u16string runes = Name(name);
    TFontFamily* family = new TFontFamily(Runes(runes), 1, 0);
    manager.AddFamily(family, 1);
    return family;
}

}  // namespace

TEST(HTMLFontSizes, MapToPointsAndBack) {
    const struct {
        int size;
        int points;
    } sizes[] = {{-3, 9}, {0, 9}, {1, 9}, {2, 10}, {3, 12}, {4, 14}, {5, 18}, {6, 24}, {7, 36}, {9, 36}};
    // Sizes below 1 act as 1 (9 points) and sizes above 7 as 7 (36 points).
    for (const auto& s : sizes)
        EXPECT_EQ(HTMLSizeToPoints(s.size), s.points) << s.size;
    // 11 points lies between size 2 (10) and size 3 (12) and maps up to 3.
    EXPECT_EQ(PointsToHTMLSize(11), 3);
    EXPECT_EQ(PointsToHTMLSize(12), 3);
    EXPECT_EQ(PointsToHTMLSize(1), 1);
    EXPECT_EQ(PointsToHTMLSize(40), 7);
    EXPECT_EQ(ClampHTMLSize(0), 1);
    EXPECT_EQ(ClampHTMLSize(8), 7);
    // AdjustPoints steps in HTML sizes: 12 is size 3, +1 gives 4, which is 14 points; −5 gives −2,
    // clamped to 1, which is 9 points; 36 is already 7 and stays.
    EXPECT_EQ(AdjustPoints(12, 1), 14);
    EXPECT_EQ(AdjustPoints(12, -5), 9);
    EXPECT_EQ(AdjustPoints(36, 2), 36);
    // 10 points is size 2 and 18 is size 5, so the difference is 3, or −3 the other way round.
    EXPECT_EQ(HTMLSizeDifference(10, 18), 3);
    EXPECT_EQ(HTMLSizeDifference(18, 10), -3);
}

TEST(FontManager, FindsFamiliesByNameIgnoringCaseAndSharesFonts) {
    TPlainFontManager manager;
    TFontFamily* times = AddFamily(manager, "Times New Roman");
    TFontFamily* arial = AddFamily(manager, "Arial");
    EXPECT_EQ(times->GetID(), 1);
    EXPECT_EQ(arial->GetID(), 2);
    EXPECT_EQ(manager.GetNextFamilyID(), 3);
    EXPECT_EQ(times->GetManager(), &manager);

    std::u16string upper = Name("ARIAL"), missing = Name("Nowhere");
    EXPECT_EQ(manager.FindFamily(Runes(upper), 0), arial);
    EXPECT_EQ(manager.FindFamily(Runes(missing), 0), nullptr);
    // With 1 as the second argument, a missing name falls back to the default family, here the
    // first one added.
    EXPECT_EQ(manager.FindFamily(Runes(missing), 1), times);  // the default family

    TFont* font = manager.GetFont(2, 12, kBoldFace);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFamily(), arial);
    // The same id, size and face give back the same object; another face makes a second font in
    // the family.
    EXPECT_EQ(manager.GetFont(2, 12, kBoldFace), font);
    EXPECT_NE(manager.GetFont(2, 12, 0), font);
    EXPECT_EQ(arial->CountFonts(), 2);
    EXPECT_EQ(manager.GetFontByName(Runes(upper), 12, kBoldFace), font);
    // Ids out of range and unmapped script ids give the default family.
    EXPECT_EQ(manager.GetFont(0, 10, 0)->GetFamily(), times);
    EXPECT_EQ(manager.GetFont(9, 10, 0)->GetFamily(), times);
    EXPECT_EQ(manager.GetFont(-3, 10, 0)->GetFamily(), times);
    EXPECT_EQ(manager.ResolveFamily(2), 2);

    // GetVariant of the font's own face returns the font itself; another face gives a font of the
    // same family.
    EXPECT_EQ(font->GetVariant(kBoldFace), font);
    TFont* plain = font->GetVariant(0);
    EXPECT_EQ(plain->GetFace(), 0);
    EXPECT_EQ(plain->GetFamily(), arial);
}

TEST(FontManager, SetsTheDefaultFamilyByIdButNotByZero) {
    TPlainFontManager manager;
    AddFamily(manager, "A");
    AddFamily(manager, "B");
    manager.SetDefaultFamily(2);
    EXPECT_EQ(manager.GetDefaultFamily(), 2);
    manager.SetDefaultFamily(0);
    EXPECT_EQ(manager.GetDefaultFamily(), 2);
    manager.SetDefaultFamily(-2);  // a script id whose family was never found: no change
    EXPECT_EQ(manager.GetDefaultFamily(), 2);
}

TEST(Font, TheLastReleaseLeavesTheFamilyAndAFamilyWithoutManagerGoesWithIt) {
    TFontFamily* family;
    TFont* kept;
    {
        TPlainFontManager manager;
        family = AddFamily(manager, "Kept");
        kept = manager.GetFont(1, 12, 0);
        kept->AddReference();
        // A font whose references fall back to zero leaves its family, so only the referenced
        // 12-point font is counted.
        TFont* loose = manager.GetFont(1, 14, 0);
        loose->AddReference();
        loose->RemoveReference();
        EXPECT_EQ(family->CountFonts(), 1);
    }
    // The manager has gone; the family stays for its referenced font.
    EXPECT_EQ(family->GetManager(), nullptr);
    EXPECT_EQ(kept->GetFamily(), family);
    kept->RemoveReference();  // ends the font and its family (the sanitizer sees any leak)
}

TEST(Font, WidthsSumCharacterWidthsWithOneEntryForDoubleByteCharacters) {
    TPlainFontManager manager;
    AddFamily(manager, "Widths");
    // A font measured by hand: each width entry is set through a subclass.
    struct TMeasured : public TFont {
        // Entry i is i mod 7 + 1: 'a' (97) is 7, 'b' 1, 'c' 2, and entry 131 is 6.
        explicit TMeasured(TFontFamily* family) : TFont(family, 12, 0) {
            for (int i = 0; i < 256; ++i)
                fWidths[i] = int16_t(i % 7 + 1);
            fAscent = 10;
            fDescent = 3;
        }
    };
    TMeasured* font = new TMeasured(manager.GetFamily(1));
    const unsigned short text[] = {'a', 'b', 0x82A0, 'c', 0};
    int expected = font->CharWidth('a') + font->CharWidth('b') + font->CharWidth(131) + font->CharWidth('c');
    // A double-byte character takes one width, that of entry 131, not the sum of two entries.
    EXPECT_EQ(font->CharWidth(0x82A0), font->CharWidth(131));
    EXPECT_EQ(font->TextWidth(text, -1), expected);
    EXPECT_EQ(font->TextWidth(text, 2), font->CharWidth('a') + font->CharWidth('b'));
    EXPECT_EQ(font->TextWidth("abc", -1), font->CharWidth('a') + font->CharWidth('b') + font->CharWidth('c'));
    // MeasureText spans from 0 to the text width across, and from minus the ascent to the descent
    // down.
    EXPECT_EQ(font->MeasureText("abc", 3), TRect(0, -10, font->TextWidth("abc", 3), 3));
    EXPECT_EQ(font->MeasureText(nullptr, 3), TRect::kEmpty);
    // 'a' is 7 wide, 'b' 1: a width of 7 takes 'a' only, 8 takes both, 9 takes the third.
    EXPECT_EQ(font->CharsThatFit(text, 7), 1);
    EXPECT_EQ(font->CharsThatFit(text, 8), 2);
    EXPECT_EQ(font->CharsThatFit(text, 9), 3);
    EXPECT_EQ(font->CharsThatFit(text, 1000), 4);
    // The widest is 7, the largest value i mod 7 + 1 can take.
    EXPECT_EQ(font->GetWidest(), 7);
}

TEST(FontManager, DumpsItsFamiliesAndFonts) {
    TFont* held;
    {
        TPlainFontManager manager;
        AddFamily(manager, "Times");
        AddFamily(manager, "Mono");
        // Fonts are dumped in the order made, with their face letters and reference counts; the
        // held bold italic font is the only one with a count of 1.
        held = manager.GetFont(1, 12, kBoldFace | kItalicFace);
        held->AddReference();
        manager.GetFont(1, 10, 0);
        manager.GetFont(1, 14, kUnderlineFace | kShadowFace);
        TOutputStream out(new TMemoryBuffer(64));
        manager.Dump(out);
        auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
        memory->Rewind();
        // A family without fonts still appears, with #fonts=0.
        EXPECT_EQ(std::string(memory->GetData(), size_t(memory->GetLength())),
                  "== Font Manager ==\n"
                  "   next family # = 3\n"
                  "    fam='Times', id=1, fix=0, #fonts=3\n"
                  "      ps=12, style=bi, refcnt=1\n"
                  "      ps=10, style=r, refcnt=0\n"
                  "      ps=14, style=us, refcnt=0\n"
                  "    fam='Mono', id=2, fix=0, #fonts=0\n");
    }
    // The held font outlives the manager until this release.
    held->RemoveReference();
}
