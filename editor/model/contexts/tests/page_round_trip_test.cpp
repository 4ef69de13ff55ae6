// Pages read into contexts and written back: a page saved twice is written the same both times,
// a page the editor wrote reads and writes back unchanged, and what the editor does not model
// comes back as it was written. Real pages nobody here wrote are
// the documentation pages that scripts/setup installs.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "editor/model/contexts/tests/documentation_pages.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

std::string WriteBack(const std::string& page) {
    TReadPage read(page);
    return read.WriteBack();
}

// What Python's html.parser shows of each file read at its URL: its body text and link targets,
// one block each; empty when the oracle fails, as it does on a UTF-8 page holding bytes that are
// not UTF-8. With a Python codec, every file is decoded strictly in it.
std::vector<std::string> ShownText(const std::vector<std::pair<std::string, std::string>>& files,
                                   const std::string& codec = "", bool chars = false) {
    std::string arguments = chars ? " --chars" : "";
    arguments += codec.empty() ? "" : " --codec " + Quote(codec);
    for (const auto& [file, url] : files)
        arguments += " " + Quote(file) + " " + Quote(url);
    int status = 0;
    std::string shown =
        Capture("python3 editor/model/contexts/tests/fixtures/page_text.py" + arguments, &status);
    return status == 0 ? ViewsByFile(shown) : std::vector<std::string>();
}

}  // namespace

TEST(PageRoundTrip, SmallPagesWriteBackAsTheyWereWritten) {
    const char* pages[] = {
        "<TITLE>t</TITLE>plain text",
        "<HTML><HEAD><TITLE>T</TITLE><META NAME=keywords CONTENT=k></HEAD><BODY>a <B>b</B> "
        "<I>c</I></BODY></HTML>",
        "<TITLE>t</TITLE><H1>Head</H1><P>One <A HREF=\"x.html\">link</A>.</P><P "
        "ALIGN=CENTER>two</P><HR><UL><LI>a<LI>b</UL>",
        "<!-- before --><HTML><TITLE>t</TITLE><BODY><CENTER>c</CENTER><PRE>  x\n  y</PRE></BODY></HTML><!-- "
        "after -->",
        "<TITLE>t</TITLE><P>x<BR>y<BR "
        "CLEAR=ALL>z</P><BLOCKQUOTE>q</BLOCKQUOTE><DL><DT>t<DD>d</DL><ADDRESS>me</ADDRESS>",
        "<TITLE>t</TITLE><SCRIPT>a = b < c && d > e;</SCRIPT><STYLE>p > a { x: \"&amp;\" }</STYLE><IMG "
        "SRC=a.gif ALT=\"x\">",
    };
    for (const char* page : pages) {
        std::string first = WriteBack(page);
        EXPECT_EQ(WriteBack(first), first) << page;
    }
}

TEST(PageRoundTrip, KeptMarkupComesBackByteForByte) {
    const char* kept[] = {
        "<SCRIPT type=\"text/javascript\">if (a < b && c > d) s = '&amp;  <B>';</SCRIPT>",
        "<style>p > a { content: \"&lt;\" }</style>",
        "<!-- a comment -->",
        "<TABLE BORDER=1 CELLPADDING=\"2\">",
        "<IMG SRC=\"a.gif\" WIDTH=10 data-x='y'>",
        "<BLINK x=1>",
    };
    for (const char* piece : kept) {
        std::string page = std::string("<P>before ") + piece + " after</P>";
        std::string written = WriteBack(page);
        EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
    }
}

TEST(PageRoundTrip, ProcessingInstructionsComeBackAsWrittenAndShowNoText) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
    const char* kept[] = {
        "<?php echo $page->title . \"?\" . '/>'; if ($a > $b) { ?>",
        "<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" />",
        "<? echo 1 ?>",
    };
    const std::string inHead = "<?php include \"head.php\"; ?>";
    std::string page =
        declaration + "\n<!DOCTYPE html>\n<html><head><title>t</title>" + inHead + "</head><body><p>one ";
    for (const char* piece : kept)
        page += std::string(piece) + " two ";
    page += "</p></body></html>\n";
    const std::string written = WriteBack(page);
    EXPECT_EQ(written.rfind(declaration + "\n", 0), 0u) << written;
    for (const char* piece : kept)
        EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
    EXPECT_LT(written.find(inHead), written.find("</HEAD>")) << written;
    EXPECT_EQ(written.find("&lt;?"), std::string::npos) << written;
    EXPECT_EQ(WriteBack(written), written);

    // Python's html.parser sees the same text on both sides, and none of the instructions.
    ScratchFolder scratch;
    const std::string in = scratch.Path("in.html"), out = scratch.Path("out.html");
    ScratchFolder::Put(in, page);
    ScratchFolder::Put(out, written);
    int status = 0;
    const std::string shown = Capture("python3 editor/model/contexts/tests/fixtures/page_text.py " + Quote(in) +
                                          " file:///in.html " + Quote(out) + " file:///out.html",
                                      &status);
    ASSERT_EQ(status, 0) << "python3 runs the oracle";
    std::vector<std::string> texts;
    std::stringstream lines(shown);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("T\t", 0) == 0)
            texts.push_back(line.substr(2));
    ASSERT_EQ(texts.size(), 2u) << shown;
    EXPECT_EQ(texts[1], texts[0]);
    for (const char* hidden : {"<?", "version=", "namespace", "echo1"})
        EXPECT_EQ(texts[1].find(hidden), std::string::npos) << hidden << "\n" << shown;
}

TEST(PageRoundTrip, DocumentationPagesOpenAndWriteBack) {
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    std::vector<fs::path> pages = DocumentationPages();
    for (const fs::path& path : pages) {
        TReadPage read(FileText(path), FileURL(path));
        EXPECT_EQ(read.parser.WasReadInPart(), 0) << path;
        std::string first = read.WriteBack();
        EXPECT_NE(first.find("</HTML>"), std::string::npos) << path;
        // Saving the open page again writes the same bytes; the saved page, opened and saved, too.
        EXPECT_EQ(read.WriteBack(), first) << path;
        std::string second = WriteBack(first);
        EXPECT_EQ(WriteBack(second), second) << path;
    }
}

TEST(PageRoundTrip, PagesCutAnywhereOpenAndWriteBack) {
    // Every construct left open at the end of what was read: tags, quotes, comments, scripts,
    // styles, links, lists, headings and nested blocks.
    const std::string page =
        "<!-- top --><HTML><HEAD><TITLE>t &amp; u</TITLE><SCRIPT>if (a < b) x = \"</P>\";</SCRIPT>"
        "<STYLE>p > a { }</STYLE><META NAME=k CONTENT=\"a\"></HEAD><BODY BGCOLOR=#FFFFFF><H1 ALIGN=CENTER>"
        "Head <I>it</I></H1><P>One <A HREF=\"x.html\">link <B>bold</A> on</B>.<UL><LI>a<OL><LI>b</OL>"
        "<LI>c</UL><BLOCKQUOTE><PRE>  p\n  q</PRE></BLOCKQUOTE><CENTER><FONT COLOR=red SIZE=+1>f</FONT>"
        "</CENTER><TABLE><TR><TD>c</TD></TR></TABLE><FORM ACTION=a><INPUT NAME=q></FORM><HR><BR CLEAR=ALL>"
        "<!--SELECTION-->s<!--/SELECTION--><DIV CLASS=x>d</DIV></BODY></HTML><!-- end -->";
    for (size_t cut = 0; cut <= page.size(); cut += 7) {
        TReadPage read(page.substr(0, cut));
        std::string first = read.WriteBack();
        EXPECT_NE(first.find("</HTML>"), std::string::npos) << cut;
    }
}

TEST(PageRoundTrip, DocumentationPagesShowTheSameTextAndLinks) {
    // Python's html.parser judges: the characters of the body's text and the pages the links lead
    // to are the input's.
    ScratchFolder scratch;
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    std::vector<fs::path> pages = DocumentationPages();
    auto files = WrittenPages(scratch, pages);
    std::vector<std::pair<std::string, std::string>> shown;
    for (size_t i = 0; i < pages.size(); i++)
        for (const std::string& file : {files[i].first, files[i].second})
            shown.emplace_back(file, "file://" + pages[i].string());
    std::vector<std::string> read = ShownText(shown);
    ASSERT_EQ(read.size(), 2 * pages.size());
    for (size_t i = 0; i < pages.size(); i++)
        EXPECT_EQ(read[2 * i + 1], read[2 * i]) << pages[i];
}

TEST(PageRoundTrip, JapanesePagesWriteBackInTheirCodePage) {
    // Each page is made in its code page by iconv; saved, it must decode strictly in Python's
    // codec of that code page and show the same text and links.
    const struct {
        const char* meta;
        const char* iconv;
        const char* codec;
        int32_t charset;
    } cases[] = {{"ISO-2022-JP", "ISO-2022-JP", "iso2022_jp", kJISCharset},
                 {"Shift_JIS", "SHIFT_JIS", "shift_jis", kShiftJISCharset},
                 {"EUC-JP", "EUC-JP", "euc_jp", kEUCJPCharset}};
    const std::string body =
        "<H1>\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8</H1>\n<P>\u6f22\u5b57\u3068\u304b\u306a\u3001"
        "<B>\u30ab\u30bf\u30ab\u30ca</B> and ASCII.</P>\n<P><A HREF=\"next.html\">\u6b21\u3078</A> "
        "\u300c\u5f15\u7528\u300d\uff11\uff12\uff13</P>\n";
    for (const auto& c : cases) {
        ScratchFolder scratch;
        std::string utf8 = std::string("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                       "charset=") +
                           c.meta + "\"><TITLE>t</TITLE></HEAD><BODY>\n" + body + "</BODY></HTML>\n";
        std::string in = scratch.Path("in.html"), out = scratch.Path("out.html");
        ScratchFolder::Put(scratch.Path("in.utf8"), utf8);
        ASSERT_EQ(system(("iconv -f UTF-8 -t " + std::string(c.iconv) + " " + Quote(scratch.Path("in.utf8")) +
                          " > " + Quote(in))
                             .c_str()),
                  0)
            << c.meta;
        TReadPage read(FileText(in), FileURL(in));
        EXPECT_EQ(GetCurrentCharset(), c.charset) << c.meta;
        std::string saved = read.WriteBack(c.charset);
        SetCurrentCharset(kLatinCharset);
        ScratchFolder::Put(out, saved);
        std::string url = "file://" + in;
        std::vector<std::string> shown = ShownText({{in, url}, {out, url}}, c.codec);
        ASSERT_EQ(shown.size(), 2u) << c.meta << "\n" << saved;
        EXPECT_EQ(shown[1], shown[0]) << c.meta;
        EXPECT_NE(shown[0].find("\u6f22\u5b57"), std::string::npos) << "the oracle decoded " << c.meta;
        if (c.charset == kJISCharset) {
            // The last shift of ISO-2022-JP output goes back to ASCII.
            size_t last = saved.rfind('\x1b');
            ASSERT_NE(last, std::string::npos);
            EXPECT_EQ(saved.substr(last, 3), "\x1b(B");
        }
    }
}

TEST(PageRoundTrip, UTF8PagesKeepEveryCharacterAndSaveAsUTF8) {
    const std::string chars = "\u00B6 \u00A9 a\u00A0b \u201Cquoted\u201D \u2014 \u2192 \u4E2D";
    // What comes before the head, and the META naming UTF-8.
    const std::pair<std::string, std::string> heads[] = {
        {"", "<META CHARSET=\"utf-8\">"},
        {"", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"},
    };
    ScratchFolder scratch;
    for (const auto& [before, meta] : heads) {
        std::string page = before + "<HTML><HEAD>" + meta + "<TITLE>" + chars + "</TITLE><SCRIPT>var s = \"" +
                           chars + "\";</SCRIPT></HEAD><BODY><!-- " + chars + " --><P TITLE=\"" + chars +
                           "\">" + chars + "</P><P><A HREF=\"x.html\">" + chars + "</A></BODY></HTML>\n";
        std::string in = scratch.Path("in.html"), out = scratch.Path("out.html");
        ScratchFolder::Put(in, page);
        TReadPage read(page, TURLHandle(("file://" + in).c_str(), nullptr));
        std::string written = read.WriteBack();
        ScratchFolder::Put(out, written);
        // The oracle reads both as UTF-8, strictly, by their META.
        std::vector<std::string> shown = ShownText({{in, "file:///site/"}, {out, "file:///site/"}});
        ASSERT_EQ(shown.size(), 2u) << written;
        EXPECT_NE(shown[0].find("\u201Cquoted\u201D"), std::string::npos) << shown[0];
        EXPECT_EQ(shown[1], shown[0]) << written;
        EXPECT_NE(written.find("CHARSET=utf-8"), std::string::npos) << written;
        EXPECT_NE(written.find(before.substr(0, before.find('\n'))), std::string::npos) << written;
        // Kept markup comes back as it was written; attribute values as the same characters.
        for (const std::string& kept :
             {"<!-- " + chars + " -->", "var s = \"" + chars + "\";",
              std::string("TITLE=\"&para; &copy; a&nbsp;b \u201Cquoted\u201D \u2014 \u2192 \u4E2D\"")})
            EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    }
}

// The kinds of error tidy reports on a page (what follows "Error: ").
std::set<std::string> TidyErrors(const std::string& path) {
    std::set<std::string> kinds;
    std::stringstream lines(Capture("tidy -q -e " + Quote(path) + " 2>&1"));
    for (std::string line; std::getline(lines, line);)
        if (size_t at = line.find("Error: "); at != std::string::npos)
            kinds.insert(line.substr(at + 7));
    return kinds;
}

TEST(PageRoundTrip, DocumentationPagesGainNoKindOfErrorInTidy) {
    ASSERT_EQ(system("tidy -v > /dev/null 2>&1"), 0) << "scripts/setup installs tidy";
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    ScratchFolder scratch;
    std::vector<fs::path> pages = DocumentationPages();
    auto files = WrittenPages(scratch, pages);
    for (size_t i = 0; i < files.size(); i++) {
        std::set<std::string> before = TidyErrors(files[i].first);
        for (const std::string& kind : TidyErrors(files[i].second))
            EXPECT_TRUE(before.count(kind)) << pages[i] << ": " << kind;
    }
}

TEST(PageRoundTrip, AnEmptyLinkStillLeadsToThePageItself) {
    TReadPage read("<TITLE>t</TITLE><P><A HREF=\"\">this page</A>",
                   TURLHandle("file:///tmp/site/page.html", nullptr));
    std::string written = read.WriteBack();
    EXPECT_NE(written.find("<A HREF=\"page.html\">this page</A>"), std::string::npos) << written;
}

// A page cut inside a construct (a comment, a tag, a quoted value, a script) is saved whole:
// the construct is closed, so Python's html.parser still reads the saved page's own end tags.
TEST(PageRoundTrip, PagesCutInsideAConstructSaveWhole) {
    const struct {
        const char* page;
        const char* kept;  // in the saved page
    } cases[] = {
        {"<p>a<!-- abc", "<!-- abc-->"},
        {"<p>a<!-- abc -", "<!-- abc --->"},
        {"<html><head><!-- x", "<!-- x-->"},
        {"<p>a<a href=\"x", "<a href=\"x\">"},
        {"<p>a<a title='b > c", "<a title='b > c'>"},
        {"<p>a<img alt=\"x", "<img alt=\"x\">"},
        {"<p>a<b", "<b>"},
        {"<p>a<script>x = '<!--'", "x = '<!--'</SCRIPT>"},
        {"<p>a<style>p { }", "p { }</STYLE>"},
        {"<html><head><script>if (a < b) {", "if (a < b) {</SCRIPT>"},
        {"<p>a<!--NOEDIT b=\"c", "<!--NOEDIT b=\"c\"-->"},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        TReadPage read(c.page);
        std::string written = read.WriteBack();
        EXPECT_NE(written.find(c.kept), std::string::npos) << c.page << "\n" << written;
        std::string path = scratch.Path("cut.html");
        ScratchFolder::Put(path, written);
        int status = 0;
        std::string ends = Capture("python3 editor/model/contexts/tests/fixtures/end_tags.py " + Quote(path), &status);
        EXPECT_EQ(status, 0) << ends;
        EXPECT_TRUE(ends.ends_with("body\nhtml\n")) << c.page << "\n" << written << "\n" << ends;
    }
}

// A page without a charset label whose bytes are UTF-8 beyond ASCII is read as UTF-8, as browsers
// read it, and saved in UTF-8: Python's html.parser, decoding both strictly as UTF-8, shows the
// same text. Pages that are not such UTF-8, or that name their charset, are read as before.
TEST(PageRoundTrip, UnlabelledUTF8PagesAreReadAndSavedAsUTF8) {
    const std::string chars = "caf\u00E9 \u2014 \u201Cq\u201D \u4E2D \U0001F600";
    const std::string page = "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY><P TITLE=\"" + chars + "\">" + chars +
                             "</P><!-- " + chars + " --></BODY></HTML>\n";
    ScratchFolder scratch;
    std::string in = scratch.Path("in.html"), out = scratch.Path("out.html");
    ScratchFolder::Put(in, page);
    TReadPage read(page, TURLHandle(("file://" + in).c_str(), nullptr));
    ASSERT_EQ(GetCurrentCharset(), kUTF8Charset);
    std::string written = read.WriteBack();
    SetCurrentCharset(kLatinCharset);
    ScratchFolder::Put(out, written);
    EXPECT_NE(written.find(chars), std::string::npos) << written;
    EXPECT_NE(written.find("<!-- " + chars + " -->"), std::string::npos) << written;
    std::vector<std::string> shown = ShownText({{in, "file:///site/"}, {out, "file:///site/"}}, "utf-8");
    ASSERT_EQ(shown.size(), 2u) << written;
    EXPECT_NE(shown[0].find("\u201Cq\u201D"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], shown[0]) << written;

    const struct {
        std::string page;
        int32_t charset;
    } others[] = {
        {"<P>plain ASCII</P>", kLatinCharset},
        {"<P>caf\xE9</P>", kLatinCharset},                   // Latin-1
        {"<P>caf\xC3</P>", kLatinCharset},                   // cut sequence
        {"<P>\xC0\xAF</P>", kLatinCharset},                  // overlong
        {"<P>\xED\xA0\x80</P>", kLatinCharset},              // surrogate
        {"<P>\xF4\x90\x80\x80</P>", kLatinCharset},          // beyond U+10FFFF
        {"<META CHARSET=\"iso-8859-1\"><P>caf\xC3\xA9</P>", kLatinCharset},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"><P>\xC3\xA9</P>", kLatinCharset},
        {"<P>\xC3\xA9</P>", kUTF8Charset},
    };
    for (const auto& c : others) {
        TReadPage other(c.page);
        EXPECT_EQ(GetCurrentCharset(), c.charset) << c.page;
        SetCurrentCharset(kLatinCharset);
    }
}

TEST(PageRoundTrip, RealPagesWriteBackInEachDoubleByteCodePage) {
    // Real Japanese pages, put into each code page by Python's codec (a character the code page
    // lacks as a numeric reference); saved, each decodes strictly in that codec with the text and
    // links of the page read.
    const struct {
        const char* meta;
        const char* codec;
        int32_t charset;
    } cases[] = {{"EUC-KR", "euc_kr", kEUCKRCharset},
                 {"Shift_JIS", "shift_jis", kShiftJISCharset},
                 {"EUC-JP", "euc_jp", kEUCJPCharset},
                 {"ISO-2022-JP", "iso2022_jp", kJISCharset}};
    const char* sources[] = {"/usr/share/debian-reference/apa.ja.html",
                             "/usr/share/debian-reference/pr01.ja.html"};
    for (const char* source : sources) {
        ASSERT_TRUE(fs::exists(source)) << "scripts/setup installs debian-reference-ja";
        for (const auto& c : cases) {
            ScratchFolder scratch;
            const std::string in = scratch.Path("in.html"), out = scratch.Path("out.html");
            int status = 0;
            Capture("python3 -c 'import re, sys\n"
                    "t = open(sys.argv[1], encoding=\"utf-8\").read()\n"
                    "t = re.sub(\"charset=UTF-8\", \"charset=\" + sys.argv[2], t, flags=re.I)\n"
                    // JIS X 0212, the third set of EUC-JP, is not read: its characters are left
                    // as references.
                    "t = \"\".join(\"&#%d;\" % ord(c) if c.encode(sys.argv[3], \"ignore\")[:1] == b\"\\x8f\" "
                    "else c for c in t)\n"
                    "open(sys.argv[4], \"wb\").write(t.encode(sys.argv[3], \"xmlcharrefreplace\"))' " +
                        Quote(source) + " " + Quote(c.meta) + " " + Quote(c.codec) + " " + Quote(in),
                    &status);
            ASSERT_EQ(status, 0) << c.meta;
            TReadPage read(FileText(in), FileURL(in));
            EXPECT_EQ(GetCurrentCharset(), c.charset) << c.meta;
            std::string saved = read.WriteBack(c.charset);
            SetCurrentCharset(kLatinCharset);
            ScratchFolder::Put(out, saved);
            const std::string url = std::string("file://") + source;
            std::vector<std::string> shown = ShownText({{in, url}, {out, url}}, c.codec);
            ASSERT_EQ(shown.size(), 2u) << source << " " << c.meta << " does not decode strictly";
            EXPECT_EQ(shown[1], shown[0]) << source << " " << c.meta;
            EXPECT_NE(shown[0].find("\u306E"), std::string::npos) << "the oracle decoded " << c.meta;
        }
    }
}

TEST(PageRoundTrip, DocumentationPagesLoseNoCharacterPastASCII) {
    // Python's html.parser counts the characters past ASCII anywhere in each page (text, title,
    // scripts, comments, attribute values): the saved page holds each at least as often.
    ASSERT_EQ(MissingDocumentationFolders(), "") << "scripts/setup installs these";
    ScratchFolder scratch;
    std::vector<fs::path> pages = DocumentationPages();
    auto files = WrittenPages(scratch, pages);
    std::vector<std::pair<std::string, std::string>> both;
    for (size_t i = 0; i < pages.size(); i++)
        for (const std::string& file : {files[i].first, files[i].second})
            both.emplace_back(file, "file://" + pages[i].string());
    std::vector<std::string> counted = ShownText(both, "", true);
    ASSERT_EQ(counted.size(), 2 * pages.size());
    auto counts = [](const std::string& view) {
        std::map<std::string, long> out;
        std::stringstream lines(view);
        for (std::string line; std::getline(lines, line);)
            if (size_t tab = line.rfind('\t'); line.rfind("C\t", 0) == 0 && tab > 2)
                out[line.substr(2, tab - 2)] = std::stol(line.substr(tab + 1));
        return out;
    };
    for (size_t i = 0; i < pages.size(); i++) {
        std::map<std::string, long> read = counts(counted[2 * i]), saved = counts(counted[2 * i + 1]);
        for (const auto& [c, n] : read)
            EXPECT_GE(saved[c], n) << pages[i] << ": U+" << c;
    }
}
