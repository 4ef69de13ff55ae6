#include "editor/foundation/text/string_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/tests/script_stand_in.h"

namespace {

using Runes = std::vector<unsigned short>;

class StringUtils : public testing::Test {
protected:
    void TearDown() override {
        ScriptStandIn().SetLanguageScript(kRomanScript);
        ScriptStandIn().SetCharset(kLatinCharset);
        SStringUtils::FreeTextGlobals();
    }
};

Runes RunesOf(const unsigned short* s) {
    Runes r;
    while (*s) r.push_back(*s++);
    return r;
}

// n limits how many bytes are converted, and 0 means up to the terminator. useLanguageScript pairs
// bytes by the language script instead of the current one.
Runes ToRunes(const char* bytes, unsigned long n = 0, int useLanguageScript = 0) {
    std::unique_ptr<unsigned short[]> runes(SStringUtils::Strdup(bytes, n, useLanguageScript));
    return RunesOf(runes.get());
}

// The copy gains the terminator that strdup stops at; upper set to 1 upper-cases the single-byte
// runes.
std::string ToBytes(const Runes& runes, int upper = 0) {
    Runes terminated = runes;
    terminated.push_back(0);
    std::unique_ptr<char[]> bytes(SStringUtils::strdup(terminated.data(), 0, upper));
    return bytes.get();
}

}  // namespace

TEST_F(StringUtils, BytesToRunesFollowTheCurrentScript) {
    TScriptServices::Get().SetCurrentScript(kJapaneseScript);
    EXPECT_EQ(ToRunes("\x82\xA0\x41"), (Runes{0x82A0, 0x41}));
    EXPECT_EQ(ToRunes("\x82\xA0", 1), (Runes{0x82}));  // the trail byte lies past the length
    EXPECT_EQ(ToRunes("\x82"), (Runes{0x82}));          // a NUL is never a trail byte
    // 0x7F is not taken as a trail byte here, so the lead stays a rune of its own and 0x7F becomes
    // another.
    EXPECT_EQ(ToRunes("\x82\x7F"), (Runes{0x82, 0x7F}));
    TScriptServices::Get().SetCurrentScript(kRomanScript);
    EXPECT_EQ(ToRunes("\x82\xA0\x41"), (Runes{0x82, 0xA0, 0x41}));

    // The language's script is used for the conversion alone.
    ScriptStandIn().SetLanguageScript(kKoreanScript);
    // With useLanguageScript set to 1, bytes pair by the Korean language script while the current
    // script stays Roman, as the next two checks show.
    EXPECT_EQ(ToRunes("\xB0\xA1!", 0, 1), (Runes{0xB0A1, '!'}));
    EXPECT_EQ(TScriptServices::Get().GetCurrentScript(), kRomanScript);
    EXPECT_EQ(ToRunes("\xB0\xA1!", 0, 0), (Runes{0xB0, 0xA1, '!'}));

    unsigned short buffer[8];
    TScriptServices::Get().SetCurrentScript(kKoreanScript);
    // This form fills the caller's array and answers it. The array must hold every rune plus the
    // terminator, three here.
    EXPECT_EQ(SStringUtils::Strdup(buffer, "a\xB0\xA1", 3, 0), buffer);
    EXPECT_EQ(RunesOf(buffer), (Runes{'a', 0xB0A1}));
    EXPECT_EQ(SStringUtils::Strdup(buffer, nullptr, 0, 0), nullptr);
    EXPECT_EQ(SStringUtils::Strdup((const char*)nullptr, 0, 0), nullptr);
}

TEST_F(StringUtils, RunesToBytes) {
    Runes runes{0x82A0, 0x41};
    runes.push_back(0);
    std::unique_ptr<char[]> bytes(SStringUtils::strdup(runes.data(), 0, 0));
    // A pair rune is written lead byte first, and the five-byte check shows two zero bytes after
    // the three converted ones.
    EXPECT_EQ(std::string(bytes.get(), 5), std::string("\x82\xA0\x41\0\0", 5));
    EXPECT_EQ(ToBytes({'a', 0x82A0, 'b'}, 1), "A\x82\xA0" "B");
    Runes abc{'a', 'b', 'c', 0};
    // n = 2 converts only the first two runes.
    std::unique_ptr<char[]> first(SStringUtils::strdup(abc.data(), 2, 0));
    EXPECT_STREQ(first.get(), "ab");
    EXPECT_EQ(SStringUtils::strdup((const unsigned short*)nullptr, 0, 0), nullptr);
    char out[16];
    Runes mixed{0xB0A1, 'x', 0};
    EXPECT_STREQ(SStringUtils::strcpy(out, mixed.data()), "\xB0\xA1x");
}

TEST_F(StringUtils, ByteStrings) {
    std::unique_ptr<char[]> copy(SStringUtils::strdup("hello", 0));
    EXPECT_STREQ(copy.get(), "hello");
    std::unique_ptr<char[]> part(SStringUtils::strdup("hello", 3));
    EXPECT_STREQ(part.get(), "hel");
    // A limit beyond the string's length stops at its terminator.
    std::unique_ptr<char[]> longer(SStringUtils::strdup("hi", 10));
    EXPECT_STREQ(longer.get(), "hi");
    EXPECT_EQ(SStringUtils::strdup(nullptr, 0), nullptr);

    const char* text = "abc";
    // strlast points at the last character, or at the terminator itself for an empty string.
    EXPECT_EQ(SStringUtils::strlast(text), text + 2);
    const char* empty = "";
    EXPECT_EQ(SStringUtils::strlast(empty), empty);

    char mixed[] = "MiXeD 1\xE9";
    SStringUtils::LowerCase(mixed);
    // Only ASCII letters change case; the digit and 0xE9 are left as they are.
    EXPECT_STREQ(mixed, "mixed 1\xE9");
    SStringUtils::UpperCase(mixed);
    EXPECT_STREQ(mixed, "MIXED 1\xE9");
    SStringUtils::LowerCase((char*)nullptr);
    char out[16];
    SStringUtils::UpperCase("shout", out);
    EXPECT_STREQ(out, "SHOUT");
    // A null source gives an empty destination rather than leaving it untouched.
    SStringUtils::UpperCase((const char*)nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST_F(StringUtils, StrchrStepsOverPairsOfTheLanguageScript) {
    // 0x95 0x5C is one Japanese character whose trail byte is a backslash.
    const char* path = "\x95\x5C\\dir";
    ScriptStandIn().SetLanguageScript(kJapaneseScript);
    // Under the Japanese language script, 0x95 starts a pair, so its 0x5C trail is skipped and the
    // real backslash at index 2 is found.
    EXPECT_EQ(SStringUtils::strchr(path, '\\'), path + 2);
    ScriptStandIn().SetLanguageScript(kRomanScript);
    EXPECT_EQ(SStringUtils::strchr(path, '\\'), path + 1);
    EXPECT_EQ(SStringUtils::strchr("abc", 'z'), nullptr);
    EXPECT_EQ(SStringUtils::strchr(nullptr, 'a'), nullptr);

    char line[] = "name=value";
    // delim writes a terminator over the first delimiter and answers the text after it; with no
    // delimiter it answers null.
    char* rest = SStringUtils::delim(line, '=');
    EXPECT_STREQ(line, "name");
    EXPECT_STREQ(rest, "value");
    EXPECT_EQ(SStringUtils::delim(line, '#'), nullptr);
}

TEST_F(StringUtils, StrpbrkMatchesWholeCharacters) {
    const char* text = "\x95\x5C" "a\x82\xA0" "b";
    // The bytes are 95 5C, a, 82 A0, b. Under Japanese both pairs are stepped over whole, so b at
    // index 5 is the first match; under Roman, 5C at index 1 matches.
    EXPECT_EQ(SStringUtils::Strpbrk(text, "\\b", kJapaneseScript), text + 5);
    EXPECT_EQ(SStringUtils::Strpbrk(text, "\\b", kRomanScript), text + 1);
    EXPECT_EQ(SStringUtils::Strpbrk(text, "\x82\xA0", kJapaneseScript), text + 3);
    // A lone trail byte in the set never matches the second half of a pair, while a pair in the
    // set matches the whole pair.
    EXPECT_EQ(SStringUtils::Strpbrk(text, "\xA0", kJapaneseScript), nullptr);
    EXPECT_EQ(SStringUtils::Strpbrk(text, "a", kJapaneseScript), text + 2);
    EXPECT_EQ(SStringUtils::Strpbrk(text, "z", kKoreanScript), nullptr);
}

TEST_F(StringUtils, StringSearch) {
    std::vector<std::string> names;
    // The names share one length, so their index order is also their string order. name0 sorts
    // before all of them and name9 after all of them, so both miss.
    for (int i = 0; i < 140; i++) names.push_back("name" + std::to_string(1000 + i));
    std::vector<const char*> table;
    for (auto& n : names) table.push_back(n.c_str());
    for (int i = 0; i < 140; i++) EXPECT_EQ(SStringUtils::StringSearch(table.data(), 140, table[i]), i);
    EXPECT_EQ(SStringUtils::StringSearch(table.data(), 140, "name0"), -1);
    EXPECT_EQ(SStringUtils::StringSearch(table.data(), 140, "name9"), -1);
    EXPECT_EQ(SStringUtils::StringSearch(table.data(), 140, nullptr), -1);
    EXPECT_EQ(SStringUtils::StringSearch(table.data(), 0, "name1000"), -1);
}

TEST_F(StringUtils, GetCString) {
    EXPECT_STREQ(SStringUtils::GetCString(57344), "Tessary");
    // An index with no entry answers an empty string, not null.
    EXPECT_STREQ(SStringUtils::GetCString(4000000000u), "");
}

TEST_F(StringUtils, RuneStrings) {
    Runes src{'a', 0x82A0, 'c', 0};
    unsigned short dst[16];
    EXPECT_EQ(SStringUtils::Strlen(src.data()), 3u);
    EXPECT_EQ(SStringUtils::Strcpy(dst, src.data()), dst);
    EXPECT_EQ(RunesOf(dst), (Runes{'a', 0x82A0, 'c'}));
    SStringUtils::Strcat(dst, src.data());
    EXPECT_EQ(RunesOf(dst), (Runes{'a', 0x82A0, 'c', 'a', 0x82A0, 'c'}));
    EXPECT_EQ(SStringUtils::Strchr(dst, 0x82A0), dst + 1);
    // Searching for 0 finds the terminator, six runes in after the Strcat.
    EXPECT_EQ(SStringUtils::Strchr(dst, 0), dst + 6);
    EXPECT_EQ(SStringUtils::Strchr(dst, 'z'), nullptr);
    EXPECT_EQ(SStringUtils::Strlast(dst), dst + 5);

    // Strncpy stops at n without adding a terminator.
    unsigned short target[6] = {9, 9, 9, 9, 9, 9};
    SStringUtils::Strncpy(target, src.data(), 2);
    EXPECT_EQ((Runes(target, target + 4)), (Runes{'a', 0x82A0, 9, 9}));
    SStringUtils::Strncpy(target, src.data(), 6);
    // With n past the source, copying stops after the terminator without padding, so the last two
    // slots keep their 9s.
    EXPECT_EQ((Runes(target, target + 6)), (Runes{'a', 0x82A0, 'c', 0, 9, 9}));

    std::unique_ptr<unsigned short[]> whole(SStringUtils::Strdup(src.data(), 0));
    EXPECT_EQ(RunesOf(whole.get()), (Runes{'a', 0x82A0, 'c'}));
    std::unique_ptr<unsigned short[]> two(SStringUtils::Strdup(src.data(), 2));
    EXPECT_EQ(RunesOf(two.get()), (Runes{'a', 0x82A0}));
    EXPECT_EQ(SStringUtils::Strdup((const unsigned short*)nullptr, 0), nullptr);
    // The byte is taken as unsigned, so 0xFF becomes 255 rather than 0xFFFF.
    EXPECT_EQ(SStringUtils::CharToRune('\xFF'), 255);
}

TEST_F(StringUtils, NullSourcesAnswerNullAndLeaveTheDestinationAlone) {
    const unsigned short* none = nullptr;
    unsigned short runes[4] = {'k', 'e', 'p', 0};
    char bytes[4] = "kep";
    struct Case {
        const char* call;
        const void* answer;
    } cases[] = {
        {"Strcpy", SStringUtils::Strcpy(runes, none)},
        {"Strncpy", SStringUtils::Strncpy(runes, none, 3)},
        {"Strcat", SStringUtils::Strcat(runes, none)},
        {"Strchr", SStringUtils::Strchr(none, 'a')},
        {"Strlast", SStringUtils::Strlast(none)},
        {"Strlast mutable", SStringUtils::Strlast(static_cast<unsigned short*>(nullptr))},
        {"strcpy", SStringUtils::strcpy(bytes, none)},
        {"strlast", SStringUtils::strlast(static_cast<const char*>(nullptr))},
        {"strlast mutable", SStringUtils::strlast(static_cast<char*>(nullptr))},
    };
    // Every call ran while the table was being built, before any check, so the destinations below
    // show that none of them wrote.
    for (const Case& c : cases) EXPECT_EQ(c.answer, nullptr) << c.call;
    EXPECT_EQ(SStringUtils::Strlen(none), 0u);
    EXPECT_EQ(RunesOf(runes), (Runes{'k', 'e', 'p'}));
    EXPECT_STREQ(bytes, "kep");
}

TEST_F(StringUtils, RuneCaseAndCompare) {
    Runes text{'a', 0x82A0, 255, 'Z', 0};
    SStringUtils::UpperCase(text.data());
    // Only ASCII letters change case; 255 and the pair rune stay as they are.
    EXPECT_EQ(text, (Runes{'A', 0x82A0, 255, 'Z', 0}));
    SStringUtils::LowerCase(text.data());
    EXPECT_EQ(text, (Runes{'a', 0x82A0, 255, 'z', 0}));
    unsigned short out[8];
    SStringUtils::UpperCase(text.data(), out);
    EXPECT_EQ(RunesOf(out), (Runes{'A', 0x82A0, 255, 'Z'}));
    SStringUtils::UpperCase((const unsigned short*)nullptr, out);
    EXPECT_EQ(out[0], 0);
    SStringUtils::UpperCase((unsigned short*)nullptr);

    Runes lower{'a', 'b', 'c', 0}, upper{'A', 'B', 'C', 0}, later{'a', 'b', 'd', 0};
    // A third argument of 1 ignores case. Compared with case, a sorts after A, giving 1.
    EXPECT_EQ(SStringUtils::Strcmp(lower.data(), upper.data(), 1), 0);
    EXPECT_EQ(SStringUtils::Strcmp(lower.data(), upper.data(), 0), 1);
    EXPECT_EQ(SStringUtils::Strcmp(lower.data(), later.data(), 0), -1);
    EXPECT_EQ(SStringUtils::Strcmp(later.data(), lower.data(), 1), 1);
    Runes empty{0};
    // A null string compares equal to an empty one and below a non-empty one.
    EXPECT_EQ(SStringUtils::Strcmp(nullptr, empty.data(), 0), 0);
    EXPECT_EQ(SStringUtils::Strcmp(lower.data(), nullptr, 0), 1);
}

TEST_F(StringUtils, ScratchBufferGrowsOnly) {
    char* small = SStringUtils::GetScratchBuffer(10);
    memset(small, 'x', 22);
    // Requests no larger than an earlier one answer the same block. After FreeTextGlobals, the
    // next request is served with a fresh block.
    EXPECT_EQ(SStringUtils::GetScratchBuffer(5), small);
    EXPECT_EQ(SStringUtils::GetScratchBuffer(10), small);
    char* large = SStringUtils::GetScratchBuffer(1000);
    memset(large, 'y', 2002);
    SStringUtils::FreeTextGlobals();
    char* again = SStringUtils::GetScratchBuffer(1);
    memset(again, 'z', 4);
}
