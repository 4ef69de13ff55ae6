// The collect and copy families of the HTML link parsers on pages held in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/model/fonts/script_system.h"
#include "site/Kernel/links/attribute_value.h"
#include "site/Kernel/links/collect_url_parser.h"
#include "site/Kernel/links/feedthrough_parser.h"
#include "site/Kernel/links/link_tags.h"
#include "testing/thrown_code.h"

namespace {

using namespace std::string_literals;

// Records each callback as "<tag> <value>", with "#" before names and "id=" before ids, so one
// vector shows both order and kind; titles and the frame-set count are kept apart.
class TRecordingParser : public TCollectURLParser {
public:
    void FoundURL(const char* url, int tag) override { found.push_back(std::to_string(tag) + " " + url); }
    void FoundName(const char* name, int tag) override { found.push_back(std::to_string(tag) + " #" + name); }
    void FoundId(const char* id, int tag) override { found.push_back(std::to_string(tag) + " id=" + id); }
    void FoundTitle(const char* title) override { titles.push_back(title); }
    void FoundFrameSet() override { ++frameSets; }

    std::vector<std::string> found, titles;
    int frameSets = 0;
};

// The whole page is parsed from memory, and only the found list is returned; titles and frame sets
// are dropped.
std::vector<std::string> Collected(const std::string& page) {
    TRecordingParser parser;
    parser.ParseBytes(page.data(), int32_t(page.size()));
    return parser.found;
}

// A copy whose links follow a table; a value the table does not hold stays.
class TMappingCopy : public TFeedthroughParser {
public:
    // Keys are values as FilterURL receives them; a mapped nullptr makes the copy delete the
    // attribute, as the cases below show.
    explicit TMappingCopy(std::map<std::string, const char*> moves) : fMoves(std::move(moves)) {}
    // Each call is logged as name@tag=value before the lookup; a value missing from the table is
    // returned as is, and the copy then keeps the original bytes.
    const char* FilterURL(char* value, const char* name, int tag) override {
        filtered.push_back(std::string(name) + "@" + std::to_string(tag) + "=" + value);
        auto move = fMoves.find(value);
        return move == fMoves.end() ? value : move->second;
    }
    // The copy's output is collected in a string instead of a file.
    void Write(const char* bytes, size_t length) override { out.append(bytes, length); }

    std::vector<std::string> filtered;
    std::string out;

private:
    std::map<std::string, const char*> fMoves;
};

// With the default empty table every value maps to itself.
std::string Copied(const std::string& page, std::map<std::string, const char*> moves = {}) {
    TMappingCopy copy(std::move(moves));
    copy.CopyBytes(page.data(), int32_t(page.size()));
    return copy.out;
}

// Expected entries follow source order. Only the part after "URL=" of a refresh counts, and a
// refresh without it gives nothing. Inner spaces of a quoted href stay. Applet code is joined to
// its codebase, which gains a slash when it lacks one. Links inside the comment, the script and
// the style are not reported, and neither is the href on the end tag.
TEST(CollectURLParser, FindsEveryLinkOfTheLinkTagsInSourceOrder) {
    const std::string page =
        "<html><head><base href=\"http://h/x/\"><link rel=stylesheet HREF='s.css'>"
        "<meta http-equiv=REFRESH content=\"5; URL=next.html\"><meta http-equiv=refresh content=5>"
        "</head><body background=\"bg.gif\"><a href=\" a.html \" name=top>t</a><A NAME=\"in\">"
        "<img src=i.gif lowsrc=l.gif><embed src=e.swf><area href=m.html><shape href=s.html>"
        "<form action=/cgi-bin/f><applet code=A.class codebase=classes></applet>"
        "<applet code=B.class codebase=lib/><applet code=C.class>"
        "<!-- <a href=comment.html> --><script>var s = '<a href=script.html>';</script>"
        "<style>a{background:url(<img src=style.gif>)}</style><iframe src=frame.html>"
        "</a href=end.html></body></html>";
    // The number before each value is the tag argument the parser passes.
    std::vector<std::string> expected = {
        "51 http://h/x/", "53 s.css",           "54 next.html",   "60 bg.gif", "21  a.html ", "21 #top",
        "21 #in",         "28 i.gif",           "28 l.gif",       "26 e.swf",  "23 m.html",   "78 s.html",
        "64 /cgi-bin/f",  "22 classes/A.class", "22 lib/B.class", "22 C.class", "-1 frame.html"};
    EXPECT_EQ(Collected(page), expected);
}

// The leading run of whitespace and the inner newline and tab each collapse to one space, and
// &amp;, &lt; and &gt; are resolved; the frame set is counted once and its frame src is reported.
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

// Directives are matched in any case, with whitespace allowed before "#". Only the first value of
// a directive is reported ("ls", not f); #echo, an unclosed quoted value and a comment without "#"
// give nothing.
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

// Each page is copied twice, once with no table and once with a table that maps values to
// themselves; both copies must equal the page, odd comments, NUL bytes, unclosed quotes and
// non-ASCII bytes included.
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
    // The s suffix on the NUL page keeps the bytes after \0 in the string.
    for (const std::string& page : pages) {
        EXPECT_EQ(Copied(page), page);
        EXPECT_EQ(Copied(page, {{"a.html", "a.html"}, {"r.html", "r.html"}}), page);
    }
}

// Only the moved value's bytes change. A bare value gains double quotes. A value holding '"'
// switches to single quotes, and one holding both kinds uses double quotes with &quot;. A deleted
// attribute goes with its leading space. A refresh changes only when http-equiv comes before
// content.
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
    // "5; URL=old.html" never matches, which shows the filter gets only the URL part of a refresh.
    // Applet keys join codebase and code, and "lib/New.class" is split back into code and
    // codebase, or a CODEBASE attribute is added. "nld.html" matches "n\0ld.html", so the NUL is
    // dropped before the filter sees the value.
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

// title and alt never reach the filter. content arrives as CONTENT with only its URL part, and the
// applet arrives once as CODE with its codebase prefixed ("d/C"); base and script are filtered
// too.
TEST(FeedthroughParser, HandsEachLinkAttributeToTheFilterOnce) {
    TMappingCopy copy({});
    const std::string page =
        "<a href=a name=n title=t><img src=i lowsrc=l alt=x><body background=b><form action=f>"
        "<meta http-equiv=refresh content=\"1;url=u\"><applet code=C codebase=d><base href=h><script src=s>";
    copy.CopyBytes(page.data(), int32_t(page.size()));
    std::vector<std::string> expected = {"href@21=a",    "name@21=n",       "src@28=i",
                                         "lowsrc@28=l",  "background@60=b", "action@64=f",
                                         "CONTENT@54=u", "CODE@22=d/C",     "href@51=h",
                                         "src@56=s"};
    EXPECT_EQ(copy.filtered, expected);
}

// Each unfinished page throws kReadPastEnd from both the copy family and the collect family.
TEST(FeedthroughParser, UnfinishedPagesEndInTheReadError) {
    for (const char* page : {"<p>text<!-- never closed", "<a href=\"x", "<img src=x"}) {
        TMappingCopy copy({});
        EXPECT_EQ(ThrownCode([&] { copy.CopyBytes(page, int32_t(strlen(page))); }), kReadPastEnd) << page;
        TRecordingParser collect;
        EXPECT_EQ(ThrownCode([&] { collect.ParseBytes(page, int32_t(strlen(page))); }), kReadPastEnd) << page;
    }
}

// The reserve keeps the 100 MiB build from reallocating as it grows. Each block holds two links,
// the href and the img src, and none inside its comment.
TEST(FeedthroughParser, AHundredMegabytePageIsReadWholeAndAPartOfItCopiedWhole) {
    const std::string block = "<p>Text &amp; <a href=old.html>a link</a><!-- note --> <img src=i.gif>\n" +
                              std::string(1000, 'x') + "\n";
    std::string page;
    page.reserve((100u << 20) + block.size());
    while (page.size() < (100u << 20))
        page += block;
    TRecordingParser collect;
    collect.ParseBytes(page.data(), int32_t(page.size()));
    // page holds a whole number of blocks, because the loop stops on a boundary, so the division
    // is exact and the count is twice the number of blocks.
    EXPECT_EQ(collect.found.size(), 2 * (page.size() / block.size()));
    // The copy costs a few times the reading per byte: a fifth of the page keeps the test short.
    page.resize(page.size() / 5);
    TMappingCopy copy({});
    copy.CopyBytes(page.data(), int32_t(page.size()));
    // EXPECT_TRUE over == keeps a failure from printing the page.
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
    // Each run starts from Latin, so a switch left by the run before does not decide how the bytes
    // ahead of the META are read; after the collect the META has made Shift-JIS current.
    SetCurrentCharset(kLatinCharset);
    EXPECT_EQ(Collected(page), (std::vector<std::string>{"21 old.html", "28 old.html"}));
    EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    SetCurrentCharset(kLatinCharset);
    // title is not a link attribute, so its Shift-JIS bytes pass through untouched; the bare src
    // gains double quotes when it moves.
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
    // The set is made double-byte again before each run, since a run may leave a different set
    // current; the link after the META must still be found, and the copy must be exact.
    SetCurrentCharset(kShiftJISCharset);
    EXPECT_EQ(Collected(page), std::vector<std::string>{"21 after.html"});
    SetCurrentCharset(kShiftJISCharset);
    EXPECT_EQ(Copied(page), page);
    // Latin is restored so that later tests start from a single-byte set.
    SetCurrentCharset(kLatinCharset);
}

// A plain TInputStream is not a stream the copy parser reads from, so Parse throws
// kUnfollowedPage.
TEST(FeedthroughParser, AnyOtherStreamIsRefused) {
    TFeedthroughParser copy;
    TInputStream plain;
    EXPECT_EQ(ThrownCode([&] { copy.Parse(&plain); }), kUnfollowedPage);
}

}  // namespace

namespace {

// Object codebase is reported itself and resolves classid, data and archive ("../o.swf" under lib/
// becomes o.swf). ping and archive split on spaces, applet archive on commas, and srcset on its
// candidate commas, with descriptors dropped and a comma inside a URL kept. A "#" usemap stays as
// written, a repeated SRC counts once, and ids carry "id=".
TEST(CollectURLParser, FindsEveryURLAttributeOfHTML) {
    struct Case {
        const char* page;
        std::vector<std::string> links;
    } cases[] = {
        {"<script src=js/a.js></script>", {"56 js/a.js"}},
        {"<iframe src=f.html longdesc=d.html></iframe>", {"-1 f.html", "-1 d.html"}},
        {"<object data=o.swf usemap=#m>", {"77 o.swf", "77 #m"}},
        {"<object codebase=lib/ classid=c.class data=../o.swf archive='a.jar  b.jar'>",
         {"77 lib/", "77 lib/c.class", "77 o.swf", "77 lib/a.jar", "77 lib/b.jar"}},
        {"<embed src=e.swf>", {"26 e.swf"}},
        {"<frameset><frame src=a.html longdesc=l.html>", {"62 a.html", "62 l.html"}},
        {"<input type=image src=b.gif usemap=#u formaction=go.cgi>", {"65 b.gif", "65 #u", "65 go.cgi"}},
        {"<button formaction=/post>", {"-1 /post"}},
        {"<link rel=icon href=i.ico>", {"53 i.ico"}},
        {"<map><area href=r.html ping='p1 p2'></map>", {"23 r.html", "23 p1", "23 p2"}},
        {"<table background=t.gif><tr><th background=h.gif><td background=d.gif>",
         {"69 t.gif", "72 h.gif", "73 d.gif"}},
        {"<picture><source srcset='s1.webp 1x, s2.webp 2x' src=s.webp><img src=i.png "
         "srcset=\"i1.png 100w,i2.png  200w , i,3.png 3x\" longdesc=ld.html usemap=#map></picture>",
         {"-1 s1.webp", "-1 s2.webp", "-1 s.webp", "28 i.png", "28 i1.png", "28 i2.png", "28 i,3.png",
          "28 ld.html", "28 #map"}},
        {"<video src=v.mp4 poster=p.jpg><track src=t.vtt></video><audio src=a.ogg>",
         {"-1 v.mp4", "-1 p.jpg", "-1 t.vtt", "-1 a.ogg"}},
        {"<blockquote cite=b.html><q cite=q.html><del cite=d.html><ins cite=i.html>",
         {"34 b.html", "-1 q.html", "-1 d.html", "-1 i.html"}},
        {"<html manifest=m.appcache><head profile='http://p/1 p2.html'>",
         {"58 m.appcache", "59 http://p/1", "59 p2.html"}},
        {"<applet code=A.class codebase=cls/ archive='a.jar, b.jar'>",
         {"22 cls/a.jar", "22 cls/b.jar", "22 cls/A.class"}},
        {"<img src=one.gif SRC=two.gif>", {"28 one.gif"}},
        {"<h2 id=s1>S</h2><a name=n href=x.html id=i>", {"38 id=s1", "21 #n", "21 x.html", "21 id=i"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collected(c.page), c.links) << c.page;
}

// A named reference without ";" is resolved before a space ("&amp e" gives "& e") but kept before
// "=" or a letter. Named references decode to UTF-8, &#128; gives the same bytes as &#x20AC;, and
// unknown or empty references stay. &#44; decodes to a comma that stays inside a srcset URL.
TEST(CollectURLParser, ReadsCharacterReferencesAsBrowsersDo) {
    struct Case {
        const char* page;
        std::vector<std::string> links;
    } cases[] = {
        {"<a href=\"a&amp;b.html\">", {"21 a&b.html"}},
        {"<a href=\"a&#38;b&#x26;c&AMP;d&amp e.html\">", {"21 a&b&c&d& e.html"}},
        {"<a href=\"?a=1&copy=2&amp=3&ampx\">", {"21 ?a=1&copy=2&amp=3&ampx"}},
        {"<a href=\"caf&eacute;.html\">", {"21 caf\xC3\xA9.html"}},
        {"<a href=\"&#x20AC;&#128;&apos;&unknown;&#;\">", {"21 \xE2\x82\xAC\xE2\x82\xAC'&unknown;&#;"}},
        {"<img srcset=\"a&#44;b.png 1x, c.png 2x\">", {"28 a,b.png", "28 c.png"}},
        {"<meta http-equiv=refresh content=\"0;url=x.html?a=1&amp;b=2\">", {"54 x.html?a=1&b=2"}},
        {"<a id=\"s&amp;1\">", {"21 id=s&1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collected(c.page), c.links) << c.page;
}

// The new value is written in the old value's form: &amp;, a bare "&" or &#38;. "&" is still
// escaped when "&copy;" would otherwise read as a reference. Deleting a srcset candidate takes its
// comma, and deleting the last takes the attribute. Object data and applet archives stay relative
// to a moved codebase: "js/" to "lib/a.js" gives "../lib/a.js".
TEST(FeedthroughParser, RewritesEveryURLAttributeAndNoOtherByte) {
    struct Case {
        const char* page;
        const char* copy;
    } cases[] = {
        {"<script type=x src=js/a.js></script>", "<script type=x src=\"lib/a.js\"></script>"},
        {"<IFRAME SRC='js/a.js' width=3>", "<IFRAME SRC='lib/a.js' width=3>"},
        {"<video src=js/a.js poster=p.jpg>", "<video src=\"lib/a.js\" poster=p.jpg>"},
        {"<img srcset=\"js/a.js 1x,  p.jpg 2x, js/a.js 300w\">",
         "<img srcset=\"lib/a.js 1x,  p.jpg 2x, lib/a.js 300w\">"},
        {"<a ping=' js/a.js p.jpg '>", "<a ping=' lib/a.js p.jpg '>"},
        {"<a href=\"a&amp;b.html\">", "<a href=\"c&amp;d.html\">"},
        {"<a href=\"a&b.html\">", "<a href=\"c&d.html\">"},
        {"<a href=\"a&#38;b.html\">", "<a href=\"c&#38;d.html\">"},
        {"<a href=\"x&amp;y.html\">", "<a href=\"a&amp;copy;.html\">"},
        {"<a href=\"x&y.html\">", "<a href=\"a&amp;copy;.html\">"},
        {"<img srcset=\"gone.gif 1x, p.jpg 2x\">", "<img srcset=\"p.jpg 2x\">"},
        {"<img srcset=\"p.jpg 1x, gone.gif 2x\">", "<img srcset=\"p.jpg 1x\">"},
        {"<img srcset=\"gone.gif 1x\" alt=a>", "<img alt=a>"},
        {"<object codebase=js/ data=a.js archive='b.jar'>", "<object codebase=js/ data=\"../lib/a.js\" archive='b.jar'>"},
        {"<object codebase=old/ data=a.js>", "<object codebase=\"new/deeper/\" data=\"../../old/a.js\">"},
        {"<applet code=Old.class codebase=classes archive=\"x.jar,y.jar\">",
         "<applet code=\"New.class\" codebase=\"lib/\" archive=\"../classes/x.jar,../classes/y.jar\">"},
        {"<blockquote cite=js/a.js>", "<blockquote cite=\"lib/a.js\">"},
        {"<td background=js/a.js>", "<td background=\"lib/a.js\">"},
    };
    std::map<std::string, const char*> moves = {
        {"js/a.js", "lib/a.js"},   {"a&b.html", "c&d.html"}, {"x&y.html", "a&copy;.html"},
        {"gone.gif", nullptr},     {"old/", "new/deeper/"},  {"classes/Old.class", "lib/New.class"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copied(c.page, moves), c.copy) << c.page;
}

// GetText decodes the raw value, and Encode writes new text in the raw's form. An &amp; or plain
// raw escapes every "&"; a bare-& raw keeps "&" except before text that would read as a reference
// ("x&amp;" gives "x&amp;amp;"). Named and numeric forms carry over to é and "/". The last check
// decodes the encoding back to the text.
TEST(AttributeValue, WritesANewValueInThePagesForm) {
    struct Case {
        const char* raw;
        const char* decoded;
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a&amp;b", "a&b", "x&y&z", "x&amp;y&amp;z"},
        {"a&b", "a&b", "x&y", "x&y"},
        {"a&b", "a&b", "x&amp;", "x&amp;amp;"},
        {"plain", "plain", "x&y", "x&amp;y"},
        {"caf&eacute;", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "&eacute;t&eacute;"},
        {"&#47;a&#47;", "/a/", "/b/c", "&#47;b&#47;c"},
    };
    for (const Case& c : cases) {
        TAttributeValue value(c.raw);
        EXPECT_EQ(value.GetText(), c.decoded) << c.raw;
        EXPECT_EQ(value.Encode(c.text), c.encoded) << c.raw;
        EXPECT_EQ(DecodeAttribute(value.Encode(c.text)), c.text) << c.raw;
    }
}

// A folder without a trailing slash is still a folder ("lib" gives "lib/a.jar"), and dot segments
// are removed, except leading ".." above a relative folder, which is kept. References with a
// scheme, a "//" authority or a leading "/" are returned as they are, and an empty folder returns
// the reference.
TEST(LinkTags, FolderArithmeticFollowsRFC3986) {
    struct Case {
        const char* folder;
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"lib/", "a.jar", "lib/a.jar"},          {"lib", "a.jar", "lib/a.jar"},
        {"lib/x/", "../a.jar", "lib/a.jar"},     {"../lib/", "../../a.jar", "../../a.jar"},
        {"http://h/x/", "../../a.jar", "http://h/a.jar"}, {"/x/", "./a/./b/../c", "/x/a/c"},
        {"lib/", "http://h/a", "http://h/a"},    {"lib/", "//h/a", "//h/a"},
        {"lib/", "/a", "/a"},                    {"", "a", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFromFolder(c.folder, c.reference), c.resolved) << c.folder << " " << c.reference;
    // RelativeToFolder is the inverse and returns "" when no relative form exists, as from
    // "../up/" or from an absolute folder to a relative reference; query and fragment are kept.
    struct Back {
        const char* reference;
        const char* folder;
        const char* relative;
    } backs[] = {
        {"lib/a.jar", "lib/", "a.jar"},       {"a.jar", "lib/", "../a.jar"},
        {"../a.jar", "lib/x/", "../../../a.jar"}, {"lib/a.jar", "../up/", ""},
        {"http://h/a", "lib/", "http://h/a"}, {"a.jar", "http://h/", ""},
        {"lib/a.jar?q#f", "lib", "a.jar?q#f"},
    };
    for (const Back& b : backs)
        EXPECT_EQ(RelativeToFolder(b.reference, b.folder), b.relative) << b.reference << " " << b.folder;
}

}  // namespace
