#include "editor/model/html/tag_table.h"

#include <array>

#include "editor/foundation/text/sorted_names.h"
#include "editor/foundation/text/string_utils.h"

namespace {

constexpr int kTagCount = 78;
constexpr int kHighestTagCode = 78;

// Sorted by strcmp for the binary search.
constexpr const char* kTagNames[kTagCount] = {
    "!--", "!--NOEDIT", "!--SELECTION", "!DOCTYPE", "A", "ADDRESS",
    "APPLET", "AREA", "B", "BASE", "BASEFONT", "BIG",
    "BLOCKQUOTE", "BODY", "BR", "CAPTION", "CENTER", "CITE",
    "CODE", "DD", "DIR", "DIV", "DL", "DT",
    "EM", "EMBED", "FONT", "FORM", "FRAME", "FRAMESET",
    "H1", "H2", "H3", "H4", "H5", "H6",
    "HEAD", "HR", "HTM", "HTML", "I", "IMG",
    "INPUT", "ISINDEX", "KBD", "LI", "LINK", "LISTING",
    "MAP", "MARQUEE", "MENU", "META", "NEXTID", "NOFRAMES",
    "OBJECT", "OL", "OPTION", "P", "PARAM", "PLAINTEXT",
    "PRE", "SAMP", "SCRIPT", "SELECT", "SHAPE", "SMALL",
    "STRONG", "TABLE", "TD", "TEXTAREA", "TH", "TITLE",
    "TR", "TT", "U", "UL", "VAR", "XMP",
};

constexpr int16_t kTagCodes[kTagCount] = {
    24, 74, 75, 1, 21, 33, 22, 23, 13, 51, 20, 17, 34,
    60, 29, 70, 4, 5, 6, 50, 43, 25, 47, 49, 7, 26,
    19, 64, 62, 61, 37, 38, 39, 40, 41, 42, 59, 27, 58,
    58, 14, 28, 65, 52, 8, 48, 53, 35, 30, 76, 44, 54,
    55, 63, 77, 46, 66, 31, 32, 3, 36, 9, 56, 67, 78,
    18, 10, 69, 73, 68, 72, 57, 71, 11, 16, 45, 12, 2,
};

// Code to the row of its name: the first row in table order, but HTML for 58 (not HTM).
constexpr std::array<int8_t, kHighestTagCode + 1> MakeTagRows() {
    std::array<int8_t, kHighestTagCode + 1> rows{};
    for (int8_t& row : rows) row = -1;
    for (int row = kTagCount - 1; row >= 0; row--) rows[kTagCodes[row]] = int8_t(row);
    rows[58] = int8_t(rows[58] + 1);
    return rows;
}

constexpr std::array<int8_t, kHighestTagCode + 1> kTagRows = MakeTagRows();

static_assert(IsStrictlySorted(kTagNames), "the binary search needs names in strcmp order");

}  // namespace

int16_t GetTagCode(const char* name) {
    long row = SStringUtils::StringSearch(const_cast<const char**>(kTagNames), kTagCount, name);
    return row < 0 ? -1 : kTagCodes[row];
}

const char* GetTagName(int16_t code) {
    if (code < 0 || code > kHighestTagCode || kTagRows[code] < 0) return "UNKNOWNTAG";
    return kTagNames[kTagRows[code]];
}
