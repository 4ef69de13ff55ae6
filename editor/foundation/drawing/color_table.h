#pragma once
// The global table of colours that character styles point into. Styles hold entries by
// address, so entries never move and live until exit.

#include <cstdint>

#include "editor/foundation/objects/list.h"
#include "editor/foundation/drawing/rgb_color.h"

class TColorEntry {
public:
    explicit TColorEntry(const TRGBColor& inColor = TRGBColor())
        : color(inColor), fWord1(0), fWord2(0), fWord3(1) {}

    TRGBColor color;

private:
    // Stored as (0, 0, 1) and read by nothing yet.
    int32_t fWord1;
    int32_t fWord2;
    int32_t fWord3;
};

// Eight fixed entries stand for the page colours of the preferences (0 text, 1 link,
// 2 active link, 3 visited link, 4 no role, 5 tag, 6 comment, 7 background); added entries
// stand for explicit colours, even one equal to a fixed entry's colour. Every operation first
// fills the fixed entries from the preferences, once.
class TColorTable {
public:
    enum { kFixedCount = 8, kTagColor = 5, kCommentColor = 6 };

    TColorTable();
    ~TColorTable();
    TColorTable(const TColorTable&) = delete;
    TColorTable& operator=(const TColorTable&) = delete;

    // The added entry with exactly this colour, appended when there is none.
    TColorEntry* FindOrAdd(const TRGBColor& color);
    static TColorEntry* FindOrAddColor(const TRGBColor& color);

    // The tag and comment entries are copied again from the preferences on every call, so a
    // change of those two shows at once.
    static TColorEntry* GetFixedEntry(int i);
    // The default colour of every character style: fixed entry 0.
    static TColorEntry* GetEntry();
    static TColorEntry* GetEntry(TColorEntry* entry);
    static bool GetFixedIndex(const TColorEntry* entry, int& index);
    // 0 when both are fixed (whichever they are), 1 when only a is, 2 when only b is; for two
    // added entries 0 when their colours are equal, else 3.
    static int CompareEntries(const TColorEntry* a, const TColorEntry* b);
    // "#rrggbb" in one shared buffer, overwritten by the next call.
    static const char* FormatEntryColor(const TColorEntry* entry);

private:
    void FillFixedEntries();
    TColorEntry* AddedAt(unsigned long index) const {
        return static_cast<TColorEntry*>(fAdded.GetAt(index));
    }

    TColorEntry fFixed[kFixedCount];
    TList fAdded;
    bool fFixedFilled;
};

extern TColorTable gColorTable;
