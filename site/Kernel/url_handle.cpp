/*
 * Keeps the single handle table behind TURLHandle. Each handle takes its own slot through
 * AddToTable, and a URL's count goes up for each slot holding it and down when that slot lets go.
 * ReplaceTableEntry and DeleteTableEntry scan every block, so they reach all handles on a URL at
 * once: they move those handles to another URL or mark them kNil. The first handle that holds a
 * URL makes the table, NukeTable frees it, and slots given back are reused before fresh ones.
 */
#include "site/Kernel/url_handle.h"

#include <cstring>

#include "site/Kernel/site_url.h"

inline namespace brevane {

TURLHandleTable* TURLHandle::gURLHandleTable = nullptr;
const TURLHandle TURLHandle::kEmpty;
// All bits set, so a slot marked this way differs from both null and any empty slot.
TURL* const TURLHandle::kNil = reinterpret_cast<TURL*>(~uintptr_t(0));

namespace {

// True only for a slot holding a live URL; a null slot, null content and kNil all answer false.
bool HoldsURL(TURL* const* slot) { return slot && *slot && *slot != TURLHandle::kNil; }

template <class F>
void ForEachUsedSlot(TURLHandleTable* table, F visit) {
    if (!table)
        return;
    for (unsigned long b = 0; b < table->GetBlockCount(); ++b) {
        // Only the last block is partly used, so earlier blocks are walked whole, including slots
        // given back, which hold null.
        bool last = b + 1 == table->GetBlockCount();
        unsigned long used = last ? table->GetLastBlockUsed() : TURLHandleTable::kSlotsPerBlock;
        TURL** block = table->GetBlock(b);
        for (unsigned long i = 0; i < used; ++i)
            visit(block[i]);
    }
}

}  // namespace

// The () zero-fills the block, so slots not yet taken read as null.
TURLHandleTable::TURLHandleTable() : fLastUsed(0) { fBlocks.Append(new TURL*[kSlotsPerBlock]()); }

TURLHandleTable::~TURLHandleTable() {
    for (unsigned long b = 0; b < fBlocks.GetNumberOfValues(); ++b)
        delete[] fBlocks[b];
}

// Slots given back are reused last-in first-out. Otherwise the next slot of the last block is
// taken, or slot 0 of a new block, with fLastUsed set to 1 because that slot is now taken.
TURL** TURLHandleTable::TakeSlot() {
    if (!fFree.empty()) {
        TURL** slot = fFree.back();
        fFree.pop_back();
        return slot;
    }
    unsigned long count = fBlocks.GetNumberOfValues();
    if (fLastUsed < kSlotsPerBlock)
        return &fBlocks[count - 1][fLastUsed++];
    fBlocks.Append(new TURL*[kSlotsPerBlock]());
    fLastUsed = 1;
    return &fBlocks[count][0];
}

void TURLHandleTable::GiveBack(TURL** slot) {
    // Only a slot of this table: a handle may outlive the table NukeTable deleted.
    for (unsigned long b = 0; b < fBlocks.GetNumberOfValues(); ++b)
        if (slot >= fBlocks[b] && slot < fBlocks[b] + kSlotsPerBlock) {
            fFree.push_back(slot);
            return;
        }
}

void TURLHandle::IncrementURLRefCount(TURL* url) {
    // A count of -1 jumps straight to 1, and dropping that handle then leaves 0, e.g. -1 -> 1 ->
    // 0.
    if (url)
        url->fRefCount = url->fRefCount == -1 ? 1 : url->fRefCount + 1;
}

void TURLHandle::DecrementURLRefCount(TURL* url) {
    if (url)
        --url->fRefCount;
}

// A null URL gives a null slot, that is, an empty handle.
TURL** TURLHandle::AddToTable(TURL* url) {
    if (!url)
        return nullptr;
    if (!gURLHandleTable)
        gURLHandleTable = new TURLHandleTable;
    IncrementURLRefCount(url);
    TURL** slot = gURLHandleTable->TakeSlot();
    *slot = url;
    return slot;
}

void TURLHandle::RemoveFromTable(TURL** slot) {
    if (!slot)
        return;
    // A kNil slot decrements nothing because DeleteTableEntry already took its count, and the slot
    // is cleared before it is given back so that scans see it empty.
    if (HoldsURL(slot))
        DecrementURLRefCount(*slot);
    *slot = nullptr;
    if (gURLHandleTable)
        gURLHandleTable->GiveBack(slot);
}

TURLHandle::TURLHandle(TURL* url) : fSlot(AddToTable(url)) {}

TURLHandle::TURLHandle(const char* text, TURL* parent)
    : fSlot(text && std::strlen(text) < TURL::kMaxURLText ? AddToTable(TSiteURL::CreateURL(text, parent)) : nullptr) {}

// Copying a handle whose URL went gives an empty handle, not a kNil one.
TURLHandle::TURLHandle(const TURLHandle& other) : fSlot(other.IsValid() ? AddToTable(*other.fSlot) : nullptr) {}

TURLHandle::~TURLHandle() { RemoveFromTable(fSlot); }

TURLHandle& TURLHandle::operator=(const TURLHandle& other) {
    if (this == &other)
        return *this;
    // The copy takes a slot of its own, so each handle is counted apart.
    TURL* url = other.IsValid() ? *other.fSlot : nullptr;
    RemoveFromTable(fSlot);
    fSlot = AddToTable(url);
    return *this;
}

int TURLHandle::operator==(const TURLHandle& other) const {
    if (!fSlot && !other.fSlot)
        return 1;
    // Compares slot contents: two empty handles are equal, an empty one equals no other, and two
    // handles whose URLs went (both kNil) are equal.
    return fSlot && other.fSlot && *fSlot == *other.fSlot;
}

int TURLHandle::IsValid() const { return HoldsURL(fSlot); }

void TURLHandle::SetURL(TURL* url) {
    // Setting the URL already held keeps the slot and the count as they are.
    if (fSlot && *fSlot == url)
        return;
    RemoveFromTable(fSlot);
    fSlot = AddToTable(url);
}

void TURLHandle::ReplaceTableEntry(TURL* from, TURL* to) {
    // Each slot holding from moves one count from from to to, so its handle sees to without being
    // told.
    ForEachUsedSlot(gURLHandleTable, [&](TURL*& slot) {
        if (slot == from) {
            DecrementURLRefCount(from);
            IncrementURLRefCount(to);
            slot = to;
        }
    });
}

void TURLHandle::DeleteTableEntry(TURL* url) {
    // The slot stays taken but marked, so IsValid answers 0 and the handle's later release
    // decrements nothing.
    ForEachUsedSlot(gURLHandleTable, [&](TURL*& slot) {
        if (slot == url) {
            DecrementURLRefCount(url);
            slot = kNil;
        }
    });
}

void TURLHandle::NukeTable() {
    // Every scanned slot ends up kNil, and live URLs give back their count first.
    ForEachUsedSlot(gURLHandleTable, [&](TURL*& slot) {
        if (slot && slot != kNil)
            DecrementURLRefCount(slot);
        slot = kNil;
    });
    delete gURLHandleTable;
    gURLHandleTable = nullptr;
}

}  // namespace brevane
