// Pages whose tags nest without end, never close, or carry huge numbers of attributes: reading
// ends, keeps what it cannot nest as written, and links end where the page ends them.

#include <gtest/gtest.h>

#include <string>

#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/html/attribute_names.h"

namespace {

std::string Repeated(const std::string& piece, int count) {
    std::string out;
    out.reserve(piece.size() * size_t(count));
    for (int i = 0; i < count; i++)
        out += piece;
    return out;
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        n++;
    return n;
}

// The characters of the body text that carry a link (elements aside).
std::string LinkedChars(const TReadPage& page) {
    std::string chars = page.Chars(), linked;
    for (size_t i = 0; i < chars.size(); i++)
        if (chars[i] != '#' && page.LinkAt(long(i)))
            linked += chars[i];
    return linked;
}

// A font change inside a link, its end tag, the link's end tag, then a tag that cannot stand in
// a link: the link ends at its end tag, with the font change, and reading goes on.
TEST(PageNesting, ALinkEndsWithTheContextsOpenedInsideIt) {
    const struct {
        const char* page;
        const char* linked;
    } cases[] = {
        {"<a href=r><small>x</small></a><li>s", "x"},
        {"<a href=r><small>x</a>y", "x"},
        {"<a href=r><big>x</a>y<p>z", "x"},
        {"<a href=r><font color=red>x</a>y", "x"},
        {"<a href=r><small><font color=red>x</a>y", "x"},
        {"<a href=r><small>x<ul><li>y</ul>z", "x"},
        {"<a href=r><small>x<blockquote>y</blockquote>z", "x"},
        {"<a href=r><font size=2>x<h2>y</h2>z", "x"},
    };
    for (const auto& c : cases) {
        TReadPage page(c.page);
        EXPECT_EQ(page.parser.GetStopCode(), 0) << c.page;
        EXPECT_EQ(LinkedChars(page), c.linked) << c.page;
        EXPECT_NE(page.WriteBack().find("HREF=\"r\""), std::string::npos) << c.page;
    }
}

TEST(PageNesting, ThousandsOfUnclosedLinksEachKeepTheirText) {
    TReadPage page(Repeated("<a href=x><small>y", 5000));
    ASSERT_EQ(page.Chars(), std::string(5000, 'y'));
    EXPECT_EQ(LinkedChars(page), std::string(5000, 'y'));
    TReadPage plain(Repeated("<a href=x>", 5000) + "end");
    EXPECT_EQ(LinkedChars(plain), "end");
}

// Blocks and lists nested far deeper than a page means: the deepest stay as written, so the
// saved page holds every tag it read, in its order.
TEST(PageNesting, BlocksNestedTooDeeplyAreKeptAsWritten) {
    const struct {
        const char* open;
        const char* close;
        const char* name;
        int count;
    } cases[] = {
        {"<blockquote>", "</blockquote>", "BLOCKQUOTE", 100000},
        {"<ul><li>", "</ul>", "UL", 3000},
        {"<ol><li>", "</ol>", "OL", 300},
        {"<dl><dt>", "</dl>", "DL", 300},
        {"<blockquote><ul><li>", "</ul></blockquote>", "BLOCKQUOTE", 300},
    };
    for (const auto& c : cases) {
        TReadPage page(Repeated(c.open + std::string("x"), c.count) + Repeated(c.close, c.count) + "end");
        EXPECT_EQ(page.parser.GetStopCode(), 0) << c.open;
        std::string chars = page.Chars();
        EXPECT_EQ(Count(chars, "x"), size_t(c.count)) << c.open;
        EXPECT_EQ(chars.substr(chars.size() - 3), "end") << c.open;
        std::string written = page.WriteBack();
        std::string lower;
        for (const char* p = c.name; *p; p++)
            lower += char(tolower(*p));
        EXPECT_EQ(Count(written, "<" + std::string(c.name) + ">") + Count(written, "<" + lower + ">"), size_t(c.count))
            << c.open;
        EXPECT_EQ(Count(written, "</" + std::string(c.name) + ">") + Count(written, "</" + lower + ">"),
                  size_t(c.count))
            << c.open;
    }
}

TEST(PageNesting, ATagWithAMillionAttributesReadsWhole) {
    std::string tag = "<p";
    for (int i = 0; i < 1000000; i++)
        tag += i % 2 ? " title=t" : " a" + std::to_string(i) + "=v";
    TReadPage page(tag + ">x");
    EXPECT_EQ(page.parser.GetStopCode(), 0);
    EXPECT_EQ(page.Chars(), "x");
}

}  // namespace
