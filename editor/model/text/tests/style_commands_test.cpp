/*
 * Tests style-change records, the style list dumps, text iterators, link lookup and repointing,
 * style commands, and paste and replace in structure texts. Small helpers turn a stream writer's
 * output into a string, make a paragraph a heading, wrap a change object in a command attribute,
 * and give a range a link bundle. Each test builds a short text, edits it, and checks characters,
 * style bits, point sizes, paragraph kinds or URLs against fixed values. Several tests capture
 * stdout around CheckInvariant and expect it to print nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/cheap_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/style_change.h"
#include "editor/model/text/tests/text_test_support.h"
#include "editor/model/text/text_iter.h"

namespace {

// Runs write against a stream over a new memory buffer, then rewinds the buffer and copies
// GetLength bytes into a string. The cast relies on out.buffer being the buffer handed to the
// stream.
std::string Written(const std::function<void(TOutputStream&)>& write) {
    TOutputStream out(new TMemoryBuffer(256));
    write(out);
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    return std::string(memory->GetData(), size_t(memory->GetLength()));
}

int32_t BitsAt(const TStyledText& text, long i) { return text.GetCharStyle(i)->GetBits(); }
int16_t PointsAt(const TStyledText& text, long i) { return text.GetCharStyle(i)->GetFont()->GetPointSize(); }

// Sets the paragraph kind of start..end to heading 1. The object SetParagraphFormat returns is
// deleted at once. The value written to before is not used.
void MakeHeading(TStructureText& text, long start, long end) {
    TParaStyleValues heading;
    heading.SetValue(kParaKindValue, kHeading1Kind);
    long before = 0;
    delete text.SetParagraphFormat(start, end, kParaKindValue, heading, before);
}

// A command attribute holding a change record.
TAttribute Command(uint16_t id, TObject* change) {
    // The change pointer is stored as the attribute's integer value under kObjectKind. The last
    // style-command test expects an attribute of another kind to change nothing.
    return TAttribute(id, kObjectKind, reinterpret_cast<intptr_t>(change));
}

// Records the commands its element would take.
struct TRecordingMark : TElementMark {
    // No element is given to the base. Each ApplyStyleChange call appends the mark's current
    // fPosition to the shared vector, so a test can see which marks a command reached.
    explicit TRecordingMark(std::vector<long>* taken) : TElementMark(nullptr), fTaken(taken) {}
    void ApplyStyleChange(const TAttribute*, TUndoList*) override { fTaken->push_back(fPosition); }
    std::vector<long>* fTaken;
};

// The HREF attribute holds a new TURLHandle, stored as an integer under kURLKind.
TAttributeBundle* LinkTo(const char* url) {
    auto* bundle = new TAttributeBundle;
    bundle->SetAttribute(kAttrHREF, kURLKind, reinterpret_cast<intptr_t>(new TURLHandle(url, nullptr)));
    return bundle;
}

// Gives start .. end the link bit and a bundle holding HREF url.
void Link(TStyledText& text, long start, long end, const char* url) {
    // hold keeps a counted reference to the bundle while the change runs. The spec sets the link
    // bit, and the kReplaceChange record puts the bundle on start..end.
    TAttributeBundle* bundle = LinkTo(url);
    TCountedRef hold(bundle);
    TFontSpec spec;
    spec.fBits = kLinkStyle;
    spec.fMode = kSetMode;
    TAttributeChange change(kReplaceChange, bundle);
    text.ApplyCharStyleChange(kStyleBitsChange, start, end, spec, &change);
}

// Yields the empty string wherever GetLinkAt leaves the handle invalid.
std::string LinkText(const TStyledText& text, long offset) {
    TURLHandle url;
    text.GetLinkAt(url, offset);
    return url.IsValid() ? url.GetAsString() : "";
}

}  // namespace

// Applying bold through a change record must give the same style objects as the direct call. The
// test also checks the class ids of the change types and that both dumps have a header, a trailer
// and one line for each listed style.
TEST(StyleChanges, RecordsChangeTextsAsTheirCallsDoAndTheStyleListsDump) {
    NeedFonts();
    TStyledText direct("bold here", -1, nullptr), recorded("bold here", -1, nullptr);
    TFontSpec spec;
    spec.fBits = kBoldStyle;
    TCharStyleChange change(kStyleBitsChange, spec);
    change.ApplyTo(recorded, 0, 4);
    direct.ApplyCharStyleChange(kStyleBitsChange, 0, 4, spec, nullptr);
    // Pointers are compared, so equal formatting must resolve to the same shared style object.
    for (long i = 0; i < direct.GetLength(); ++i)
        EXPECT_EQ(recorded.GetCharStyle(i), direct.GetCharStyle(i)) << i;
    EXPECT_EQ(BitsAt(recorded, 0), kBoldStyle);
    std::unique_ptr<TObject> copy(change.Clone());
    EXPECT_TRUE(copy->IsClass(14));
    EXPECT_EQ(TParaStyleChange().GetClassID(), 15);
    EXPECT_EQ(TBaseFontChange().fSize, 0);

    std::string chars = Written(DumpCharStyles);
    EXPECT_EQ(chars.rfind("  Char Style List:\n", 0), 0u);
    EXPECT_EQ(chars.substr(chars.size() - 6), "  ===\n");
    // One line per listed style, plus the header and the trailer.
    EXPECT_EQ(std::count(chars.begin(), chars.end(), '\n'), TCharStyle::CountListed() + 2);
    EXPECT_NE(chars.find("/bold/ "), std::string::npos);
    TParaStyleValues h2;
    h2.SetValue(kParaKindValue, kHeading1Kind + 1);
    // The counted reference keeps this heading style listed while the dump runs.
    TCountedRef heading(TParaStyle::Find(h2));
    std::string paras = Written(DumpParaStyles);
    EXPECT_EQ(paras.rfind("  Para Style List:\n", 0), 0u);
    EXPECT_EQ(std::count(paras.begin(), paras.end(), '\n'), TParaStyle::CountListed() + 2);
    EXPECT_NE(paras.find("con=hdr3"), std::string::npos);
}

// An out-of-range request of -5..99 still yields a cheap-text iterator. Runs break at the space,
// and the terminating 0 comes back as a run of its own before kEndOfText.
TEST(TextIterators, CheapTextsMeasureWithTheirFirstStyleAndRunsStopAtBreaks) {
    NeedFonts();
    TCheapText cheap("ab cd", -1);
    std::unique_ptr<TTextIter> iter(cheap.NewIterator(-5, 99));
    ASSERT_NE(dynamic_cast<TCheapTextIter*>(iter.get()), nullptr);
    TStyleRefPair pair;
    cheap.GetCharStyleAt(0, pair);
    TFont* font = static_cast<TCharStyle*>(pair.GetStyleObject())->GetFont();
    int width = -1;
    std::vector<std::pair<unsigned short, int>> runs;
    // NextRun returns the last character of each run and stores the run's summed width. The loop
    // ends at kEndOfText.
    for (unsigned short c; (c = iter->NextRun(&width, nullptr)) != kEndOfText;)
        runs.push_back({c, width});
    // "ab cd" gives the runs "ab", " ", "cd" and the terminator. All of them are measured with the
    // font of the style at offset 0.
    std::vector<std::pair<unsigned short, int>> expected = {
        {'b', font->CharWidth('a') + font->CharWidth('b')},
        {' ', font->CharWidth(' ')},
        {'d', font->CharWidth('c') + font->CharWidth('d')},
        {0, font->CharWidth(0)}};
    EXPECT_EQ(runs, expected);
    // After a reset to 1..2, only 'b' is returned, with its own width.
    iter->Reset(&cheap, 1, 2);
    EXPECT_EQ(iter->Next(&width, nullptr), 'b');
    EXPECT_EQ(width, font->CharWidth('b'));
    EXPECT_EQ(iter->Next(&width, nullptr), kEndOfText);

    TGapText gap("x", -1);
    std::unique_ptr<TTextIter> gapIter(gap.NewIterator(0, gap.GetLength()));
    EXPECT_NE(dynamic_cast<TGapTextIter*>(gapIter.get()), nullptr);
}

// Three links: the page over 0..3, an anchor on it over 4..7, and another page over 8..13.
// FindLink matches only the exact URL and searches from the given offset. The first argument of
// FindLinkText decides whether case matters. Repointing carries anchors along, and a start offset
// limits which links change.
TEST(StyledTextLinks, LinksAreFoundAndMovedPagesRepointedAnchorsIncluded) {
    NeedFonts();
    TStyledText text("one two three", -1, nullptr);
    Link(text, 0, 3, "http://h/site/old.html");
    Link(text, 4, 7, "http://h/site/old.html#part");
    Link(text, 8, 13, "http://h/site/other.html");
    long start = -1, end = -1;
    TURLHandle old("http://h/site/old.html", nullptr), moved("http://h/site/new/moved.html", nullptr);
    ASSERT_TRUE(text.FindLink(old, 0, start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // Searching from offset 1 skips the link at 0..3. The anchored URL at 4..7 is no match.
    EXPECT_FALSE(text.FindLink(old, 1, start, end));
    EXPECT_EQ(LinkText(text, 8), "http://h/site/other.html");
    EXPECT_EQ(LinkText(text, 9), "");
    ASSERT_TRUE(text.FindLinkText(1, "other", 0, start, end));
    EXPECT_EQ(start, 8);
    // With a first argument of 1, case must match; with 0 it need not.
    EXPECT_FALSE(text.FindLinkText(1, "OTHER", 0, start, end));
    EXPECT_TRUE(text.FindLinkText(0, "OTHER", 0, start, end));
    // A 2048-character pattern must simply fail to match.
    EXPECT_FALSE(text.FindLinkText(0, std::string(2048, 'o').c_str(), 0, start, end));

    // A copy shares the bundles and keeps its links.
    std::unique_ptr<TText> copy(text.CopyRange(0, text.GetLength() - 1));
    // An invalid replacement URL leaves the link alone.
    text.ReplaceLinkURL(old, TURLHandle());
    EXPECT_EQ(LinkText(text, 0), "http://h/site/old.html");
    text.ReplaceLinkURL(old, moved);
    EXPECT_EQ(LinkText(text, 0), "http://h/site/new/moved.html");
    // The anchor follows its page: "#part" is kept on the new URL.
    EXPECT_EQ(LinkText(text, 4), "http://h/site/new/moved.html#part");
    EXPECT_EQ(LinkText(text, 8), "http://h/site/other.html");
    EXPECT_EQ(LinkText(*static_cast<TStyledText*>(copy.get()), 0), "http://h/site/old.html");
    EXPECT_EQ(Chars(text), U("one two three"));
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // With a start offset of 4, the link at 0 keeps the moved URL and only the later one goes
    // back.
    text.ReplaceLinkURL(moved, old, 4);
    EXPECT_EQ(LinkText(text, 0), "http://h/site/new/moved.html");
    EXPECT_EQ(LinkText(text, 4), "http://h/site/old.html#part");
}

// "Title\nbody" with the first paragraph a heading. Clearing bold everywhere keeps the heading's
// own bold. HTML size 6 in the heading reads as relative size 0. A relative +1 then moves each
// paragraph from its own size. GetCharStyleInfo allocates faceName, which the test frees with
// delete[].
TEST(StructureTextCommands, ClearingAndSizesGoByParagraphKind) {
    NeedFonts();
    TStructureText text(3, "Title\nbody", -1);
    MakeHeading(text, 0, 0);
    TFontSpec bold;
    bold.fBits = kBoldStyle;
    bold.fMode = kSetMode;
    // Offsets 6..10 cover "body", the second paragraph.
    text.ApplyCharStyleChange(kStyleBitsChange, 6, 10, bold, nullptr);
    ASSERT_EQ(BitsAt(text, 7), kBoldStyle);
    TFontSpec clear = bold;
    clear.fMode = kClearMode;
    text.ApplyCharStyleChange(kStyleBitsChange, 0, 10, clear, nullptr);
    // The heading kind keeps its bold through a clear; the body loses it.
    EXPECT_EQ(BitsAt(text, 1) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(BitsAt(text, 7), 0);

    // H1 text as pages bring it, at HTML size 6, counts as the heading's own size.
    TFontSpec points;
    points.fSize = HTMLSizeToPoints(6);
    text.ApplyCharStyleChange(kSizeChange, 0, 6, points, nullptr);
    TCharStyleInfo info;
    text.GetCharStyleInfo(0, 10, info);
    EXPECT_EQ(info.relativeSize, 0);
    EXPECT_EQ(info.mixedSizes, 0);
    TCharStyleInfo mixed;
    text.ApplyCharStyleChange(kSizeChange, 8, 9, points, nullptr);
    text.GetCharStyleInfo(6, 10, mixed);
    // Only 8..9 of "body" got the new size, so the body has mixed sizes.
    EXPECT_EQ(mixed.mixedSizes, 1);
    delete[] mixed.faceName;
    TFontSpec larger;
    larger.fSize = 1;
    text.ApplyCharStyleChange(kRelativeSizeChange, 0, 10, larger, nullptr);
    // Worked numbers: the heading goes from HTML size 6 to 7, the body from base 3 to 4.
    EXPECT_EQ(PointsAt(text, 1), HTMLSizeToPoints(7));
    EXPECT_EQ(PointsAt(text, 7), HTMLSizeToPoints(4));
    TCharStyleInfo after;
    text.GetCharStyleInfo(0, 10, after);
    EXPECT_EQ(after.relativeSize, 1);
    EXPECT_EQ(after.mixedSizes, 0);
    TCharStyleInfo caret;
    // A caret range still reports the relative size of the style at that offset.
    text.GetCharStyleInfo(8, 8, caret);
    EXPECT_EQ(caret.relativeSize, 1);
    delete[] info.faceName;
    delete[] after.faceName;
    delete[] caret.faceName;
}

// Marks sit on the two "#" characters at 1 and 3. Italic over 0..3 reaches only the mark at 1,
// which lies wholly inside the range. A paragraph command at a caret indents only that paragraph.
// A base font change covers the whole text and every mark.
TEST(StructureTextCommands, StyleCommandsReachTheTextAndTheElementsWhollyInside) {
    NeedFonts();
    TStructureText text(3, "a#b#c\nnext", -1);
    std::vector<long> taken;
    for (long at : {1L, 3L}) {
        auto* mark = new TRecordingMark(&taken);
        mark->fPosition = at;
        text.GetMarkList()->Add(mark);
    }
    TFontSpec spec;
    spec.fBits = kItalicStyle;
    spec.fMode = kSetMode;
    TAttribute chars = Command(1, new TCharStyleChange(kStyleBitsChange, spec));
    long start = 0, end = 3;
    text.DoStyleCommand(&chars, start, end);
    EXPECT_EQ(BitsAt(text, 0), kItalicStyle);
    // The range end is exclusive, so the "#" at 3 stays plain.
    EXPECT_EQ(BitsAt(text, 3), 0);
    EXPECT_EQ(taken, std::vector<long>{1});

    // The test expects this value to give the paragraph holding offset 7 one kIndentStep of left
    // indent and to leave the first paragraph unindented.
    auto* indent = new TParaStyleChange(0, (1010 << 16) | 1);
    TAttribute para = Command(2, indent);
    start = end = 7;
    text.DoStyleCommand(&para, start, end);
    EXPECT_EQ(text.GetParaStyle(7)->GetValues().fLeftIndent, kIndentStep);
    EXPECT_EQ(text.GetParaStyle(0)->GetValues().fLeftIndent, 0);

    TAttribute base = Command(3, new TBaseFontChange(4, 3));
    start = end = 2;
    taken.clear();
    text.DoStyleCommand(&base, start, end);
    EXPECT_EQ(text.GetBaseSize(), 4);
    // A base font change widens start..end to the whole text, up to the last character, and
    // reaches every element.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, text.GetLength() - 1);
    EXPECT_EQ(PointsAt(text, 7), HTMLSizeToPoints(4));
    EXPECT_EQ(taken, (std::vector<long>{1, 3}));

    // A command of another kind of value changes nothing.
    TAttribute wrong(1, kIntegerKind, 5);
    start = 0, end = 5;
    text.DoStyleCommand(&wrong, start, end);
    EXPECT_EQ(BitsAt(text, 4), 0);
}

// The returned from..to bounds the changed range. It starts at or before the caret and spans at
// least the 10 inserted characters "\nHead\nbody". old stays null because nothing was replaced.
TEST(StructureTextInsertion, PastedParagraphsKeepTheirBoundaries) {
    NeedFonts();
    // Two pasted paragraphs, a heading and a body one, into the middle of a body paragraph:
    // the heading starts a paragraph of its own, the text after the caret joins the body.
    TStructureText text(3, "abcd", -1);
    TStructureText src(3, "Head\nbody", -1);
    MakeHeading(src, 0, 0);
    TText *old = nullptr, *tail = nullptr;
    long from = -1, to = -1;
    text.InsertStructureText(&src, 2, 2, old, tail, from, to);
    EXPECT_EQ(Chars(text), U("ab\nHead\nbodycd"));
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(text.GetParaKindAt(0), kParagraphKind);
    EXPECT_EQ(text.GetParaKindAt(4), kHeading1Kind);
    EXPECT_EQ(text.GetParaKindAt(10), kParagraphKind);
    EXPECT_EQ(text.GetParaKindAt(13), kParagraphKind);
    // The pasted heading takes the bold of its kind.
    EXPECT_EQ(BitsAt(text, 4) & kBoldStyle, kBoldStyle);
    EXPECT_LE(from, 2);
    EXPECT_GE(to, 2 + 10);
    delete tail;
    ::testing::internal::CaptureStdout();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // One plain paragraph pasted into a heading takes the heading's formats.
    TStructureText heading(3, "Big title", -1);
    MakeHeading(heading, 0, 0);
    TStyledText plain("xy", -1, nullptr);
    int before = -1, after = -1;
    // PrepareInsertion restyles the plain text with the heading's character and paragraph styles
    // at the caret, and reports 0 for both before and after.
    heading.PrepareInsertion(3, 3, &plain, before, after);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(plain.GetCharStyle(0), heading.GetCharStyle(2));
    EXPECT_EQ(plain.GetParaStyle(0), heading.GetParaStyle(2));

    TStructureText breaks(3, "mid", -1);
    // The test expects breaks on both sides of "mid", even though 1..1 is a caret inside it.
    TStructureText::AddParagraphBreaks(&breaks, 1, 1, kParagraphKind);
    EXPECT_EQ(Chars(breaks), U("\nmid\n"));
}

TEST(StructureTextInsertion, TextCarriedIntoAHeadingTakesItsFonts) {
    NeedFonts();
    // Replacing from inside a heading to inside a body paragraph: the rest of the body
    // paragraph joins the heading and takes its fonts; the text gains a paragraph end.
    TStructureText text(3, "Head\nbody", -1);
    MakeHeading(text, 0, 0);
    TStyledText plain("X", -1, nullptr);
    TText *old = nullptr, *tail = nullptr;
    long from = -1, to = -1;
    // Replacing 2..7 of "Head\nbody" removes "ad\nbo", which comes back in old. The rest "dy" plus
    // a new paragraph end comes back in tail.
    text.InsertStructureText(&plain, 2, 7, old, tail, from, to);
    std::unique_ptr<TText> oldText(old), tailText(tail);
    EXPECT_EQ(Chars(text), U("HeXdy\n"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(Chars(*old), U("ad\nbo"));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(Chars(*tail), U("dy\n"));
    EXPECT_EQ(text.GetParaKindAt(4), kHeading1Kind);
    EXPECT_EQ(BitsAt(text, 4) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(PointsAt(text, 4), PointsAt(text, 0));
    EXPECT_EQ(from, 2);
    EXPECT_GE(to, 3);

    // Deleting a range keeps the paragraphs sound and hands back what went.
    TStructureText two(3, "one\ntwo", -1);
    // No source and an empty range: nothing is removed, so old stays null.
    text.InsertStructureText(nullptr, 0, 0, old, tail, from, to);
    EXPECT_EQ(old, nullptr);
    // Deleting 2..5 of "one\ntwo" removes "e\nt" and joins the paragraphs.
    two.InsertStructureText(nullptr, 2, 5, old, tail, from, to);
    std::unique_ptr<TText> gone(old);
    EXPECT_EQ(Chars(two), U("onwo"));
    EXPECT_EQ(Chars(*gone), U("e\nt"));
    ::testing::internal::CaptureStdout();
    two.CheckInvariant();
    text.CheckInvariant();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The family ids of the base font under Latin and Shift-JIS charsets must differ. Setting the
// Latin family over the whole text changes only characters 0, 1 and 4; characters 2 and 3 keep the
// Asian family.
TEST(StructureTextCommands, ARomanFaceLeavesAsianCharactersInTheirFont) {
    NeedFonts();
    int16_t roman = 0;
    {
        TCharsetSetter latin(kLatinCharset);
        roman = GetBaseFont()->GetFamilyID();
    }
    TCharsetSetter japanese(kShiftJISCharset);
    int16_t asian = GetBaseFont()->GetFamilyID();
    ASSERT_NE(roman, asian);
    const unsigned short chars[] = {'a', 'b', 0x82A0, 0x82A2, 'c', 0};
    // The style of HTML size 3 in the current script (the default style keeps the script of
    // its first use).
    TStructureText text(3);
    // A count of 5 stops before the trailing 0 in the array.
    text.Replace(0, 0, chars, 5);
    // The text was created under the Shift-JIS setter, so its default style uses a double-byte
    // script.
    ASSERT_TRUE(IsDoubleByteScript(text.GetCharStyle(0)->GetFont()->GetScript()));
    TFontSpec spec;
    spec.fFamily = roman;
    spec.fMode = kSetMode;
    TAttribute face = Command(1, new TCharStyleChange(kFamilyChange, spec));
    long start = 0, end = 5;
    text.DoStyleCommand(&face, start, end);
    for (long i : {0L, 1L, 4L})
        EXPECT_EQ(text.GetCharStyle(i)->GetFont()->GetFamilyID(), roman) << i;
    for (long i : {2L, 3L})
        EXPECT_EQ(text.GetCharStyle(i)->GetFont()->GetFamilyID(), asian) << i;
    EXPECT_EQ(Chars(text), std::u16string(chars, chars + 5));
}
