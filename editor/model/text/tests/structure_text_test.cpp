#include "editor/model/text/structure_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/model/text/para_style.h"
#include "editor/model/text/tests/text_test_support.h"

TEST(StructureText, AcceptableCharacters) {
    EXPECT_FALSE(TStructureText::IsAcceptableChar(127));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(160));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(9));
    EXPECT_FALSE(TStructureText::IsAcceptableChar(12));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(0x8140));
    NeedFonts();
    TGapText text("a\x01" "b\x7f\tc", -1);
    TStructureText::RemoveUnacceptableChars(text);
    EXPECT_EQ(Chars(text), U("ab\tc"));
}

TEST(StructureText, KindsBlocksAndCopiesKeepTheirParagraphFormat) {
    NeedFonts();
    TStructureText text(3, "head\nbody\nmore", -1);
    EXPECT_TRUE(text.IsClass(7) && text.IsClass(8) && text.IsClass(3));
    TParaStyleValues heading;
    heading.SetValue(kParaKindValue, kHeading1Kind);
    text.ApplyParaStyleChange(kParaKindValue, 0, 0, heading, nullptr);
    EXPECT_EQ(text.GetParaKindAt(2), kHeading1Kind);
    EXPECT_EQ(text.GetParaKindAt(6), kParagraphKind);
    EXPECT_EQ(text.GetBlockRunEnd(0), 5);
    EXPECT_EQ(text.GetBlockRunEnd(5), text.GetLength());
    int kind = -1;
    EXPECT_EQ(text.GetParaKindRun(0, kind), 5);
    EXPECT_EQ(kind, kHeading1Kind);
    std::unique_ptr<TText> copy(text.CopyRange(0, 3));
    TStructureText* head = static_cast<TStructureText*>(copy.get());
    EXPECT_EQ(Chars(*head), U("hea"));
    EXPECT_EQ(head->GetParaKindAt(head->GetLength() - 1), kHeading1Kind);
    EXPECT_EQ(head->GetBaseSize(), 3);
}

TEST(StructureText, SpaceAfterParagraphsFollowsTheirKinds) {
    NeedFonts();
    TStructureText text(3, "pre one\npre two\nnormal\nlast", -1);
    TParaStyleValues pre;
    pre.SetValue(kParaKindValue, kPreformattedKind);
    text.ApplyParaFormat(0, 12, kParaKindValue, pre, nullptr);
    text.ApplyParaFormat(17, 17, 0, TParaStyleValues(), nullptr);
    text.FixSpaceAfter(1, 17);
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fSpaceAfter, 0);
    EXPECT_EQ(text.GetParaStyle(8)->GetValues().fSpaceAfter, kParagraphSpace);
    EXPECT_EQ(text.GetParaStyle(16)->GetValues().fSpaceAfter, kParagraphSpace);
    EXPECT_EQ(text.FixSpaceAfter(1, 17), 0);
    EXPECT_EQ(text.GetParaStyle(text.GetLength() - 1)->GetValues().fSpaceAfter, 0);
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
