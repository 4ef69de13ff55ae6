/*
 * Checks the tag table and the entity table against fixed lists in name order: kTags here and
 * kEntities from entity_rows.h. Each name must map to its code, and each code back to one name.
 * Lookup is case-sensitive, unknown or null names give -1, unknown codes give UNKNOWNTAG, and
 * characters without a name give null. A further test runs python3 to confirm that each entity
 * name the writer uses is defined by both HTML 4.01 and the current standard for the same
 * character. The last test covers numeric references.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "editor/model/html/entity_table.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/html/tests/entity_rows.h"
#include "testing/command_output.h"

namespace {

// The tables as the reader and writer must know them, in name order.
const Row kTags[] = {
    {"!--", 24}, {"!--NOEDIT", 74}, {"!--SELECTION", 75}, {"!DOCTYPE", 1}, {"A", 21}, {"ADDRESS", 33},
    {"APPLET", 22}, {"AREA", 23}, {"B", 13}, {"BASE", 51}, {"BASEFONT", 20}, {"BIG", 17},
    {"BLOCKQUOTE", 34}, {"BODY", 60}, {"BR", 29}, {"CAPTION", 70}, {"CENTER", 4}, {"CITE", 5},
    {"CODE", 6}, {"DD", 50}, {"DIR", 43}, {"DIV", 25}, {"DL", 47}, {"DT", 49},
    {"EM", 7}, {"EMBED", 26}, {"FONT", 19}, {"FORM", 64}, {"FRAME", 62}, {"FRAMESET", 61},
    {"H1", 37}, {"H2", 38}, {"H3", 39}, {"H4", 40}, {"H5", 41}, {"H6", 42},
    {"HEAD", 59}, {"HR", 27}, {"HTM", 58}, {"HTML", 58}, {"I", 14}, {"IMG", 28},
    {"INPUT", 65}, {"ISINDEX", 52}, {"KBD", 8}, {"LI", 48}, {"LINK", 53}, {"LISTING", 35},
    {"MAP", 30}, {"MARQUEE", 76}, {"MENU", 44}, {"META", 54}, {"NEXTID", 55}, {"NOFRAMES", 63},
    {"OBJECT", 77}, {"OL", 46}, {"OPTION", 66}, {"P", 31}, {"PARAM", 32}, {"PLAINTEXT", 3},
    {"PRE", 36}, {"SAMP", 9}, {"SCRIPT", 56}, {"SELECT", 67}, {"SHAPE", 78}, {"SMALL", 18},
    {"STRONG", 10}, {"TABLE", 69}, {"TD", 73}, {"TEXTAREA", 68}, {"TH", 72}, {"TITLE", 57},
    {"TR", 71}, {"TT", 11}, {"U", 16}, {"UL", 45}, {"VAR", 12}, {"XMP", 2},
};


// strcmp order with a strictly smaller result also rules out duplicate names; the '!' rows sort
// before every letter.
template <size_t N>
void ExpectStrictlySorted(const Row (&rows)[N]) {
    for (size_t i = 1; i < N; i++) EXPECT_LT(strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
}

}  // namespace

TEST(TagTable, EveryTagLooksUpBothWays) {
    // 78 rows for 77 codes, since HTM and HTML share 58.
    ASSERT_EQ(std::size(kTags), 78u);
    ExpectStrictlySorted(kTags);
    std::map<int, const char*> firstName;
    for (const Row& t : kTags) {
        EXPECT_EQ(GetTagCode(t.name), t.code) << t.name;
        // emplace keeps the first name seen for each code, which for 58 is HTM; GetTagName gives
        // HTML instead, hence the special case below.
        firstName.emplace(t.code, t.name);
        std::string lower = t.name;
        for (char& c : lower) c = char(tolower((unsigned char)c));
        // Lower-case forms must not be found; names with no letters, such as "!--", stay the same
        // in lower case and are skipped.
        if (lower != t.name) {
            EXPECT_EQ(GetTagCode(lower.c_str()), -1) << lower;
        }
    }
    // -1 and the codes from 79 to 80 must give UNKNOWNTAG, like the gap at 15.
    for (int code = -1; code <= 80; code++) {
        auto it = firstName.find(code);
        const char* expected = it == firstName.end() ? "UNKNOWNTAG" : code == 58 ? "HTML" : it->second;
        EXPECT_STREQ(GetTagName(int16_t(code)), expected) << code;
    }
    EXPECT_EQ(firstName.size(), 77u);  // 1 to 78 without 15
    EXPECT_STREQ(GetTagName(15), "UNKNOWNTAG");
    EXPECT_STREQ(GetTagName(2), "XMP");
    EXPECT_EQ(GetTagCode("HTM"), 58);
    EXPECT_EQ(GetTagCode("HTML"), 58);
    for (const char* absent : {"br", "", "ZZZ", "!", "!--/NOEDIT", "AA", "HTMLX"})
        EXPECT_EQ(GetTagCode(absent), -1) << absent;
    // A null name gives -1 rather than a match.
    EXPECT_EQ(GetTagCode(nullptr), -1);
}

TEST(EntityTable, EveryEntityLooksUpBothWays) {
    ASSERT_EQ(std::size(kEntities), 109u);
    ExpectStrictlySorted(kEntities);
    // Assignment keeps the last name in sorted order for each code, and that is the name
    // GetEntityName must give for 161 to 255.
    std::map<int, const char*> lastName;
    for (const Row& e : kEntities) {
        EXPECT_EQ(GetEntityValue(e.name), e.code) << e.name;
        lastName[e.code] = e.name;
    }
    for (int c = 0; c < 300; c++) {
        const char* name = GetEntityName((unsigned short)c);
        std::string expected;
        // Below 128 only these four are named; 160 is nbsp, 128 to 159 come back as "#" and the
        // number, and every other code, such as 39 or anything above 255, gives null.
        const std::map<int, const char*> kAscii = {{34, "quot"}, {38, "amp"}, {60, "lt"}, {62, "gt"}};
        if (kAscii.count(c)) expected = kAscii.at(c);
        else if (c == 160) expected = "nbsp";
        else if (c >= 161 && c <= 255)
            expected = lastName.at(c);
        else if (c >= 128 && c <= 159) expected = "#" + std::to_string(c);
        if (expected.empty())
            EXPECT_EQ(name, nullptr) << c;
        else
            EXPECT_EQ(name ? std::string(name) : "(null)", expected) << c;
        // The writer's name reads back as the same character.
        if (name) {
            // A "#150" name also reads back, through the numeric path of GetEntityValue.
            EXPECT_EQ(GetEntityValue(name), c) << name;
        }
    }
    EXPECT_STREQ(GetEntityName(169), "copy");
    EXPECT_STREQ(GetEntityName(173), "shy");
    EXPECT_STREQ(GetEntityName(174), "reg");
    EXPECT_STREQ(GetEntityName(175), "macr");
    EXPECT_STREQ(GetEntityName(233), "eacute");
    EXPECT_STREQ(GetEntityName(255), "yuml");
    EXPECT_STREQ(GetEntityName(150), "#150");
    EXPECT_STREQ(GetEntityName(38), "amp");
    EXPECT_EQ(GetEntityName(39), nullptr);
    EXPECT_EQ(GetEntityName(0x82A0), nullptr);
}

TEST(EntityTable, TheWriterUsesOnlyNamesThatHTMLDefines) {
    // Python's tables of HTML 4.01's 252 names and of the living standard's: each name the writer
    // uses stands in both, for its character.
    int status = 0;
    // Each printed line holds a code, its HTML 4.01 name or "-", then the standard's names for it
    // without the ';', sorted and joined by spaces, or "-".
    std::string defined = Capture(
        "python3 -c 'import html.entities as e\n"
        "for c in range(256):\n"
        " print(c, e.codepoint2name.get(c, \"-\"), \" \".join(sorted(n[:-1] for n, v in e.html5.items() "
        "if v == chr(c) and n.endswith(\";\"))) or \"-\")'",
        &status);
    ASSERT_EQ(status, 0) << "python3 runs";
    std::map<int, std::pair<std::string, std::string>> names;
    std::istringstream lines(defined);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int c = 0;
        std::string html4;
        words >> c >> html4;
        std::string rest;
        std::getline(words, rest);
        // The rest of the line begins with a space and gets one more at its end, so finding " name
        // " matches only a whole name.
        names[c] = {html4, rest + " "};
    }
    ASSERT_EQ(names.size(), 256u);
    for (int c = 0; c < 256; c++) {
        const char* name = GetEntityName((unsigned short)c);
        // Numeric names and codes without a name are not checked.
        if (!name || name[0] == '#')
            continue;
        EXPECT_EQ(names[c].first, name) << c;
        EXPECT_NE(names[c].second.find(" " + std::string(name) + " "), std::string::npos) << c << " " << name;
    }
}

// Digits after '#' are read in decimal up to the first other character: "#233x" gives 233,
// "#00038" gives 38, and "#" or "#x41" give 0 because no digit follows the '#'. Named lookup finds
// "amp" and "AMP" but not "Amp", and "apos" is unknown.
TEST(EntityTable, NumericAndUnknownReferences) {
    struct { const char* name; int value; } cases[] = {
        {"#65", 65}, {"#233x", 233}, {"#", 0}, {"#x41", 0}, {"#8364", 8364}, {"#00038", 38},
        {"amp", 38}, {"AMP", 38}, {"Amp", -1}, {"apos", -1}, {"", -1}, {"zzzz", -1},
    };
    for (auto& c : cases) EXPECT_EQ(GetEntityValue(c.name), c.value) << c.name;
    EXPECT_EQ(GetEntityValue(nullptr), -1);
}
