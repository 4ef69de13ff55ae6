// The collect and copy families of the HTML link parsers on pages held in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/model/fonts/script_system.h"
#include "site/Kernel/links/collect_url_parser.h"
#include "site/Kernel/links/feedthrough_parser.h"
#include "site/Kernel/links/link_tags.h"
#include "testing/thrown_code.h"

namespace {

using namespace std::string_literals;

class TRecordingParser : public TCollectURLParser {
public:
    void FoundURL(const char* url, int tag) override { found.push_back(std::to_string(tag) + " " + url); }
    void FoundName(const char* name, int tag) override { found.push_back(std::to_string(tag) + " #" + name); }
    void FoundTitle(const char* title) override { titles.push_back(title); }
    void FoundFrameSet() override { ++frameSets; }

    std::vector<std::string> found, titles;
    int frameSets = 0;
};

std::vector<std::string> Collected(const std::string& page) {
    TRecordingParser parser;
    parser.ParseBytes(page.data(), int32_t(page.size()));
    return parser.found;
}

// A copy whose links follow a table; a value the table does not hold stays.
class TMappingCopy : public TFeedthroughParser {
public:
    explicit TMappingCopy(std::map<std::string, const char*> moves) : fMoves(std::move(moves)) {}
    const char* FilterURL(char* value, const char* name, int tag) override {
        filtered.push_back(std::string(name) + "@" + std::to_string(tag) + "=" + value);
        auto move = fMoves.find(value);
        return move == fMoves.end() ? value : move->second;
    }
    void Write(const char* bytes, size_t length) override { out.append(bytes, length); }

    std::vector<std::string> filtered;
    std::string out;

private:
    std::map<std::string, const char*> fMoves;
};

std::string Copied(const std::string& page, std::map<std::string, const char*> moves = {}) {
    TMappingCopy copy(std::move(moves));
    copy.CopyBytes(page.data(), int32_t(page.size()));
    return copy.out;
}

TEST(CollectURLParser, FindsEveryLinkOfTheLinkTagsInSourceOrder) {
    const std::string page =
        "<html><head><base href=\"http://h/x/\"><link rel=stylesheet HREF='s.css'>"
        "<meta http-equiv=REFRESH content=\"5; URL=next.html\"><meta http-equiv=refresh content=5>"
        "</head><body background=\"bg.gif\"><a href=\" a.html \" name=top>t</a><A NAME=\"in\">"
        "<img src=i.gif lowsrc=l.gif><embed src=e.swf><area href=m.html><shape href=s.html>"
        "<form action=/cgi-bin/f><applet code=A.class codebase=classes></applet>"
        "<applet code=B.class codebase=lib/><applet code=C.class>"
        "<!-- <a href=comment.html> --><script>var s = '<a href=script.html>';</script>"
        "<style>a{background:url(<img src=style.gif>)}</style><iframe src=not-a-link-tag.html>"
        "</a href=end.html></body></html>";
    std::vector<std::string> expected = {
        "51 http://h/x/", "53 s.css",           "54 next.html",   "60 bg.gif", "21  a.html ", "21 #top",
        "21 #in",         "28 i.gif",           "28 l.gif",       "26 e.swf",  "23 m.html",   "78 s.html",
        "64 /cgi-bin/f",  "22 classes/A.class", "22 lib/B.class", "22 C.class"};
    EXPECT_EQ(Collected(page), expected);
}

TEST(CollectURLParser, ReportsTitleCollapsedAndResolvedAndFrameSets) {
    TRecordingParser parser;
    const std::string page =
        "<title>  Fish\n &amp;\t&lt;Chips&gt; &bogus; end</title><frameset><frame src=f.html></frameset>";
    parser.ParseBytes(page.data(), int32_t(page.size()));
    // An entity the table does not hold reaches the parser apart from the text around it: the
    // title is still reported once, whole.
    EXPECT_EQ(parser.titles, std::vector<std::string>{" Fish & <Chips> &bogus; end"});
    EXPECT_EQ(parser.frameSets, 1);
    EXPECT_EQ(parser.found, std::vector<std::string>{"62 f.html"});
}

TEST(CollectURLParser, ServerSideIncludesAreLinksOfTheCollectFamily) {
    struct Case {
        const char* page;
        std::vector<std::string> found;
    } cases[] = {
        {"<!--#include virtual=\"/inc/head.html\" -->", {"24 /inc/head.html"}},
        {"<!--  #exec cgi=/cgi-bin/c.pl -->", {"24 /cgi-bin/c.pl"}},
        {"<!--#EXEC cmd=\"ls\" file=f -->", {"24 ls"}},
        {"<!--#echo var=DATE -->", {}},
        {"<!--#include file=\"never closed -->", {}},
        {"<!-- #include virtual=x -->", {"24 x"}},
        {"<!--include virtual=x -->", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collected(c.page), c.found) << c.page;
}

TEST(FeedthroughParser, CopiesEveryPageAsReadWhenNoLinkChanges) {
    const std::string pages[] = {
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<HTML><Head>\r\n",
        "<a HREF=a.html  name = 'x' >A</a ><img src = \"i.gif\"alt='a \"b\"'>",
        "<!-->x<!--->y<!---->z<!-- c -- >w<!--\n<a href=in-comment>\n-->",
        "<!--NOEDIT-->kept<!--/NOEDIT  --><!--SELECTION--><!--/SELECTION-->",
        "a < b, c <3, d </ e, &amp; &nbsp &#38; &bogus; x<!x>y<!-x>z<?php echo 1 ?>",
        "nul\0byte <a href=\"n\0ul.html\">n</a>"s,
        "<script>if (a<b && c>d) document.write('<a href=\"x.html\">')</script><style><b></style>",
        "<body background=\"b.gif\" bgcolor=red><form action=f.cgi method=post>",
        "<meta http-equiv=\"refresh\" content=\"0;url=r.html\"><applet code=A.class codebase=c>",
        "<a href=\"unterminated.html>this\" goes on>to here</a>",
        "<a href=one.html\"stray\" name=n>",
        "<p>\xE9t\xE9 \xFF\xFE caf\xC3\xA9</p>",
    };
    for (const std::string& page : pages) {
        EXPECT_EQ(Copied(page), page);
        EXPECT_EQ(Copied(page, {{"a.html", "a.html"}, {"r.html", "r.html"}}), page);
    }
}

TEST(FeedthroughParser, ChangesOnlyTheValuesThatMove) {
    struct Case {
        std::string page, copy;
    } cases[] = {
        {"<a HREF=old.html name=x>t</a>", "<a HREF=\"new.html\" name=x>t</a>"},
        {"<A  href = 'old.html' >", "<A  href = 'new.html' >"},
        {"<img  src = \"old.html\"  ALT='a \"b\"' lowsrc=keep.gif>",
         "<img  src = \"new.html\"  ALT='a \"b\"' lowsrc=keep.gif>"},
        {"<a href=\"quote.html\">", "<a href='say\"hi\".html'>"},
        {"<a href='both.html'>", "<a href=\"it's&quot;.html\">"},
        {"<a href=\"gt.html\">", "<a href=\"a&quot;b>c.html\">"},
        {"<body bgcolor=red background=\"gone.gif\" text=black>x</body>",
         "<body bgcolor=red text=black>x</body>"},
        {"<form action=gone.gif method=post>", "<form method=post>"},
        {"<a href=gone.gif\" name=n>", "<a name=n>"},
        {"<meta http-equiv=\"Refresh\" content=\"5; URL=old.html\">",
         "<meta http-equiv=\"Refresh\" content=\"5; URL=new.html\">"},
        {"<meta content=\"5; URL=old.html\" http-equiv=\"Refresh\">",
         "<meta content=\"5; URL=old.html\" http-equiv=\"Refresh\">"},
        {"<meta http-equiv=refresh content='1;url=gone.gif'>", "<meta http-equiv=refresh content='1;url='>"},
        {"<applet code=Old.class codebase=classes width=3>",
         "<applet code=\"New.class\" codebase=\"lib/\" width=3>"},
        {"<applet width=3 code=Plain.class>", "<applet width=3 code=\"New.class\" CODEBASE=\"lib/\">"},
        {"<applet code=Gone.class codebase=x width=3>", "<applet width=3>"},
        {"<frame src=old.html lowsrc=old.html>", "<frame src=\"new.html\" lowsrc=\"new.html\">"},
        {"<a href=\"n\0ld.html\">x"s, "<a href=\"new.html\">x"},
    };
    std::map<std::string, const char*> moves = {
        {"old.html", "new.html"},
        {"quote.html", "say\"hi\".html"},
        {"both.html", "it's\".html"},
        {"gt.html", "a\"b>c.html"},
        {"gone.gif", nullptr},
        {"5; URL=old.html", "never"},
        {"classes/Old.class", "lib/New.class"},
        {"Plain.class", "lib/New.class"},
        {"x/Gone.class", nullptr},
        {"nld.html", "new.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copied(c.page, moves), c.copy) << c.page;
}

TEST(FeedthroughParser, HandsEachLinkAttributeToTheFilterOnce) {
    TMappingCopy copy({});
    const std::string page =
        "<a href=a name=n title=t><img src=i lowsrc=l alt=x><body background=b><form action=f>"
        "<meta http-equiv=refresh content=\"1;url=u\"><applet code=C codebase=d><base href=h><script src=s>";
    copy.CopyBytes(page.data(), int32_t(page.size()));
    std::vector<std::string> expected = {"href@21=a",    "name@21=n",       "src@28=i",
                                         "lowsrc@28=l",  "background@60=b", "action@64=f",
                                         "CONTENT@54=u", "CODE@22=d/C",     "href@51=h"};
    EXPECT_EQ(copy.filtered, expected);
}

TEST(FeedthroughParser, UnfinishedPagesEndInTheReadError) {
    for (const char* page : {"<p>text<!-- never closed", "<a href=\"x", "<img src=x"}) {
        TMappingCopy copy({});
        EXPECT_EQ(ThrownCode([&] { copy.CopyBytes(page, int32_t(strlen(page))); }), kReadPastEnd) << page;
        TRecordingParser collect;
        EXPECT_EQ(ThrownCode([&] { collect.ParseBytes(page, int32_t(strlen(page))); }), kReadPastEnd) << page;
    }
}

TEST(FeedthroughParser, AHundredMegabytePageIsReadWholeAndAPartOfItCopiedWhole) {
    const std::string block = "<p>Text &amp; <a href=old.html>a link</a><!-- note --> <img src=i.gif>\n" +
                              std::string(1000, 'x') + "\n";
    std::string page;
    page.reserve((100u << 20) + block.size());
    while (page.size() < (100u << 20))
        page += block;
    TRecordingParser collect;
    collect.ParseBytes(page.data(), int32_t(page.size()));
    EXPECT_EQ(collect.found.size(), 2 * (page.size() / block.size()));
    // The copy costs a few times the reading per byte: a fifth of the page keeps the test short.
    page.resize(page.size() / 5);
    TMappingCopy copy({});
    copy.CopyBytes(page.data(), int32_t(page.size()));
    EXPECT_TRUE(copy.out == page);
}

TEST(FeedthroughParser, APageThatSwitchesToShiftJISIsReadAndCopiedInIt) {
    // "\x83\x5C" is a Shift-JIS character whose trail byte is a backslash, "\x82\xA0" one
    // whose low byte is not ASCII.
    const std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
        "<body>\x83\x5C\x82\xA0 <a href=\"old.html\" title=\"\x83\x5C\">\x82\xA0</a> <img "
        "src=old.html></body>";
    const std::string moved =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
        "<body>\x83\x5C\x82\xA0 <a href=\"new.html\" title=\"\x83\x5C\">\x82\xA0</a> <img "
        "src=\"new.html\"></body>";
    SetCurrentCharset(kLatinCharset);
    EXPECT_EQ(Collected(page), (std::vector<std::string>{"21 old.html", "28 old.html"}));
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    SetCurrentCharset(kLatinCharset);
    EXPECT_EQ(Copied(page), page);
    SetCurrentCharset(kLatinCharset);
    EXPECT_EQ(Copied(page, {{"old.html", "new.html"}}), moved);
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    SetCurrentCharset(kLatinCharset);
}

TEST(CollectURLParser, ACharsetSwitchEndsOnlyADecodingThePageBegan) {
    // The current character set is a double-byte one, but the page's input has no decoder: the
    // switch to a single-byte set must leave the page's own buffer on the stream.
    const std::string page =
        "<meta http-equiv=content-type content=\"text/html; charset=iso-8859-1\"><a href=after.html>";
    SetCurrentCharset(kShiftJISCharset);
    EXPECT_EQ(Collected(page), std::vector<std::string>{"21 after.html"});
    SetCurrentCharset(kShiftJISCharset);
    EXPECT_EQ(Copied(page), page);
    SetCurrentCharset(kLatinCharset);
}

TEST(FeedthroughParser, AnyOtherStreamIsRefused) {
    TFeedthroughParser copy;
    TInputStream plain;
    EXPECT_EQ(ThrownCode([&] { copy.Parse(&plain); }), kUnfollowedPage);
}

}  // namespace
