#include "editor/model/html/entity_table.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "editor/foundation/text/sorted_names.h"
#include "editor/foundation/text/string_utils.h"

namespace {

constexpr int kEntityCount = 108;

// Sorted by strcmp for the binary search: upper-case names first.
constexpr const char* kEntityNames[kEntityCount] = {
    "AElig", "AMP", "Aacute", "Acirc", "Agrave", "Aring", "Atilde", "Auml",
    "COPY", "Ccedil", "ETH", "Eacute", "Ecirc", "Egrave", "Euml", "GT",
    "Iacute", "Icirc", "Igrave", "Iuml", "LT", "NBSP", "Ntilde", "Oacute",
    "Ocirc", "Ograve", "Oslash", "Otilde", "Ouml", "QUOT", "REG", "SHY",
    "THORN", "Uacute", "Ucirc", "Ugrave", "Uuml", "Yacute", "aacute", "acirc",
    "acute", "aelig", "agrave", "amp", "aring", "atilde", "auml", "brvbar",
    "ccedil", "cedil", "cent", "copy", "curren", "deg", "divide", "eacute",
    "ecirc", "egrave", "eth", "euml", "frac12", "frac14", "frac34", "gt",
    "hibar", "iacute", "icirc", "iexcl", "igrave", "iquest", "iuml", "laquo",
    "lt", "micro", "middot", "nbsp", "not", "ntilde", "oacute", "ocirc",
    "ograve", "ordf", "ordm", "oslash", "otilde", "ouml", "para", "plusmn",
    "pound", "quot", "raquo", "reg", "sect", "shy", "sup1", "sup2",
    "sup3", "szlig", "thorn", "times", "uacute", "ucirc", "ugrave", "uml",
    "uuml", "yacute", "yen", "yuml",
};

// Latin-1 character codes.
constexpr uint8_t kEntityValues[kEntityCount] = {
    198, 38, 193, 194, 192, 197, 195, 196, 169, 199, 208, 201, 202, 200, 203, 62,
    205, 206, 204, 207, 60, 160, 209, 211, 212, 210, 216, 213, 214, 34, 174, 173,
    222, 218, 219, 217, 220, 221, 225, 226, 180, 230, 224, 38, 229, 227, 228, 166,
    231, 184, 162, 169, 164, 176, 247, 233, 234, 232, 240, 235, 189, 188, 190, 62,
    175, 237, 238, 161, 236, 191, 239, 171, 60, 181, 183, 160, 172, 241, 243, 244,
    242, 170, 186, 248, 245, 246, 182, 177, 163, 34, 187, 174, 167, 173, 185, 178,
    179, 223, 254, 215, 250, 251, 249, 168, 252, 253, 165, 255,
};

// Character code to one more than the row of its entity, 0 for none. Rows are entered from the
// last to the first, so the first row of a shared value wins (COPY, REG, SHY...).
constexpr std::array<uint8_t, 256> MakeReverseEntityMap() {
    std::array<uint8_t, 256> map{};
    for (int row = kEntityCount - 1; row >= 0; row--) map[kEntityValues[row]] = uint8_t(row + 1);
    return map;
}

constexpr std::array<uint8_t, 256> kReverseEntityMap = MakeReverseEntityMap();

static_assert(IsStrictlySorted(kEntityNames), "the binary search needs names in strcmp order");

}  // namespace

int16_t GetEntityValue(const char* name) {
    if (!name) return -1;
    if (name[0] == '#') return int16_t(strtol(name + 1, nullptr, 10));
    long row = SStringUtils::StringSearch(const_cast<const char**>(kEntityNames), kEntityCount, name);
    return row < 0 ? -1 : kEntityValues[row];
}

const char* GetEntityName(unsigned short character) {
    if (character >= 256) return nullptr;
    if (character < 128) {
        switch (character) {
        case 34: return "quot";
        case 38: return "amp";
        case 60: return "lt";
        case 62: return "gt";
        default: return nullptr;
        }
    }
    if (character == 160) return "nbsp";
    if (uint8_t row = kReverseEntityMap[character]) return kEntityNames[row - 1];
    // Overwritten by the next such call.
    static char numeric[8];
    snprintf(numeric, sizeof numeric, "#%d", int(character));
    return numeric;
}
