// Structure texts built as the page reader builds them, written through the styled-text writer:
// links that span runs, and a whole page of every character style, links, headings, lists, rules,
// comments and unknown tags judged by tidy and read back by Python's html.parser.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/break_field_element.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/elements/horizontal_rule_element.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/tests/page_oracles.h"
#include "editor/model/html/tests/page_builder.h"
#include "editor/model/text/cheap_text.h"
#include "platform/win32/device_context.h"

namespace {

// Casts the UTF-16 literal to the unsigned short units that TCheapText takes; each result here is
// handed straight to an element's SetContent.
TCheapText* Wide(const char16_t* text) {
    return new TCheapText(reinterpret_cast<const unsigned short*>(text), -1);
}

// Each test writes one structure text into a 4096-byte memory buffer and reads it back as a
// string; elements that draw icons find them through the installed icon source.
class TextWriting : public testing::Test {
protected:
    // The stream is declared before the writer, so it is built first and the writer gets a live
    // stream.
    TextWriting() : stream(new TMemoryBuffer(4096)), writer(&stream) {
        EnsureGuiApplication();
        TIconBitmapSource::Install(&icons);
        // Line ends are set to LF so the expected strings can use a plain "\n".
        writer.SetLineEnd(kLineEndLF);
    }
    // Uninstalled in the destructor body, while the icons member still exists, so no later test
    // sees a pointer to this fixture's icons.
    ~TextWriting() override { TIconBitmapSource::Install(nullptr); }

    // The buffer is never cleared, so Write is meant to be called once per test; each test here
    // calls it once.
    std::string Write(TStructureText* text) {
        writer.WriteStyledText(text, nullptr);
        // Every context the writer opened for the text must be closed again by the time the text
        // ends.
        EXPECT_EQ(writer.GetOpenCount(), 0);
        auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
        memory->Rewind();
        return std::string(memory->GetData(), size_t(memory->GetLength()));
    }

    TSixteenSquareIcons icons;
    TOutputStream stream;
    THTMLWriter writer;
};

}  // namespace

// A link over runs of several styles opens outside their tags, which open and close inside it;
// a link of one run opens inside the run's tags.
TEST_F(TextWriting, ALinkSpanningRunsOpensOutsideTheirTags) {
    // Both bundles are held by counted references for the whole test, so they outlive the runs
    // that point at them.
    TCountedRef spanning(test_pages::LinkTo("s.html")), single(test_pages::LinkTo("o.html"));
    auto* span = static_cast<TAttributeBundle*>(spanning.Get());
    auto* one = static_cast<TAttributeBundle*>(single.Get());
    test_pages::TPageBuilder page;
    page.Paragraph(kParagraphKind);
    page.Run(0, "see ");
    // The three runs pass the same bundle pointer; the expected output puts them all under one A,
    // each run's own tags opening and closing inside it.
    page.Run(kBoldStyle, "bo", 0, nullptr, span);
    page.Run(kItalicStyle, "it", 0, nullptr, span);
    page.Run(0, "pl", 0, nullptr, span);
    page.Run(0, " and ");
    // A link over a single bold run is written the other way round, with the A inside the B.
    page.Run(kBoldStyle, "one", 0, nullptr, one);
    page.Run(0, ".");
    EXPECT_EQ(Write(page.Finish()),
              "see <A HREF=\"s.html\"><B>bo</B><I>it</I>pl</A> and <B><A HREF=\"o.html\">one</A></B>.");
}

// The whole-page oracle: tidy finds no error in what the writer made, and Python reads back every
// character of the text and every link.
TEST_F(TextWriting, APageOfEveryKindIsValidAndReadsBack) {
    // The ampersand in the query and the space in the file name test how URLs are written; the
    // read-back line shows the space as %20.
    TCountedRef home(test_pages::LinkTo("http://example.com/?a=1&b=2")),
        spanning(test_pages::LinkTo("span.html")), listed(test_pages::LinkTo("list item.html"));
    TCountedRef faced(new TAttributeBundle);
    // The quotes in the face name must come out as &quot; inside the FACE value, as the tag check
    // below expects.
    static_cast<TAttributeBundle*>(faced.Get())->SetText(kAttrFACE, "Courier \"New\"", kCopyText);
    // The teal entry gives one run a colour, so the output must hold a COLOR= attribute.
    TColorEntry* teal = TColorTable::FindOrAddColor(TRGBColor(0, 128, 128));
    test_pages::TPageBuilder page;

    page.Paragraph(kHeading1Kind);
    // The & and < in the heading text must be escaped; the read-back line shows Python recovering
    // them literally.
    page.Run(0, "Tessary & <pages>");
    // Two kinds past the first heading kind; the tag check expects this paragraph to open as an H3
    // with its italic run inside.
    page.Paragraph(kHeading1Kind + 2);
    page.Run(kItalicStyle, "A third-level heading");

    page.Paragraph(kParagraphKind);
    const int32_t styles[] = {kBoldStyle, kItalicStyle, kUnderlineStyle, kCiteStyle, kEmphStyle, kStrongStyle,
                              kVarStyle,  kStrikeStyle, kCodeStyle,      kKeybStyle, kSampStyle, kTTStyle};
    int32_t bits = 0;
    for (int32_t s : styles) {
        // The condition is (bits & kBoldStyle): while the bold bit is set, the next style replaces
        // the bits, otherwise it is added. So the first run is bold alone, the second italic
        // alone, and each later run adds one style to those before, as long as no later style
        // carries the bold bit.
        bits = bits & kBoldStyle ? s : bits | s;
        // Twelve runs, each "word ", give the twelve words in the read-back text.
        page.Run(bits, "word ");
    }
    page.Run(kBoldStyle, "linked ", 0, nullptr, static_cast<TAttributeBundle*>(spanning.Get()));
    // Same link bundle as the bold run before it, but with a different size and colour; the
    // read-back links list span.html only once.
    page.Run(kItalicStyle, "across runs", 5, teal, static_cast<TAttributeBundle*>(spanning.Get()));
    // The tag check expects SIZE="-1" for this size-2 run. The Latin-1 é must read back as the
    // UTF-8 é shown in the expected text.
    page.Run(0, " caf\xe9 ", 2);
    // This bundle has no HREF, so the run gets the face attribute but no link style.
    page.Run(0, "in a face", 0, nullptr, static_cast<TAttributeBundle*>(faced.Get()));
    page.Run(kBoldStyle, " bold ");
    auto* named = new TAttributeBundle;
    named->SetText(kAttrNAME, "here", kCopyText);
    // The named anchor is expected as an empty <A NAME="here"></A>, with its own bundle as
    // attributes.
    page.Element(new TAnchorElement("here"), named);
    page.Run(kBoldStyle, "after the anchor ");
    // The break field is expected to come out as <BR>.
    page.Element(new TBreakFieldElement);
    page.Run(0, "home", 0, nullptr, static_cast<TAttributeBundle*>(home.Get()));

    // The first two items share their list data, and the third has other data. The tag checks
    // expect both a UL and an OL.
    page.Paragraph(kListItemKind, 0x0101);
    page.Run(0, "first item ");
    page.Run(kBoldStyle, "linked", 0, nullptr, static_cast<TAttributeBundle*>(listed.Get()));
    page.Paragraph(kListItemKind, 0x0101);
    page.Run(0, "second item");
    page.Paragraph(kListItemKind, 0x0104);
    page.Run(kEmphStyle, "numbered item");

    // The rule sits alone in a right-aligned paragraph and must be written as <HR ALIGN=RIGHT>.
    page.Paragraph(kParagraphKind, 0, kRightAlign);
    page.Element(new THorizontalRuleElement);
    page.Paragraph(kParagraphKind);
    page.Run(0, "a note ");
    // The comment's text is written between <!-- and --> exactly as given, and does not appear in
    // the read-back text.
    auto* comment = new TCommentElement;
    comment->SetContent(Wide(u" kept as it was "));
    page.Element(comment);
    // The unknown elements are written as their content, so a SPAN opens before "in a span" and
    // closes after it.
    auto* open = new TUnknownElement;
    open->SetContent(Wide(u"<SPAN CLASS=\"note\">"));
    page.Element(open);
    page.Run(0, "in a span");
    auto* close = new TUnknownElement;
    close->SetContent(Wide(u"</SPAN>"));
    page.Element(close);

    page.Paragraph(kPreformattedKind);
    // The double space is kept in the output; the read-back collapses white space, so it reads as
    // "pre formatted".
    page.Run(0, "pre  formatted");
    TStructureText* text = page.Finish();

    std::string body = Write(text);
    // Each fragment must appear somewhere in the output; a miss prints the whole body.
    for (const char* tag : {"<H1>", "<H3><I>", "<UL>", "<OL>", "<LI>", "<HR ALIGN=RIGHT>",
                            "<!-- kept as it was -->", "<SPAN CLASS=\"note\">", "<A NAME=\"here\"></A>",
                            "<BR>", "<PRE>", "COLOR=", "SIZE=\"-1\"", "FACE=\"Courier &quot;New&quot;\""})
        EXPECT_NE(body.find(tag), std::string::npos) << tag << "\n" << body;

    // The body is wrapped in a full HTML 4.01 Transitional page before tidy and Python see it.
    std::string path = page_oracles::SavePage("text_writing", body);
    page_oracles::ExpectNoTidyErrors(path);
    // First line: all text in document order. Second line: the links in order of their first
    // appearance, which also shows that each spanning link was written as one A.
    EXPECT_EQ(
        page_oracles::ReadBack(path),
        "Tessary & <pages> A third-level heading word word word word word word word word word word word "
        "word linked across runs caf\xc3\xa9 in a face bold after the anchor home first item linked second "
        "item numbered item a note in a span pre formatted\n"
        "span.html|http://example.com/?a=1&b=2|list%20item.html\n")
        << body;
}
