/*
 * Tests TURLEscapes: percent-escaping under character masks, escaping of filenames with and
 * without kept separators, decoding, and the check for characters that are special in a URL. Each
 * set of cases is a table of inputs and expected outputs checked in a loop, with the input added
 * to any failure message.
 */
#include "editor/foundation/urls/url_escape.h"

#include <gtest/gtest.h>

#include <string>

TEST(URLEscape, MasksDecideWhatIsKept) {
    // The mask decides which characters are kept: kURLKeepQuery keeps = and , while mask 7 escapes
    // both, and kURLPath keeps / and the characters ?#% that kURLSafe does not keep.
    struct Case { const char* text; unsigned char mask; const char* escaped; } cases[] = {
        {"a b/c", kURLSafe, "a%20b%2Fc"},
        {"a b/c", kURLPath, "a%20b/c"},
        {"a=b,c", kURLKeepQuery, "a=b,c"},
        {"a=b,c", 7, "a%3Db%2Cc"},
        {"x?y#z%", kURLPath, "x?y#z%"},
        {"\xE9\x7F\t", kURLPath, "%E9%7F%09"},
        {"()*+-.:@_~", kURLSafe, "()*+-.:@_~"},
        {"", kURLSafe, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TURLEscapes::Escape(c.text, c.mask), c.escaped) << c.text;
    // EscapeFilename escapes both kinds of slash.
    EXPECT_STREQ(TURLEscapes::EscapeFilename("a/b\\c"), "a%2Fb%5Cc");
}

TEST(URLEscape, LongTextsAreNeverCut) {
    // Each of the 5000 spaces becomes three characters, 15000 in all, and unescaping returns the
    // original text.
    std::string text(5000, ' ');
    std::string escaped = TURLEscapes::Escape(text.c_str(), kURLSafe);
    EXPECT_EQ(escaped.size(), 15000u);
    EXPECT_EQ(std::string(TURLEscapes::UnEscape(escaped.c_str())), text);
}

TEST(URLEscape, SeparatedFilenamesKeepTheirSeparators) {
    // Only the runs between separators are escaped; a separator passes through even when it is
    // leading, trailing or doubled.
    struct Case { const char* path; const char* escaped; } cases[] = {
        {"a b\\c d", "a%20b\\c%20d"},
        {"\\a b", "\\a%20b"},
        {"a\\\\b\\", "a\\\\b\\"},
        {"", ""},
        {"one word", "one%20word"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TURLEscapes::EscapeSeparatedFilename(c.path, '\\'), c.escaped) << c.path;
    EXPECT_STREQ(TURLEscapes::EscapeSeparatedFilename("/home/a b/c#d", '/'), "/home/a%20b/c%23d");
    // No text holds the zero byte inside it: the whole path is one component.
    EXPECT_STREQ(TURLEscapes::EscapeSeparatedFilename("a b/c", '\0'), "a%20b%2Fc");
}

TEST(URLEscape, UnEscapeDecodesOnceAndKeepsOtherPercentSigns) {
    // Only a percent sign followed by two hex digits of either case is decoded, and only once, so
    // %2541 gives %41. %00 stays as text rather than putting a zero byte into the result.
    struct Case { const char* text; const char* plain; } cases[] = {
        {"%4a%4A%", "JJ%"},
        {"%zz", "%zz"},
        {"%2541", "%41"},
        {"ab%4", "ab%4"},
        {"a%00b", "a%00b"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TURLEscapes::UnEscape(c.text), c.plain) << c.text;
    // # and ? count as special, but a space does not.
    EXPECT_TRUE(TURLEscapes::HasSpecialCharacters("a#b.gif"));
    EXPECT_TRUE(TURLEscapes::HasSpecialCharacters("a?b"));
    EXPECT_FALSE(TURLEscapes::HasSpecialCharacters("a b"));
}
