/*
 * Keeps one global table whose static methods all work through gColorTable. The fixed entries are
 * filled from the preferences on first use. An explicit colour is found by a linear search of the
 * added list, or else appended as a new heap entry that the table deletes at exit.
 */
#include "editor/foundation/drawing/color_table.h"

#include "editor/foundation/services/preferences.h"

TColorTable gColorTable;

TColorTable::TColorTable() : fAdded(3), fFixedFilled(false) {}

TColorTable::~TColorTable()
{
    // Only added entries are heap objects; the fixed ones are array members and go with the table.
    for (unsigned long i = 0; i < fAdded.GetCount(); ++i)
        delete AddedAt(i);
}

void TColorTable::FillFixedEntries()
{
    if (fFixedFilled)
        return;
    for (int i = 0; i < kFixedCount; ++i)
        TPreferences::GetColor(fFixed[i].color, i);
    fFixedFilled = true;
}

TColorEntry* TColorTable::FindOrAdd(const TRGBColor& color)
{
    FillFixedEntries();
    // A linear search over added entries only, so a colour already added always comes back at the
    // same address, even if a fixed entry holds the same colour.
    for (unsigned long i = 0; i < fAdded.GetCount(); ++i) {
        if (AddedAt(i)->color == color)
            return AddedAt(i);
    }
    TColorEntry* entry = new TColorEntry(color);
    // If the append throws, the new entry is deleted before rethrowing, so a failed append neither
    // leaks nor leaves a dangling pointer in the list.
    try {
        fAdded.Append(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    return entry;
}

TColorEntry* TColorTable::FindOrAddColor(const TRGBColor& color)
{
    return gColorTable.FindOrAdd(color);
}

TColorEntry* TColorTable::GetFixedEntry(int i)
{
    gColorTable.FillFixedEntries();
    TColorEntry* entry = &gColorTable.fFixed[i];
    if (i == kTagColor || i == kCommentColor)
        TPreferences::GetColor(entry->color, i);
    return entry;
}

TColorEntry* TColorTable::GetEntry()
{
    gColorTable.FillFixedEntries();
    return &gColorTable.fFixed[0];
}

TColorEntry* TColorTable::GetEntry(TColorEntry* entry)
{
    gColorTable.FillFixedEntries();
    return entry;
}

bool TColorTable::GetFixedIndex(const TColorEntry* entry, int& index)
{
    gColorTable.FillFixedEntries();
    for (int i = 0; i < kFixedCount; ++i) {
        if (entry == &gColorTable.fFixed[i]) {
            index = i;
            return true;
        }
    }
    return false;
}

int TColorTable::CompareEntries(const TColorEntry* a, const TColorEntry* b)
{
    // Only the found flags matter here; the index written by each call is never read.
    int index;
    const bool aFixed = GetFixedIndex(a, index);
    const bool bFixed = GetFixedIndex(b, index);
    if (aFixed && bFixed)
        return 0;
    if (aFixed)
        return 1;
    if (bFixed)
        return 2;
    return a->color == b->color ? 0 : 3;
}

const char* TColorTable::FormatEntryColor(const TColorEntry* entry)
{
    static char buffer[8];
    gColorTable.FillFixedEntries();
    entry->color.FormatLowerHex(buffer);
    return buffer;
}
