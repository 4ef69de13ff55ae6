#include "editor/model/contexts/tests/page_reading_support.h"
#include "editor/model/text/para_style.h"
#include "testing/command_output.h"

#include <fstream>

using PageBlocks = PageReadingTest;

TEST_F(PageBlocks, BlocksReadAndWriteBack) {
    struct Case {
        const char* page;
        const char* written;
    } cases[] = {
        {"<H2>Title</H2><P>text", "<H2>Title</H2>\n\n<P>text"},
        // The text after an aligned block takes the alignment from before it.
        {"<H1 ALIGN=CENTER>c</H1>x", "<H1 ALIGN=CENTER>c</H1>\n\n<P>x"},
        {"<PRE ALIGN=RIGHT>r</PRE>y", "<PRE ALIGN=RIGHT>r</PRE>\n\n<P>y"},
        {"<PRE>a  b\n c</PRE>", "<PRE>a  b\n c</PRE>\n"},
        {"<LISTING>x</LISTING>", "<PRE>x</PRE>\n"},
        // The spaces that end a preformatted block are its own and stay.
        {"<PRE>a\n    </PRE\n>x", "<PRE>a\n    </PRE>\n\n<P>x"},
        {"<PRE>\n\npi\n\n</PRE>x", "<PRE>\n\npi\n\n</PRE>\n\n<P>x"},
        {"<BLOCKQUOTE>q<BLOCKQUOTE>qq</BLOCKQUOTE>q</BLOCKQUOTE>",
         "<BLOCKQUOTE>\n  <P>q</P>\n  <BLOCKQUOTE>\n    <P>qq</P>\n  </BLOCKQUOTE>\n  <P>q\n</BLOCKQUOTE>\n"},
        {"<UL><LI>one<UL><LI>inner</UL><LI>two</UL>",
         "<UL>\n  <LI>one\n  <UL>\n    <LI>inner\n  </UL>\n  <LI>two\n</UL>\n"},
        {"<DL><DT>term<DD>definition</DL>", "<DL>\n  <DT>term\n  <DD>definition\n</DL>\n"},
        // A paragraph after an item that holds only kept markup is a further paragraph of it.
        {"<DL><DT><span></span><P>more</DL>", "<DL>\n  <DT><span></span>\n  <P>more\n</DL>\n"},
        // Kept markup alone in a further paragraph of an item keeps that paragraph its own.
        {"<UL><LI><P>text.</P><div class=x><P>more</P></div></UL>",
         "<UL>\n  <LI>text.\n  <P><div class=x>\n  <P>more\n  <P></div>\n</UL>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.page), c.written) << c.page;
}

// The attributes of ADDRESS, PRE and LISTING stay with their paragraphs, as a heading's do.
TEST_F(PageBlocks, BlockAttributesAreKept) {
    struct Case {
        const char* page;
        const char* written;
    } cases[] = {
        {"<ADDRESS CLASS=card>me</ADDRESS>", "<ADDRESS CLASS=\"card\">me</ADDRESS>\n"},
        {"<PRE ID=code>x</PRE>", "<PRE ID=\"code\">x</PRE>\n"},
        {"<LISTING WIDTH=40>x</LISTING>", "<PRE WIDTH=\"40\">x</PRE>\n"},
        {"<H3 CLASS=t>h</H3>", "<H3 CLASS=\"t\">h</H3>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.page), c.written) << c.page;
}

// A list's tag keeps its attributes, nested or not; lists that differ in them stay apart.
TEST_F(PageBlocks, ListAttributesAreKept) {
    struct Case {
        const char* page;
        const char* written;
    } cases[] = {
        {"<UL CLASS=x><LI>a<LI ID=b>b</UL>", "<UL CLASS=\"x\">\n  <LI>a\n  <LI ID=\"b\">b\n</UL>\n"},
        {"<OL TYPE=a START=3><LI>a</OL>", "<OL TYPE=\"a\" START=\"3\">\n  <LI>a\n</OL>\n"},
        {"<OL TYPE=A><LI>a</OL>", "<OL TYPE=\"A\">\n  <LI>a\n</OL>\n"},
        {"<OL TYPE=I><LI>a</OL>", "<OL TYPE=\"I\">\n  <LI>a\n</OL>\n"},
        {"<UL TYPE=Square><LI>a</UL>", "<UL TYPE=\"square\">\n  <LI>a\n</UL>\n"},
        {"<UL CLASS=out><LI>one<OL TYPE=i><LI>inner</OL><LI>two</UL>",
         "<UL CLASS=\"out\">\n  <LI>one\n  <OL TYPE=\"i\">\n    <LI>inner\n  </OL>\n  <LI>two\n</UL>\n"},
        {"<UL><LI>one<UL CLASS=in><LI>inner</UL><LI>two</UL>",
         "<UL>\n  <LI>one\n  <UL CLASS=\"in\">\n    <LI>inner\n  </UL>\n  <LI>two\n</UL>\n"},
        {"<UL CLASS=a><LI>a</UL><UL CLASS=b><LI>b</UL>",
         "<UL CLASS=\"a\">\n  <LI>a\n</UL>\n\n<UL CLASS=\"b\">\n  <LI>b\n</UL>\n"},
        {"<DL COMPACT><DT>t<DD>d</DL>", "<DL COMPACT>\n  <DT>t\n  <DD>d\n</DL>\n"},
    };
    for (const Case& c : cases) {
        const std::string written = RoundTrip(c.page);
        EXPECT_EQ(written, c.written) << c.page;
        EXPECT_EQ(RoundTrip(written.c_str()), written) << c.page;
    }
}

// NOEDIT and MARQUEE blocks come back as they were written.
TEST_F(PageBlocks, NoEditAndMarqueeComeBackByteForByte) {
    struct Case {
        const char* block;
        const char* written;
    } cases[] = {
        {"<!--NOEDIT-->a  &amp; <b>x</b>\n<!-- c --><i >y</i ><!--/NOEDIT-->", nullptr},
        {"<MARQUEE behavior=slide  loop=2>hi &nbsp;<b>x</b></MARQUEE>", nullptr},
        {"<!--NOEDIT EXTGUID=\"{1}\"-->z<!--/NOEDIT-->", nullptr},
        {"<MARQUEE>open", "<MARQUEE>open</MARQUEE>"},
        {"<!--NOEDIT-->open", "<!--NOEDIT-->open<!--/NOEDIT-->"},
    };
    for (const Case& c : cases) {
        std::string page = std::string("<P>before</P>") + c.block;
        // A paragraph of the block alone has no tags of its own, only a line end.
        std::string expected = std::string("<P>before</P>\n\n") + (c.written ? c.written : c.block) + "\n";
        EXPECT_EQ(RoundTrip(page), expected) << c.block;
    }
    // Whitespace and entities are read as usual again after a block.
    EXPECT_EQ(RoundTrip("<MARQUEE>m</MARQUEE>a  &amp;  b"), "<MARQUEE>m</MARQUEE>a &amp; b");
}

// Applets, maps, form fields and objects have no elements here: each comes back as it was read.
TEST_F(PageBlocks, ConstructsWithoutElementsAreKeptAsWritten) {
    const char* constructs[] = {
        "<APPLET CODE=a.class width=10><PARAM NAME=x VALUE=1><PARAM VALUE=2>alt <b>text</b></APPLET>",
        "<MAP NAME=m><AREA SHAPE=RECT COORDS=\"1,2,3\" HREF=a.html><AREA COORDS=\"0,0,5,5\"><!-- c "
        "--><P>x</MAP>",
        "<SELECT name=s><OPTION VALUE=a>one<OPTION SELECTED>two<B>b</B></SELECT>",
        "<TEXTAREA name=t>  line\n<b>x</b> &amp;</TEXTAREA>",
        "<OBJECT CLASSID=\"clsid:1\"><PARAM NAME=a VALUE=b><OBJECT DATA=x>in</OBJECT></OBJECT>",
    };
    for (const char* c : constructs) {
        std::string page = std::string("<P>before</P>") + c;
        EXPECT_EQ(RoundTrip(page), std::string("<P>before</P>\n\n") + c + "\n") << c;
    }
}

// Consecutive address or preformatted paragraphs have no space between them; headings keep it.
TEST_F(PageBlocks, AddressParagraphsStandTogether) {
    struct Case {
        const char* page;
        int32_t spaceAfterFirst;
    } cases[] = {
        {"<ADDRESS>a</ADDRESS><ADDRESS>b</ADDRESS>", 0},
        {"<PRE>a</PRE><PRE>b</PRE>", 0},
        {"<H1>a</H1><H1>b</H1>", kParagraphSpace},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TStructureText> text = Read(c.page);
        EXPECT_EQ(text->GetParaStyle(0)->GetValues().fSpaceAfter, c.spaceAfterFirst) << c.page;
    }
}

// Inside a heading, list tags are dropped and their text is heading text; the end tags stay as
// written. Inside a list item, a heading's tags stay as written around its text.
TEST_F(PageBlocks, BlocksInsideBlocks) {
    EXPECT_EQ(RoundTrip("<H1>a<UL><LI>b</LI></UL></H1>"), "<H1>ab</LI></UL></H1>\n");
    EXPECT_EQ(RoundTrip("<UL><LI>x<H2>t</H2></UL>"), "<UL>\n  <LI>x<H2>t</H2>\n</UL>\n");
}

// A page of every block, read and written: tidy finds no error in it, and a browser's parser
// reads the same text from it as from the page it came from (whitespace aside: block tags
// separate words the same either way).
TEST_F(PageBlocks, WrittenBlocksAreValidAndKeepTheirText) {
    const std::string body =
        "<H1>Title &amp; more</H1><P>Some <B>bold</B> text.</P><BLOCKQUOTE>quoted</BLOCKQUOTE>"
        "<UL><LI>one<LI>two<OL><LI>inner</OL></UL><DL><DT>term<DD>meaning</DL>"
        "<PRE>  pre  text\n second</PRE><ADDRESS>me</ADDRESS><H3 ALIGN=RIGHT>end</H3>"
        "<!--NOEDIT--><TT>kept</TT><!--/NOEDIT--><P>last";
    const std::string written = RoundTrip(body);
    auto page = [](const std::string& inner) {
        return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
               "Transitional//EN\">\n<HTML><HEAD><TITLE>t</TITLE>"
               "</HEAD><BODY>\n" +
               inner + "\n</BODY></HTML>\n";
    };
    std::string in = testing::TempDir() + "blocks_in.html", out = testing::TempDir() + "blocks_out.html";
    std::ofstream(in) << page(body);
    std::ofstream(out) << page(written);
    int status = 0;
    std::string report = Capture("tidy -q -e " + Quote(out) + " 2>&1", &status);
    EXPECT_EQ(report.find("Error"), std::string::npos) << report << written;
    EXPECT_LT(status, 2) << report;

    const char* script = "import sys, html.parser\n"
                         "class P(html.parser.HTMLParser):\n"
                         "  text = ''\n"
                         "  def handle_data(self, d):\n"
                         "    if self.lasttag != 'title': self.text += d\n"
                         "p = P(convert_charrefs=True); p.feed(open(sys.argv[1]).read())\n"
                         "print(''.join(p.text.split()))\n";
    std::string scriptPath = testing::TempDir() + "blocks_text.py";
    std::ofstream(scriptPath) << script;
    std::string original = Capture("python3 " + Quote(scriptPath) + " " + Quote(in), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Capture("python3 " + Quote(scriptPath) + " " + Quote(out)), original) << written;
}
