#include "editor/model/html/attribute_names.h"

#include <cstring>

#include "editor/foundation/objects/term_table.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/html/attribute.h"

const TKeyword kAlignKeywords[12] = {
    {"TOP", kAlignTop},          {"MIDDLE", kAlignMiddle},        {"BOTTOM", kAlignBottom},
    {"LEFT", kAlignLeft},        {"CENTER", kAlignCenter},        {"RIGHT", kAlignRight},
    {"TEXTTOP", kAlignTextTop},  {"ABSMIDDLE", kAlignAbsMiddle},  {"ABSBOTTOM", kAlignAbsBottom},
    {"BASELINE", kAlignBaseline}, {"CHAR", kAlignChar},           {"JUSTIFY", kAlignJustify},
};

const TKeyword kClearKeywords[3] = {{"LEFT", kAlignLeft}, {"RIGHT", kAlignRight}, {"ALL", kClearAll}};

const TKeyword kShapeKeywords[6] = {
    {"RECT", kShapeRect}, {"RECTANGLE", kShapeRect}, {"CIRC", kShapeCircle},
    {"CIRCLE", kShapeCircle}, {"POLY", kShapePoly}, {"POLYGON", kShapePoly},
};

namespace {

struct TNameRow {
    uint16_t id;
    const char* name;
};

constexpr TNameRow kNames[] = {
#define TESSARY_ATTRIBUTE_ROW(symbol, id, name) {id, name},
    TESSARY_ATTRIBUTE_NAMES(TESSARY_ATTRIBUTE_ROW)
#undef TESSARY_ATTRIBUTE_ROW
};
static_assert(sizeof kNames / sizeof kNames[0] == kAttributeNameCount);

TTermTable* gAttributeNames = nullptr;

TTermTable& Table() {
    if (!gAttributeNames) BuildAttributeNameTable();
    return *gAttributeNames;
}

}  // namespace

void BuildAttributeNameTable() {
    if (gAttributeNames) return;
    gAttributeNames = new TTermTable(kAttributeNameCount);
    for (const TNameRow& row : kNames) gAttributeNames->AddTerm(row.name, row.id);
    // The rings start empty and are emptied when the table goes, so a build (also the one a
    // first lookup makes) never frees a temporary that a caller still holds.
}

void FreeAttributeNameTable() {
    delete gAttributeNames;
    gAttributeNames = nullptr;
    EmptyTextTemporaries();
}

uint16_t GetAttributeID(const char* name) {
    int id = 0;
    Table().Lookup(name, &id);
    return uint16_t(id);
}

const char* GetAttributeName(uint16_t id) {
    if (id == 0 || id > kAttributeNameCount) return nullptr;
    return Table().GetName(id);
}

int16_t LookupKeyword(char* text, const TKeyword* table, int count) {
    if (!text) return 0;
    SStringUtils::UpperCase(text);
    for (int i = 0; i < count; i++)
        if (strcmp(table[i].name, text) == 0) return table[i].code;
    return 0;
}

const char* KeywordName(int16_t code, const TKeyword* table, int count) {
    for (int i = 0; i < count; i++)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}
