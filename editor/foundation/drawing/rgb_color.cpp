#include "editor/foundation/drawing/rgb_color.h"

#include <cctype>
#include <cstdio>
#include <cstring>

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

// The extended colour keywords of CSS (the X11 set), one spelling each, sorted by strcmp for
// the binary search; values in the same order.
const char* kColorNames[] = {
    "ALICEBLUE", "ANTIQUEWHITE", "AQUA", "AQUAMARINE", "AZURE", "BEIGE", "BISQUE", "BLACK",
    "BLANCHEDALMOND", "BLUE", "BLUEVIOLET", "BROWN", "BURLYWOOD", "CADETBLUE", "CHARTREUSE",
    "CHOCOLATE", "CORAL", "CORNFLOWERBLUE", "CORNSILK", "CRIMSON", "CYAN", "DARKBLUE",
    "DARKCYAN", "DARKGOLDENROD", "DARKGRAY", "DARKGREEN", "DARKKHAKI", "DARKMAGENTA",
    "DARKOLIVEGREEN", "DARKORANGE", "DARKORCHID", "DARKRED", "DARKSALMON", "DARKSEAGREEN",
    "DARKSLATEBLUE", "DARKSLATEGRAY", "DARKTURQUOISE", "DARKVIOLET", "DEEPPINK", "DEEPSKYBLUE",
    "DIMGRAY", "DODGERBLUE", "FIREBRICK", "FLORALWHITE", "FORESTGREEN", "FUCHSIA", "GAINSBORO",
    "GHOSTWHITE", "GOLD", "GOLDENROD", "GRAY", "GREEN", "GREENYELLOW", "HONEYDEW", "HOTPINK",
    "INDIANRED", "INDIGO", "IVORY", "KHAKI", "LAVENDER", "LAVENDERBLUSH", "LAWNGREEN",
    "LEMONCHIFFON", "LIGHTBLUE", "LIGHTCORAL", "LIGHTCYAN", "LIGHTGOLDENRODYELLOW", "LIGHTGREEN",
    "LIGHTGREY", "LIGHTPINK", "LIGHTSALMON", "LIGHTSEAGREEN", "LIGHTSKYBLUE", "LIGHTSLATEGRAY",
    "LIGHTSTEELBLUE", "LIGHTYELLOW", "LIME", "LIMEGREEN", "LINEN", "MAGENTA", "MAROON",
    "MEDIUMAQUAMARINE", "MEDIUMBLUE", "MEDIUMORCHID", "MEDIUMPURPLE", "MEDIUMSEAGREEN",
    "MEDIUMSLATEBLUE", "MEDIUMSPRINGGREEN", "MEDIUMTURQUOISE", "MEDIUMVIOLETRED", "MIDNIGHTBLUE",
    "MINTCREAM", "MISTYROSE", "MOCCASIN", "NAVAJOWHITE", "NAVY", "OLDLACE", "OLIVE", "OLIVEDRAB",
    "ORANGE", "ORANGERED", "ORCHID", "PALEGOLDENROD", "PALEGREEN", "PALETURQUOISE",
    "PALEVIOLETRED", "PAPAYAWHIP", "PEACHPUFF", "PERU", "PINK", "PLUM", "POWDERBLUE", "PURPLE",
    "RED", "ROSYBROWN", "ROYALBLUE", "SADDLEBROWN", "SALMON", "SANDYBROWN", "SEAGREEN",
    "SEASHELL", "SIENNA", "SILVER", "SKYBLUE", "SLATEBLUE", "SLATEGRAY", "SNOW", "SPRINGGREEN",
    "STEELBLUE", "TAN", "TEAL", "THISTLE", "TOMATO", "TURQUOISE", "VIOLET", "WHEAT", "WHITE",
    "WHITESMOKE", "YELLOW", "YELLOWGREEN",
};

const char* const kColorValues[] = {
    "F0F8FF", "FAEBD7", "00FFFF", "7FFFD4", "F0FFFF", "F5F5DC", "FFE4C4", "000000",
    "FFEBCD", "0000FF", "8A2BE2", "A52A2A", "DEB887", "5F9EA0", "7FFF00",
    "D2691E", "FF7F50", "6495ED", "FFF8DC", "DC143C", "00FFFF", "00008B",
    "008B8B", "B8860B", "A9A9A9", "006400", "BDB76B", "8B008B",
    "556B2F", "FF8C00", "9932CC", "8B0000", "E9967A", "8FBC8F",
    "483D8B", "2F4F4F", "00CED1", "9400D3", "FF1493", "00BFFF",
    "696969", "1E90FF", "B22222", "FFFAF0", "228B22", "FF00FF", "DCDCDC",
    "F8F8FF", "FFD700", "DAA520", "808080", "008000", "ADFF2F", "F0FFF0", "FF69B4",
    "CD5C5C", "4B0082", "FFFFF0", "F0E68C", "E6E6FA", "FFF0F5", "7CFC00",
    "FFFACD", "ADD8E6", "F08080", "E0FFFF", "FAFAD2", "90EE90",
    "D3D3D3", "FFB6C1", "FFA07A", "20B2AA", "87CEFA", "778899",
    "B0C4DE", "FFFFE0", "00FF00", "32CD32", "FAF0E6", "FF00FF", "800000",
    "66CDAA", "0000CD", "BA55D3", "9370DB", "3CB371",
    "7B68EE", "00FA9A", "48D1CC", "C71585", "191970",
    "F5FFFA", "FFE4E1", "FFE4B5", "FFDEAD", "000080", "FDF5E6", "808000", "6B8E23",
    "FFA500", "FF4500", "DA70D6", "EEE8AA", "98FB98", "AFEEEE",
    "DB7093", "FFEFD5", "FFDAB9", "CD853F", "FFC0CB", "DDA0DD", "B0E0E6", "800080",
    "FF0000", "BC8F8F", "4169E1", "8B4513", "FA8072", "F4A460", "2E8B57",
    "FFF5EE", "A0522D", "C0C0C0", "87CEEB", "6A5ACD", "708090", "FFFAFA", "00FF7F",
    "4682B4", "D2B48C", "008080", "D8BFD8", "FF6347", "40E0D0", "EE82EE", "F5DEB3", "FFFFFF",
    "F5F5F5", "FFFF00", "9ACD32",
};

constexpr int kColorCount = int(sizeof(kColorNames) / sizeof(kColorNames[0]));
static_assert(kColorCount == 140);
static_assert(sizeof(kColorValues) / sizeof(kColorValues[0]) == kColorCount);

bool IsHexDigits(const char* text)
{
    return std::strspn(text, "0123456789ABCDEFabcdef") == std::strlen(text);
}

int ComponentAt(const char* digits)
{
    return 16 * TRGBColor::HexDigitValue(digits[0]) + TRGBColor::HexDigitValue(digits[1]);
}

}  // namespace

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
    return 0x02000000u | COLORREF(blue & 0xFF) << 16 | COLORREF(green & 0xFF) << 8 |
           COLORREF(red & 0xFF);
}

void TRGBColor::Format(char* out) const
{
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
    return std::tolower(static_cast<unsigned char>(c)) - 87;
}

int TRGBColor::Parse(const char* text, TRGBColor* out)
{
    if (text == nullptr)
        return 0;
    if (*text == '#')
        ++text;
    const size_t length = std::strlen(text);
    if (length > 30)
        return 0;

    const char* digits = text;
    if (length != 6 || !IsHexDigits(text)) {
        char name[32];
        SStringUtils::UpperCase(text, name);
        const long found = SStringUtils::StringSearch(kColorNames, kColorCount, name);
        if (found < 0)
            return 0;
        digits = kColorValues[found];
    }
    *out = TRGBColor(ComponentAt(digits), ComponentAt(digits + 2), ComponentAt(digits + 4));
    return 1;
}

void AppendUnquoted(char* dst, const char* src)
{
    char* end = dst + std::strlen(dst);
    for (; *src != '\0'; ++src) {
        if (*src != '"')
            *end++ = *src;
    }
    *end = '\0';
}
