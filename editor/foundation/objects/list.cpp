/*
 * Keeps pointers in one contiguous block whose first fCount entries are in use and whose length is
 * fCapacity. MakeSlot is the one path by which Append and InsertAt raise the count by one,
 * reallocating when the block is full. Removals shift the tail down with memmove and never shrink
 * the block. Copies duplicate the pointer block, never the pointees.
 */
#include "editor/foundation/objects/list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "editor/foundation/objects/thrown_codes.h"

TList::TList(unsigned long growIncrement)
    : fItems(nullptr), fCount(0), fCapacity(0),
      // An increment of 0 would make a block with no room for the slot it was made for.
      fGrowIncrement(growIncrement == 0 ? 1 : static_cast<uint32_t>(growIncrement)) {}

TList::TList(const TList& other) : fItems(nullptr), fCount(0), fCapacity(0), fGrowIncrement(1) {
    CopyFrom(other);
}

TList::~TList() { delete[] fItems; }

// The new block is as large as the source's, so a copy keeps the same room to grow; a list without
// a block copies as one without a block.
void TList::CopyFrom(const TList& other) {
    void** items = nullptr;
    if (other.fItems) {
        items = new void*[other.fCapacity];
        if (other.fCount) std::memcpy(items, other.fItems, other.fCount * sizeof(void*));
    }
    fItems = items;
    fCount = other.fCount;
    fCapacity = other.fCapacity;
    fGrowIncrement = other.fGrowIncrement;
}

TList& TList::operator=(const TList& other) {
    // Equal contents are enough to return early, so assigning an equal list keeps this list's own
    // block and grow increment.
    if (*this == other) return *this;
    // The old block is freed only after CopyFrom has allocated, so a failed allocation leaves this
    // list unchanged.
    void** old = fItems;
    CopyFrom(other);
    delete[] old;
    return *this;
}

int TList::operator==(const TList& other) const {
    if (fCount != other.fCount) return 0;
    return fCount == 0 || fItems == other.fItems ||
           std::memcmp(fItems, other.fItems, fCount * sizeof(void*)) == 0;
}

void TList::MakeSlot() {
    if (!fItems) {
        fItems = new void*[fGrowIncrement];
        fCapacity = fGrowIncrement;
        fCount = 1;
        return;
    }
    if (fCount + 1 > fCapacity) {
        // At least the grow increment, and half the block, so long lists grow in linear time.
        uint64_t capacity = uint64_t(fCapacity) + std::max(fGrowIncrement, fCapacity / 2);
        // Capped at the 32-bit limit; when the cap leaves no room, bad_alloc is thrown instead of
        // wrapping.
        if (capacity > UINT32_MAX) capacity = UINT32_MAX;
        if (capacity <= fCapacity) throw std::bad_alloc();
        void** items = new void*[capacity];
        std::memcpy(items, fItems, fCount * sizeof(void*));
        items[fCount] = nullptr;
        delete[] fItems;
        fItems = items;
        fCapacity = static_cast<uint32_t>(capacity);
    }
    ++fCount;
}

unsigned long TList::FindIndexOf(void* p, int& found) const {
    for (uint32_t i = 0; i < fCount; ++i) {
        if (fItems[i] == p) {
            found = 1;
            return i;
        }
    }
    found = 0;
    return fCount;
}

void TList::InsertAt(void* p, unsigned long index) {
    if (index >= fCount) {
        Append(p);
        return;
    }
    MakeSlot();
    // MakeSlot has already raised the count, so fCount - 1 - index is the number of old entries
    // from index on: with count 3, inserting at 1 moves entries 1 and 2 up one.
    std::memmove(fItems + index + 1, fItems + index, (fCount - 1 - index) * sizeof(void*));
    fItems[index] = p;
}

void TList::Append(void* p) {
    MakeSlot();
    fItems[fCount - 1] = p;
}

void* TList::Remove(void* p) {
    if (!fItems) throw kThrownMissingOrBadState;
    int found;
    unsigned long index = FindIndexOf(p, found);
    // A pointer that is not in the list gives NULL; only the first equal entry is removed.
    if (!found) return nullptr;
    RemoveAt(index);
    return p;
}

void* TList::RemoveAt(unsigned long index) {
    if (!fItems) throw kThrownMissingOrBadState;
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    void* p = fItems[index];
    std::memmove(fItems + index, fItems + index + 1, (fCount - 1 - index) * sizeof(void*));
    --fCount;
    return p;
}

void TList::RemoveRange(unsigned long start, unsigned long n) {
    if (!fItems) throw kThrownMissingOrBadState;
    // A start past the end does nothing, and n is clipped to the entries left, so n may be any
    // large value.
    if (start >= fCount) return;
    if (n > fCount - start) n = fCount - start;
    std::memmove(fItems + start, fItems + start + n, (fCount - start - n) * sizeof(void*));
    fCount -= static_cast<uint32_t>(n);
}

void* TList::GetAt(unsigned long index) const {
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    return fItems[index];
}

void TList::SetAt(void* p, unsigned long index) {
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    fItems[index] = p;
}

// Growing clears the new entries to NULL; shrinking only lowers the count and keeps the block.
void TList::SetCount(unsigned long n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    if (n > fCount && n <= fCapacity) {
        // The block has room: only the new slots are cleared.
        for (unsigned long i = fCount; i < n; ++i) fItems[i] = nullptr;
    } else if (n > fCount) {
        void** items = new void*[n];
        if (fItems) {
            std::memcpy(items, fItems, fCount * sizeof(void*));
            delete[] fItems;
        }
        for (unsigned long i = fCount; i < n; ++i) items[i] = nullptr;
        fItems = items;
        fCapacity = static_cast<uint32_t>(n);
    }
    fCount = static_cast<uint32_t>(n);
}
