/*
 * Array slots are held in one block of fCount pointers, so fCount here counts slots, not elements,
 * and a NULL slot is empty. Callers' indexes are shifted by fLowerBound to slots. Growth goes
 * through SetSize, which only enlarges and clears the new slots. Iterators walk the slots in
 * order, skipping NULLs.
 */
#include "editor/foundation/objects/object_array.h"

#include <algorithm>

#include "editor/foundation/objects/object_sort.h"
#include "editor/foundation/objects/thrown_codes.h"

TObjectArray::TObjectArray(int capacity, int owning, int lowerBound)
    : fSlots(nullptr), fLowerBound(lowerBound), fOwning(owning) {
    SetSize(capacity > 0 ? capacity : 16);
}

TObjectArray::~TObjectArray() {
    if (fOwning) FreeAll();
    delete[] fSlots;
}

void TObjectArray::FreeAll() {
    // Each slot is cleared before its element is deleted. Afterwards the block itself is dropped
    // and the slot count is zero, so the next Add starts a fresh block of 16.
    for (int i = 0; i < fCount; ++i) {
        if (TObject* element = fSlots[i]) {
            fSlots[i] = nullptr;
            element->FreeAll();
            delete element;
        }
    }
    delete[] fSlots;
    fSlots = nullptr;
    fCount = 0;
}

int TObjectArray::IsEqual(const TObject* other) const {
    const TObjectArray* that = dynamic_cast<const TObjectArray*>(other);
    // Equal arrays have the same slot count and lower bound, and slot by slot hold either two
    // empties or elements that compare equal.
    if (!that || that->fCount != fCount || that->fLowerBound != fLowerBound) return 0;
    for (int i = 0; i < fCount; ++i) {
        TObject* mine = fSlots[i];
        TObject* theirs = that->fSlots[i];
        if (!mine || !theirs) {
            if (mine != theirs) return 0;
        } else if (!mine->IsEqual(theirs)) {
            return 0;
        }
    }
    return 1;
}

TIterator* TObjectArray::MakeIterator(int reverse) { return reverse ? nullptr : new TObjectArrayIter(this); }

int TObjectArray::Add(TObject* obj) {
    if (!fSlots) SetSize(16);
    int slot = 0;
    while (slot < fCount && fSlots[slot]) ++slot;
    if (slot == fCount) SetSize(GrowSize(fCount));
    fSlots[slot] = obj;
    // Returns 0 rather than the index; AddIfAbsent is the call that reports where an element went.
    return 0;
}

int TObjectArray::SlotOf(int index) const {
    int slot = index - fLowerBound;
    // With lower bound 1 and 10 slots, index 1 maps to slot 0 and index 11 to -1.
    return slot >= 0 && slot < fCount ? slot : -1;
}

TObject* TObjectArray::At(int index) {
    int slot = SlotOf(index);
    return slot < 0 ? nullptr : fSlots[slot];
}

int TObjectArray::InsertAt(TObject* obj, int index) { return 0; }

TObject* TObjectArray::ReplaceAt(TObject* obj, int index) {
    int slot = SlotOf(index);
    if (slot < 0) throw kThrownUnsupportedOrOutOfRange;
    TObject* old = fSlots[slot];
    fSlots[slot] = obj;
    return old;
}

TObject* TObjectArray::RemoveAt(int index) { return ReplaceAt(nullptr, index); }

TObject* TObjectArray::Find(void* anchor, int offset, int* index, TMatchFunc match) {
    for (int slot = 0; slot < fCount; ++slot) {
        if (fSlots[slot] && match(static_cast<TObject*>(anchor), fSlots[slot])) {
            *index = slot + fLowerBound;
            return fSlots[slot];
        }
    }
    *index = -1;
    return nullptr;
}

void TObjectArray::SetSize(int n) {
    // Never shrinks: a size at or below the current slot count is ignored while a block exists.
    if (n <= fCount && fSlots) return;
    if (n < fCount) n = fCount;
    TObject** slots = new TObject*[n];
    std::copy(fSlots, fSlots + fCount, slots);
    std::fill(slots + fCount, slots + n, nullptr);
    delete[] fSlots;
    fSlots = slots;
    fCount = n;
}

void TObjectArray::AtPut(TObject* obj, int index) {
    int slot = index - fLowerBound;
    if (slot < 0) throw kThrownUnsupportedOrOutOfRange;
    // An index past the end grows the block at least enough to reach it: with lower bound 0 and 16
    // slots, AtPut at 40 makes at least 41 slots.
    if (slot >= fCount || !fSlots) SetSize(std::max(GrowSize(fCount), slot + 1));
    fSlots[slot] = obj;
}

int TObjectArray::AddIfAbsent(TObject* obj) {
    if (!fSlots) SetSize(10);
    int empty = -1;
    for (int slot = 0; slot < fCount; ++slot) {
        // An element already present returns its index; otherwise the first empty slot seen is
        // filled, or the first new slot after growth.
        if (fSlots[slot] == obj) return slot + fLowerBound;
        if (!fSlots[slot] && empty < 0) empty = slot;
    }
    if (empty < 0) {
        empty = fCount;
        SetSize(GrowSize(fCount));
    }
    fSlots[empty] = obj;
    return empty + fLowerBound;
}

// Slots below limit - fLowerBound are sorted or searched, clipped to 0..slot count: lower bound 1
// and limit 5 cover slots 0..3.
int TObjectArray::SortedRange(int limit) const { return std::clamp(limit - fLowerBound, 0, fCount); }

void TObjectArray::Sort(int limit) { SortObjects(fSlots, SortedRange(limit)); }

int TObjectArray::BinarySearch(TObject* obj, int limit) {
    int slot = BinarySearchObjects(obj, fSlots, SortedRange(limit));
    return slot < 0 ? -1 : slot + fLowerBound;
}

TObjectArrayIter::TObjectArrayIter(TObjectArray* array) : fPosition(0), fArray(array) {}

TObjectArrayIter::~TObjectArrayIter() { Stop(); }

void TObjectArrayIter::Reset() {
    TIterator::Reset();
    fPosition = 0;
}

TObject* TObjectArrayIter::Next() {
    // After Stop or Invalidate both flags stay set, so Start returns 0 and Next keeps answering
    // NULL until Reset.
    if (!Start()) return nullptr;
    while (fPosition < fArray->fCount) {
        if (TObject* element = fArray->fSlots[fPosition++]) return element;
    }
    Stop();
    return nullptr;
}

TContainer* TObjectArrayIter::GetContainer() const { return fArray; }

int TObjectArrayIter::Invalidate() {
    fArray = nullptr;
    return TIterator::Invalidate();
}
