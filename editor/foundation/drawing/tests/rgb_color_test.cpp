/*
 * Checks TRGBColor. Parse reads six hex digits or a CSS colour name, with or without a leading #,
 * in any letter case. On failure it returns 0 without writing its output. Its name list is
 * compared against python3-webcolors. Format and FormatLowerHex write #rrggbb text, and the
 * Windows forms convert to GetPaletteRGB values and from COLORREF and blue-green-red bytes.
 * HexDigitValue and AppendUnquoted, which appends text without its double quotes, are checked at
 * the end.
 */
#include "editor/foundation/drawing/rgb_color.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/command_output.h"

TEST(TRGBColorTest, ParseAcceptsHexAndNames)
{
    struct Case { const char* text; TRGBColor color; };
    // A # may precede a name as well as hex digits; "#beaded", all hex letters, is read as a
    // colour value.
    const std::vector<Case> cases = {
        {"#ff8000", TRGBColor(255, 128, 0)},
        {"FF8000", TRGBColor(255, 128, 0)},
        {"#Ff8000", TRGBColor(255, 128, 0)},
        {"red", TRGBColor(255, 0, 0)},
        {"Red", TRGBColor(255, 0, 0)},
        {"#RED", TRGBColor(255, 0, 0)},
        {"darkgray", TRGBColor(169, 169, 169)},
        {"gray", TRGBColor(128, 128, 128)},
        {"LightGrey", TRGBColor(211, 211, 211)},
        {"olive", TRGBColor(128, 128, 0)},
        {"olivedrab", TRGBColor(107, 142, 35)},
        {"yellow", TRGBColor(255, 255, 0)},  // six letters, not all hexadecimal: a name
        {"#YeLLoW", TRGBColor(255, 255, 0)},
        {"aliceblue", TRGBColor(240, 248, 255)},     // first name of the table
        {"yellowgreen", TRGBColor(154, 205, 50)},    // last name of the table
        {"aqua", TRGBColor(0, 255, 255)},
        {"cyan", TRGBColor(0, 255, 255)},
        {"fuchsia", TRGBColor(255, 0, 255)},
        {"magenta", TRGBColor(255, 0, 255)},
        {"green", TRGBColor(0, 128, 0)},
        {"lime", TRGBColor(0, 255, 0)},
        {"teal", TRGBColor(0, 128, 128)},
        {"navy", TRGBColor(0, 0, 128)},
        {"maroon", TRGBColor(128, 0, 0)},
        {"#beaded", TRGBColor(0xBE, 0xAD, 0xED)},
    };
    for (const Case& c : cases) {
        // Set to another colour first so a parse that writes nothing shows up.
        TRGBColor out(1, 2, 3);
        EXPECT_EQ(TRGBColor::Parse(c.text, &out), 1) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

// Every CSS colour name in the list of python3-webcolors parses to the list's value, but for the
// second spellings of seven greys: the editor's table keeps one spelling per colour (GRAY
// everywhere but LIGHTGREY), so these names are no colours to it.
TEST(TRGBColorTest, ParseKnowsTheCSSColourNamesAsWebcolorsListsThem)
{
    const std::set<std::string> secondSpellings = {
        "darkgrey", "darkslategrey", "dimgrey", "grey", "lightgray", "lightslategrey", "slategrey",
    };
    // Debian's python3, which sees the python3-webcolors that scripts/setup installs (another
    // python3 earlier on the PATH may not).
    int status = -1;
    // The script prints one "name #rrggbb" line per name, using names() where the installed
    // webcolors has it and its CSS3_NAMES_TO_HEX table otherwise.
    std::istringstream list(Capture(
        "/usr/bin/python3 -c 'import webcolors\n"
        "names = webcolors.names(\"css3\") if hasattr(webcolors, \"names\") else webcolors.CSS3_NAMES_TO_HEX\n"
        "for name in sorted(names): print(name, webcolors.name_to_hex(name, \"css3\"))'",
        &status));
    ASSERT_EQ(status, 0) << "python3-webcolors is not installed (scripts/setup installs it)";
    int named = 0, refused = 0;
    for (std::string name, hex; list >> name >> hex;) {
        // A # followed by six digits.
        ASSERT_EQ(hex.size(), 7u) << name << " " << hex;
        TRGBColor out(1, 2, 3);
        int found = TRGBColor::Parse(name.c_str(), &out);
        if (secondSpellings.count(name)) {
            EXPECT_EQ(found, 0) << name;
            EXPECT_EQ(out, TRGBColor(1, 2, 3)) << name;
            ++refused;
            continue;
        }
        // Reads the two digits at a given offset: "#ff8000" gives 255 at 1, 128 at 3 and 0 at 5.
        auto component = [&](int at) { return uint16_t(std::stoi(hex.substr(at, 2), nullptr, 16)); };
        EXPECT_EQ(found, 1) << name;
        EXPECT_EQ(out, TRGBColor(component(1), component(3), component(5))) << name << " " << hex;
        ++named;
    }
    // 147 names in all: 140 accepted and 7 refused.
    EXPECT_EQ(named, 140);
    EXPECT_EQ(refused, 7);
}

TEST(TRGBColorTest, ParseFailuresLeaveTheOutputAlone)
{
    const std::string longName = "#" + std::string(31, 'a');
    const std::string longest = std::string(30, 'a');
    // All refused: spaces around a name, three-, five- and seven-digit hex, a second #, the rgb()
    // form, a second spelling, empty text, a lone #, long runs of letters, and null.
    const std::vector<const char*> texts = {
        " red", "red ", "#f80", "lightgray", "#zzzzzz", "", "#", "##ff8000", "ff80000",
        "rgb(1,2,3)", longName.c_str(), longest.c_str(), "#ff800", nullptr,
    };
    for (const char* text : texts) {
        TRGBColor out(1, 2, 3);
        EXPECT_EQ(TRGBColor::Parse(text, &out), 0) << (text ? text : "NULL");
        EXPECT_EQ(out, TRGBColor(1, 2, 3)) << (text ? text : "NULL");
    }
}

TEST(TRGBColorTest, WrittenForms)
{
    // The #, six digits and the terminating zero fill exactly 8 chars.
    char text[8];
    TRGBColor(255, 128, 0).FormatLowerHex(text);
    EXPECT_STREQ(text, "#ff8000");
    // Format writes uppercase hex, FormatLowerHex lowercase.
    TRGBColor(255, 128, 0).Format(text);
    EXPECT_STREQ(text, "#FF8000");
    TRGBColor(0, 10, 171).FormatLowerHex(text);
    EXPECT_STREQ(text, "#000aab");
    // The rule's greys carry more than 8 bits; only the low byte is written.
    TRGBColor(0x5555, 0x9696, 0x5555).Format(text);
    EXPECT_STREQ(text, "#559655");
}

TEST(TRGBColorTest, WindowsForms)
{
    // The high byte is 0x02, and the low bytes run blue, green, red: (1, 2, 3) gives 0x02030201.
    EXPECT_EQ(TRGBColor(1, 2, 3).GetPaletteRGB(), 0x02030201u);
    EXPECT_EQ(TRGBColor(0x5555, 0x9696, 0x5555).GetPaletteRGB(), 0x02559655u);
    // COLORREF keeps red in its low byte, so 0x00332211 is red 0x11 and blue 0x33.
    EXPECT_EQ(TRGBColor(COLORREF(0x00332211)), TRGBColor(0x11, 0x22, 0x33));
    const unsigned char bgr[3] = {0x33, 0x22, 0x11};
    // The byte array is read blue, green, red.
    EXPECT_EQ(TRGBColor(bgr), TRGBColor(0x11, 0x22, 0x33));
}

TEST(TRGBColorTest, HexDigitValues)
{
    EXPECT_EQ(TRGBColor::HexDigitValue('0'), 0);
    EXPECT_EQ(TRGBColor::HexDigitValue('9'), 9);
    EXPECT_EQ(TRGBColor::HexDigitValue('a'), 10);
    EXPECT_EQ(TRGBColor::HexDigitValue('F'), 15);
}

TEST(AppendUnquotedTest, DropsDoubleQuotes)
{
    char text[32] = "COLOR=";
    // Quotes anywhere in the added text are dropped, and the text lands after what the buffer
    // already holds; appending empty text changes nothing.
    AppendUnquoted(text, "\"#ff\"80\"00\"");
    EXPECT_STREQ(text, "COLOR=#ff8000");
    AppendUnquoted(text, "");
    EXPECT_STREQ(text, "COLOR=#ff8000");
}
