// Long seeded sequences of edits on a styled text, each checked against a model of its
// characters, their style bits and their paragraphs' alignment written from the rules of
// typing, deleting, restyling and pasting, not from the runs.
#include "editor/model/text/styled_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/model/text/para_style.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

struct TModelChar {
    char16_t ch;
    int32_t bits;
    int32_t alignment;
};

class TModel {
public:
    TModel() : fChars{{0, 0, kLeftAlign}} {}

    long Length() const { return static_cast<long>(fChars.size()); }
    bool IsSep(long i) const { return fChars[i].ch == 0 || fChars[i].ch == '\n'; }
    bool ParaStart(long i) const { return i == 0 || IsSep(i - 1); }
    long ParagraphStart(long i) const {
        while (i > 0 && !IsSep(i - 1))
            --i;
        return i;
    }
    long ParagraphEnd(long i) const {
        while (i < Length() && !IsSep(i))
            ++i;
        return std::min(i + 1, Length());
    }
    void Align(long from, long start) {
        for (long i = start, end = ParagraphEnd(start); i < end; ++i)
            fChars[i].alignment = fChars[from].alignment;
    }

    // Typing or replacing start .. end by plain characters.
    void Replace(long start, long end, const std::u16string& text) {
        long n = static_cast<long>(text.size());
        int32_t replacedBits = fChars[start].bits;
        int32_t nextAlignment = fChars[end].alignment;
        if (start < end) {
            bool runStart = start == 0 || fChars[start - 1].bits != fChars[start].bits;
            fChars.erase(fChars.begin() + start, fChars.begin() + end);
            // Judged on the changed text, whose character at start is the first one inserted.
            bool emptyParagraph = start > 0 && IsSep(start - 1) && (n > 0 ? text[0] == '\n' : IsSep(start));
            if (runStart || emptyParagraph)
                fStyleToUse = {start, replacedBits};
            else
                fStyleToUse.reset();
        }
        if (n > 0) {
            int32_t bits = fStyleToUse && fStyleToUse->first == start ? fStyleToUse->second
                           : ParaStart(start)                           ? fChars[start].bits
                                                                        : fChars[start - 1].bits;
            int32_t alignment = start == end ? fChars[start].alignment : nextAlignment;
            for (long i = 0; i < n; ++i)
                fChars.insert(fChars.begin() + start + i, TModelChar{text[i], bits, alignment});
            fStyleToUse.reset();
        }
        if (start < end) {
            long paragraph = ParagraphStart(start);
            if (paragraph < start)
                Align(paragraph, start);
        }
        if (n == 1 && text[0] == '\n')
            fStyleToUse = {start + 1, fChars[start].bits};
    }

    void ToggleBits(long start, long end, int32_t bits) {
        if (start < end) {
            for (long i = start; i < end; ++i)
                fChars[i].bits ^= bits;
            return;
        }
        int32_t from = fStyleToUse && fStyleToUse->first == start ? fStyleToUse->second
                       : start > 0 && !IsSep(start - 1)             ? fChars[start - 1].bits
                                                                    : fChars[start].bits;
        fStyleToUse = {start, from ^ bits};
    }

    void SetAlignment(long start, long end, int32_t alignment) {
        long s = ParagraphStart(start);
        long e = start == end ? ParagraphEnd(start) : IsSep(end - 1) ? end : ParagraphEnd(end);
        for (long i = s; i < e; ++i)
            fChars[i].alignment = alignment;
    }

    void Paste(long start, long end, const std::vector<TModelChar>& source) {
        fChars.erase(fChars.begin() + start, fChars.begin() + end);
        fChars.insert(fChars.begin() + start, source.begin(), source.end());
        fStyleToUse.reset();
        long last = std::min<long>(start + static_cast<long>(source.size()), Length() - 1);
        long first = ParagraphStart(start);
        if (ParagraphStart(last) == first) {
            Align(first, first);
        } else {
            Align(first, start);
            Align(ParagraphStart(last), last);
        }
    }

    std::vector<TModelChar> fChars;
    std::optional<std::pair<long, int32_t>> fStyleToUse;
};

int32_t BitsAt(const TStyledText& text, long i) { return text.GetCharStyle(i)->GetBits(); }

// The text against the model, its runs merged, its invariant checks silent.
::testing::AssertionResult Agrees(const TStyledText& text, const TModel& model) {
    if (text.GetLength() != model.Length())
        return ::testing::AssertionFailure() << "length " << text.GetLength() << " != " << model.Length();
    for (long i = 0; i < model.Length(); ++i) {
        const TModelChar& m = model.fChars[i];
        if (text.GetChar(i) != m.ch)
            return ::testing::AssertionFailure() << "character at " << i;
        if (BitsAt(text, i) != m.bits)
            return ::testing::AssertionFailure() << "bits at " << i << ": " << BitsAt(text, i) << " != " << m.bits;
        if (text.GetParaStyle(i)->GetValues().fAlignment != m.alignment)
            return ::testing::AssertionFailure() << "alignment at " << i;
    }
    for (TRunArray* runs : {static_cast<TRunArray*>(text.GetCharRuns()), text.GetParaRuns()})
        for (long i = 1; i < runs->GetRunCount(); ++i)
            if (runs->ValueAt(i) == runs->ValueAt(i - 1) && runs->BundleAt(i) == runs->BundleAt(i - 1))
                return ::testing::AssertionFailure() << "runs " << i - 1 << " and " << i << " are equal and not merged";
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    std::string printed = ::testing::internal::GetCapturedStdout();
    if (!printed.empty())
        return ::testing::AssertionFailure() << printed;
    return ::testing::AssertionSuccess();
}

TFontSpec Toggle(int32_t bits) {
    TFontSpec spec;
    spec.fBits = bits;
    spec.fMode = kToggleMode;
    return spec;
}

}  // namespace

TEST(StyledTextModel, SeededEditsAgreeWithTheModel) {
    NeedFonts();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        TStyledText text(0, nullptr);
        TModel model;
        for (int step = 0; step < 1500; ++step) {
            long length = text.GetLength();
            long start = random() % length;
            long end = random() % 4 == 0 ? start : start + random() % std::min(length - start, 12L);
            int op = random() % 10;
            if (op < 5) {
                std::u16string insert;
                for (int n = random() % 3 + (start == end); n > 0; --n)
                    insert += random() % 6 == 0 ? u'\n' : static_cast<char16_t>('a' + random() % 26);
                if (random() % 5 == 0)
                    insert = u"\n";
                text.Replace(start, end, Runes(insert), static_cast<long>(insert.size()));
                model.Replace(start, end, insert);
            } else if (op < 7) {
                int32_t bits = random() % 2 ? kBoldStyle : kItalicStyle;
                text.ApplyCharStyleChange(kStyleBitsChange, start, end, Toggle(bits), nullptr);
                model.ToggleBits(start, end, bits);
            } else if (op < 8) {
                TParaStyleValues values;
                values.fAlignment = 1 << (random() % 4);
                text.ApplyParaStyleChange(kAlignmentValue, start, end, values, nullptr);
                model.SetAlignment(start, end, values.fAlignment);
            } else if (op < 9 && length > 1) {
                long from = random() % (length - 1);
                long to = from + 1 + random() % std::min(length - 1 - from, 10L);
                std::unique_ptr<TText> copy(text.CopyRange(from, to));
                std::vector<TModelChar> source(model.fChars.begin() + from, model.fChars.begin() + to);
                text.ReplaceWithText(copy.get(), start, end);
                model.Paste(start, end, source);
            } else {
                text.Replace(start, end, nullptr, 0);
                model.Replace(start, end, u"");
            }
            ASSERT_TRUE(Agrees(text, model)) << "seed " << seed << " step " << step << " op " << op << " at "
                                             << start << ".." << end;
        }
    }
}

TEST(StyledText, TypingTakesTheStyleBeforeOrAtAParagraphStartTheStyleAfter) {
    NeedFonts();
    TStyledText text("ab\ncd", -1, nullptr);
    text.ApplyCharStyleChange(kStyleBitsChange, 3, 4, Toggle(kBoldStyle), nullptr);
    text.Replace(3, 3, Runes(U("x")), 1);
    EXPECT_EQ(BitsAt(text, 3), kBoldStyle);
    text.Replace(5, 5, Runes(U("y")), 1);
    EXPECT_EQ(BitsAt(text, 5), kBoldStyle);
    // Bold at a caret, then Enter after bold text: both carry the bold on.
    text.ApplyCharStyleChange(kStyleBitsChange, 1, 1, Toggle(kItalicStyle), nullptr);
    text.Replace(1, 1, Runes(U("z")), 1);
    EXPECT_EQ(BitsAt(text, 1), kItalicStyle);
    text.Replace(7, 7, Runes(U("\n")), 1);
    text.Replace(8, 8, Runes(U("w")), 1);
    EXPECT_EQ(Chars(text), U("azb\nxcy\nwd"));
    EXPECT_EQ(BitsAt(text, 8), kBoldStyle);
    TCharStyleInfo info;
    text.GetCharStyleInfo(0, text.GetLength() - 1, info);
    EXPECT_EQ(info.bitsEverywhere & kBoldStyle, 0);
    EXPECT_EQ(info.bitsNowhere & kBoldStyle, 0);
    EXPECT_FALSE(text.IsPlain());
}

TEST(StyledText, JoiningParagraphsKeepsTheFirstParagraphsAlignment) {
    NeedFonts();
    TStyledText text("one\ntwo", -1, nullptr);
    TParaStyleValues values;
    values.fAlignment = kRightAlign;
    text.ApplyParaStyleChange(kAlignmentValue, 5, 5, values, nullptr);
    EXPECT_EQ(text.GetParaStyle(6)->GetValues().fAlignment, kRightAlign);
    EXPECT_EQ(text.GetParaStyle(1)->GetValues().fAlignment, kLeftAlign);
    text.DeleteRange(3, 4);
    EXPECT_EQ(Chars(text), U("onetwo"));
    EXPECT_EQ(text.GetParaStyle(5)->GetValues().fAlignment, kLeftAlign);
    EXPECT_EQ(text.GetParaRuns()->GetRunCount(), 1);
}
