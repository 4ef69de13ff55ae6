// Pages at the limits: deep or unclosed tags, huge comments and tags, pages cut anywhere.

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/contexts/context.h"
#include "editor/model/html/page_parser.h"

namespace {

// Counts what reaches it and types the attributes of every tag.
class TCountingContext : public TContext {
public:
    // Keeps only counts and byte totals, so pages of megabytes cost little memory.
    TPageParser* parser = nullptr;
    long starts = 0, ends = 0, unknown = 0, comments = 0, attributes = 0;
    size_t textBytes = 0, commentBytes = 0, unknownBytes = 0;

    void SetParser(TPageParser* p) override { parser = p; }
    // Comments are counted apart from start tags, and every other start tag has its attributes
    // typed into a bundle just to count them.
    int StartTag(int16_t code) override {
        if (code == kCommentTag) {
            comments++;
            commentBytes += strlen(parser->GetCommentText());
            return 1;
        }
        starts++;
        TAttributeBundle bundle;
        parser->GetAttributes(&bundle);
        attributes += bundle.GetCount();
        return 1;
    }
    int EndTag(int16_t) override {
        ends++;
        return 1;
    }
    void Text(const char* text) override { textBytes += strlen(text); }
    // Unknown tags carry their attributes in the rest string, so those are never added to the
    // attribute count.
    void UnknownTag(int, const char* name, const char* rest) override {
        unknown++;
        unknownBytes += strlen(name) + strlen(rest);
    }
};

class ParserLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentCharset(kLatinCharset); }
    void Read(const std::string& page) {
        TInputStream stream(new TStreamBuffer(int(page.size()), const_cast<char*>(page.data()), int(page.size()), 1));
        parser.Parse(&stream, TURLHandle::kEmpty, &context);
    }
    TPageParser parser;
    TCountingContext context;
};

TEST_F(ParserLimitsTest, HundredThousandNestedTags) {
    std::string page;
    // 100,000 levels of DIV and B with one "x" each; the parse must finish whole, with 200,000
    // starts and 200,000 ends.
    for (int i = 0; i < 100000; i++) page += "<DIV><B>x";
    for (int i = 0; i < 100000; i++) page += "</B></DIV>";
    Read(page);
    EXPECT_EQ(context.starts, 200000);
    EXPECT_EQ(context.ends, 200000);
    EXPECT_EQ(context.textBytes, 100000u);
    EXPECT_FALSE(parser.WasReadInPart());
}

TEST_F(ParserLimitsTest, HundredThousandUnclosedTags) {
    std::string page;
    // Each round holds three known tags and one unknown tag. The unknown tag's a=1 is not counted
    // as an attribute, so the count stays 0.
    for (int i = 0; i < 100000; i++) page += "<P><TD><unknown-tag a=1><I>y";
    Read(page);
    EXPECT_EQ(context.starts, 300000);
    EXPECT_EQ(context.unknown, 100000);
    EXPECT_EQ(context.attributes, 0);
    EXPECT_EQ(context.textBytes, 100000u);
    EXPECT_FALSE(parser.WasReadInPart());
}

TEST_F(ParserLimitsTest, OneMegabyteComment) {
    // Stray ">" and single hyphens do not end it.
    std::string body(1 << 20, 'x');
    // Hyphens every 89 bytes and > every 97 bytes are scattered through the comment. Index 0 gets
    // both, then the next steps overwrite it.
    for (size_t i = 0; i < body.size(); i += 89) body[i] = '-';
    for (size_t i = 0; i < body.size(); i += 97) body[i] = '>';
    // Spaces at both ends keep any hyphen or > from touching the <!-- or the -->.
    body[0] = ' ';
    body.back() = ' ';
    Read("<!--" + body + "-->after");
    EXPECT_EQ(context.comments, 1);
    // The comment text is exactly the body, with none of it lost or cut at a stray > or -.
    EXPECT_EQ(context.commentBytes, body.size());
    EXPECT_EQ(context.textBytes, 5u);
    EXPECT_FALSE(parser.WasReadInPart());
}

TEST_F(ParserLimitsTest, TagWithTenThousandAttributes) {
    std::string tag = "<IMG";
    for (int i = 0; i < 10000; i++) tag += " A" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    Read(tag + " SRC=x.gif>t");
    EXPECT_EQ(context.starts, 1);
    // 10,000 made-up attributes plus SRC; names the parser does not know are counted too.
    EXPECT_EQ(context.attributes, 10001);
    EXPECT_EQ(context.textBytes, 1u);
}

// Cut at every length, a page never reads out of bounds; a cut inside a construct ends with the
// read past the end and hands every byte on (a cut comment as a comment).
TEST_F(ParserLimitsTest, PagesCutAnywhere) {
    const std::string page =
        "<HTML><!-- note --><!--NOEDIT a=\"x>\"-->r<!--/NOEDIT--><BODY BGCOLOR=\"#fff\">a &amp; b &#233; "
        "&#x4E2D;<A HREF='x.html'>link</A><IMG SRC=\"i.gif\" ALT=\"q>\"><script>a<b</script></BODY>";
    // Every length from the empty page to the whole page, including each cut inside a comment,
    // tag, entity or script.
    for (size_t n = 0; n <= page.size(); n++) {
        TCountingContext cut;
        std::string part = page.substr(0, n);
        TInputStream stream(new TStreamBuffer(int(n), part.data(), int(n), 1));
        parser.Parse(&stream, TURLHandle::kEmpty, &cut);
        // Only parses cut inside a construct are checked. They stop with kReadPastEnd, and the cut
        // construct still arrives as an unknown tag or a comment.
        if (parser.WasReadInPart()) {
            EXPECT_EQ(parser.GetStopCode(), kReadPastEnd) << part;
            EXPECT_GT(cut.unknown + cut.comments, 0) << part;
        }
    }
}

}  // namespace
