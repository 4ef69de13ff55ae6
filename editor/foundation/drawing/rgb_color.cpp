/*
 * Converts colours between the editor's three-component value, Windows COLORREF values, the
 * blue-green-red bytes of bitmap colour tables, and the "#rrggbb" text of HTML and the pasteboard
 * file. Parsing accepts either six hexadecimal digits or a colour name. A name is upper-cased and
 * looked up by binary search in a sorted table of 140 names, and its stored digits are then
 * decoded exactly like typed ones. The file also holds the shared colour constants and a small
 * string helper for quoted attribute values.
 */
#include "editor/foundation/drawing/rgb_color.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/foundation/text/sorted_names.h"
#include "editor/foundation/text/string_utils.h"

const TRGBColor TRGBColor::kBlack(0, 0, 0);
const TRGBColor TRGBColor::kWhite(255, 255, 255);
const TRGBColor TRGBColor::kLightGray(213, 213, 213);
const TRGBColor TRGBColor::kSilver(192, 192, 192);
const TRGBColor TRGBColor::kGray(128, 128, 128);
const TRGBColor TRGBColor::kRed(255, 0, 0);
const TRGBColor TRGBColor::kGreen(0, 255, 0);
const TRGBColor TRGBColor::kBlue(0, 0, 255);
const TRGBColor TRGBColor::kPurple(128, 0, 128);

namespace {

// One table row pairs a keyword with its digits, so a name lookup ends in the same digit decoding
// as a typed value.
struct ColorRow {
    const char* name;
    const char* value;  // six hexadecimal digits, red, green, blue
};

// The extended colour keywords of CSS (the X11 set), one spelling each, sorted by strcmp for
// the binary search.
constexpr ColorRow kColors[] = {
    {"ALICEBLUE", "F0F8FF"}, {"ANTIQUEWHITE", "FAEBD7"}, {"AQUA", "00FFFF"},
    {"AQUAMARINE", "7FFFD4"}, {"AZURE", "F0FFFF"}, {"BEIGE", "F5F5DC"}, {"BISQUE", "FFE4C4"},
    {"BLACK", "000000"}, {"BLANCHEDALMOND", "FFEBCD"}, {"BLUE", "0000FF"}, {"BLUEVIOLET", "8A2BE2"},
    {"BROWN", "A52A2A"}, {"BURLYWOOD", "DEB887"}, {"CADETBLUE", "5F9EA0"}, {"CHARTREUSE", "7FFF00"},
    {"CHOCOLATE", "D2691E"}, {"CORAL", "FF7F50"}, {"CORNFLOWERBLUE", "6495ED"},
    {"CORNSILK", "FFF8DC"}, {"CRIMSON", "DC143C"}, {"CYAN", "00FFFF"}, {"DARKBLUE", "00008B"},
    {"DARKCYAN", "008B8B"}, {"DARKGOLDENROD", "B8860B"}, {"DARKGRAY", "A9A9A9"},
    {"DARKGREEN", "006400"}, {"DARKKHAKI", "BDB76B"}, {"DARKMAGENTA", "8B008B"},
    {"DARKOLIVEGREEN", "556B2F"}, {"DARKORANGE", "FF8C00"}, {"DARKORCHID", "9932CC"},
    {"DARKRED", "8B0000"}, {"DARKSALMON", "E9967A"}, {"DARKSEAGREEN", "8FBC8F"},
    {"DARKSLATEBLUE", "483D8B"}, {"DARKSLATEGRAY", "2F4F4F"}, {"DARKTURQUOISE", "00CED1"},
    {"DARKVIOLET", "9400D3"}, {"DEEPPINK", "FF1493"}, {"DEEPSKYBLUE", "00BFFF"},
    {"DIMGRAY", "696969"}, {"DODGERBLUE", "1E90FF"}, {"FIREBRICK", "B22222"},
    {"FLORALWHITE", "FFFAF0"}, {"FORESTGREEN", "228B22"}, {"FUCHSIA", "FF00FF"},
    {"GAINSBORO", "DCDCDC"}, {"GHOSTWHITE", "F8F8FF"}, {"GOLD", "FFD700"}, {"GOLDENROD", "DAA520"},
    {"GRAY", "808080"}, {"GREEN", "008000"}, {"GREENYELLOW", "ADFF2F"}, {"HONEYDEW", "F0FFF0"},
    {"HOTPINK", "FF69B4"}, {"INDIANRED", "CD5C5C"}, {"INDIGO", "4B0082"}, {"IVORY", "FFFFF0"},
    {"KHAKI", "F0E68C"}, {"LAVENDER", "E6E6FA"}, {"LAVENDERBLUSH", "FFF0F5"},
    {"LAWNGREEN", "7CFC00"}, {"LEMONCHIFFON", "FFFACD"}, {"LIGHTBLUE", "ADD8E6"},
    {"LIGHTCORAL", "F08080"}, {"LIGHTCYAN", "E0FFFF"}, {"LIGHTGOLDENRODYELLOW", "FAFAD2"},
    {"LIGHTGREEN", "90EE90"}, {"LIGHTGREY", "D3D3D3"}, {"LIGHTPINK", "FFB6C1"},
    {"LIGHTSALMON", "FFA07A"}, {"LIGHTSEAGREEN", "20B2AA"}, {"LIGHTSKYBLUE", "87CEFA"},
    {"LIGHTSLATEGRAY", "778899"}, {"LIGHTSTEELBLUE", "B0C4DE"}, {"LIGHTYELLOW", "FFFFE0"},
    {"LIME", "00FF00"}, {"LIMEGREEN", "32CD32"}, {"LINEN", "FAF0E6"}, {"MAGENTA", "FF00FF"},
    {"MAROON", "800000"}, {"MEDIUMAQUAMARINE", "66CDAA"}, {"MEDIUMBLUE", "0000CD"},
    {"MEDIUMORCHID", "BA55D3"}, {"MEDIUMPURPLE", "9370DB"}, {"MEDIUMSEAGREEN", "3CB371"},
    {"MEDIUMSLATEBLUE", "7B68EE"}, {"MEDIUMSPRINGGREEN", "00FA9A"}, {"MEDIUMTURQUOISE", "48D1CC"},
    {"MEDIUMVIOLETRED", "C71585"}, {"MIDNIGHTBLUE", "191970"}, {"MINTCREAM", "F5FFFA"},
    {"MISTYROSE", "FFE4E1"}, {"MOCCASIN", "FFE4B5"}, {"NAVAJOWHITE", "FFDEAD"}, {"NAVY", "000080"},
    {"OLDLACE", "FDF5E6"}, {"OLIVE", "808000"}, {"OLIVEDRAB", "6B8E23"}, {"ORANGE", "FFA500"},
    {"ORANGERED", "FF4500"}, {"ORCHID", "DA70D6"}, {"PALEGOLDENROD", "EEE8AA"},
    {"PALEGREEN", "98FB98"}, {"PALETURQUOISE", "AFEEEE"}, {"PALEVIOLETRED", "DB7093"},
    {"PAPAYAWHIP", "FFEFD5"}, {"PEACHPUFF", "FFDAB9"}, {"PERU", "CD853F"}, {"PINK", "FFC0CB"},
    {"PLUM", "DDA0DD"}, {"POWDERBLUE", "B0E0E6"}, {"PURPLE", "800080"}, {"RED", "FF0000"},
    {"ROSYBROWN", "BC8F8F"}, {"ROYALBLUE", "4169E1"}, {"SADDLEBROWN", "8B4513"},
    {"SALMON", "FA8072"}, {"SANDYBROWN", "F4A460"}, {"SEAGREEN", "2E8B57"}, {"SEASHELL", "FFF5EE"},
    {"SIENNA", "A0522D"}, {"SILVER", "C0C0C0"}, {"SKYBLUE", "87CEEB"}, {"SLATEBLUE", "6A5ACD"},
    {"SLATEGRAY", "708090"}, {"SNOW", "FFFAFA"}, {"SPRINGGREEN", "00FF7F"}, {"STEELBLUE", "4682B4"},
    {"TAN", "D2B48C"}, {"TEAL", "008080"}, {"THISTLE", "D8BFD8"}, {"TOMATO", "FF6347"},
    {"TURQUOISE", "40E0D0"}, {"VIOLET", "EE82EE"}, {"WHEAT", "F5DEB3"}, {"WHITE", "FFFFFF"},
    {"WHITESMOKE", "F5F5F5"}, {"YELLOW", "FFFF00"}, {"YELLOWGREEN", "9ACD32"},
};

// These compile-time checks fail the build if a row is added out of strcmp order or the count
// drifts from the 140 that Parse's header promises.
constexpr int kColorCount = int(std::size(kColors));
static_assert(kColorCount == 140);
static_assert(IsStrictlySorted(kColors), "the binary search needs names in strcmp order");
// The names alone, in table order, so that the index the search returns also indexes kColors.
constexpr std::array<const char*, kColorCount> kColorNames = NameColumn(kColors);

bool IsHexDigits(const char* text)
{
    // Answers true when every character is a hexadecimal digit; an empty string also answers true.
    return std::strspn(text, "0123456789ABCDEFabcdef") == std::strlen(text);
}

int ComponentAt(const char* digits)
{
    // Two digits make one component: "FA" gives 16 * 15 + 10 = 250.
    return 16 * TRGBColor::HexDigitValue(digits[0]) + TRGBColor::HexDigitValue(digits[1]);
}

}  // namespace

// A COLORREF keeps red in its low byte, green in the next and blue in bits 16 to 23, so 0x00FF8000
// gives red 0, green 128 and blue 255; the high byte is dropped.
TRGBColor::TRGBColor(COLORREF color)
    : red(color & 0xFF), green((color >> 8) & 0xFF), blue((color >> 16) & 0xFF)
{
}

TRGBColor::TRGBColor(const unsigned char* blueGreenRed)
    : red(blueGreenRed[2]), green(blueGreenRed[1]), blue(blueGreenRed[0])
{
}

COLORREF TRGBColor::GetPaletteRGB() const
{
    // The 0x02 in the top byte marks the value palette-relative, as PALETTERGB does; components
    // are masked to their low 8 bits first.
    return 0x02000000u | COLORREF(blue & 0xFF) << 16 | COLORREF(green & 0xFF) << 8 |
           COLORREF(red & 0xFF);
}

void TRGBColor::Format(char* out) const
{
    // The size 8 fits "#" plus six digits plus the terminator; masking means a component above 255
    // prints only its low byte.
    std::snprintf(out, 8, "#%2.2X%2.2X%2.2X", red & 0xFF, green & 0xFF, blue & 0xFF);
}

void TRGBColor::FormatLowerHex(char* out) const
{
    std::snprintf(out, 8, "#%2.2x%2.2x%2.2x", red & 0xFF, green & 0xFF, blue & 0xFF);
}

int TRGBColor::HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Past the digits, ASCII puts 'a' at 97, so 97 - 87 gives 10 and 'f' gives 15; upper-case
    // letters are lowered first.
    return std::tolower(static_cast<unsigned char>(c)) - 87;
}

int TRGBColor::Parse(const char* text, TRGBColor* out)
{
    if (text == nullptr)
        return 0;
    if (*text == '#')
        ++text;
    const size_t length = std::strlen(text);
    // Longer text cannot be a colour name, and this bound keeps the upper-cased copy inside the
    // 32-byte buffer.
    if (length > 30)
        return 0;

    const char* digits = text;
    // Text that is six characters long but not all digits, such as "ORANGE", is looked up as a
    // name too.
    if (length != 6 || !IsHexDigits(text)) {
        char name[32];
        SStringUtils::UpperCase(text, name);
        // The search answers the row index, or a negative value when no name matches, in which
        // case out is left untouched.
        const long found =
            SStringUtils::StringSearch(const_cast<const char**>(kColorNames.data()), kColorCount, name);
        if (found < 0)
            return 0;
        digits = kColors[found].value;
    }
    *out = TRGBColor(ComponentAt(digits), ComponentAt(digits + 2), ComponentAt(digits + 4));
    return 1;
}

void AppendUnquoted(char* dst, const char* src)
{
    // Appending starts at dst's terminator; for example, dst "a" and src "\"b\"" give "ab".
    char* end = dst + std::strlen(dst);
    for (; *src != '\0'; ++src) {
        if (*src != '"')
            *end++ = *src;
    }
    *end = '\0';
}
