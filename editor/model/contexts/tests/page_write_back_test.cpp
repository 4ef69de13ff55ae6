// Small pages saved and saved again: links, references and values come back in the form they
// were read, and a second save writes the bytes of the first.

#include <gtest/gtest.h>

#include <string>

#include "editor/model/contexts/tests/page_reading.h"

namespace {

struct TWriteBackCase {
    const char* page;
    const char* kept;     // must stand in the saved page
    const char* dropped;  // must not (null for no check)
};

std::string SaveAt(const std::string& page, const char* url, int32_t charset = kLatinCharset) {
    TReadPage read(page, TURLHandle(url, nullptr));
    return read.WriteBack(charset);
}

void ExpectKeptAndStable(const TWriteBackCase& c, const char* url) {
    std::string first = SaveAt(c.page, url);
    EXPECT_NE(first.find(c.kept), std::string::npos) << c.page << "\n--- saved as\n" << first;
    if (c.dropped)
        EXPECT_EQ(first.find(c.dropped), std::string::npos) << c.page << "\n--- saved as\n" << first;
    std::string second = SaveAt(first, url);
    EXPECT_EQ(second, first) << c.page;
}

}  // namespace

TEST(PageWriteBack, LinksComeBackInTheFormTheyWereRead) {
    const TWriteBackCase cases[] = {
        {"<P>x <a href=\"toc.html\" class=\"icon icon-home\" aria-label=\"Home\"></a> y</P>", "toc.html",
         nullptr},
        {"<P>x <a href=\"toc.html\" class=\"icon icon-home\" aria-label=\"Home\"></a> y</P>", "aria-label",
         nullptr},
        {"<a href=\"intro.html\"><h2>Intro</h2></a><P>after</P>", "intro.html", nullptr},
        {"<P><a href=\"http://web.archive.org/web/1997/http://example.org/\">old</a></P>",
         "\"http://web.archive.org/web/1997/http://example.org/\"", nullptr},
        {"<P><a href=\"http:www.example.com/\">w</a></P>", "\"http:www.example.com/\"", nullptr},
        {"<P><a href=\"http://\">w</a></P>", "\"http://\"", nullptr},
        {"<P><a href=\"http:\">w</a></P>", "\"http:\"", nullptr},
        {"<P><a href=\"/docs/a.html\">root</a></P>", "\"/docs/a.html\"", "file:"},
        {"<P>see <a href=\"x.html\"></P><P>next</P>", "x.html", nullptr},
        {"<P><a href=\"../up/a.html#s\">up</a></P>", "\"../up/a.html#s\"", nullptr},
        {"<P><a href=\"a.html?x=1&amp;copy;=2&amp;y=3\">q</a></P>", "\"a.html?x=1&amp;copy;=2&amp;y=3\"",
         nullptr},
    };
    for (const auto& c : cases)
        ExpectKeptAndStable(c, "file:///site/docs/page.html");
}

TEST(PageWriteBack, AVeryLongLinkIsWrittenAsItWasRead) {
    std::string href = "http://example.org/" + std::string(2100, 'a') + ".html";
    std::string page = "<P><a href=\"" + href + "\">long</a></P>";
    std::string first = SaveAt(page, "file:///site/page.html");
    EXPECT_NE(first.find("\"" + href + "\""), std::string::npos) << first.substr(0, 300);
    EXPECT_EQ(SaveAt(first, "file:///site/page.html"), first);
}

TEST(PageWriteBack, TextAndValuesAreDecodedOnceAndEncodedOnce) {
    const TWriteBackCase cases[] = {
        {"<TITLE>a &amp;lt; b</TITLE><P>x</P>", "<TITLE>a &amp;lt; b</TITLE>", nullptr},
        {"<TITLE>a &lt; b &amp; c</TITLE><P>x</P>", "<TITLE>a &lt; b &amp; c</TITLE>", nullptr},
        {"<HEAD><META NAME=\"keywords\" CONTENT=\"x&amp;copy;y\"></HEAD><P>x</P>", "\"x&amp;copy;y\"",
         nullptr},
        {"<P TITLE=\"a &amp;lt; b\">x</P>", "\"a &amp;lt; b\"", nullptr},
        {"<P TITLE=\"&#8594; &amp;#8594;\">x</P>", "\"&#8594; &amp;#8594;\"", nullptr},
        {"<P TITLE=\"Fran&ccedil;ais &rarr;\">x</P>", "\"Fran&ccedil;ais &#8594;\"", "&amp;"},
    };
    for (const auto& c : cases)
        ExpectKeptAndStable(c, "file:///site/page.html");
}

TEST(PageWriteBack, SpelledOutReferencesOnUTF8PagesStaySpelledOut) {
    const std::string head = "<HTML><HEAD><META CHARSET=\"utf-8\">";
    const TWriteBackCase cases[] = {
        {"<TITLE>&amp;#8212; \u2014</TITLE>", "<TITLE>&amp;#8212; \u2014</TITLE>", nullptr},
        {"<SCRIPT>m.innerHTML = '&#9776;' + '\u2630';</SCRIPT>", "m.innerHTML = '&#9776;' + '\u2630';",
         nullptr},
        {"</HEAD><BODY><P TITLE=\"&amp;#8212; &#8212; \u2014\">x</P>", "\"&amp;#8212; \u2014 \u2014\"",
         nullptr},
    };
    for (const auto& c : cases) {
        std::string page = head + c.page + "</BODY></HTML>";
        ExpectKeptAndStable({page.c_str(), c.kept, c.dropped}, "file:///site/page.html");
    }
}

TEST(PageWriteBack, ReferencesTheCodePageCannotHoldStayReferences) {
    const struct {
        const char* name;
        int32_t charset;
    } pages[] = {{"EUC-KR", kEUCKRCharset},
                 {"Shift_JIS", kShiftJISCharset},
                 {"EUC-JP", kEUCJPCharset},
                 {"ISO-2022-JP", kJISCharset},
                 {"ISO-8859-1", kLatinCharset}};
    for (const auto& p : pages) {
        std::string page =
            std::string("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") +
            p.name +
            "\"><TITLE>Fran&ccedil;ais &rarr;</TITLE></HEAD><BODY><P TITLE=\"Fran&ccedil;ais "
            "&rarr; &#9776; &amp;ccedil;\">x</P></BODY></HTML>";
        TReadPage read(page, TURLHandle("file:///site/page.html", nullptr));
        std::string first = read.WriteBack(p.charset);
        SetCurrentCharset(kLatinCharset);
        EXPECT_EQ(first.find("&amp;ccedil;\""), first.rfind("&amp;")) << p.name << "\n" << first;
        EXPECT_NE(first.find("&#8594; &#9776; &amp;ccedil;\""), std::string::npos) << p.name << "\n" << first;
        EXPECT_NE(first.find("&#8594;</TITLE>"), std::string::npos) << p.name << "\n" << first;
        TReadPage again(first, TURLHandle("file:///site/page.html", nullptr));
        EXPECT_EQ(again.WriteBack(p.charset), first) << p.name;
        SetCurrentCharset(kLatinCharset);
    }
}

TEST(PageWriteBack, ASecondSaveWritesTheBytesOfTheFirst) {
    const char* pages[] = {
        "<DL><DT><CODE></CODE><A NAME=\"x\"></A>term<DD>said</DL>",
        "<DL><DT><FONT SIZE=2></FONT><A NAME=\"y\"></A><B>t</B><DD>d</DL>",
        "<P>Notes</br> References and more</P>",
        "<P>a</blink> b</P>",
        "<PRE>one\ntwo\n</PRE><P>after</P>",
        "<PRE>\none\n\n</PRE>",
        "<PRE>x</PRE>\n<PRE>y\n</PRE>",
        "<PRE>  one\n  two.&#13;</PRE><P>after</P>",
    };
    for (const char* page : pages) {
        std::string first = SaveAt(page, "file:///site/page.html");
        std::string second = SaveAt(first, "file:///site/page.html");
        EXPECT_EQ(second, first) << page;
        EXPECT_EQ(SaveAt(second, "file:///site/page.html"), second) << page;
    }
}

TEST(PageWriteBack, UTF8PagesSavedInTheirCodePageKeepEveryCharacter) {
    // Saved as the editor saves a UTF-8 page, in its own code page: a LINK's title read before
    // or after the charset's META, the title and the text keep their characters, save after save.
    const std::string chars = "Chapter\u00A06 \u2013 \u201Cq\u201D \u4E2D";
    const std::string heads[] = {
        "<META CHARSET=\"utf-8\"><LINK REL=\"prev\" HREF=\"a.html\" TITLE=\"" + chars + "\">",
        "<LINK REL=\"stylesheet\" HREF=\"s.css\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
        "charset=UTF-8\"><LINK REL=\"prev\" HREF=\"a.html\" TITLE=\"" + chars + "\">",
    };
    for (const std::string& head : heads) {
        std::string page = "<HTML><HEAD>" + head + "<TITLE>" + chars + "</TITLE></HEAD><BODY><P>" + chars +
                           " <A HREF=\"b.html\" TITLE=\"" + chars + "\">" + chars + "</A></BODY></HTML>\n";
        std::string saved = page;
        for (int round = 0; round < 2; round++) {
            TReadPage read(saved, TURLHandle("file:///site/page.html", nullptr));
            ASSERT_EQ(GetCurrentCharset(), kUTF8Charset) << head;
            std::string again = read.WriteBack(kUTF8Charset);
            SetCurrentCharset(kLatinCharset);
            EXPECT_NE(again.find("TITLE=\"" + chars + "\">"), std::string::npos) << head << "\n" << again;
            // Text writes a no-break space by its name, and the rest as it stands.
            EXPECT_NE(again.find("Chapter&nbsp;" + chars.substr(9) + " <A"), std::string::npos) << head << "\n" << again;
            EXPECT_EQ(again.find("&acirc;"), std::string::npos) << head << "\n" << again;
            if (round == 1)
                EXPECT_EQ(again, saved) << head;
            saved = again;
        }
    }
}

TEST(PageWriteBack, MarkupTheModelHoldsLooselyComesBackTheSame) {
    const TWriteBackCase cases[] = {
        // An empty line of a PRE inside a phrase opens no empty phrase.
        {"<PRE><CODE>one\n\ntwo</CODE></PRE><P>after</P>", "<CODE>one</CODE>\n\n<CODE>two", "<CODE></CODE>"},
        {"<P>x</P><PRE class=\"h\"><CODE>\none\n</CODE></PRE>", "<PRE class=\"h\">\n<CODE>one</CODE>", "<CODE></CODE>"},
        // An anchor at a paragraph's start stands outside its font, and its end ends no font.
        {"<P>a</P><P><font size=\"-1\"><a name=\"x\"></a>back</font> c</P>",
         "<A NAME=\"x\"></A><FONT SIZE=\"-1\">back</FONT> c", "<FONT SIZE=\"-1\"></FONT>"},
        // A link closed by a block holding only the white space before it is kept as written.
        {"<DL><DT><a href=\"m.html\"/>\n  <DD>d</DL>", "<DT><a href=\"m.html\"/>", nullptr},
        // The end of a table cell kept as written ends no font, with or without a link inside.
        {"<table><tr><td><font size=\"-1\">a <a href=\"x.html\"/> y <i>z</i></font></td> <td>n</td></tr></table>",
         "HREF=\"x.html\"", nullptr},
        {"<table><tr><td><font size=\"-1\">a <i>z</i></font></td> <td>n</td></tr></table>",
         "<FONT SIZE=\"-1\">a <I>z</I></FONT></td>", nullptr},
        // A reference cut by the end of the page is read as a browser reads it.
        {"<P>fish &amp", "fish &amp;", "&amp;amp"},
        {"<P>&copy 2020 &#169", "&copy; 2020 &copy;", "&amp;"},
        // An item's end ends the link in it.
        {"<UL><LI><a href=\"x.html\"></li><LI>b</UL>", "<a href=\"x.html\">", "</li>"},
        {"<UL><LI>a <a href=\"x.html\">link</li><LI>b</UL>", "<A HREF=\"x.html\">link</A>\n", "</li>"},
        // A root-relative BASE stays root-relative.
        {"<HEAD><BASE HREF=\"/docs/\"></HEAD><P><a href=\"a.html\">a</a>", "<BASE HREF=\"/docs/\">", "file:"},
        // An SVG drawing's TITLE is the drawing's, not the page's.
        {"<HEAD><TITLE>Page</TITLE></HEAD><P>x <svg><title>Icon</title></svg> y", "<svg><title>Icon</title></svg>",
         "<TITLE>Icon"},
        {"<HEAD><TITLE>Page</TITLE></HEAD><P>x <svg><title>Icon</title></svg> y", "<TITLE>Page</TITLE>", nullptr},
    };
    for (const auto& c : cases)
        ExpectKeptAndStable(c, "http://example.org/site/page.html");
}
