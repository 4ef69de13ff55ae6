/*
 * Tests TTextBuilder, which appends text, marks and style changes to a TStructureText and gives it
 * up through DetachText. NewBuilder starts each builder with the default character and paragraph
 * styles. ExpectCovered checks what every built text must keep: both run arrays total the text's
 * length, the last character run is the default style with no bundle, and CheckInvariant prints
 * nothing. The cases cover white-space collapsing, run counts, double-byte joining, paragraph
 * attributes, taking back a character, and seeded random sequences checked character by character
 * against a model kept alongside.
 */
#include "editor/model/text/text_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

// The builder gets a new text, which DetachText later hands to a unique_ptr in each test.
std::unique_ptr<TTextBuilder> NewBuilder() {
    TStyleRefPair chars(GetDefaultCharStyle()), para(GetDefaultParaStyle());
    return std::make_unique<TTextBuilder>(new TStructureText(3), chars, para);
}

// The runs cover the characters and the terminator exactly; the terminator is in the
// builder's base style.
void ExpectCovered(const TStructureText& text) {
    // GetLength counts the terminator, so the runs must cover it as well.
    EXPECT_EQ(text.GetCharRuns()->GetTotal(), text.GetLength());
    EXPECT_EQ(text.GetParaRuns()->GetTotal(), text.GetLength());
    const TRunArray* runs = text.GetCharRuns();
    EXPECT_EQ(runs->ValueAt(runs->GetRunCount() - 1), GetDefaultCharStyle());
    EXPECT_EQ(runs->BundleAt(runs->GetRunCount() - 1), nullptr);
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace

TEST(TextBuilder, WhiteSpaceCollapsesUnlessRaw) {
    NeedFonts();
    // Collapsing squeezes a run of spaces, tabs and newlines into one space and drops leading
    // white space; raw text is kept as given; the bell character is dropped even without
    // collapsing. The literal "a\x07" "b" is split so that b is not read as part of the hex
    // escape.
    const struct {
        const char* in;
        int collapse, raw;
        const char* out;
    } cases[] = {{"a  b", 1, 0, "a b"}, {"a  b", 1, 1, "a  b"}, {"  x", 1, 0, "x"}, {"a \t\nb", 1, 0, "a b"},
                 {"a  b", 0, 0, "a  b"}, {"a\x07" "b", 0, 0, "ab"}};
    for (const auto& c : cases) {
        auto builder = NewBuilder();
        builder->SetCollapseWhiteSpace(c.collapse);
        // With length -1 each literal is passed whole.
        builder->AppendText(c.in, -1, c.raw);
        std::unique_ptr<TStructureText> text(builder->DetachText());
        EXPECT_EQ(Chars(*text), U(c.out)) << c.in;
        ExpectCovered(*text);
    }
}

TEST(TextBuilder, ABoldWordGivesThreeRunsAndAnEmptyTextOneOfEach) {
    NeedFonts();
    auto builder = NewBuilder();
    builder->AppendText("plain ", -1, 0);
    builder->AppendText("again ", -1, 0);
    builder->SetStyleBit(kBoldStyle, 1);
    builder->AppendText("bold", -1, 0);
    builder->SetStyleBit(kBoldStyle, 0);
    builder->AppendText(" tail", -1, 0);
    std::unique_ptr<TStructureText> text(builder->DetachText());
    // Plain, bold, plain, and the terminator's run, which merges with the plain tail.
    EXPECT_LE(text->GetCharRuns()->GetRunCount(), 4);
    EXPECT_GE(text->GetCharRuns()->GetRunCount(), 3);
    // "plain again " is twelve characters, offsets 0 to 11, so offset 12 is the first letter of
    // "bold" and 11 the space before it.
    EXPECT_EQ(text->GetCharStyle(12)->GetBits(), kBoldStyle);
    EXPECT_EQ(text->GetCharStyle(11)->GetBits(), 0);
    ExpectCovered(*text);
    // A builder given nothing still yields the terminator alone: length 1 and one run of each
    // kind.
    auto empty = NewBuilder();
    std::unique_ptr<TStructureText> none(empty->DetachText());
    EXPECT_EQ(none->GetCharRuns()->GetRunCount(), 1);
    EXPECT_EQ(none->GetParaRuns()->GetRunCount(), 1);
    EXPECT_EQ(none->GetLength(), 1);
}

TEST(TextBuilder, LeadAndTrailBytesJoinWithinTheGivenLength) {
    NeedFonts();
    // The charset stays Shift-JIS until the setter leaves scope at the end of the test.
    TCharsetSetter japanese(kShiftJISCharset);
    auto builder = NewBuilder();
    // 0x82 0xA0 joins into one character; the last 0x82 has its trail byte past the given length
    // of 4, so it stays a single character, giving three characters plus the terminator.
    builder->AppendText("\x82\xA0x\x82", 4, 0);
    std::unique_ptr<TStructureText> text(builder->DetachText());
    ASSERT_EQ(text->GetLength(), 4);
    EXPECT_EQ(text->GetChar(0), 0x82A0);
    EXPECT_EQ(text->GetChar(1), 'x');
    EXPECT_EQ(text->GetChar(2), 0x82);
}

TEST(TextBuilder, AParagraphsOwnAttributesEndWithIt) {
    NeedFonts();
    auto builder = NewBuilder();
    builder->AppendText("one", -1, 0);
    builder->SetParaAtts(new TAttribute(0, kIntegerKind, 5));
    // Both are set before the first newline, so they belong to the paragraph "one".
    builder->SetListData(0x0104);
    builder->AppendChar('\n');
    builder->AppendText("two", -1, 0);
    builder->AppendChar('\n');
    std::unique_ptr<TStructureText> text(builder->DetachText());
    TStyleRefPair first, second;
    text->GetParaStyleAt(0, first);
    // Offset 5 is the w of "two", in the second paragraph: the list data carries on into it but
    // the paragraph's own attributes do not.
    text->GetParaStyleAt(5, second);
    ASSERT_NE(first.GetBundle(), nullptr);
    EXPECT_NE(first.GetBundle()->GetAttribute(kAttrPARA_ATTS), nullptr);
    ASSERT_NE(second.GetBundle(), nullptr);
    EXPECT_EQ(second.GetBundle()->GetAttribute(kAttrPARA_ATTS), nullptr);
    EXPECT_EQ(second.GetBundle()->GetAttribute(kAttrLISTDATA)->GetLong(), 0x0104);
    ExpectCovered(*text);
}

// A seeded sequence of runs, links, paragraph changes and elements: the runs cover exactly, and
// every character carries the format that was in force when it was appended, its paragraph the
// format in force at its end.
TEST(TextBuilder, SeededSequencesCoverTheirCharactersExactly) {
    // The model keeps each character's style bits and link state as appended, and the alignment of
    // each paragraph as it stood when the paragraph's newline went in.
    NeedFonts();
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 random(seed);
        auto builder = NewBuilder();
        std::vector<int32_t> bits;
        std::vector<bool> linked;
        std::vector<int32_t> alignments;  // per paragraph, by its end
        std::u16string chars;
        std::vector<TElementMark*> marks;
        int32_t current = 0;
        bool link = false;
        int32_t alignment = kLeftAlign;
        for (int step = 0; step < 400; ++step) {
            switch (random() % 6) {
            case 0:
                // Flips one of the lowest three style bits.
                current ^= 1 << (random() % 3);
                builder->SetStyleBits(current);
                break;
            case 1:
                if (link) {
                    builder->ClearLink();
                } else {
                    // Case 1 alternates between setting a new link bundle and clearing the link.
                    TAttributeBundle* href = new TAttributeBundle;
                    href->SetText(kAttrHREF, "page.html", kCopyText);
                    builder->SetLinkBundle(href);
                }
                link = !link;
                break;
            case 2:
                // The alignment is one of 1, 2, 4 or 8.
                alignment = 1 << (random() % 4);
                builder->SetParaValue(kAlignmentValue, alignment);
                break;
            case 3: {
                // The text shows each mark as a '#', so the model records one character with the
                // current format.
                TElementMark* mark = new TElementMark(nullptr);
                builder->AppendMark(mark);
                marks.push_back(mark);
                chars += u'#';
                bits.push_back(current);
                linked.push_back(link);
                break;
            }
            default:
                for (int n = random() % 5 + 1; n > 0; --n) {
                    // About one character in seven is a newline, which closes a paragraph.
                    char16_t c = random() % 7 == 0 ? u'\n' : static_cast<char16_t>('a' + random() % 26);
                    builder->AppendChar(c);
                    chars += c;
                    bits.push_back(current);
                    linked.push_back(link);
                    if (c == u'\n')
                        alignments.push_back(alignment);
                }
            }
        }
        // The last paragraph has no newline and ends with the terminator, so its alignment is
        // recorded here.
        alignments.push_back(alignment);
        std::unique_ptr<TStructureText> text(builder->DetachText());
        ASSERT_EQ(Chars(*text), chars);
        ExpectCovered(*text);
        size_t paragraph = 0;
        // The loop stops before the terminator, whose paragraph is checked after it.
        for (long i = 0; i < text->GetLength() - 1; ++i) {
            TStyleRefPair pair;
            text->GetCharStyleAt(i, pair);
            ASSERT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetBits(), bits[i]) << seed << " at " << i;
            ASSERT_EQ(pair.GetBundle() != nullptr, linked[i]) << seed << " at " << i;
            ASSERT_EQ(text->GetParaStyle(i)->GetValues().fAlignment, alignments[paragraph]) << seed << " at " << i;
            // The index moves on only after the newline is checked, so a newline belongs to the
            // paragraph it ends.
            if (chars[i] == u'\n')
                ++paragraph;
        }
        EXPECT_EQ(text->GetParaStyle(text->GetLength() - 1)->GetValues().fAlignment, alignments.back());
        EXPECT_EQ(text->CountMarks(), static_cast<long>(marks.size()));
        // Each mark must be found again at the position it recorded.
        for (TElementMark* mark : marks)
            EXPECT_EQ(text->GetMarkAt(mark->fPosition), mark);
    }
}

TEST(TextBuilder, TakingBackACharacterOfAWrittenRunKeepsTheRunsOnTheText) {
    NeedFonts();
    auto builder = NewBuilder();
    // The space is appended raw, so it is kept before the bold change.
    builder->AppendText("ab ", -1, 1);
    builder->SetStyleBit(kBoldStyle, 1);
    // RemoveLastChar takes back the space already written in the plain run, and the bold c then
    // lands at offset 2 right after b.
    ASSERT_EQ(builder->RemoveLastChar(), 1);
    builder->AppendText("c", -1, 1);
    std::unique_ptr<TStructureText> text(builder->DetachText());
    ASSERT_EQ(Chars(*text), U("abc"));
    ExpectCovered(*text);
    TStyleRefPair pair;
    text->GetCharStyleAt(1, pair);
    EXPECT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fBits & kBoldStyle, 0);
    text->GetCharStyleAt(2, pair);
    EXPECT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fBits & kBoldStyle, kBoldStyle);
}
