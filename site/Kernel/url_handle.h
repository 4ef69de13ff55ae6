#pragma once
// Counted handles on site URLs: each handle owns a slot of the one handle table, so the site
// core can count a URL's holders, put another URL behind all of them at once, or mark them all
// when the URL goes. A handle whose URL went answers IsValid() 0.

#include <cstdint>
#include <vector>

#include "site/Kernel/url.h"

inline namespace brevane {

// Blocks of 512 slots that never move, so a slot pointer stays valid until its handle lets
// it go.
class BREVANE_API TURLHandleTable {
public:
    static constexpr unsigned long kSlotsPerBlock = 512;

    TURLHandleTable();
    ~TURLHandleTable();
    TURLHandleTable(const TURLHandleTable&) = delete;
    TURLHandleTable& operator=(const TURLHandleTable&) = delete;

    // A slot of its own for a new handle: one let go, else a fresh one. A slot stays taken
    // until its handle lets it go, even while it holds no URL.
    TURL** TakeSlot();
    void GiveBack(TURL** slot);
    unsigned long GetBlockCount() const { return fBlocks.GetNumberOfValues(); }
    TURL** GetBlock(unsigned long index) const { return fBlocks[index]; }
    // Slots in use of the last block; the others are full.
    unsigned long GetLastBlockUsed() const { return fLastUsed; }

private:
    TZQArray<TURL**> fBlocks;
    unsigned long fLastUsed;
    std::vector<TURL**> fFree;
};

class BREVANE_API TURLHandle {
public:
    TURLHandle() : fSlot(nullptr) {}
    explicit TURLHandle(TURL* url);
    // Texts of 2048 bytes or more give an empty handle.
    TURLHandle(const char* text, TURL* parent);
    TURLHandle(const TURLHandle& other);
    ~TURLHandle();
    TURLHandle& operator=(const TURLHandle& other);

    int operator==(const TURLHandle& other) const;
    int operator!=(const TURLHandle& other) const { return !(*this == other); }

    int IsValid() const;
    void SetURL(TURL* url);
    // The URL in the slot (kNil when it went), or null for an empty handle.
    TURL* GetURL() const { return fSlot ? *fSlot : nullptr; }

    // These need a valid handle.
    TToken GetFile() const { return GetURL()->GetFile(); }
    TToken GetTitle() const { return GetURL()->GetTitle(); }
    TToken GetAnchor() const { return GetURL()->GetAnchor(); }
    TURL::ENodeType GetType() const { return GetURL()->GetType(); }
    TURL::EMediaFormat GetMediaFormat() const { return GetURL()->GetMediaFormat(); }
    const char* GetAsFilename(int expand) const { return GetURL()->GetAsFilename(expand); }
    const char* GetAsString(int expand) const { return GetURL()->GetAsString(expand); }
    const char* GetRelativeTo(const TURL* base) const { return GetURL()->GetRelativeTo(base); }
    const char* GetRelativeTo(const TURLHandle& base) const { return GetURL()->GetRelativeTo(base.GetURL()); }
    int CheckModDateCurrent() const { return GetURL()->CheckModDateCurrent(); }
    int UpdateModDate() const { return GetURL()->UpdateModDate(); }

    static void ReplaceTableEntry(TURL* from, TURL* to);
    static void DeleteTableEntry(TURL* url);
    // Frees the handle table; handles still held afterwards must be dropped unused.
    static void NukeTable();
    static TURLHandleTable* GetTable() { return gURLHandleTable; }

    static const TURLHandle kEmpty;
    // The slot mark of a handle whose URL went.
    static TURL* const kNil;

private:
    void CheckNIL() const {}
    static TURL** AddToTable(TURL* url);
    static void RemoveFromTable(TURL** slot);
    static void IncrementURLRefCount(TURL* url);
    static void DecrementURLRefCount(TURL* url);

    static TURLHandleTable* gURLHandleTable;

    TURL** fSlot;
};

}  // namespace brevane
