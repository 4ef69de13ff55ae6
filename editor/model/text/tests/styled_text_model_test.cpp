// Long seeded sequences of edits on styled and structure texts, each checked against a model
// of their characters, style bits, paragraph formats and embedded elements written from the
// rules of typing, deleting, restyling and pasting, not from the runs or the marks.
#include "editor/model/text/styled_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/model/fonts/font.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/tests/text_test_support.h"

namespace {

// The model keeps the target of a character's link in the bits above kLinkShift, which travel
// with its style.
constexpr int kLinkShift = 20;

// The paragraph format the model keeps for each character. Equality compares all five fields,
// which are the ones Agrees reads back from the text.
struct TModelPara {
    int32_t alignment = kLeftAlign;
    int32_t kind = kParagraphKind;
    int32_t leftIndent = 0;
    int32_t rightIndent = 0;
    int32_t level = 0;  // of a list item
    bool operator==(const TModelPara&) const = default;
};

// bits holds the style bits, and above kLinkShift the id of the link target.
struct TModelChar {
    char16_t ch;
    int32_t bits;
    TModelPara para;
    int element = 0;  // the embedded element a "#" stands for, 0 for none
};

// Keeps one entry per character of the text, including its final terminator. Each method mirrors
// one kind of edit on the text, and fStyleToUse stands for the style waiting at a caret for the
// next typed character.
class TModel {
public:
    // A single terminator (ch 0), matching an empty text of length 1.
    TModel() : fChars{{0, 0, {}}} {}

    long Length() const { return static_cast<long>(fChars.size()); }
    // A paragraph ends at either '\n' or the terminator.
    bool IsSep(long i) const { return fChars[i].ch == 0 || fChars[i].ch == '\n'; }
    bool ParaStart(long i) const { return i == 0 || IsSep(i - 1); }
    long ParagraphStart(long i) const {
        while (i > 0 && !IsSep(i - 1))
            --i;
        return i;
    }
    // Returns one past the separator, clamped to Length(). For "ab\ncd" plus the terminator:
    // ParagraphEnd(0) is 3 and ParagraphEnd(4) is 6.
    long ParagraphEnd(long i) const {
        while (i < Length() && !IsSep(i))
            ++i;
        return std::min(i + 1, Length());
    }
    // Copies the format of character from over the paragraph from start to its end.
    void Align(long from, long start) {
        for (long i = start, end = ParagraphEnd(start); i < end; ++i)
            fChars[i].para = fChars[from].para;
    }

    // Typing or replacing start .. end by plain characters.
    void Replace(long start, long end, const std::u16string& text) {
        long n = static_cast<long>(text.size());
        // Both are read before the erase: the bits of the first replaced character, and the format
        // of the first character after the range.
        int32_t replacedBits = fChars[start].bits;
        TModelPara nextPara = fChars[end].para;
        if (start < end) {
            // If the deleted range began a run of bits, its style is held at start for text typed
            // there.
            bool runStart = start == 0 || fChars[start - 1].bits != fChars[start].bits;
            fChars.erase(fChars.begin() + start, fChars.begin() + end);
            // Judged on the changed text, whose character at start is the first one inserted.
            bool emptyParagraph = start > 0 && IsSep(start - 1) && (n > 0 ? text[0] == '\n' : IsSep(start));
            // Otherwise any older pending style is dropped.
            if (runStart || emptyParagraph)
                fStyleToUse = {start, replacedBits};
            else
                fStyleToUse.reset();
        }
        if (n > 0) {
            // Choice order: a pending style at start; at a paragraph start, the bits of the
            // character at start; elsewhere, the bits of the character before. For example, "x"
            // typed at 3 in "ab\ncd" with a bold 'c' comes out bold.
            int32_t bits = fStyleToUse && fStyleToUse->first == start ? fStyleToUse->second
                           : ParaStart(start)                           ? fChars[start].bits
                                                                        : fChars[start - 1].bits;
            // At a caret, the new characters take the format at start. A replacement takes the
            // format that followed the range.
            TModelPara para = start == end ? fChars[start].para : nextPara;
            for (long i = 0; i < n; ++i)
                fChars.insert(fChars.begin() + start + i, TModelChar{text[i], bits, para});
            fStyleToUse.reset();
        }
        // A replacement that crossed a separator leaves one joined paragraph, which takes the
        // format of its first character. Deleting the break of "one\ntwo" therefore keeps the
        // first line's alignment.
        if (start < end) {
            long paragraph = ParagraphStart(start);
            if (paragraph < start)
                Align(paragraph, start);
        }
        // After Enter, the next character typed after the break takes the break's own bits, so
        // bold carries into the new paragraph.
        if (n == 1 && text[0] == '\n')
            fStyleToUse = {start + 1, fChars[start].bits};
    }

    // Mode 0 toggles, 1 sets, 2 clears the bits.
    static int32_t Changed(int32_t old, int32_t bits, int mode) {
        // For example, bold|italic with bits bold in mode 2 gives italic.
        return mode == 0 ? old ^ bits : mode == 1 ? old | bits : old & ~bits;
    }
    // In a structure text clearing leaves the bit a paragraph's kind gives it: bold in headings,
    // italic in addresses.
    int32_t Kept(long i, int mode) const {
        int32_t kind = fChars[i].para.kind;
        // Only a clear in a structure text keeps bits. Kinds 3 through 8 keep bold, and the
        // address kind keeps italic.
        if (!fKindsKeepTheirBits || mode != 2)
            return 0;
        return kind >= 3 && kind <= 8 ? kBoldStyle : kind == kAddressKind ? kItalicStyle : 0;
    }
    void ChangeBits(long start, long end, int32_t bits, int mode) {
        // A range changes each character in it. A caret only updates the pending style.
        if (start < end) {
            for (long i = start; i < end; ++i)
                fChars[i].bits = Changed(fChars[i].bits, bits & ~Kept(i, mode), mode);
            return;
        }
        bits &= ~Kept(start, mode);
        // The base bits at a caret: the pending style there, else the character before it in the
        // same paragraph, else the character at start.
        int32_t from = fStyleToUse && fStyleToUse->first == start ? fStyleToUse->second
                       : start > 0 && !IsSep(start - 1)             ? fChars[start - 1].bits
                                                                    : fChars[start].bits;
        fStyleToUse = {start, Changed(from, bits, mode)};
    }

    // Whole paragraphs from the one holding start to the one holding end (end itself when it
    // follows a separator).
    template <class F>
    void ChangeParagraphs(long start, long end, F change) {
        long s = ParagraphStart(start);
        // For "ab\ncd", the range 0..3 ends right after the break, so only the first paragraph
        // changes.
        long e = start == end ? ParagraphEnd(start) : IsSep(end - 1) ? end : ParagraphEnd(end);
        for (long i = s; i < e; ++i)
            change(fChars[i].para);
    }

    // Copied characters keep their bits and formats. The edge paragraphs are then realigned, and
    // any pending style is dropped.
    void Paste(long start, long end, const std::vector<TModelChar>& source) {
        fChars.erase(fChars.begin() + start, fChars.begin() + end);
        fChars.insert(fChars.begin() + start, source.begin(), source.end());
        fStyleToUse.reset();
        long last = std::min(start + static_cast<long>(source.size()), Length() - 1);
        long first = ParagraphStart(start);
        // Inside one paragraph, the whole paragraph takes its first format. Otherwise the pasted
        // part of the first paragraph takes the receiving format, and the text after the last
        // pasted break takes that paragraph's format.
        if (ParagraphStart(last) == first) {
            Align(first, first);
        } else {
            Align(first, start);
            Align(ParagraphStart(last), last);
        }
    }

    // Pasting structure text that holds paragraph breaks into a structure text: a paragraph
    // break goes before it when its first paragraph would join one of another kind, after it
    // when its last one would; a break before takes the own face of the receiving kind.
    void PasteParagraphs(long s, long e, std::vector<TModelChar> src) {
        long length = Length();
        // kE is the kind of the paragraph holding the end. kS is the kind at the start, or kE at a
        // caret or at offset 0.
        int32_t kE = fChars[e].para.kind;
        int32_t kS = s == 0 || s == e ? kE : fChars[s].para.kind;
        bool atStart = s > 0 && IsSep(s - 1);
        bool whole = s == 0 && e >= length - 1;
        bool sepEnd = src.back().ch == '\n';
        // The first pasted paragraph may merge if it has the receiving kind or lands at a
        // paragraph start. The last may merge if it has the kind at the end or the source ends
        // with a break.
        bool joinFirst = s == 0 || src.front().para.kind == kS || atStart;
        bool joinLast = src.back().para.kind == kE || sepEnd;
        // A paste of the whole text, or one that merges at both edges, gets no extra breaks.
        if (!whole && !(joinFirst && joinLast)) {
            if (!joinFirst) {
                TModelChar lf = src.front();
                lf.ch = '\n';
                lf.element = 0;
                bool heading = kS >= 3 && kS <= 8;
                // The added leading break takes bold for heading kinds, italic for the address
                // kind, and otherwise drops both.
                lf.bits = heading              ? lf.bits | kBoldStyle
                          : kS == kAddressKind ? lf.bits | kItalicStyle
                                               : lf.bits & ~(kBoldStyle | kItalicStyle);
                src.insert(src.begin(), lf);
            }
            if (!joinLast) {
                TModelChar lf = src.back();
                lf.ch = '\n';
                lf.element = 0;
                src.push_back(lf);
            }
            sepEnd = src.back().ch == '\n';
        }
        // If the paste begins a paragraph and ends without a break, its last paragraph merges into
        // the receiving one and takes the format at e.
        if ((s == 0 || atStart) && !sepEnd && !whole)
            for (long i = static_cast<long>(src.size()) - 1; i >= 0 && src[i].ch != '\n'; --i)
                src[i].para = fChars[e].para;
        Paste(s, e, src);
        // If the paste reached the terminator, the terminator and its paragraph take the last
        // pasted character's bits and format.
        if (e >= length - 1) {
            fChars.back().bits = src.back().bits;
            for (long i = ParagraphStart(Length() - 1); i < Length(); ++i)
                fChars[i].para = src.back().para;
        }
    }

    // A link to target over start .. end (at a caret, for the next character typed there).
    void Link(long start, long end, int target) {
        auto linked = [&](int32_t bits) {
            // Keeps the bits below kLinkShift, adds the link bit and writes the target above,
            // replacing any earlier target. Target 3 gives the low bits | kLinkStyle | 3 << 20.
            return (bits & ((1 << kLinkShift) - 1)) | kLinkStyle | target << kLinkShift;
        };
        if (start < end) {
            for (long i = start; i < end; ++i)
                fChars[i].bits = linked(fChars[i].bits);
            return;
        }
        // A zero-bit toggle at a caret only sets the pending style, and the link is then added to
        // it.
        ChangeBits(start, end, 0, 0);
        fStyleToUse->second = linked(fStyleToUse->second);
    }
    // A page moved from one place to another: links to it and to its anchors follow it.
    void MoveLinks(int from, int to) {
        for (TModelChar& c : fChars) {
            int target = c.bits >> kLinkShift;
            // In LinkTarget, ids 1 and 2 are pages and 3 and 4 their anchors, so from + 2 is
            // from's anchor. Moving 1 to 2 therefore turns 3 into 4.
            if (target == from || target == from + 2)
                c.bits = (c.bits & ((1 << kLinkShift) - 1)) | (target == from ? to : to + 2) << kLinkShift;
        }
    }

    std::vector<TModelChar> fChars;
    // Position and bits of the style waiting at a caret.
    std::optional<std::pair<long, int32_t>> fStyleToUse;
    // Set only for structure texts.
    bool fKindsKeepTheirBits = false;
};

int32_t BitsAt(const TStyledText& text, long i) { return text.GetCharStyle(i)->GetBits(); }

// The link targets of the seeded edits: two pages and an anchor in each.
const TURLHandle& LinkTarget(int id) {
    // Index 0 is an empty handle; the edits use only ids 1 through 4.
    static const TURLHandle targets[] = {
        TURLHandle(), TURLHandle("http://h/a.html", nullptr), TURLHandle("http://h/b.html", nullptr),
        TURLHandle("http://h/a.html#x", nullptr), TURLHandle("http://h/b.html#x", nullptr)};
    return targets[id];
}

// Rebuilds the model's bits from the text: the style bits, plus the id of the first target equal
// to the HREF of the run's bundle.
int32_t ModelBitsAt(const TStyledText& text, long i) {
    TStyleRefPair pair;
    text.GetCharStyleAt(i, pair);
    int32_t bits = BitsAt(text, i);
    TAttribute* href = pair.GetBundle() ? pair.GetBundle()->GetAttribute(kAttrHREF) : nullptr;
    for (int id = 1; href && id <= 4; ++id)
        if (href->GetURL() == LinkTarget(id))
            return bits | id << kLinkShift;
    return bits;
}

// Stand-ins for the embedded elements: only their addresses are used.
char gElements[64];
// Ids 1 through 63 give distinct addresses inside the 64-byte array.
TGraphicElement* Element(int id) { return reinterpret_cast<TGraphicElement*>(&gElements[id]); }

::testing::AssertionResult MarksAgree(const TEmbeddingText& text, const TModel& model) {
    long expected = 0;
    for (const TModelChar& c : model.fChars)
        expected += c.element != 0;
    std::vector<TMark*> marks = text.GetMarkList()->Marks();
    if (static_cast<long>(marks.size()) != expected)
        return ::testing::AssertionFailure() << marks.size() << " marks for " << expected << " elements";
    for (size_t i = 0; i < marks.size(); ++i) {
        const TMark* mark = marks[i];
        // Each mark must cover exactly one character before the terminator, and positions must
        // strictly ascend.
        if (mark->fPosition < 0 || mark->fPosition >= model.Length() - 1 || mark->fLength != 1)
            return ::testing::AssertionFailure()
                   << "mark " << i << " at " << mark->fPosition << "+" << mark->fLength;
        if (i > 0 && marks[i - 1]->fPosition >= mark->fPosition)
            return ::testing::AssertionFailure() << "marks out of order at " << mark->fPosition;
        const TModelChar& c = model.fChars[mark->fPosition];
        // The class check comes before the cast to TElementMark.
        if (!mark->IsClass(11) || static_cast<const TElementMark*>(mark)->GetElement() != Element(c.element))
            return ::testing::AssertionFailure()
                   << "the mark at " << mark->fPosition << " is not its element's";
        if (text.GetMarkAt(mark->fPosition) != mark || !text.IsEmbeddingAt(mark->fPosition))
            return ::testing::AssertionFailure() << "no embedding at " << mark->fPosition;
    }
    return ::testing::AssertionSuccess();
}

// The text against the model, its runs merged, its invariant checks silent.
::testing::AssertionResult Agrees(const TStyledText& text, const TModel& model) {
    if (text.GetLength() != model.Length())
        return ::testing::AssertionFailure() << "length " << text.GetLength() << " != " << model.Length();
    for (long i = 0; i < model.Length(); ++i) {
        const TModelChar& m = model.fChars[i];
        if (text.GetChar(i) != m.ch)
            return ::testing::AssertionFailure() << "character at " << i;
        if (ModelBitsAt(text, i) != m.bits)
            return ::testing::AssertionFailure()
                   << "bits at " << i << ": " << ModelBitsAt(text, i) << " != " << m.bits;
        TStyleRefPair pair;
        text.GetParaStyleAt(i, pair);
        const TParaStyleValues& v = static_cast<TParaStyle*>(pair.GetStyleObject())->GetValues();
        // The list level is taken from bits 16 through 23 of the bundle's list data.
        int32_t level = GetListData(pair.GetBundle()) >> 16 & 0xFF;
        if (TModelPara{v.fAlignment, v.fKind, v.fLeftIndent, v.fRightIndent, level} != m.para)
            return ::testing::AssertionFailure() << "paragraph format at " << i;
    }
    // Adjacent runs whose values and bundles are both equal should have been merged into one.
    for (TRunArray* runs : {static_cast<TRunArray*>(text.GetCharRuns()), text.GetParaRuns()})
        for (long i = 1; i < runs->GetRunCount(); ++i)
            if (runs->ValueAt(i) == runs->ValueAt(i - 1) && runs->BundleAt(i) == runs->BundleAt(i - 1))
                return ::testing::AssertionFailure() << "runs " << i - 1 << " and " << i << " are equal and not merged";
    // Only texts of class 7, which the code casts to TEmbeddingText, have their marks checked.
    if (text.IsClass(7))
        if (auto marks = MarksAgree(static_cast<const TEmbeddingText&>(text), model); !marks)
            return marks;
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    std::string printed = ::testing::internal::GetCapturedStdout();
    if (!printed.empty())
        return ::testing::AssertionFailure() << printed;
    return ::testing::AssertionSuccess();
}

TFontSpec Toggle(int32_t bits, int mode = kToggleMode) {
    TFontSpec spec;
    spec.fBits = bits;
    spec.fMode = mode;
    return spec;
}

// A structure text settles the space after each changed paragraph as well.
void ChangeParagraphs(TStyledText& text, int32_t mask, long start, long end, const TParaStyleValues& values) {
    // A class 8 text is cast to TStructureText and goes through ApplyParaFormat.
    if (text.IsClass(8))
        static_cast<TStructureText&>(text).ApplyParaFormat(start, end, mask, values, nullptr);
    else
        text.ApplyParaStyleChange(mask, start, end, values, nullptr);
}

void RunSeededEdits(const std::function<TStyledText*()>& make) {
    // Three seeds with 800 steps each. The failure message reports the seed and step, so a failing
    // sequence can be replayed.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        std::unique_ptr<TStyledText> made(make());
        TStyledText& text = *made;
        bool embedding = text.IsClass(7);
        TModel model;
        model.fKindsKeepTheirBits = text.IsClass(8);
        for (int step = 0; step < 800; ++step) {
            long length = text.GetLength();
            long start = random() % length;
            // A quarter of the time the edit is a caret. Otherwise end lies below length, so the
            // terminator is never inside the range.
            long end = random() % 4 == 0 ? start : start + random() % std::min(length - start, 12L);
            // Operations whose condition fails drop through to later branches. Deletion is the
            // last one.
            int op = random() % 14;
            if (op < 5) {
                std::u16string insert;
                // At a caret, at least one character is inserted.
                for (int n = random() % 3 + (start == end); n > 0; --n)
                    insert += random() % 6 == 0 ? u'\n' : static_cast<char16_t>('a' + random() % 26);
                if (random() % 5 == 0)
                    insert = u"\n";
                text.Replace(start, end, Runes(insert), static_cast<long>(insert.size()));
                model.Replace(start, end, insert);
            } else if (op < 7) {
                int32_t bits = random() % 2 ? kBoldStyle : kItalicStyle;
                int mode = static_cast<int>(random() % 3);
                text.ApplyCharStyleChange(kStyleBitsChange, start, end, Toggle(bits, mode), nullptr);
                model.ChangeBits(start, end, bits, mode);
            } else if (op < 8) {
                TParaStyleValues values;
                // One of four single-bit alignment values.
                values.fAlignment = 1 << (random() % 4);
                ChangeParagraphs(text, kAlignmentValue, start, end, values);
                model.ChangeParagraphs(start, end, [&](TModelPara& p) { p.alignment = values.fAlignment; });
            } else if (op < 9) {
                // Paragraph kinds, list items among them, with the indent of their nesting.
                TParaStyleValues values;
                // Any kind from 0 to 9, with a left indent of 0, 36 or 72.
                values.SetValue(kParaKindValue, random() % 10);
                values.fLeftIndent = 36 * static_cast<int32_t>(random() % 3);
                ChangeParagraphs(text, kParaKindValue | kLeftIndentValue, start, end, values);
                model.ChangeParagraphs(start, end, [&](TModelPara& p) {
                    p.kind = values.fKind;
                    p.leftIndent = values.fLeftIndent;
                });
            } else if (op < 10 && length > 1) {
                long from = random() % (length - 1);
                // The source lies before the terminator and spans 1 to 10 characters.
                long to = from + 1 + random() % std::min(length - 1 - from, 10L);
                std::unique_ptr<TText> copy(text.CopyRange(from, to));
                std::vector<TModelChar> source(model.fChars.begin() + from, model.fChars.begin() + to);
                bool paragraphs = false;
                for (const TModelChar& c : source)
                    paragraphs |= c.ch == '\n';
                // A copy that holds a break, pasted into a structure text, goes through
                // InsertStructureText and the model's paragraph rules.
                if (paragraphs && text.IsClass(8)) {
                    TText *old = nullptr, *tail = nullptr;
                    long changedFrom = 0, changedTo = 0;
                    static_cast<TStructureText&>(text).InsertStructureText(copy.get(), start, end, old, tail,
                                                                           changedFrom, changedTo);
                    delete old;
                    delete tail;
                    model.PasteParagraphs(start, end, source);
                } else {
                    text.ReplaceWithText(copy.get(), start, end);
                    model.Paste(start, end, source);
                }
            } else if (op < 11 && text.IsClass(8)) {
                // Indenting moves a paragraph's indents on both sides, never below 0, and a
                // list item's left one with its nesting level; an outermost item outside any
                // quote does not move out.
                int32_t step = random() % 2 ? 36 : -36;
                if (step > 0)
                    static_cast<TStructureText&>(text).Indent(start, end);
                else
                    static_cast<TStructureText&>(text).Outdent(start, end);
                model.ChangeParagraphs(start, end, [&](TModelPara& p) {
                    // A list item moves its left indent with its level, but an outermost item does
                    // not move out. Other paragraphs move both indents unless the right indent
                    // would drop below 0.
                    if (p.kind == kListItemKind && (step > 0 || p.level > 0)) {
                        p.leftIndent += step;
                        p.level += step > 0 ? 1 : -1;
                    } else if (p.rightIndent + step >= 0 && (p.kind != kListItemKind || p.rightIndent > 0)) {
                        p.leftIndent += step;
                        p.rightIndent += step;
                    }
                });
            } else if (op == 13) {
                // Links, and pages that move under them.
                if (random() % 3) {
                    int target = 1 + static_cast<int>(random() % 4);
                    TCountedRef bundle(new TAttributeBundle);
                    static_cast<TAttributeBundle*>(bundle.Get())
                        ->SetAttribute(kAttrHREF, kURLKind,
                                       reinterpret_cast<intptr_t>(new TURLHandle(LinkTarget(target))));
                    TAttributeChange change(kReplaceChange, static_cast<TAttributeBundle*>(bundle.Get()));
                    text.ApplyCharStyleChange(kStyleBitsChange, start, end, Toggle(kLinkStyle, kSetMode),
                                              &change);
                    model.Link(start, end, target);
                } else {
                    // from is page 1 or 2, and 3 - from is the other page.
                    int from = 1 + static_cast<int>(random() % 2);
                    text.ReplaceLinkURL(LinkTarget(from), LinkTarget(3 - from));
                    model.MoveLinks(from, 3 - from);
                }
            } else if (op < 12 && embedding) {
                // An embedded element: its "#" with an element mark on it.
                int id = 1 + static_cast<int>(random() % 63);
                text.Replace(start, end, Runes(u"#"), 1);
                auto* mark = new TElementMark(Element(id));
                // The mark is added after its "#" is in place at start.
                mark->fPosition = start;
                static_cast<TEmbeddingText&>(text).GetMarkList()->Add(mark);
                model.Replace(start, end, u"#");
                model.fChars[start].element = id;
            } else {
                // At a caret this removes nothing, and the model does the same.
                text.Replace(start, end, nullptr, 0);
                model.Replace(start, end, u"");
            }
            ASSERT_TRUE(Agrees(text, model)) << "seed " << seed << " step " << step << " op " << op << " at "
                                             << start << ".." << end;
        }
    }
}

}  // namespace

TEST(StyledTextModel, SeededEditsOfAStyledTextAgreeWithTheModel) {
    NeedFonts();
    // A style of a named family: the default style's family follows the script's base font,
    // which another script made current earlier in the process may have moved.
    TFont* base = GetBaseFont();
    TCountedRef plain(TCharStyle::Find(base->GetFamilyID(), base, nullptr));
    RunSeededEdits([&plain] { return new TStyledText(0, static_cast<TCharStyle*>(plain.Get())); });
}

TEST(StyledTextModel, SeededEditsOfAStructureTextAgreeWithTheModelMarksIncluded) {
    NeedFonts();
    RunSeededEdits([] { return new TStructureText(3); });
}

TEST(StyledText, TypingTakesTheStyleBeforeOrAtAParagraphStartTheStyleAfter) {
    NeedFonts();
    TStyledText text("ab\ncd", -1, nullptr);
    // Bold on 'c', the first character of the second paragraph.
    text.ApplyCharStyleChange(kStyleBitsChange, 3, 4, Toggle(kBoldStyle), nullptr);
    // Typed at a paragraph start, "x" takes the bold of the 'c' after it.
    text.Replace(3, 3, Runes(U("x")), 1);
    EXPECT_EQ(BitsAt(text, 3), kBoldStyle);
    // Typed after the bold 'c', "y" takes the style before it.
    text.Replace(5, 5, Runes(U("y")), 1);
    EXPECT_EQ(BitsAt(text, 5), kBoldStyle);
    // Bold at a caret, then Enter after bold text: both carry the bold on.
    text.ApplyCharStyleChange(kStyleBitsChange, 1, 1, Toggle(kItalicStyle), nullptr);
    text.Replace(1, 1, Runes(U("z")), 1);
    EXPECT_EQ(BitsAt(text, 1), kItalicStyle);
    text.Replace(7, 7, Runes(U("\n")), 1);
    // "w" follows the new break and carries the bold of the "y" before Enter.
    text.Replace(8, 8, Runes(U("w")), 1);
    EXPECT_EQ(Chars(text), U("azb\nxcy\nwd"));
    EXPECT_EQ(BitsAt(text, 8), kBoldStyle);
    TCharStyleInfo info;
    text.GetCharStyleInfo(0, text.GetLength() - 1, info);
    // Bold is on some characters and off others, so it is neither everywhere nor nowhere.
    EXPECT_EQ(info.bitsEverywhere & kBoldStyle, 0);
    EXPECT_EQ(info.bitsNowhere & kBoldStyle, 0);
    EXPECT_FALSE(text.IsPlain());
}

TEST(StyledText, JoiningParagraphsKeepsTheFirstParagraphsAlignment) {
    NeedFonts();
    TStyledText text("one\ntwo", -1, nullptr);
    TParaStyleValues values;
    values.fAlignment = kRightAlign;
    // A caret at 5 changes only the second paragraph.
    text.ApplyParaStyleChange(kAlignmentValue, 5, 5, values, nullptr);
    EXPECT_EQ(text.GetParaStyle(6)->GetValues().fAlignment, kRightAlign);
    EXPECT_EQ(text.GetParaStyle(1)->GetValues().fAlignment, kLeftAlign);
    // Removing the break joins "one" and "two". The joined paragraph keeps the first line's left
    // alignment, and the paragraph runs merge into one.
    text.DeleteRange(3, 4);
    EXPECT_EQ(Chars(text), U("onetwo"));
    EXPECT_EQ(text.GetParaStyle(5)->GetValues().fAlignment, kLeftAlign);
    EXPECT_EQ(text.GetParaRuns()->GetRunCount(), 1);
}
