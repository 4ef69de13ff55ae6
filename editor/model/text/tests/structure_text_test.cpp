/*
 * Tests TStructureText paragraph structure. The areas covered are accepted characters, paragraph
 * kinds and their block runs, space after paragraphs, and the fonts heading kinds bring. They also
 * include lists with indents and nesting, and the base size that scales body text. Most tests set
 * a kind through TParaStyleValues with kParaKindValue, then read kinds, styles and list data back
 * at character offsets. Several end with CheckInvariant and require it to print nothing to
 * standard output.
 */
#include "editor/model/text/structure_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/model/fonts/font.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/tests/text_test_support.h"

TEST(StructureText, AcceptableCharacters) {
    // DEL and form feed are rejected. Tab, no-break space 160 and the double-byte 0x8140 are
    // accepted.
    EXPECT_FALSE(TStructureText::IsAcceptableChar(127));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(160));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(9));
    EXPECT_FALSE(TStructureText::IsAcceptableChar(12));
    EXPECT_TRUE(TStructureText::IsAcceptableChar(0x8140));
    NeedFonts();
    // The literal is split after \x01 because a hex escape would otherwise also take in the
    // following b.
    TGapText text("a\x01" "b\x7f\tc", -1);
    TStructureText::RemoveUnacceptableChars(text);
    EXPECT_EQ(Chars(text), U("ab\tc"));
}

TEST(StructureText, KindsBlocksAndCopiesKeepTheirParagraphFormat) {
    NeedFonts();
    // Paragraphs: "head" with its line feed covers 0..5, "body" 5..10, "more" from 10.
    TStructureText text(3, "head\nbody\nmore", -1);
    EXPECT_TRUE(text.IsClass(7) && text.IsClass(8) && text.IsClass(3));
    TParaStyleValues heading;
    heading.SetValue(kParaKindValue, kHeading1Kind);
    text.ApplyParaStyleChange(kParaKindValue, 0, 0, heading, nullptr);
    EXPECT_EQ(text.GetParaKindAt(2), kHeading1Kind);
    EXPECT_EQ(text.GetParaKindAt(6), kParagraphKind);
    // The heading's run ends at 5, while the two body paragraphs form one run to the end of the
    // text.
    EXPECT_EQ(text.GetBlockRunEnd(0), 5);
    EXPECT_EQ(text.GetBlockRunEnd(5), text.GetLength());
    int kind = -1;
    EXPECT_EQ(text.GetParaKindRun(0, kind), 5);
    EXPECT_EQ(kind, kHeading1Kind);
    // A copy of the first three characters keeps the heading kind on its terminator and the base
    // size 3.
    std::unique_ptr<TText> copy(text.CopyRange(0, 3));
    TStructureText* head = static_cast<TStructureText*>(copy.get());
    EXPECT_EQ(Chars(*head), U("hea"));
    EXPECT_EQ(head->GetParaKindAt(head->GetLength() - 1), kHeading1Kind);
    EXPECT_EQ(head->GetBaseSize(), 3);
}

TEST(StructureText, SpaceAfterParagraphsFollowsTheirKinds) {
    NeedFonts();
    // Offsets: "pre one" 0..7, "pre two" 8..15, "normal" 16..22, "last" from 23.
    TStructureText text(3, "pre one\npre two\nnormal\nlast", -1);
    TParaStyleValues pre;
    pre.SetValue(kParaKindValue, kPreformattedKind);
    text.ApplyParaFormat(0, 12, kParaKindValue, pre, nullptr);
    text.ApplyParaFormat(17, 17, 0, TParaStyleValues(), nullptr);
    // Preformatted paragraph 0 is followed by another one and gets 0. Paragraph 8 precedes a
    // normal paragraph and gets kParagraphSpace, as does the normal paragraph at 16.
    text.FixSpaceAfter(1, 17);
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fSpaceAfter, 0);
    EXPECT_EQ(text.GetParaStyle(8)->GetValues().fSpaceAfter, kParagraphSpace);
    EXPECT_EQ(text.GetParaStyle(16)->GetValues().fSpaceAfter, kParagraphSpace);
    // Repeating the pass over the same range returns 0. The last paragraph keeps 0 space after.
    EXPECT_EQ(text.FixSpaceAfter(1, 17), 0);
    EXPECT_EQ(text.GetParaStyle(text.GetLength() - 1)->GetValues().fSpaceAfter, 0);
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

namespace {

TCharStyle* CharStyleAt(const TStructureText& text, long offset) { return text.GetCharStyle(offset); }

// Reads the list data from the bundle of the paragraph style at offset.
int32_t ListDataAt(const TStructureText& text, long offset) {
    TStyleRefPair pair;
    text.GetParaStyleAt(offset, pair);
    return GetListData(pair.GetBundle());
}

}  // namespace

// A heading's characters are bold and large by nature and lose both when it is a paragraph again.
TEST(StructureText, ParagraphKindsBringTheirFonts) {
    NeedFonts();
    TStructureText text(3, "title\nbody", -1);
    TParaStyleValues heading;
    heading.SetValue(kParaKindValue, kHeading1Kind);
    long start = 1, end = 1, before = -1;
    // start and end widen to the whole first paragraph, 0..6, and before is set to 0. The returned
    // text holds the paragraph as it was.
    std::unique_ptr<TText> old(text.SetParagraphFormat(start, end, kParaKindValue, heading, before));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(Chars(*old), U("title\n"));
    // The heading font of H1: 36 points, bold.
    for (long i : {0L, 4L}) {
        // Heading characters get both the bold style bit and a bold 36-point font. Body text at 7
        // stays at 12 points with no bits.
        EXPECT_EQ(CharStyleAt(text, i)->GetBits() & kBoldStyle, kBoldStyle);
        EXPECT_EQ(CharStyleAt(text, i)->GetFont()->GetPointSize(), 36);
        EXPECT_EQ(CharStyleAt(text, i)->GetFont()->GetFace() & kBoldFace, kBoldFace);
    }
    EXPECT_EQ(CharStyleAt(text, 7)->GetFont()->GetPointSize(), 12);
    EXPECT_EQ(CharStyleAt(text, 7)->GetBits(), 0);
    TParaStyleValues normal;
    start = end = 2;
    old.reset(text.SetParagraphFormat(start, end, kParaKindValue, normal, before));
    EXPECT_EQ(text.GetParaKindAt(0), kParagraphKind);
    EXPECT_EQ(CharStyleAt(text, 2)->GetBits(), 0);
    EXPECT_EQ(CharStyleAt(text, 2)->GetFont()->GetPointSize(), 12);
}

TEST(StructureText, ListsIndentsAndNestingLevels) {
    NeedFonts();
    TStructureText text(3, "one\ntwo\nafter", -1);
    TParaStyleValues item;
    item.SetValue(kParaKindValue, kListItemKind);
    TAttribute bulleted(0, kIntegerKind, 1);
    long start = 1, end = 5, before = -1;
    // The range 1..5 reaches into "two", so end widens to 8. Both paragraphs become items indented
    // 36 with list data 1 | 1 << 8.
    std::unique_ptr<TText> old(text.MakeList(start, end, item, &bulleted, before));
    EXPECT_EQ(end, 8);
    for (long i : {0L, 4L}) {
        EXPECT_EQ(text.GetParaKindAt(i), kListItemKind);
        EXPECT_EQ(text.GetParaStyle(i)->GetValues().fLeftIndent, 36);
        EXPECT_EQ(ListDataAt(text, i), 1 | 1 << 8);
    }
    // The first item, followed by another item, gets 0 space after; the second gets
    // kParagraphSpace.
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fSpaceAfter, 0);
    EXPECT_EQ(text.GetParaStyle(4)->GetValues().fSpaceAfter, kParagraphSpace);
    EXPECT_EQ(text.GetParaKindAt(9), kParagraphKind);

    // A nested item takes the next level's bullet; outdenting brings it back.
    text.Indent(5, 5);
    // Indenting item 4 adds 36 to reach 72 and changes its data to 1 | 2 << 8 | 1 << 16. Item 0
    // keeps 1 | 1 << 8.
    EXPECT_EQ(text.GetParaStyle(4)->GetValues().fLeftIndent, 72);
    EXPECT_EQ(ListDataAt(text, 4), 1 | 2 << 8 | 1 << 16);
    EXPECT_EQ(ListDataAt(text, 0), 1 | 1 << 8);
    text.Outdent(5, 5);
    EXPECT_EQ(text.GetParaStyle(4)->GetValues().fLeftIndent, 36);
    EXPECT_EQ(ListDataAt(text, 4), 1 | 1 << 8);
    // An outermost item outside any quote stays as it is.
    text.Outdent(0, 0);
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fLeftIndent, 36);

    // A paragraph moves both its indents, and never below 0.
    text.Indent(9, 9);
    // A plain paragraph gains 36 on both sides. Two outdents from 36 stop at 0.
    EXPECT_EQ(text.GetParaStyle(9)->GetValues().fLeftIndent, 36);
    EXPECT_EQ(text.GetParaStyle(9)->GetValues().fRightIndent, 36);
    text.Outdent(9, 9);
    text.Outdent(9, 9);
    EXPECT_EQ(text.GetParaStyle(9)->GetValues().fLeftIndent, 0);
    EXPECT_EQ(text.GetParaStyle(9)->GetValues().fRightIndent, 0);

    // Numbered items of the same paragraphs: the indent stays, the item kind changes.
    TAttribute numbered(0, kIntegerKind, 4);
    start = end = 0;
    // Making paragraph 0 numbered keeps its indent of 36 and gives list data 4 | 4 << 8. Its space
    // after becomes kParagraphSpace while item 4 keeps its bulleted data.
    old.reset(text.MakeList(start, end, item, &numbered, before));
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fLeftIndent, 36);
    EXPECT_EQ(ListDataAt(text, 0), 4 | 4 << 8);
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fSpaceAfter, kParagraphSpace);
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(StructureText, ABaseSizeMovesBodyTextAndLeavesHeadings) {
    NeedFonts();
    TStructureText text(3, "head\nbody\nmore", -1);
    TParaStyleValues heading;
    heading.SetValue(kParaKindValue, kHeading1Kind);
    long start = 0, end = 0, before = 0;
    std::unique_ptr<TText> old(text.SetParagraphFormat(start, end, kParaKindValue, heading, before));
    TRunArray* saved = nullptr;
    // The old character runs come back through saved, and the test takes ownership of them. They
    // cover the text without its terminator, and body text at 6 was 12 points.
    text.SaveRunsAndSetBaseSize(4, &saved);
    std::unique_ptr<TRunArray> runs(saved);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetTotal(), text.GetLength() - 1);
    EXPECT_EQ(static_cast<TCharStyle*>(saved->GetRunAt(6, nullptr, nullptr, nullptr, nullptr, nullptr))
                  ->GetFont()
                  ->GetPointSize(),
              12);
    EXPECT_EQ(text.GetBaseSize(), 4);
    // Base size 4 sets body text at 6 and 12 to 14 points but leaves the heading at 36. Returning
    // to 3 restores 12.
    EXPECT_EQ(CharStyleAt(text, 1)->GetFont()->GetPointSize(), 36);
    EXPECT_EQ(CharStyleAt(text, 6)->GetFont()->GetPointSize(), 14);
    EXPECT_EQ(CharStyleAt(text, 12)->GetFont()->GetPointSize(), 14);
    text.SetBaseSize(3);
    EXPECT_EQ(CharStyleAt(text, 6)->GetFont()->GetPointSize(), 12);
}
