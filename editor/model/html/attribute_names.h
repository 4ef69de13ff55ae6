#pragma once
// The attribute-name table: the fixed ids of the attribute names, and the keyword tables of
// the enumerated values (alignment, clearing, area shapes).

#include <cstdint>

// One row per attribute name: its id and its upper-case name.
#define TESSARY_ATTRIBUTE_NAMES(X)                                                              \
    X(ACTION, 1, "ACTION") X(ALIGN, 2, "ALIGN") X(ALINK, 3, "ALINK") X(ALT, 4, "ALT")            \
    X(BACKGROUND, 5, "BACKGROUND") X(BASEFONTBUNDLE, 6, "BASEFONTBUNDLE")                        \
    X(BASEFONTINDEX, 7, "BASEFONTINDEX") X(BGCOLOR, 8, "BGCOLOR") X(BORDER, 9, "BORDER")         \
    X(CELLPADDING, 10, "CELLPADDING") X(CELLSPACING, 11, "CELLSPACING")                          \
    X(TORLENSCALEIMAGE, 12, "TORLENSCALEIMAGE") X(CHECKED, 13, "CHECKED")                        \
    X(CLASSID, 14, "CLASSID") X(CLEAR, 15, "CLEAR") X(CODE, 16, "CODE")                          \
    X(CODEBASE, 17, "CODEBASE") X(COLOR, 18, "COLOR") X(COLS, 19, "COLS")                        \
    X(COLSPAN, 20, "COLSPAN") X(CONTENT, 21, "CONTENT") X(COORDS, 22, "COORDS")                  \
    X(DATA, 23, "DATA") X(DYNSRC, 24, "DYNSRC") X(ENCTYPE, 25, "ENCTYPE")                        \
    X(EXTGUID, 26, "EXTGUID") X(FACE, 27, "FACE") X(FRAMEBORDER, 28, "FRAMEBORDER")              \
    X(FRAMESPACING, 29, "FRAMESPACING") X(HEIGHT, 30, "HEIGHT") X(HREF, 31, "HREF")              \
    X(HTTP_EQUIV, 32, "HTTP-EQUIV") X(ID, 33, "ID") X(ISMAP, 34, "ISMAP") X(LINK, 35, "LINK")    \
    X(LISTDATA, 36, "LISTDATA") X(LOWSRC, 37, "LOWSRC") X(MARGINHEIGHT, 38, "MARGINHEIGHT")      \
    X(MARGINWIDTH, 39, "MARGINWIDTH") X(MAXLENGTH, 40, "MAXLENGTH") X(METHOD, 41, "METHOD")      \
    X(METHODS, 42, "METHODS") X(MULTIPLE, 43, "MULTIPLE") X(NAME, 44, "NAME")                    \
    X(NATURALSIZEFLAG, 45, "NATURALSIZEFLAG") X(NOHREF, 46, "NOHREF")                            \
    X(NORESIZE, 47, "NORESIZE") X(NOSHADE, 48, "NOSHADE") X(NOWRAP, 49, "NOWRAP")                \
    X(REL, 50, "REL") X(REV, 51, "REV") X(ROWS, 52, "ROWS") X(ROWSPAN, 53, "ROWSPAN")            \
    X(SCROLLING, 54, "SCROLLING") X(SELECTED, 55, "SELECTED") X(SHAPE, 56, "SHAPE")              \
    X(SIZE, 57, "SIZE") X(SRC, 58, "SRC") X(TARGET, 59, "TARGET") X(TEXT, 60, "TEXT")            \
    X(TITLE, 61, "TITLE") X(TYPE, 62, "TYPE") X(URN, 63, "URN") X(USEMAP, 64, "USEMAP")          \
    X(VALIGN, 65, "VALIGN") X(VALUE, 66, "VALUE") X(VLINK, 67, "VLINK") X(WIDTH, 68, "WIDTH")    \
    X(PARA_ATTS, 69, "PARA_ATTS") X(LINK_ATTS, 70, "LINK_ATTS")

// Attribute ids: kAttrHREF is 31. Id 0 is an attribute whose name is not in the table.
enum : uint16_t {
#define TESSARY_ATTRIBUTE_ID(symbol, id, name) kAttr##symbol = id,
    TESSARY_ATTRIBUTE_NAMES(TESSARY_ATTRIBUTE_ID)
#undef TESSARY_ATTRIBUTE_ID
};

constexpr int kAttributeNameCount = 70;

// The nested bundle of a list paragraph that holds its list tag's attributes. It has no name, so
// that no attribute of a page is ever read as it.
constexpr uint16_t kAttrLIST_ATTS = kAttributeNameCount + 1;
// The HREF of a link bundle as the page wrote it (8-bit text, references decoded), so that a save
// writes the link in the form it was read while its URL still leads where that text leads. It
// has no name, so it is never written as an attribute of its own.
constexpr uint16_t kAttrHREF_AS_READ = kAttributeNameCount + 2;

// Codes of the enumerated keywords; one numbering for all tables (LEFT is 5 in each).
enum : int16_t {
    kAlignTextTop = 1, kAlignAbsMiddle = 2, kAlignAbsBottom = 3, kAlignBaseline = 4, kAlignLeft = 5,
    kAlignCenter = 6, kAlignRight = 7, kAlignChar = 8, kAlignJustify = 9, kAlignTop = 10,
    kAlignMiddle = 11, kAlignBottom = 12, kClearAll = 13, kShapeRect = 14, kShapeCircle = 15,
    kShapePoly = 16
};

// One keyword of an enumerated value and its code.
struct TKeyword {
    const char* name;
    int16_t code;
};

extern const TKeyword kAlignKeywords[12];  // ALIGN and VALIGN
extern const TKeyword kClearKeywords[3];   // CLEAR
extern const TKeyword kShapeKeywords[6];   // SHAPE

// Builds the table (once, at start-up; every lookup builds it when missing).
void BuildAttributeNameTable();
// At exit: deletes the table and frees the attribute text temporaries.
void FreeAttributeNameTable();
// The id of an upper-case name, 0 when it is not in the table; case counts.
uint16_t GetAttributeID(const char* name);
// The name of an id; NULL for 0 and ids not in the table. The text belongs to the table.
const char* GetAttributeName(uint16_t id);

// Upper-cases text in place and answers the code of the first keyword equal to it, 0 for none.
template <int N>
int16_t LookupKeyword(char* text, const TKeyword (&table)[N]);
int16_t LookupKeyword(char* text, const TKeyword* table, int count);
// The first keyword of a code, NULL for none (so 14 is written "RECT").
const char* KeywordName(int16_t code, const TKeyword* table, int count);

template <int N>
int16_t LookupKeyword(char* text, const TKeyword (&table)[N]) {
    return LookupKeyword(text, table, N);
}
