/*
 * Tests how texts move between charsets. RescriptText converts a text's characters, and those of
 * the fields and tables embedded in it, to the current charset: it keeps them, turns two-byte
 * characters into 160, or drops bytes the new script cannot hold. RemapFonts moves each run's font
 * to the matching slot of the current script. TCharsetSetter sets the current charset for one
 * scope, so each text is built under one setter and converted under another. TJapanesePage builds
 * a page with a field and a table embedded through marks, and TKindText lets SyncCharsetToFocus be
 * checked for each element kind.
 */
#include "editor/model/fonts/rescript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/model/elements/table.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

// The pair is static so it is not destroyed when the function returns the values reached through
// it; each call reuses the same pair.
const TCharStyleValues& ValuesAt(const TText& text, long offset) {
    static TStyleRefPair pair;
    text.GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
}

void SetSlotFont(TText& text, int16_t id, int16_t size, long start, long end) {
    // Stores both the slot id and the font GetFont gives for that id at the given size over the
    // range.
    text.SetFontID(id, GetFont(id, size, 0), start, end);
}

}  // namespace

TEST(Rescript, CharactersTheNewScriptCannotHoldAreReplacedOrDropped) {
    NeedFonts();
    std::unique_ptr<TGapText> japanese;
    {
        TCharsetSetter setter(kShiftJISCharset);
        // Built under Shift_JIS, each byte pair joins into one unit, so the text has four units,
        // as the first expectation shows.
        japanese = std::make_unique<TGapText>("a\x93\xfa\x96{b", -1);
    }
    TCharsetSetter latin(kLatinCharset);
    // With 1 the two-byte units pass through unchanged under Latin; with 0 each becomes 160.
    RescriptText(japanese.get(), 1);
    EXPECT_EQ(Chars(*japanese), (std::u16string{u'a', 0x93FA, 0x967B, u'b'}));
    RescriptText(japanese.get(), 0);
    EXPECT_EQ(Chars(*japanese), (std::u16string{u'a', 160, 160, u'b'}));

    TGapText western("a\xe9 b\xfc", -1);
    TCharsetSetter korean(kEUCKRCharset);
    // Bytes the Korean script cannot hold are dropped rather than replaced, so five bytes shrink
    // to "a b".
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
        // Before the move the untouched body run has family -3.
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
    // Only fonts change; the characters are kept.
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
            // The text and its font are set up under Latin, then remapped under the row's charset.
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

namespace {

// A table of two rows and one column whose second row's cell spans the first too, and a
// caption: every text a table shows.
class TTwoCellTable : public THTMLElement, public MTableGrid {
public:
    // The table takes ownership of both elements and deletes them in its destructor.
    TTwoCellTable(THTMLElement* cell, THTMLElement* caption) : fCell(cell), fCaption(caption) {}
    ~TTwoCellTable() override {
        delete fCell;
        delete fCaption;
    }
    // The same cell answers for every row and column, so both rows reach one text.
    THTMLElement* GetCellText(int32_t, int32_t) override { return fCell; }
    int32_t GetRowCount() override { return 2; }
    int32_t GetColumnCount() override { return 1; }
    THTMLElement* GetCaptionText() override { return fCaption; }
    // Copying, range and layout members are stubs that return null, zero or nothing; only the grid
    // and caption members matter to rescripting.
    THTMLElement* Clone() const override { return nullptr; }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return nullptr; }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    TElementKind GetKind() const override { return ElementKind("tabl"); }
    void PointToRange(const TPoint&, TRangeSpecifier&) override {}
    void RangeToRect(const TRangeSpecifier&, TRect&) override {}
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
    int32_t GetLength() const override { return 1; }
    void CalcSize(TPoint&) override {}
    void WriteTagStart(THTMLWriter&) override {}

private:
    THTMLElement* fCell;
    THTMLElement* fCaption;
};

// A Japanese page "a#b#" whose first "#" is a text field (a manager of a text) and the second a
// table, every text holding the Japanese characters U+65E5 U+672C.
struct TJapanesePage {
    // Everything is built under Shift_JIS so each byte pair becomes one unit; the setter ends with
    // the constructor, leaving the charset as it was.
    TJapanesePage() {
        NeedFonts();
        TCharsetSetter japanese(kShiftJISCharset);
        // The units are pair, '#', pair, '#', so offsets 1 and 3 are the two '#' that Embed marks.
        text = std::make_unique<TStructureText>(3, "\x93\xfa#\x96{#", -1);
        field = std::make_unique<TBodyElement>(new TStructureText(3, "\x93\xfa\x96{", -1));
        cell = new TBodyElement(new TStructureText(3, "c\x93\xfa", -1));
        caption = new TBodyElement(new TStructureText(3, "\x96{d", -1));
        // release hands the body element to the manager, so the unique_ptr no longer deletes it;
        // cell and caption are deleted by the table.
        fieldManager = std::make_unique<TManagerElement>(field.release(), 0);
        tableManager = std::make_unique<TManagerElement>(new TTwoCellTable(cell, caption), 0);
        Embed(1, fieldManager.get());
        Embed(3, tableManager.get());
        // Read back from the manager after it takes the field, so the test reaches the text the
        // manager actually holds.
        fieldText = static_cast<TTextElement*>(fieldManager->GetSubTree());
    }
    void Embed(long at, THTMLElement* element) {
        // Each mark is allocated here and handed to the text's mark list, placing the element at
        // offset at.
        auto* mark = new TElementMark(static_cast<TGraphicElement*>(element));
        mark->fPosition = at;
        text->GetMarkList()->Add(mark);
    }
    std::unique_ptr<TStructureText> text;
    std::unique_ptr<TBodyElement> field;
    TBodyElement* cell;
    TBodyElement* caption;
    std::unique_ptr<TManagerElement> fieldManager;
    std::unique_ptr<TManagerElement> tableManager;
    TTextElement* fieldText;
};

}  // namespace

// A text moved to another charset takes the texts of its embedded fields and tables with it.
TEST(Rescript, EmbeddedFieldsAndTablesAreRescriptedWithTheirText) {
    TJapanesePage page;
    TCharsetSetter latin(kLatinCharset);
    RescriptText(page.text.get(), 0);
    // The '#' placeholders stay; only the two-byte units become 160, in the page and in every
    // embedded text.
    EXPECT_EQ(Chars(*page.text), (std::u16string{160, u'#', 160, u'#'}));
    EXPECT_EQ(Chars(*page.fieldText->GetText()), (std::u16string{160, 160}));
    EXPECT_EQ(Chars(*page.cell->GetText()), (std::u16string{u'c', 160}));
    EXPECT_EQ(Chars(*page.caption->GetText()), (std::u16string{160, u'd'}));
    for (TTextElement* element :
         {page.fieldText, static_cast<TTextElement*>(page.cell), static_cast<TTextElement*>(page.caption)})
        EXPECT_EQ(element->GetCharset(), kLatinCharset);
    // The embedded texts' fonts follow their slots into the Roman script.
    EXPECT_EQ(ValuesAt(*page.cell->GetText(), 0).fFamily, GetScriptFontID3());
}

// With the same script nothing changes in the characters; the embedded texts still take the
// charset.
TEST(Rescript, TheSameScriptKeepsTheCharacters) {
    TJapanesePage page;
    TCharsetSetter other(kShiftJISCharset);
    // The field is moved to another charset first, so the rescript must set it back to the current
    // one even though no characters change.
    page.fieldText->SetCharset(kEUCJPCharset);
    RescriptText(page.text.get(), 1);
    EXPECT_EQ(Chars(*page.fieldText->GetText()), (std::u16string{0x93FA, 0x967B}));
    EXPECT_EQ(page.fieldText->GetCharset(), kShiftJISCharset);
}

TEST(Rescript, AnElementBroughtInTakesTheCharsetItIsInsertedInto) {
    TJapanesePage page;
    TCharsetSetter japanese(kShiftJISCharset);
    // Converts the table's texts to the Latin charset passed in while the current charset stays
    // Shift_JIS, as the next check shows.
    RescriptInserted(page.tableManager.get(), kLatinCharset);
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    EXPECT_EQ(Chars(*page.cell->GetText()), (std::u16string{u'c', 160}));
    EXPECT_EQ(page.cell->GetCharset(), kLatinCharset);
    // Works on a text element directly as well as on a manager.
    RescriptInserted(page.fieldText, kLatinCharset);
    EXPECT_EQ(Chars(*page.fieldText->GetText()), (std::u16string{160, 160}));
}

namespace {

class TKindText : public TBodyElement {
public:
    // A one-character body element whose kind is fixed at construction, so SyncCharsetToFocus can
    // be fed any kind.
    explicit TKindText(TElementKind kind) : TBodyElement(new TStructureText(3, "x", -1)), fKind(kind) {}
    TElementKind GetKind() const override { return fKind; }

private:
    TElementKind fKind;
};

}  // namespace

// The focused text's charset becomes current; a form field's only when the flag asks.
TEST(Rescript, TheFocusedTextsCharsetBecomesCurrent) {
    NeedFonts();
    const struct {
        TElementKind kind;
        int flag;
        bool synced;
    } cases[] = {{ElementKind("body"), 0, true},  {ElementKind("cell"), 0, true},
                 {ElementKind("hsrc"), 0, true},  {ElementKind("text"), 0, true},
                 {ElementKind("txtf"), 0, false}, {ElementKind("txtf"), 1, true},
                 {ElementKind("txta"), 0, false}, {ElementKind("body"), 1, true}};
    for (const auto& c : cases) {
        TKindText element(c.kind);
        element.SetCharset(kEUCKRCharset);
        // Set after the element's charset and ended with each pass, so every case starts from
        // Latin.
        TCharsetSetter latin(kLatinCharset);
        SyncCharsetToFocus(&element, c.flag);
        EXPECT_EQ(GetCurrentCharset(), c.synced ? kEUCKRCharset : kLatinCharset) << c.kind << " " << c.flag;
    }
    TCharsetSetter latin(kLatinCharset);
    // A null focus leaves the current charset untouched.
    SyncCharsetToFocus(nullptr, 1);
    EXPECT_EQ(GetCurrentCharset(), kLatinCharset);
}
