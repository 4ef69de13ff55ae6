/*
 * Tests character and paragraph styles as shared objects that Find hands out once per distinct set
 * of values, so equal values give the same pointer and any differing value gives another. Changes
 * go through ApplyCharChange or ApplyParaChange on a TStyleRefPair, and the tests compare the
 * resulting pointers. The character tests cover toggling bits, the code bit's family switch, link
 * colours and a style leaving its list when its last reference goes. The paragraph tests cover
 * value codes, tab stops and masked changes that merge list data.
 */
#include "editor/model/text/char_style.h"

#include <gtest/gtest.h>

#include "editor/foundation/drawing/color_table.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

// The plain style of the current script's base font (the default style may come from another
// script, the one current when it was first asked for).
TCharStyle* Plain() {
    // A function-local static keeps one counted reference for the whole run, so the returned
    // pointer stays valid and later tests compare against the same listed object.
    static TCountedRef plain(TCharStyle::Find(0, nullptr, nullptr));
    return static_cast<TCharStyle*>(plain.Get());
}

// Only bits, mode and colour are set in the spec; kind tells ApplyCharChange which of them to use.
// The returned reference keeps the new style alive after the pair is gone.
TCountedRef Changed(TCharStyle* from, int32_t kind, int32_t bits, int32_t mode, TColorEntry* colour = nullptr) {
    TStyleRefPair pair(from);
    TFontSpec spec;
    spec.fBits = bits;
    spec.fMode = mode;
    spec.fColor = colour;
    ApplyCharChange(pair, kind, spec);
    return pair.fStyle;
}

}  // namespace

// The pointer lives only as long as ref, so S(Changed(...)) is used within one full expression.
TCharStyle* S(const TCountedRef& ref) { return static_cast<TCharStyle*>(ref.Get()); }

TEST(CharStyles, EqualValuesFindTheSameStyleAndAnotherColourAnother) {
    NeedFonts();
    TCharStyleValues values = Plain()->GetValues();
    EXPECT_EQ(TCharStyle::Find(values), Plain());
    // Any colour other than the plain one makes the values differ, so Find must give another
    // style.
    values.SetColor(TColorTable::GetFixedEntry(3));
    TCountedRef other(TCharStyle::Find(values));
    EXPECT_NE(other.Get(), Plain());
}

TEST(CharStyles, TogglingBoldTwiceGivesThePlainStyleBack) {
    NeedFonts();
    TCountedRef bold(Changed(Plain(), kStyleBitsChange, kBoldStyle, kToggleMode));
    TCharStyle* b = static_cast<TCharStyle*>(bold.Get());
    EXPECT_EQ(b->GetBits(), kBoldStyle);
    EXPECT_EQ(b->GetFont()->GetFace() & kBoldFace, kBoldFace);
    // Toggling again clears the bit, and because equal values find the same style the result is
    // Plain() itself.
    EXPECT_EQ(S(Changed(b, kStyleBitsChange, kBoldStyle, kToggleMode)), Plain());
}

TEST(CharStyles, CodeTakesTheMonospacedFamilyAndLosesItWhenCleared) {
    NeedFonts();
    int16_t fixed = 0;
    // GetFixedFont writes the monospaced family id into fixed; both sides are passed through
    // NormalizeFamily before comparing.
    GetFixedFont(&fixed);
    TCountedRef code(Changed(Plain(), kStyleBitsChange, kCodeStyle, kSetMode));
    TCharStyle* c = static_cast<TCharStyle*>(code.Get());
    EXPECT_EQ(c->GetFont()->GetFamilyID(), NormalizeFamily(fixed));
    TCountedRef back(Changed(c, kStyleBitsChange, kCodeStyle, kClearMode));
    TCharStyle* b = static_cast<TCharStyle*>(back.Get());
    EXPECT_EQ(b->GetBits(), 0);
    // With the code bit cleared, the family goes back to that of a default TFontSpec.
    EXPECT_EQ(b->GetFont()->GetFamilyID(), NormalizeFamily(TFontSpec().fFamily));
}

TEST(CharStyles, TheLinkBitBringsTheLinkColourAndAHandSetColourStays) {
    NeedFonts();
    TCountedRef link(Changed(Plain(), kStyleBitsChange, kLinkStyle, kSetMode));
    TCharStyle* l = static_cast<TCharStyle*>(link.Get());
    EXPECT_EQ(l->GetColor(), TColorTable::GetFixedEntry(1));
    // Clearing the link bit brings back the table's default entry.
    EXPECT_EQ(S(Changed(l, kStyleBitsChange, kLinkStyle, kClearMode))->GetColor(), TColorTable::GetEntry());
    // A colour change on a link run changes nothing.
    TColorEntry* red = TColorTable::FindOrAddColor(TRGBColor(255, 0, 0));
    EXPECT_EQ(S(Changed(l, kColorChange, 0, kSetMode, red)), l);
    // When bits and colour change together, the hand-set red wins over the link colour, and
    // clearing the link later keeps it.
    TCountedRef redLink(Changed(Plain(), kStyleBitsChange | kColorChange, kLinkStyle, kSetMode, red));
    EXPECT_EQ(S(redLink)->GetColor(), red);
    TCountedRef redAgain(Changed(S(redLink), kStyleBitsChange, kLinkStyle, kClearMode));
    EXPECT_EQ(S(redAgain)->GetColor(), red);
}

TEST(CharStyles, AStyleLeavesItsListWithItsLastReference) {
    NeedFonts();
    TCountedRef keep(Plain());
    // keep holds the plain style, so only the new style changes the count.
    int before = TCharStyle::CountListed();
    {
        // Italic with underline is a new style: one more listed entry until the block ends and its
        // last reference drops.
        TCountedRef italic(Changed(Plain(), kStyleBitsChange, kItalicStyle | kUnderlineStyle, kSetMode));
        EXPECT_EQ(TCharStyle::CountListed(), before + 1);
    }
    EXPECT_EQ(TCharStyle::CountListed(), before);
}

TEST(ParaStyles, ValuesByCodeAndEqualValuesShareOneStyle) {
    TParaStyleValues values;
    values.SetValue(kFlag2Value, 1);
    // kFlag2Value sets bit value 2 in fFlags; an unknown code such as 0x20000 reads as -1.
    EXPECT_EQ(values.fFlags, 2);
    EXPECT_EQ(values.GetValue(kFlag2Value), 1);
    EXPECT_EQ(values.GetValue(0x20000), -1);
    values.SetValue(kLeftTabValue, 72);
    values.SetValue(kRightTabValue, 36);
    values.SetValue(kDecimalTabValue, 72);
    // The decimal stop at 72 replaces the left stop there, so there are two stops, ordered by
    // position with 36 first.
    ASSERT_EQ(values.fTabs.Count(), 2);
    EXPECT_EQ(values.fTabs.At(0).position, 36);
    EXPECT_EQ(values.fTabs.At(1).kind, 3);
    values.SetValue(kParaKindValue, 3);
    // Setting the paragraph kind to 3 also changes fFlags, from 2 to 6.
    EXPECT_EQ(values.fFlags, 6);
    TCountedRef a(TParaStyle::Find(values));
    EXPECT_EQ(TParaStyle::Find(values), a.Get());
    TParaStyleValues other = values;
    // Moving a stop makes the values differ, so Find must give a second style.
    other.fTabs.MoveStop(0, 1);
    TCountedRef b(TParaStyle::Find(other));
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(GetDefaultParaStyle()->GetValues().fPointSize, 12);
}

TEST(ParaStyles, ApplyParaChangeTakesTheMaskedValuesAndMergesListData) {
    TStyleRefPair pair(GetDefaultParaStyle());
    TParaStyleValues values;
    values.fAlignment = kCentreAlign;
    values.fLeftIndent = 72;
    // The mask names only alignment, so the left indent of 72 is ignored and stays 0.
    ApplyParaChange(pair, kAlignmentValue, values, nullptr);
    const TParaStyleValues& got = static_cast<TParaStyle*>(pair.GetStyleObject())->GetValues();
    EXPECT_EQ(got.fAlignment, kCentreAlign);
    EXPECT_EQ(got.fLeftIndent, 0);
    SetListData(pair, 0x020104);
    TAttributeBundle from;
    from.SetAttribute(36, 7, 0x0300);
    // The merge takes only the 0x0300 part from the bundle: 0x020104 becomes 0x020304.
    ApplyParaChange(pair, kListDataValue, values, &from);
    EXPECT_EQ(GetListData(pair.GetBundle()), 0x020304);
}
