/*
 * Maps HTML tag names to codes and codes back to names. GetTagCode binary-searches the sorted name
 * column. GetTagName indexes a code-to-row table that is built at compile time from the same rows.
 */
#include "editor/model/html/tag_table.h"

#include <array>

#include "editor/foundation/text/sorted_names.h"
#include "editor/foundation/text/string_utils.h"

namespace {

// No row has a code above this, so a table of this size plus one can be indexed by any code.
constexpr int kHighestTagCode = 78;

struct TagRow {
    const char* name;
    int16_t code;
};

// Sorted by strcmp for the binary search.
constexpr TagRow kTags[] = {
    {"!--", 24}, {"!--NOEDIT", 74}, {"!--SELECTION", 75}, {"!DOCTYPE", 1}, {"A", 21},
    {"ADDRESS", 33}, {"APPLET", 22}, {"AREA", 23}, {"B", 13}, {"BASE", 51}, {"BASEFONT", 20},
    {"BIG", 17}, {"BLOCKQUOTE", 34}, {"BODY", 60}, {"BR", 29}, {"CAPTION", 70}, {"CENTER", 4},
    {"CITE", 5}, {"CODE", 6}, {"DD", 50}, {"DIR", 43}, {"DIV", 25}, {"DL", 47}, {"DT", 49},
    {"EM", 7}, {"EMBED", 26}, {"FONT", 19}, {"FORM", 64}, {"FRAME", 62}, {"FRAMESET", 61},
    {"H1", 37}, {"H2", 38}, {"H3", 39}, {"H4", 40}, {"H5", 41}, {"H6", 42}, {"HEAD", 59},
    {"HR", 27}, {"HTM", 58}, {"HTML", 58}, {"I", 14}, {"IMG", 28}, {"INPUT", 65}, {"ISINDEX", 52},
    {"KBD", 8}, {"LI", 48}, {"LINK", 53}, {"LISTING", 35}, {"MAP", 30}, {"MARQUEE", 76},
    {"MENU", 44}, {"META", 54}, {"NEXTID", 55}, {"NOFRAMES", 63}, {"OBJECT", 77}, {"OL", 46},
    {"OPTION", 66}, {"P", 31}, {"PARAM", 32}, {"PLAINTEXT", 3}, {"PRE", 36}, {"SAMP", 9},
    {"SCRIPT", 56}, {"SELECT", 67}, {"SHAPE", 78}, {"SMALL", 18}, {"STRONG", 10}, {"TABLE", 69},
    {"TD", 73}, {"TEXTAREA", 68}, {"TH", 72}, {"TITLE", 57}, {"TR", 71}, {"TT", 11}, {"U", 16},
    {"UL", 45}, {"VAR", 12}, {"XMP", 2},
};

constexpr int kTagCount = int(std::size(kTags));
static_assert(kTagCount == 78);
constexpr std::array<const char*, kTagCount> kTagNames = NameColumn(kTags);

// Code to the row of its name: the first row in table order, but HTML for 58 (not HTM).
constexpr std::array<int8_t, kHighestTagCode + 1> MakeTagRows() {
    std::array<int8_t, kHighestTagCode + 1> rows{};
    // A -1 marks a code that no row carries, for example code 0; GetTagName answers "UNKNOWNTAG"
    // for these.
    for (int8_t& row : rows) row = -1;
    for (int row = kTagCount - 1; row >= 0; row--) rows[kTags[row].code] = int8_t(row);
    rows[58] = int8_t(rows[58] + 1);
    return rows;
}

constexpr std::array<int8_t, kHighestTagCode + 1> kTagRows = MakeTagRows();

static_assert(IsStrictlySorted(kTags), "the binary search needs names in strcmp order");

}  // namespace

int16_t GetTagCode(const char* name) {
    long row = SStringUtils::StringSearch(const_cast<const char**>(kTagNames.data()), kTagCount, name);
    // A negative row means the search missed, and it is answered as -1.
    return row < 0 ? -1 : kTags[row].code;
}

const char* GetTagName(int16_t code) {
    // The range checks come before the table is indexed, so a negative code or one above 78 never
    // reads outside it.
    if (code < 0 || code > kHighestTagCode || kTagRows[code] < 0) return "UNKNOWNTAG";
    return kTags[kTagRows[code]].name;
}
