// The page parser: routing to the current context, typed attributes, and the end of a parse.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/contexts/context.h"
#include "editor/model/html/page_parser.h"

namespace {

using Events = std::vector<std::string>;

// The outermost context of these tests: records what reaches it and keeps the bundle of
// every tag that has attributes.
class TRecordingContext : public TContext {
public:
    // Every call that reaches this context, in order, as short strings such as "start:13:b".
    Events events;
    // One bundle for each tag that has attributes, in tag order, kept for the attribute test.
    std::vector<std::unique_ptr<TAttributeBundle>> bundles;
    TPageParser* parser = nullptr;
    int begun = 0;
    // The tag code at which StartTag throws; -1 never matches a code.
    long throwAt = -1;

    TPageParser* GetParser() override { return parser; }
    void SetParser(TPageParser* p) override { parser = p; }
    void Begin() override { begun++; }
    int StartTag(int16_t code) override {
        // Comments arrive as a start tag with kCommentTag, and their text is fetched from the
        // parser.
        if (code == kCommentTag)
            events.push_back(std::string("comment:") + parser->GetCommentText());
        else
            events.push_back("start:" + std::to_string(code) + ":" + parser->GetTagName());
        if (parser->GetAttributeCount() > 0) {
            bundles.emplace_back(new TAttributeBundle);
            parser->GetAttributes(bundles.back().get());
        }
        // The throw happens after the event and bundle are recorded, so the tag that stops the
        // parse still shows up in the events.
        if (code == throwAt) throw long(throwAt);
        return 1;
    }
    int EndTag(int16_t code) override {
        events.push_back("end:" + std::to_string(code));
        return 1;
    }
    void Text(const char* text) override { events.push_back(std::string("text:") + text); }
    void UnknownTag(int isEnd, const char* name, const char* attributes) override {
        events.push_back(std::string(isEnd ? "/unknown:" : "unknown:") + name + "|" + attributes);
    }
    // The events below show an entity that cannot be decoded, such as &#x4E2D; or &bogus;,
    // arriving here with its text unchanged.
    void RawText(const char* text) override { events.push_back(std::string("raw:") + text); }
    // Flush is the last call of every parse, even one cut short, as the expected events show.
    TObject* Flush() override {
        events.push_back("flush");
        return nullptr;
    }
};

// A context pushed for B that hands text to its parent in upper case.
class TShoutContext : public TContext {
public:
    // Upper-cases the text and hands it to TContext::Text. The pushing test shows it reaching the
    // parent as "text:BOLD".
    void Text(const char* text) override {
        std::string upper = text;
        for (char& c : upper) c = char(toupper((unsigned char)c));
        TContext::Text(upper.c_str());
    }
    // Code 13 is the code the parser gives B in these tests.
    int16_t GetTag() override { return 13; }
};

class PageParserTest : public ::testing::Test {
protected:
    // Entity decoding depends on the charset: a code with no Latin byte, such as &#x4E2D;, stays
    // as raw text.
    void SetUp() override { SetCurrentCharset(kLatinCharset); }
    void Read(const std::string& page) {
        TInputStream stream(new TStreamBuffer(int(page.size()), const_cast<char*>(page.data()), int(page.size()), 1));
        parser.Parse(&stream, TURLHandle::kEmpty, &file);
    }
    TPageParser parser;
    TRecordingContext file;
};

TEST_F(PageParserTest, RoutesEveryCallToTheCurrentContext) {
    // The DOCTYPE comes through as start tag 1. An unknown tag's name and the rest of its text
    // arrive separately, the rest keeping its leading space.
    Read("<!DOCTYPE x><!--c-->a&#x4E2D;<b>t</b>&bogus; <foo x=1>");
    EXPECT_EQ(file.begun, 1);
    EXPECT_EQ(file.parser, &parser);
    EXPECT_EQ(file.events, (Events{"start:1:!DOCTYPE", "comment:c", "text:a", "raw:&#x4E2D;", "start:13:b", "text:t",
                                   "end:13", "raw:&bogus;", "text: ", "unknown:foo| x=1", "flush"}));
    EXPECT_FALSE(parser.WasReadInPart());
    // The comment text is no longer available once the parse is over.
    EXPECT_EQ(parser.GetCommentText(), nullptr);
}

TEST_F(PageParserTest, PushedContextsReceiveWhatFollows) {
    struct TPusher : TRecordingContext {
        TShoutContext shout;
        // The B start tag is not recorded. Pushing the shout context makes it current, so the
        // following text goes to it.
        int StartTag(int16_t code) override {
            if (code == 13) {
                parser->PushContext(&shout);
                return 1;
            }
            return TRecordingContext::StartTag(code);
        }
        int EndTag(int16_t code) override {
            // The end tag makes the pusher current again, so "c" arrives unchanged.
            if (code == 13 && parser->GetCurrentContext() == &shout) parser->SetCurrentContext(this);
            return TRecordingContext::EndTag(code);
        }
    } pusher;
    std::string page = "a<B>bold</B>c";
    TInputStream stream(new TStreamBuffer(int(page.size()), page.data(), int(page.size()), 1));
    parser.Parse(&stream, TURLHandle::kEmpty, &pusher);
    // Pushing sets the new context's parent to the context that was current and gives it the
    // parser.
    EXPECT_EQ(pusher.shout.GetParent(), &pusher);
    EXPECT_EQ(pusher.shout.GetParser(), &parser);
    EXPECT_EQ(pusher.events, (Events{"text:a", "text:BOLD", "end:13", "text:c", "flush"}));
}

// A code thrown while reading ends the parse: what was read is kept, the alert is shown once
// and the caller learns that the page was read only in part.
TEST_F(PageParserTest, AThrownCodeMarksThePageReadInPart) {
    // Static because the alert must be a capture-free lambda to convert to TParseAlert.
    static std::vector<long> alerts;
    alerts.clear();
    // The previous alert is kept and put back at the end, so other tests keep their own.
    TParseAlert previous = SetParseAlert([](long code) { alerts.push_back(code); });
    file.throwAt = 69;
    Read("a<TABLE>b<I>c");
    // Nothing after the TABLE tag is reported, yet Flush still ends the parse.
    EXPECT_EQ(file.events, (Events{"text:a", "start:69:TABLE", "flush"}));
    EXPECT_TRUE(parser.WasReadInPart());
    EXPECT_EQ(parser.GetStopCode(), 69);
    EXPECT_EQ(alerts, (std::vector<long>{69}));

    TRecordingContext again;
    std::string cut = "x<IMG SRC=\"a.gif";
    TInputStream stream(new TStreamBuffer(int(cut.size()), cut.data(), int(cut.size()), 1));
    parser.Parse(&stream, TURLHandle::kEmpty, &again);
    // A page cut inside a tag hands the unfinished tag on as unknown, with its open quote closed,
    // and stops with kReadPastEnd.
    EXPECT_EQ(again.events, (Events{"text:x", "unknown:IMG SRC=\"a.gif\"|", "flush"}));
    EXPECT_TRUE(parser.WasReadInPart());
    EXPECT_EQ(parser.GetStopCode(), kReadPastEnd);

    TRecordingContext whole;
    // "&T" is no entity, so the ampersand stays in the text and the page counts as read whole.
    std::string ends = "AT&T";
    TInputStream complete(new TStreamBuffer(int(ends.size()), ends.data(), int(ends.size()), 1));
    parser.Parse(&complete, TURLHandle::kEmpty, &whole);
    EXPECT_EQ(whole.events, (Events{"text:AT&T", "flush"}));
    EXPECT_FALSE(parser.WasReadInPart());
    // Two alerts in all, one for each page read in part.
    EXPECT_EQ(alerts.size(), 2u);
    SetParseAlert(previous);
}

// Name (or "0" when the ID has none), the kind number and the attribute's text.
std::string Describe(const TAttribute* a) {
    const char* name = GetAttributeName(a->GetID());
    return std::string(name ? name : "0") + "/" + std::to_string(a->GetKind()) + "/" + a->GetText();
}

TEST_F(PageParserTest, AttributesBecomeTypedValues) {
    // The expected values show that a signed number such as +2 and a non-numeric VSPACE fall back
    // to unnamed raw text, entities left undecoded. An unknown attribute is kept with its own
    // quotes, a number too large for 32 bits becomes 2147483647, and some values are upper-cased
    // or lower-cased.
    Read("<IMG ALIGN=middle WIDTH=50% HSPACE=+2 BORDER=007 CHECKED lowsrc=\"a&amp;b\" SRC=\"x&amp;y\" "
         "VSPACE=\"a&amp;b\" HINT='say \"hi\"' HEIGHT=-3 ISMAP=True>"
         "<BODY BACKGROUND=#FF0000><FORM METHOD=post><INPUT TYPE=TEXT NAME=12 VALUE=\"\">"
         "<AREA SHAPE=circle CLEAR=all><BR CLEAR=wide VALUE=0 SIZE=99999999999><P ALIGN=\"justify\">");
    std::vector<Events> got;
    for (const auto& bundle : file.bundles) {
        Events one;
        for (TAttribute* a = bundle->GetFirst(); a; a = a->GetNext()) one.push_back(Describe(a));
        got.push_back(one);
    }
    const std::vector<Events> expected = {
        {"ALIGN/7/11", "WIDTH/8/50%", "0/1/HSPACE=\"+2\"", "BORDER/3/007", "CHECKED/0/", "LOWSRC/3/a&b",
         "SRC/3/x&y", "0/1/VSPACE=\"a&amp;b\"", "0/1/HINT='say \"hi\"'", "HEIGHT/6/-3", "ISMAP/5/TRUE"},
        {"BGCOLOR/3/#FF0000"},
        {"METHOD/3/POST"},
        {"TYPE/3/text", "NAME/3/12", "VALUE/1/"},
        {"SHAPE/7/15", "CLEAR/7/13"},
        {"CLEAR/3/WIDE", "VALUE/7/0", "SIZE/7/2147483647"},
        {"ALIGN/7/9"},
    };
    EXPECT_EQ(got, expected);
    // The first tag's BORDER reads as a number.
    EXPECT_EQ(file.bundles[0]->GetAttribute(kAttrBORDER)->GetLong(), 7);
}

TEST(PageParserEntities, DecodeEntitiesInPlace) {
    SetCurrentCharset(kLatinCharset);
    // A bad or unterminated entity, a code of 0, and one with no Latin byte are left as written.
    // Decoding goes on after them, as "&a&amp;" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"a&amp;b", "a&b"},       {"&lt;&gt;", "<>"},          {"&#233;t&#xE9;", "\xE9t\xE9"},
        {"&#8364;", "\x80"},      {"&#x4E2D;", "&#x4E2D;"},    {"&#0;x", "&#0;x"},
        {"a&b c", "a&b c"},       {"a&amp", "a&amp"},          {"&a&amp;", "&a&"},
        {"&bogus;&amp;", "&bogus;&"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        // Decoding only shortens or keeps the text, so it is done in place.
        TPageParser::DecodeEntities(text.data());
        EXPECT_STREQ(text.c_str(), out) << in;
    }
}

}  // namespace
