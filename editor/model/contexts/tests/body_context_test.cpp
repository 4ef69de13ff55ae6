/*
 * Reads body HTML through TReadPage and checks the styled text it builds: characters, style bits,
 * paragraph alignment and kind, embedded elements, kept markup, links and font sizes. In Chars()
 * an embedded element shows as "#", and KeptAt gives the text that element keeps, so constructs
 * without elements of their own can be checked as written. One test swaps the H1 sub-context maker
 * and puts the previous one back, so the tests after it read headings as usual.
 */
#include "editor/model/contexts/body_context.h"

#include <gtest/gtest.h>

#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/sub_context.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/break_field_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/text/para_style.h"

// The mismatched </I> already ends the bold that B opened, so only x is bold and y is plain.
TEST(BodyContext, AStyleEndTagRestoresTheMostRecentStyle) {
    TReadPage page("<B>x</I>y</B>z");
    ASSERT_EQ(page.Chars(), "xyz");
    EXPECT_EQ(page.StyleBitsAt(0) & kBoldStyle, kBoldStyle);
    EXPECT_EQ(page.StyleBitsAt(1) & kBoldStyle, 0);
    EXPECT_EQ(page.StyleBitsAt(2) & kBoldStyle, 0);
}

TEST(BodyContext, PhraseTagsSetTheirStyleBits) {
    const struct {
        const char* tag;
        int32_t bit;
    } cases[] = {{"I", kItalicStyle},      {"U", kUnderlineStyle}, {"CITE", kCiteStyle}, {"EM", kEmphStyle},
                 {"STRONG", kStrongStyle}, {"VAR", kVarStyle},     {"CODE", kCodeStyle}, {"KBD", kKeybStyle},
                 {"SAMP", kSampStyle},     {"TT", kTTStyle}};
    // Each tag must set its bit on b alone, with a and c left without it.
    for (const auto& c : cases) {
        TReadPage page(std::string("a<") + c.tag + ">b</" + c.tag + ">c");
        ASSERT_EQ(page.Chars(), "abc") << c.tag;
        EXPECT_EQ(page.StyleBitsAt(0) & c.bit, 0) << c.tag;
        EXPECT_EQ(page.StyleBitsAt(1) & c.bit, c.bit) << c.tag;
        EXPECT_EQ(page.StyleBitsAt(2) & c.bit, 0) << c.tag;
    }
}

// The end of CENTER breaks the paragraph, shown as "\n", and the next paragraph goes back to left
// alignment.
TEST(BodyContext, CentreAndDivAlignParagraphs) {
    TReadPage centred("<CENTER>a</CENTER>b");
    ASSERT_EQ(centred.Chars(), "a\nb");
    EXPECT_EQ(centred.AlignmentAt(0), kCentreAlign);
    EXPECT_EQ(centred.AlignmentAt(2), kLeftAlign);

    TReadPage right("<DIV ALIGN=RIGHT>r</DIV>");
    ASSERT_EQ(right.Chars(), "r");
    EXPECT_EQ(right.AlignmentAt(0), kRightAlign);
}

// A P at the start adds no empty paragraph, and one holding only &nbsp; still leaves an empty
// paragraph between a and b; a trailing </P> adds no break after b.
TEST(BodyContext, ParagraphsBreakOnlyWhereTextWasAdded) {
    TReadPage first("<P>a");
    EXPECT_EQ(first.Chars(), "a");
    TReadPage empty("a<P>&nbsp;</P>b");
    EXPECT_EQ(empty.Chars(), "a\n\nb");
    TReadPage trailing("a<P>b</P>");
    EXPECT_EQ(trailing.Chars(), "a\nb");
}

// A plain BR becomes a "\r" character; with CLEAR it becomes a break field element at 1, and the
// parser does not stop on it.
TEST(BodyContext, BreaksAreCharactersOrElements) {
    TReadPage plain("a<BR>b");
    EXPECT_EQ(plain.Chars(), "a\rb");
    TReadPage clear("a<BR CLEAR=ALL>b");
    EXPECT_EQ(clear.parser.GetStopCode(), 0);
    ASSERT_EQ(clear.Chars(), "a#b");
    EXPECT_NE(dynamic_cast<TBreakFieldElement*>(clear.ElementAt(1)), nullptr);
}

// One A with NAME and HREF gives an anchor element before "go" and a link over "go" alone: the
// link bundle starts with kAttrLINK_ATTS, then HREF as a URL, then TARGET, and the text after </A>
// has no link. The base URL is passed so HREF can be resolved.
TEST(BodyContext, ANamedLinkMakesAnAnchorAndALink) {
    TReadPage page("<A NAME=top HREF=\"x.html\" TARGET=w CLASS=c>go</A> on",
                   TURLHandle("file:///tmp/page.html", nullptr));
    ASSERT_EQ(page.Chars(), "#go on");
    auto* anchor = dynamic_cast<TAnchorElement*>(page.ElementAt(0));
    ASSERT_NE(anchor, nullptr);
    EXPECT_STREQ(anchor->GetName().GetString(), "top");
    TAttributeBundle* link = page.LinkAt(1);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetAt(0)->GetID(), kAttrLINK_ATTS);
    EXPECT_EQ(link->GetAt(1)->GetID(), kAttrHREF);
    EXPECT_EQ(link->GetAt(1)->GetKind(), kURLKind);
    EXPECT_EQ(link->GetAt(2)->GetID(), kAttrTARGET);
    EXPECT_EQ(page.StyleBitsAt(1) & kLinkStyle, kLinkStyle);
    EXPECT_EQ(page.LinkAt(4), nullptr);
}

// Sizes far outside 1 to 7, in either form, give the nearest end of the range.
TEST(BodyContext, FontSizesFarOutOfRangeGiveTheNearestSize) {
    // "+2" is taken against the base size 3, giving 5; values too large for 32 bits, signed or
    // not, clamp to 7 or 1.
    const struct {
        const char* size;
        int html;
    } cases[] = {{"+4294967295", 7}, {"4294967295", 7}, {"-4294967295", 1}, {"2147483647", 7}, {"+2", 5}};
    for (const auto& c : cases) {
        TReadPage page(std::string("<FONT SIZE=") + c.size + ">x</FONT>");
        ASSERT_EQ(page.Chars(), "x") << c.size;
        TStyleRefPair pair;
        page.text->GetCharStyleAt(0, pair);
        TFont* font = static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().GetFont();
        ASSERT_NE(font, nullptr) << c.size;
        EXPECT_EQ(font->GetPointSize(), HTMLSizeToPoints(c.html)) << c.size;
    }
}

TEST(BodyContext, AFontChangesColourAndSizeUntilItsEnd) {
    TReadPage handled("a<FONT COLOR=red SIZE=+1>b</FONT>c");
    ASSERT_EQ(handled.Chars(), "abc");
    TStyleRefPair before, inside, after;
    handled.text->GetCharStyleAt(0, before);
    handled.text->GetCharStyleAt(1, inside);
    handled.text->GetCharStyleAt(2, after);
    // Copies the values so the three styles can be compared.
    auto values = [](const TStyleRefPair& pair) {
        return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
    };
    EXPECT_EQ(values(inside).fColor->color, TRGBColor::kRed);
    EXPECT_GT(values(inside).GetFont()->GetPointSize(), values(before).GetFont()->GetPointSize());
    // Everything FONT changed, colour and size alike, is undone at its end.
    EXPECT_TRUE(values(after).IsEqual(values(before)));
}

// Each start and end tag is its own kept element: IMG, INPUT, TABLE, TR and TD fill 0 to 4, c is
// 5, and the three end tags fill 6 to 8. The quoted ">" in ALT does not end the IMG tag.
TEST(BodyContext, TagsWithoutElementsAreKeptAsWritten) {
    // Images, form fields, plug-ins and tables have no elements yet; nothing of them is lost.
    TReadPage page(
        "<IMG SRC=a.gif ALT=\"x>y\"><INPUT TYPE=file NAME=f><TABLE BORDER=1><TR><TD>c</TD></TR></TABLE>");
    ASSERT_EQ(page.Chars(), "#####c###");
    EXPECT_EQ(page.KeptAt(0), "<IMG SRC=a.gif ALT=\"x>y\">");
    EXPECT_EQ(page.KeptAt(1), "<INPUT TYPE=file NAME=f>");
    EXPECT_EQ(page.KeptAt(2), "<TABLE BORDER=1>");
    EXPECT_EQ(page.KeptAt(4), "<TD>");
    EXPECT_EQ(page.KeptAt(8), "</TABLE>");
}

TEST(BodyContext, TagsKeptAsWrittenKeepTheirEndTags) {
    // An A with neither NAME nor HREF keeps its end tag as a DIV or FONT kept as written does.
    const struct {
        const char *start, *end;
    } cases[] = {{"<DIV CLASS=x>", "</DIV>"},
                 {"<FONT COLOR=red CLASS=z>", "</FONT>"},
                 {"<A ID=x>", "</A>"},
                 {"<BLINK x=1>", "</BLINK>"}};
    // The start and end tags are kept apart, one on each side of t.
    for (const auto& c : cases) {
        TReadPage page(std::string(c.start) + "t" + c.end);
        ASSERT_EQ(page.Chars(), "#t#") << c.start;
        EXPECT_EQ(page.KeptAt(0), c.start);
        EXPECT_EQ(page.KeptAt(2), c.end);
    }
}

// The declaration is kept as one element with its text exactly as read.
TEST(BodyContext, ADeclarationInTheBodyGainsNoHyphens) {
    TReadPage page("a<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">b");
    ASSERT_EQ(page.Chars(), "a#b");
    EXPECT_EQ(page.KeptAt(1), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">");
}

// The declaration is kept as an element, not text, and WriteBack puts it back between a and b.
TEST(BodyContext, AnXMLDeclarationIsKeptAsMarkupNotShownAsText) {
    TReadPage page("a<?xml version=\"1.0\" encoding=\"UTF-8\"?>b");
    ASSERT_EQ(page.Chars(), "a#b");
    EXPECT_EQ(page.KeptAt(1), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_NE(page.WriteBack().find("a<?xml version=\"1.0\" encoding=\"UTF-8\"?>b"), std::string::npos);
}

// Reading forms leaves the file's form slot empty; the forms and their fields are kept as written,
// one element per tag.
TEST(BodyContext, FormsStayAroundTheirFieldsAsWritten) {
    TReadPage page("<FORM ACTION=\"/cgi\">a<INPUT NAME=q></FORM><FORM ACTION=b METHOD=GET>c</FORM>");
    EXPECT_EQ(*page.file.GetFormSlot(), nullptr);
    ASSERT_EQ(page.Chars(), "#a##"
                            "#c#");
    EXPECT_EQ(page.KeptAt(0), "<FORM ACTION=\"/cgi\">");
    EXPECT_EQ(page.KeptAt(2), "<INPUT NAME=q>");
    EXPECT_EQ(page.KeptAt(3), "</FORM>");
    EXPECT_EQ(page.KeptAt(4), "<FORM ACTION=b METHOD=GET>");
    EXPECT_EQ(page.KeptAt(6), "</FORM>");
}

// Script and style text is kept raw: entities, "<", ">" and the "<B>" inside it stay as they are
// and make no styles. The spaces around each element stay, putting them at 2 and 6.
TEST(BodyContext, ScriptAndStyleTextIsKeptAsWritten) {
    const char* script = "<SCRIPT type=\"text/javascript\">if (a < b && c > d) s = '&amp;  <B>';</SCRIPT>";
    const char* style = "<style>p > a { content: \"&lt;\" }</style>";
    TReadPage page(std::string("x ") + script + " y " + style + " z");
    ASSERT_EQ(page.Chars(), "x # y # z");
    EXPECT_EQ(page.KeptAt(2), script);
    EXPECT_EQ(page.KeptAt(6), style);
}

// A comment keeps its inner text without its delimiters, and an unknown entity keeps its whole
// text, "&" and ";" included.
TEST(BodyContext, CommentsAndUnknownEntitiesBecomeElements) {
    TReadPage page("a<!-- note -->b&bogus;");
    ASSERT_EQ(page.Chars(), "a#b#");
    EXPECT_NE(dynamic_cast<TCommentElement*>(page.ElementAt(1)), nullptr);
    EXPECT_EQ(page.KeptAt(1), " note ");
    EXPECT_NE(dynamic_cast<TUnknownElement*>(page.ElementAt(3)), nullptr);
    EXPECT_EQ(page.KeptAt(3), "&bogus;");
}

namespace {

// A block that formats nothing; it only counts the times it is made.
class TTestBlock : public TSubContext {
public:
    TTestBlock(TBodyContext* body, int16_t code, TAttributeBundle* bundle)
        : TSubContext(body, code, bundle) {}
    static int gMade;
};
int TTestBlock::gMade = 0;

// The maker receives the alignment already taken from ALIGN, and the bundle without ALIGN. The
// test's H1 also has CLASS, so the bundle is not null here.
TContext* MakeTestBlock(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    TTestBlock::gMade++;
    EXPECT_EQ(alignment, kRightAlign);
    EXPECT_EQ(bundle->GetAttribute(kAttrALIGN), nullptr);
    return new TTestBlock(body, code, bundle);
}

}  // namespace

// gMade is never reset, so its count of 1 holds only while this is the one page read with
// MakeTestBlock.
TEST(BodyContext, BlocksOpenThroughTheirMakers) {
    TReadPage heading("<H1>T</H1>x");
    ASSERT_EQ(heading.Chars(), "T\nx");
    TStyleRefPair pair;
    heading.text->GetParaStyleAt(0, pair);
    EXPECT_EQ(static_cast<TParaStyle*>(pair.GetStyleObject())->GetKind(), kHeading1Kind);

    // With the test maker the heading gets no paragraph break, giving "Tx"; with no maker at all
    // H1 is kept as written, start and end tags as elements.
    TSubContextMaker previous = SetSubContextMaker(kH1Tag, MakeTestBlock);
    TReadPage made("<H1 ALIGN=RIGHT CLASS=c>T</H1>x");
    SetSubContextMaker(kH1Tag, nullptr);
    TReadPage kept("<H1>T</H1>x");
    SetSubContextMaker(kH1Tag, previous);
    EXPECT_EQ(TTestBlock::gMade, 1);
    EXPECT_EQ(made.Chars(), "Tx");
    ASSERT_EQ(kept.Chars(), "#T#x");
    EXPECT_EQ(kept.KeptAt(0), "<H1>");
}

// B may stand inside the link, but HR closes it: a and b are linked, while c and d after the HR
// are not.
TEST(BodyContext, TagsThatCannotStandInALinkCloseIt) {
    TReadPage page("<A HREF=\"x.html\">a<B>b</B><HR>c</A>d");
    ASSERT_EQ(page.Chars(), "ab#cd");
    EXPECT_NE(page.LinkAt(0), nullptr);
    EXPECT_NE(page.LinkAt(1), nullptr);
    EXPECT_EQ(page.LinkAt(3), nullptr);
    EXPECT_EQ(page.LinkAt(4), nullptr);
}

// A BASEFONT before any content sets the text's base size and records it in the BODY attributes.
// TakeBodyAttributes hands that bundle to the test, which deletes it.
TEST(BodyContext, ABaseFontBeforeTheContentSetsTheBaseSize) {
    TReadPage page("<BODY><BASEFONT SIZE=5>text</BODY>");
    EXPECT_EQ(page.text->GetBaseSize(), 5);
    TAttributeBundle* body = page.file.TakeBodyAttributes();
    ASSERT_NE(body->GetAttribute(kAttrBASEFONTINDEX), nullptr);
    EXPECT_EQ(body->GetAttribute(kAttrBASEFONTINDEX)->GetLong(), 5);
    delete body;
    // Without a BODY tag the base font still reaches the BODY attributes.
    TReadPage bodiless("<BASEFONT SIZE=2 COLOR=red>text");
    body = bodiless.file.TakeBodyAttributes();
    ASSERT_NE(body->GetAttribute(kAttrBASEFONTINDEX), nullptr);
    EXPECT_EQ(body->GetAttribute(kAttrBASEFONTINDEX)->GetLong(), 2);
    // Attributes other than SIZE, such as COLOR, go into a nested bundle.
    const TAttribute* nested = body->GetAttribute(kAttrBASEFONTBUNDLE);
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(static_cast<const TAttributeBundle*>(nested)->GetAttribute(kAttrCOLOR), nullptr);
    delete body;
    // After the content only a lone SIZE is read; anything more is kept as written.
    TReadPage later("<B>a</B><BASEFONT SIZE=2 COLOR=red>b");
    ASSERT_EQ(later.Chars(), "a#b");
    EXPECT_EQ(later.KeptAt(1), "<BASEFONT SIZE=2 COLOR=red>");
}

// A value in single quotes holds a ">" as one in double quotes does, and whitespace that ends an
// entity stays in the text.
TEST(BodyContext, QuotedValuesAndEntityEndsReadAsBrowsersRead) {
    const struct {
        const char* page;
        const char* chars;
        const char* href;  // of the first character, or null for no link
    } cases[] = {
        {"<a title='a > b' href=\"two.html\">x</a>", "x", "two.html"},
        {"<a href='a>b.html'>x</a>", "x", "a>b.html"},
        {"&copy 2020", "\xA9 2020", nullptr},
        {"a&amp b", "a& b", nullptr},
        {"&nbsp x", "\xA0 x", nullptr},
    };
    for (const auto& c : cases) {
        TReadPage page(c.page, TURLHandle("file:///tmp/page.html", nullptr));
        EXPECT_EQ(page.Chars(), c.chars) << c.page;
        TAttributeBundle* link = page.LinkAt(0);
        if (!c.href) {
            EXPECT_EQ(link, nullptr) << c.page;
            continue;
        }
        ASSERT_NE(link, nullptr) << c.page;
        const TAttribute* href = link->GetAttribute(kAttrHREF);
        ASSERT_NE(href, nullptr) << c.page;
        // The HREF attribute's value holds a URL handle, so it is cast to reach the resolved URL.
        auto* url = reinterpret_cast<const TURLHandle*>(href->GetValue());
        EXPECT_EQ(std::string(url->GetURL() ? url->GetURL()->GetAsString(1) : ""), std::string("file:///tmp/") + c.href)
            << c.page;
    }
}

// BIG and SMALL end at their own end tags, which take off their size step alone.
TEST(BodyContext, BigAndSmallEndAtTheirEndTags) {
    // Sizes are steps from base size 3: BIG and SMALL together cancel to 0 in either nesting, and
    // each ends at its own end tag, not at a FONT's. In none of the cases does the written page
    // hold a SMALL end tag.
    const struct {
        const char* page;
        int steps[3];  // of a, b and c against the base size
    } cases[] = {
        {"a<SMALL>b</SMALL>c", {0, -1, 0}},
        {"a<BIG>b</BIG>c", {0, 1, 0}},
        {"a<BIG><SMALL>b</SMALL></BIG>c", {0, 0, 0}},
        {"<SMALL>a<BIG>b</BIG>c</SMALL>", {-1, 0, -1}},
        {"<FONT COLOR=red>a<SMALL>b</SMALL>c</FONT>", {0, -1, 0}},
    };
    for (const auto& c : cases) {
        TReadPage page(c.page);
        ASSERT_EQ(page.Chars(), "abc") << c.page;
        for (long i = 0; i < 3; i++) {
            TStyleRefPair pair;
            page.text->GetCharStyleAt(i, pair);
            TFont* font = static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().GetFont();
            ASSERT_NE(font, nullptr) << c.page;
            EXPECT_EQ(font->GetPointSize(), HTMLSizeToPoints(3 + c.steps[i])) << c.page << " at " << i;
        }
        EXPECT_EQ(page.WriteBack().find("</SMALL>"), std::string::npos) << c.page;
        EXPECT_EQ(page.WriteBack().find("</small>"), std::string::npos) << c.page;
    }
    // The colour of a FONT around them stays to its own end.
    TReadPage red("<FONT COLOR=red>a<SMALL>b</SMALL>c</FONT>d");
    TStyleRefPair pair;
    red.text->GetCharStyleAt(2, pair);
    EXPECT_EQ(static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues().fColor->color, TRGBColor::kRed);
}
