// The tokenizer: what each construct is handed on as.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tests/entity_rows.h"
#include "editor/model/html/tests/token_recorder.h"

namespace {

using Events = std::vector<std::string>;

// A page and the recorder's events for it, in order.
struct TCase {
    const char* page;
    Events events;
};

class HTMLParserTest : public ::testing::Test {
protected:
    // Latin is the current charset for every test, because whether entities and numeric references
    // resolve depends on it, as the Shift_JIS cases show.
    void SetUp() override { SetCurrentCharset(kLatinCharset); }
    // Run is called many times on this one recorder, and each result holds only the events of the
    // page just run.
    TTokenRecorder recorder;
};

TEST_F(HTMLParserTest, ConstructsAreHandedOnAsWritten) {
    // Some of these cases show the rules at work. An entity resolves without ";" when a space
    // follows it, while "&b c" is kept as an unknown entity and "AT&T" stays text. "-- >" ends a
    // comment, and "<!-->" is an empty comment. A lone "<" splits the text. A tag name stops at
    // ":" or "/", and the rest becomes the attribute text after "|".
    const TCase cases[] = {
        {"a  <B>  b", {"text:a ", "tag:13:B", "text:b"}},
        {"x &amp y", {"text:x & y"}},
        {"&copy 2020", {"text:\xA9 2020"}},
        {"&copy\n2020", {"text:\xA9 2020"}},
        {"&copy  2020", {"text:\xA9 2020"}},
        {"x &amp; y", {"text:x & y"}},
        {"a&bogus;", {"text:a", "entity:&bogus;"}},
        {"a&b.", {"text:a&b."}},
        {"a&b c", {"text:a", "entity:&b", "text: c"}},
        {"AT&T", {"text:AT&T"}},
        {"<!--NOEDIT-->x<!--/NOEDIT-->", {"tag:74:NOEDIT", "text:x", "end:74:NOEDIT"}},
        {"<!--SELECTION--><!--/SELECTION-->", {"tag:75:SELECTION", "end:75:SELECTION"}},
        {"<!--NOTE-->", {"comment:NOTE"}},
        {"<!-- a > b -->", {"comment: a > b "}},
        {"<!-- a -- >b", {"comment: a ", "text:b"}},
        {"<!---->x", {"comment:", "text:x"}},
        {"<!-->x", {"comment:", "text:x"}},
        {"<!--->x", {"comment:", "text:x"}},
        {"a < b", {"text:a ", "text:< b"}},
        {"<3", {"text:<3"}},
        {"</ x>", {"text:</ x>"}},
        {"<IMG ALT=\"x>y\">", {"tag:28:IMG"}},
        {"<a title='a > b' href=\"two.html\">x", {"tag:21:a", "text:x"}},
        {"<a title = 'a >> b'>x", {"tag:21:a", "text:x"}},
        {"<a title=\"it's > 1\">x", {"tag:21:a", "text:x"}},
        {"<a title='say \"> \"'>x", {"tag:21:a", "text:x"}},
        {"<a b=c'd>x", {"tag:21:a", "text:x"}},
        {"<!--NOEDIT a='x>'-->r", {"tag:74:NOEDIT", "text:r"}},
        {"<!DOCTYPE html>", {"tag:1:!DOCTYPE"}},
        {"<?xml version=\"1.0\"?>x", {"unknown:?xml| version=\"1.0\"?", "text:x"}},
        {"<p>a</p>", {"tag:31:p", "text:a", "end:31:p"}},
        {"<foo bar=1>", {"unknown:foo| bar=1"}},
        {"</foo>", {"/unknown:foo|"}},
        {"<BLOCKQUOTEABCDEF>", {"unknown:BLOCKQUOTEABCDEF|"}},
        {"<a:b c>", {"unknown:a|:b c"}},
        {"<hr/>", {"unknown:hr|/"}},
        {"a\r\nb\rc", {"text:a b c"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(recorder.Run(c.page), c.events) << c.page;
}

TEST_F(HTMLParserTest, AnEmptyBufferIsAnEmptyPage) {
    // An empty buffer, even a null one, returns 1 and hands on nothing.
    EXPECT_EQ(recorder.ParseBytes(nullptr, 0), 1);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(HTMLParserTest, ZerosInThePageAreDroppedWithoutCuttingTheText) {
    // The length 7 is given explicitly so that the zero bytes reach the parser. They are dropped
    // both in text and inside a tag.
    EXPECT_EQ(recorder.Run(std::string("a\0b<B\0>", 7)), (Events{"text:ab", "tag:13:B"}));
}

TEST_F(HTMLParserTest, WhitespaceAroundATagCollapsesIntoOneSpace) {
    // Around a known tag, the text before it keeps one trailing space and the text after it loses
    // its leading one. After the unknown foo, " c" keeps its space.
    EXPECT_EQ(recorder.Run("a <B> b <foo> c"), (Events{"text:a ", "tag:13:B", "text:b ", "unknown:foo|", "text: c"}));
    recorder.SetCollapseWhitespace(0);
    // With collapsing off, the tab and newline stay as written.
    EXPECT_EQ(recorder.Run("a \t\nb"), (Events{"text:a \t\nb"}));
}

// A name of 16 characters is unknown even when its first 15 name a tag.
TEST_F(HTMLParserTest, LongTagNamesAreUnknown) {
    // BLOCKQUOTE has 10 characters and is known as code 34.
    EXPECT_EQ(recorder.Run("<BLOCKQUOTE>"), (Events{"tag:34:BLOCKQUOTE"}));
    EXPECT_EQ(recorder.Run("<ABCDEFGHIJKLMNOP>"), (Events{"unknown:ABCDEFGHIJKLMNOP|"}));
}

// A tag's source and the name/value pairs it must split into, in order.
struct TPairs {
    const char* tag;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// Records the pairs of every tag.
class TPairRecorder : public TTokenRecorder {
public:
    std::vector<std::pair<std::string, std::string>> pairs;
    // Both hooks record, so known and unknown tags alike give their pairs. The base hooks are not
    // called, so recorder events stay empty.
    void Tag(int16_t, int, const char*) override { Record(); }
    void UnknownTag(int, const char*, const char*) override { Record(); }
    void Record() {
        for (int i = 0; i < GetAttributeCount(); i++) {
            const char* name;
            const char* value;
            GetAttributeAt(i, &name, &value);
            pairs.emplace_back(name, HasNoValue(value) ? "<none>" : value);
        }
    }
};

TEST_F(HTMLParserTest, AttributeTextSplitsIntoPairs) {
    const TPairs cases[] = {
        {"<IMG SRC=a.gif ALT=\"x > y\" ISMAP>", {{"SRC", "a.gif"}, {"ALT", "x > y"}, {"ISMAP", "<none>"}}},
        {"<A HREF = 'u v' NAME=\"\">", {{"HREF", "u v"}, {"NAME", ""}}},
        {"<A HREF=x\"\">", {{"HREF", "x"}}},
        {"<INPUT VALUE=\"1\" CHECKED x=>", {{"VALUE", "1"}, {"CHECKED", "<none>"}, {"x", ""}}},
        {"<A B='c\"d'>", {{"B", "c\"d"}}},
        {"<a title='a > b' href=\"two.html\">", {{"title", "a > b"}, {"href", "two.html"}}},
    };
    for (const TPairs& c : cases) {
        TPairRecorder pairs;
        pairs.Run(c.tag);
        EXPECT_EQ(pairs.pairs, c.pairs) << c.tag;
    }
}

TEST_F(HTMLParserTest, AttributeValueLooksUpNamesInAnyCase) {
    struct TAsk : TTokenRecorder {
        std::string href, missing;
        // The raw tag and attribute texts must be read before any lookup, because after
        // GetAttributeValue the tag text is null.
        void Tag(int16_t, int, const char*) override {
            EXPECT_STREQ(GetTagText(), "<A");
            EXPECT_STREQ(GetAttributeText(), " href=x.html");
            // The name is looked up without regard to case, so "HREF" finds "href". A name that is
            // absent gives null.
            href = GetAttributeValue("HREF");
            missing = GetAttributeValue("NAME") ? "found" : "none";
            EXPECT_EQ(GetTagText(), nullptr);
        }
    } ask;
    ask.Run("<A href=x.html>");
    EXPECT_EQ(ask.href, "x.html");
    EXPECT_EQ(ask.missing, "none");
}

// The 108 entities of the table stand for their Latin-1 characters.
TEST_F(HTMLParserTest, EveryEntityOfTheTableResolves) {
    // Every row is checked twice: as page text through Run, and in place through the static
    // DecodeEntities.
    ASSERT_EQ(std::size(kEntities), 109u);
    for (const auto& [name, value] : kEntities) {
        std::string page = std::string("[&") + name + ";]";
        // char(value) narrows the code to one byte, which holds the Latin-1 character because
        // every code is at most 255.
        EXPECT_EQ(recorder.Run(page), (Events{std::string("text:[") + char(value) + "]"})) << name;
        std::string attribute = page;
        // Decoding in place shortens the content, but not the std::string's size. "[&amp;]"
        // becomes "[&]", and the result is compared through c_str so that the stale tail after the
        // terminator is ignored.
        TPageParser::DecodeEntities(attribute.data());
        EXPECT_EQ(attribute.c_str(), std::string("[") + char(value) + "]") << name;
    }
}

// A numeric reference becomes the character when the page's code page holds it, and otherwise
// stays as written (an unknown entity, kept verbatim), so the page never gains a wrong
// character or a zero and is written back with the same reference.
TEST_F(HTMLParserTest, NumericReferencesNeverBecomeAWrongCharacter) {
    auto becomes = [](const char* c) { return Events{std::string("text:[") + c + "]"}; };
    auto stays = [](const char* reference) { return Events{"text:[", std::string("entity:") + reference, "text:]"}; };
    const std::pair<const char*, Events> latin[] = {
        {"&#65;", becomes("A")},          {"&#x41;", becomes("A")},         {"&#X6a;", becomes("j")},
        {"&#233;", becomes("\xE9")},      {"&#xE9;", becomes("\xE9")},      {"&#8364;", becomes("\x80")},
        {"&#x20AC;", becomes("\x80")},    {"&#8212;", becomes("\x97")},     {"&#8482;", becomes("\x99")},
        {"&#376;", becomes("\x9F")},      {"&#150;", becomes("\x96")},      {"&#160;", becomes("\xA0")},
        {"&#0;", stays("&#0;")},          {"&#x0;", stays("&#x0;")},        {"&#x4E2D;", stays("&#x4E2D;")},
        {"&#20013;", stays("&#20013;")},  {"&#65536;", stays("&#65536;")},  {"&#1114112;", stays("&#1114112;")},
        {"&#99999999999999999999;", stays("&#99999999999999999999;")},
        {"&#;", stays("&#;")},            {"&#x;", stays("&#x;")},          {"&#12ab;", stays("&#12ab;")},
        {"&#129;", becomes("\x81")},
    };
    for (const auto& [reference, events] : latin)
        EXPECT_EQ(recorder.Run(std::string("[") + reference + "]"), events) << reference;
    // Ended by whitespace, which stays in the text.
    EXPECT_EQ(recorder.Run("[&#8364 ]"), becomes("\x80 "));
    // A letter after the digits makes the whole "&#8364x" unknown, and the space after it stays
    // text.
    EXPECT_EQ(recorder.Run("[&#8364x ]"), (Events{"text:[", "entity:&#8364x", "text: ]"}));
    // A double-byte page holds no Latin-1 characters: only ASCII resolves.
    TCharsetSetter japanese(kShiftJISCharset);
    // Under Shift_JIS, only ASCII resolves: "&#65;" and "&amp;" resolve, while "&#233;" and
    // "&eacute;" stay.
    EXPECT_EQ(recorder.Run("&#65;"), (Events{"text:A"}));
    EXPECT_EQ(recorder.Run("&#233;"), (Events{"entity:&#233;"}));
    EXPECT_EQ(recorder.Run("&eacute;"), (Events{"entity:&eacute;"}));
    EXPECT_EQ(recorder.Run("&amp;"), (Events{"text:&"}));
}

TEST_F(HTMLParserTest, RawTextRunsToTheMatchingEndTag) {
    // The recorder starts raw text when SCRIPT or STYLE opens. Inside it, "<", "&&", "</p>" and
    // "&amp;" are copied undecoded.
    recorder.rawScripts = true;
    // The end tag matches in any case and allows a space before ">".
    EXPECT_EQ(recorder.Run("<SCRIPT>if (a<b && c>d) x=\"</p>&amp;\";\n  y</script >z"),
              (Events{"tag:56:SCRIPT", "text:if (a<b && c>d) x=\"</p>&amp;\";\n  y", "end:56:script", "text:z"}));
    // "</scriptx>" does not end a STYLE run, because only the matching name does.
    EXPECT_EQ(recorder.Run("<style><!-- p{} --></scriptx></STYLE>"),
              (Events{"unknown:style|", "text:<!-- p{} --></scriptx>", "/unknown:STYLE|"}));
    EXPECT_EQ(recorder.Run("<script><</script>"), (Events{"tag:56:script", "text:<", "end:56:script"}));
    // A page that ends inside the raw text keeps it, and the construct ends there, as its end
    // tag would end it.
    EXPECT_EQ(recorder.Run("<script>a </scr"), (Events{"tag:56:script", "text:a </scr", "end:56:SCRIPT"}));
    EXPECT_EQ(recorder.Run("<style>p{"), (Events{"unknown:style|", "text:p{", "/unknown:STYLE|"}));
}

TEST_F(HTMLParserTest, QuoteAwareTextCopiesQuotesAsWritten) {
    recorder.SetQuoteAwareText(1);
    // The quoted part, with its tag, double space and entity, is copied verbatim.
    EXPECT_EQ(recorder.Run("a \"<b>  &amp;\" c"), (Events{"text:a \"<b>  &amp;\" c"}));
}

TEST_F(HTMLParserTest, DroppedTextLeavesOnlyTheTags) {
    recorder.SetEmitText(0);
    // Text, entities and the lone "<" are all dropped, and only the tag is handed on.
    EXPECT_EQ(recorder.Run("a &amp; < b <B> c"), (Events{"tag:13:B"}));
}

// Text goes on in pieces of the capacity; a tag or comment longer than it is read whole.
TEST_F(HTMLParserTest, LongTagsAndCommentsAreReadWhole) {
    const size_t capacity = THTMLParser::kTextCapacity;
    std::string value(3 * capacity, 'v');
    // The value is three times the text capacity, yet the tag is handed on once and its value
    // arrives whole.
    Events got = recorder.Run("<IMG ALT=\"" + value + "\">after");
    EXPECT_EQ(got, (Events{"tag:28:IMG", "text:after"}));
    struct TValue : TTokenRecorder {
        std::string alt;
        void Tag(int16_t, int, const char*) override { alt = GetAttributeValue("ALT"); }
    } tag;
    tag.Run("<IMG ALT=\"" + value + "\">");
    EXPECT_EQ(tag.alt, value);

    std::string body(2 * capacity + 7, 'c');
    // A comment longer than the capacity is also handed on in one piece.
    EXPECT_EQ(recorder.Run("<!--" + body + "-->x"), (Events{"comment:" + body, "text:x"}));

    std::string text(2 * capacity + 5, 't');
    got = recorder.Run(text);
    std::string joined;
    for (const std::string& e : got) {
        // rfind with position 0 checks that each event begins with "text:", whose 5 characters are
        // then stripped to get the piece.
        ASSERT_EQ(e.rfind("text:", 0), 0u);
        // Each piece holds at most capacity + 1 characters, and together the pieces give back the
        // text with nothing lost.
        EXPECT_LE(e.size() - 5, capacity + 1);
        joined += e.substr(5);
    }
    EXPECT_EQ(joined, text);
}

// A page that ends inside a construct ends with the read past the end; the construct is handed
// on closed: a comment as a comment, a tag as an unknown tag with all of its text and the quote
// of a value left open closed.
TEST_F(HTMLParserTest, APageEndingInsideAConstructHandsItOnWhole) {
    const TCase cases[] = {
        {"a<B", {"text:a", "unknown:B|", "thrown:32000"}},
        {"a<IMG SRC=\"x.gif", {"text:a", "unknown:IMG SRC=\"x.gif\"|", "thrown:32000"}},
        {"a<IMG ALT='x > y", {"text:a", "unknown:IMG ALT='x > y'|", "thrown:32000"}},
        {"<!-- open", {"comment: open", "thrown:32000"}},
        {"<!-- open --", {"comment: open --", "thrown:32000"}},
        {"<!--NOEDIT x=\"-->", {"unknown:!--NOEDIT x=\"-->\"|", "thrown:32000"}},
        {"</B", {"/unknown:B|", "thrown:32000"}},
        {"a <", {"text:a ", "text:<"}},
        {"a </", {"text:a ", "text:</"}},
        {"a <!", {"text:a ", "unknown:!|", "thrown:32000"}},
    };
    for (const TCase& c : cases) EXPECT_EQ(recorder.Run(c.page), c.events) << c.page;
}

// A code thrown by a hook ends the parse without handing the construct on twice.
TEST_F(HTMLParserTest, ACodeFromAHookIsThrownOnOnce) {
    struct TThrower : TTokenRecorder {
        void Tag(int16_t code, int isEnd, const char* name) override {
            TTokenRecorder::Tag(code, isEnd, name);
            // Throws after TABLE (code 69) has been recorded. The throw shows up once as
            // "thrown:0", and "c" never comes, so the parse stops there.
            if (code == 69) throw 0L;
        }
    } thrower;
    EXPECT_EQ(thrower.Run("a<B>b<TABLE>c"), (Events{"text:a", "tag:13:B", "text:b", "tag:69:TABLE", "thrown:0"}));
}

TEST_F(HTMLParserTest, DoubleByteCharactersTakeTwoBytes) {
    TCharsetSetter japanese(kShiftJISCharset);
    // The encoder joins each Shift_JIS pair into one rune.
    TTokenRecorder sjis;
    // The pair after "a" stays together as text. The pair after "<" becomes the name of an unknown
    // tag, and " x" becomes its attribute text.
    std::string page = "a\x82\xA0<\x82\xA2 x>b";
    TInputStream stream(new TStreamBuffer(int(page.size()), page.data(), int(page.size()), 1));
    // The encoder buffer is pushed over the raw stream, so the parser reads through it. Parse is
    // used here instead of Run.
    stream.PushBuffer(new TEncoderBuffer(kShiftJISCharset));
    sjis.Parse(&stream);
    EXPECT_EQ(sjis.events, (Events{"text:a\x82\xA0", "unknown:\x82\xA2| x", "text:b"}));
}

}  // namespace
