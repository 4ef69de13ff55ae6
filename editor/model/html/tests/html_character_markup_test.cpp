/*
 * Checks the character markup that THTMLWriter writes for runs of styled text. Each test lists
 * TextRun values, and TRunWriter turns each one into a TCharStyle paired with an optional
 * attribute bundle. It feeds the pair through WriteStyleChange and Write, closes the styles, and
 * returns what reached its memory buffer. Values gives runs of the same size one shared font, so
 * run sizes can be compared. TSizeStepsSetting changes a global preference for its lifetime, and
 * only writers made while it lives pick up the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/tests/page_oracles.h"
#include "editor/model/text/char_style.h"

namespace {

// One run of text. size is an HTML size and indexes Values' font cache, so it must be 0..7, with 3
// as the base. The tests keep each bundle alive in a TCountedRef while the runs are written.
struct TextRun {
    int32_t bits;
    const char* text;
    int size = 3;
    TColorEntry* colour = nullptr;
    TAttributeBundle* bundle = nullptr;
};

// Null arguments add no attribute, so LinkBundle(nullptr, nullptr, "Arial") gives a face-only
// bundle, which the FONT tests use. HREF is stored as a URL attribute whose value is a TURLHandle
// pointer carried in an intptr_t. TARGET and FACE are copied text.
TAttributeBundle* LinkBundle(const char* href, const char* target = nullptr, const char* face = nullptr) {
    auto* bundle = new TAttributeBundle;
    if (href)
        bundle->Append(new TAttribute(kAttrHREF, kURLKind, intptr_t(new TURLHandle(href, nullptr))));
    if (target)
        bundle->SetText(kAttrTARGET, target, kCopyText);
    if (face)
        bundle->SetText(kAttrFACE, face, kCopyText);
    return bundle;
}

// Plain fonts of each HTML size, so that no desktop font is needed.
TCharStyleValues Values(int32_t bits, int size, TColorEntry* colour) {
    static const unsigned short name[] = {'S', 'e', 'r', 'i', 'f', 0};
    // Kept for the whole run: a font takes its family with it when it goes.
    static auto* family = new TFontFamily(name, 1, 0);
    // One slot per HTML size, filled on first use and never released. Two runs of the same size
    // therefore share one font.
    static auto* fonts = new TCountedRef[8];
    if (fonts[size].IsEmpty())
        fonts[size] = new TFont(family, HTMLSizeToPoints(size), 0);
    TCharStyleValues values;
    values.fFont = fonts[size];
    if (colour)
        values.fColor = colour;
    values.fBits = bits;
    return values;
}

// A writer into memory at the base style of size 3, which takes the settings as they are when
// it is made.
class TRunWriter {
public:
    // Lines end in LF, so the expected strings use "\n". The base style is size 3 with no colour,
    // so a plain run at size 3 writes no FONT tag.
    TRunWriter() : stream(new TMemoryBuffer(256)), writer(&stream) {
        writer.SetLineEnd(kLineEndLF);
        writer.SetBaseStyle(Values(0, 3, nullptr));
        // Writes one line end before any run. WriteRuns strips it with substr(1), which works
        // because LF is a single character.
        writer.NewLine();
    }

    // Every run through the writer, then the markup closed.
    std::string WriteRuns(const std::vector<TextRun>& runs) {
        for (const TextRun& r : runs) {
            // Every run gets a fresh TCharStyle built from its own bits, size and colour, paired
            // with its bundle, which may be null.
            TStyleRefPair pair(new TCharStyle(Values(r.bits, r.size, r.colour)), r.bundle);
            // The same flags variable goes to WriteStyleChange and then to Write, and it starts at
            // zero for every run.
            int flags = 0;
            writer.WriteStyleChange(pair, 0, flags);
            writer.Write(r.text, -1, flags);
        }
        // Closing here makes every tag still open appear at the end of the output, and the writer
        // must then report no open tags.
        writer.CloseStyles();
        EXPECT_EQ(writer.GetOpenCount(), 0);
        // stream.buffer is the TMemoryBuffer given in the constructor. It is rewound before its
        // bytes are copied out.
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        std::string text(memory->GetData(), size_t(memory->GetLength()));
        return text.substr(1);
    }

    TOutputStream stream;
    THTMLWriter writer;
};

class CharacterMarkup : public testing::Test {
protected:
    std::string WriteRuns(const std::vector<TextRun>& runs) { return out.WriteRuns(runs); }

    TRunWriter out;
    // Bound after out is built, for tests that check writer state such as preformattedDepth.
    THTMLWriter& writer = out.writer;
};

// The "Text Size" setting that writes size changes as steps, while it lives.
class TSizeStepsSetting {
public:
    // Saves the preference and sets it to 2, and the destructor puts the saved value back.
    TSizeStepsSetting() : saved(gPreferences.sourceTextSize) { gPreferences.sourceTextSize = 2; }
    ~TSizeStepsSetting() { gPreferences.sourceTextSize = saved; }

private:
    int32_t saved;
};

}  // namespace

TEST_F(CharacterMarkup, ClosingAnOuterTagReopensTheInnerOnes) {
    EXPECT_EQ(WriteRuns({{kBoldStyle, "a"}, {kBoldStyle | kItalicStyle, "b"}, {kItalicStyle, "c"}}),
              "<B>a<I>b</I></B><I>c</I>");
}

// The four bits open in a fixed nesting, B outermost and TT innermost, whatever order the bits are
// combined in.
TEST_F(CharacterMarkup, PhraseTagsOpenInOneOrder) {
    EXPECT_EQ(WriteRuns({{kTTStyle | kStrongStyle | kUnderlineStyle | kBoldStyle, "x"}}),
              "<B><U><STRONG><TT>x</TT></STRONG></U></B>");
}

// Size 4 against the base size 3 is written as SIZE="+1", and the colour as lower-case hex. The
// plain run "y" closes the FONT.
TEST_F(CharacterMarkup, FontWritesColourSizeAndFace) {
    TColorEntry* red = TColorTable::FindOrAddColor(TRGBColor(255, 0, 0));
    TCountedRef bundle(LinkBundle(nullptr, nullptr, "Arial"));
    EXPECT_EQ(WriteRuns({{0, "x", 4, red, static_cast<TAttributeBundle*>(bundle.Get())}, {0, "y"}}),
              "<FONT COLOR=\"#ff0000\" SIZE=\"+1\" FACE=\"Arial\">x</FONT>y");
}

// Size 5 gives "+2". Going back to size 3 while keeping the colour closes the whole FONT and opens
// a new one that carries only COLOR.
TEST_F(CharacterMarkup, ASizeChangeClosesTheFontAndKeepsItsColour) {
    TColorEntry* blue = TColorTable::FindOrAddColor(TRGBColor(0, 0, 255));
    EXPECT_EQ(WriteRuns({{0, "a", 5, blue}, {0, "b", 3, blue}}),
              "<FONT COLOR=\"#0000ff\" SIZE=\"+2\">a</FONT><FONT COLOR=\"#0000ff\">b</FONT>");
}

TEST_F(CharacterMarkup, LinksWriteTheirAddressAndTarget) {
    TCountedRef a(LinkBundle("a.html", "_top"));
    TCountedRef b(LinkBundle("b.html"));
    auto* aa = static_cast<TAttributeBundle*>(a.Get());
    auto* bb = static_cast<TAttributeBundle*>(b.Get());
    // "one" and "two" have different bundles, so the first A closes and a second opens. The bold
    // run shares bb, so B nests inside that A. The leading space of " end" comes out as a line end
    // after </A>.
    EXPECT_EQ(WriteRuns({{kLinkStyle, "one", 3, nullptr, aa},
                         {kLinkStyle, "two", 3, nullptr, bb},
                         {kLinkStyle | kBoldStyle, "three", 3, nullptr, bb},
                         {0, " end"}}),
              "<A HREF=\"a.html\" TARGET=\"_top\">one</A><A HREF=\"b.html\">two<B>three</B></A>\nend");
}

// A link run that lost its bundle has no address: its text stays, with no link made up for it.
TEST_F(CharacterMarkup, ALinkRunWithoutABundleIsWrittenAsText) {
    EXPECT_EQ(WriteRuns({{kLinkStyle, "lost"}, {kLinkStyle | kItalicStyle, " too"}, {0, "."}}),
              "lost<I> too</I>.");
}

TEST_F(CharacterMarkup, AFaceCannotEndItsAttribute) {
    TCountedRef bundle(LinkBundle(nullptr, nullptr, "A\" onmouseover=\"x"));
    // The double quotes inside the face come out as &quot;, so the whole string stays one FACE
    // value.
    EXPECT_EQ(WriteRuns({{0, "x", 3, nullptr, static_cast<TAttributeBundle*>(bundle.Get())}}),
              "<FONT FACE=\"A&quot; onmouseover=&quot;x\">x</FONT>");
}

TEST_F(CharacterMarkup, RawRunsAreWrittenAsTheyStand) {
    // Plain runs escape "<" and "&", while the raw run's "<X>" is copied unchanged. Writing it
    // leaves no preformatted depth behind.
    EXPECT_EQ(WriteRuns({{0, "a<b"}, {kRawStyle, "<X>"}, {0, "&"}}), "a&lt;b<X>&amp;");
    EXPECT_EQ(writer.preformattedDepth, 0);
}

// Every character style and links, judged by tidy and read back by Python's parser.
TEST_F(CharacterMarkup, APageOfEveryStyleIsValidAndReadsBack) {
    // The "&" in the address must be escaped by the writer and then read back as "&" by the
    // oracle.
    TCountedRef link(LinkBundle("http://example.com/?a=1&b=2", "_blank"));
    auto* bundle = static_cast<TAttributeBundle*>(link.Get());
    TColorEntry* green = TColorTable::FindOrAddColor(TRGBColor(0, 128, 0));
    std::vector<TextRun> runs = {{0, "Plain & "}};
    const int32_t styles[] = {kBoldStyle, kItalicStyle, kUnderlineStyle, kCiteStyle, kEmphStyle, kStrongStyle,
                              kVarStyle,  kStrikeStyle, kCodeStyle,      kKeybStyle, kSampStyle, kTTStyle};
    std::string expected = "Plain & ";
    int32_t bits = 0;
    for (int32_t s : styles) {
        // Only the first style is bold, so after it the bits start over at italic and then gather
        // one more style per run: bold, italic, italic|underline, and so on up to all eleven.
        bits = bits & kBoldStyle ? s : bits | s;
        runs.push_back({bits, "word "});
        expected += "word ";
    }
    runs.push_back({kLinkStyle | kItalicStyle, "a link", 5, green, bundle});
    // Size 2 is below the base, so this run closes the link's size-5 FONT and opens a smaller one.
    runs.push_back({0, " <done>", 2});
    expected += "a link <done>";
    std::string path = page_oracles::SavePage("character_markup", "<P>" + WriteRuns(runs) + "</P>");
    page_oracles::ExpectNoTidyErrors(path);
    // The read-back gives the page's text and then the link's address, each followed by a line
    // end.
    EXPECT_EQ(page_oracles::ReadBack(path), expected + "\nhttp://example.com/?a=1&b=2\n");
}

// Each step is one BIG or SMALL; a smaller size closes the steps beyond it, innermost first, and a
// colour opens its own FONT inside the steps.
TEST_F(CharacterMarkup, SizesStepByBigAndSmall) {
    // Must be created before any writer it is meant to affect. This is why each case below makes
    // its own TRunWriter and does not use the fixture's.
    TSizeStepsSetting steps;
    TColorEntry* red = TColorTable::FindOrAddColor(TRGBColor(255, 0, 0));
    const struct {
        std::vector<TextRun> runs;
        const char* written;
    } cases[] = {
        {{{0, "a", 5}, {0, "b"}}, "<BIG><BIG>a</BIG></BIG>b"},
        {{{0, "a", 5}, {0, "b", 4}, {0, "c"}}, "<BIG><BIG>a</BIG>b</BIG>c"},
        {{{0, "a", 1}, {0, "b", 2}, {0, "c", 4}}, "<SMALL><SMALL>a</SMALL>b</SMALL><BIG>c</BIG>"},
        {{{kBoldStyle, "a", 4, red}, {kBoldStyle, "b", 4}},
         "<B><BIG><FONT COLOR=\"#ff0000\">a</FONT>b</BIG></B>"},
    };
    for (const auto& c : cases) {
        // A fresh writer for each case also means that no open state carries over from one case to
        // the next.
        TRunWriter stepping;
        EXPECT_EQ(stepping.WriteRuns(c.runs), c.written);
    }
}
