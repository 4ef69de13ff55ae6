/*
 * Keeps TObject pointers in one block with a run of NULL slots, the gap. Elements before the gap
 * sit at their own index and the rest sit fGapLength slots further on, which Slot maps. Inserts
 * and removals first move the gap to the place of change with MoveGap, so a run of changes in one
 * place moves few pointers. SetCapacity, Sort and BinarySearch first push the gap to the end, so
 * the elements lie in one run from slot 0. Insertions, removals and clearing are passed to the
 * registered iterators, which shift their positions to match.
 */
#include "editor/foundation/objects/object_list.h"

#include <algorithm>
#include <cstring>

#include "editor/foundation/objects/object_sort.h"
#include "editor/foundation/objects/thrown_codes.h"

// A capacity of 0 or less becomes 1, and the zero-filled block starts as one gap at slot 0.
TObjectList::TObjectList(int capacity, int owning)
    : fBlock(nullptr), fCapacity(capacity > 0 ? capacity : 1), fGapStart(0), fGapLength(0), fOwning(owning) {
    fBlock = new TObject*[fCapacity]();
    fGapLength = fCapacity;
}

TObjectList::~TObjectList() {
    if (fOwning) FreeAll();
    delete[] fBlock;
}

long TObjectList::GetClassID() const { return 2; }

void TObjectList::FreeAll() {
    for (int i = 0; i < fCount; ++i) {
        if (TObject* element = Slot(i)) {
            Slot(i) = nullptr;
            element->FreeAll();
            delete element;
        }
    }
    RemoveAll(1);
}

TIterator* TObjectList::MakeIterator(int reverse) {
    return reverse ? new TRevObjectListIter(this) : new TObjectListIter(this);
}

void TObjectList::RemoveAll(int sizeHint) {
    unsigned capacity = sizeHint > 0 ? sizeHint : 1;
    // The new block is made before the old one is freed, so a failed allocation leaves the list as
    // it was; elements are dropped here, not deleted.
    TObject** block = new TObject*[capacity]();
    delete[] fBlock;
    fBlock = block;
    fCapacity = capacity;
    fGapStart = 0;
    fGapLength = capacity;
    fCount = 0;
    ForEachIterator([](TIterator* it) { static_cast<TObjectListIter*>(it)->ListCleared(); });
}

void TObjectList::CheckIndex(int index) const {
    if (index < 0 || index >= fCount) throw kThrownUnsupportedOrOutOfRange;
}

TObject* TObjectList::ElementAt(int index) {
    CheckIndex(index);
    return Slot(index);
}

TObject* TObjectList::ReplaceAt(TObject* obj, int index) {
    CheckIndex(index);
    TObject* old = Slot(index);
    Slot(index) = obj;
    return old;
}

// For example, with capacity 8, five elements and a gap at 5 of length 3, MoveGap(2) moves
// elements 2..4 to slots 5..7 and clears slots 2..4. memmove is used because the ranges can
// overlap. An index equal to the count puts the gap at the end.
void TObjectList::MoveGap(unsigned index) {
    if (index > static_cast<unsigned>(fCount)) throw kThrownUnsupportedOrOutOfRange;
    if (index == fGapStart) return;
    if (fGapLength == 0) {
        fGapStart = index;
        return;
    }
    // Gap slots are always NULL, so only the slots that join the gap need clearing: the cost
    // follows the distance moved, not the size of the gap.
    unsigned gapEnd = index + fGapLength;
    if (index < fGapStart) {
        std::memmove(fBlock + gapEnd, fBlock + index, (fGapStart - index) * sizeof(TObject*));
        std::fill(fBlock + index, fBlock + std::min(gapEnd, fGapStart), nullptr);
    } else {
        std::memmove(fBlock + fGapStart, fBlock + fGapStart + fGapLength, (index - fGapStart) * sizeof(TObject*));
        std::fill(fBlock + std::max(index, fGapStart + fGapLength), fBlock + gapEnd, nullptr);
    }
    fGapStart = index;
}

// With 10 elements, n = 4 keeps 10 slots and no gap. The gap goes to the end first, so the
// elements copy as one run and the new gap is the whole tail.
void TObjectList::SetCapacity(unsigned n) {
    unsigned count = fCount;
    if (n < count) n = count;
    if (n == 0) n = 1;
    MoveGap(count);
    TObject** block = new TObject*[n]();
    std::copy(fBlock, fBlock + count, block);
    delete[] fBlock;
    fBlock = block;
    fCapacity = n;
    fGapLength = n - count;
}

int TObjectList::InsertAt(TObject* obj, int index) {
    if (index < 0 || index > fCount) throw kThrownUnsupportedOrOutOfRange;
    if (fGapLength == 0) SetCapacity(GrowSize(std::max(fCapacity, 8u)));
    unsigned at = index;
    if (at <= fGapStart) {
        MoveGap(at);
        fBlock[fGapStart++] = obj;
    } else {
        // The gap moves up to the new place and the element goes at its far end, so the
        // elements that were after the gap need not move again.
        MoveGap(at);
        fBlock[fGapStart + fGapLength - 1] = obj;
    }
    --fGapLength;
    ++fCount;
    // Iterators at or past index step forward: one that last returned index 3 moves to 4 on an
    // insert at 2, so it neither repeats nor skips.
    ForEachIterator([index](TIterator* it) { static_cast<TObjectListIter*>(it)->ElementInserted(index); });
    return 0;
}

TObject* TObjectList::RemoveAt(int index) {
    CheckIndex(index);
    unsigned at = index;
    unsigned slot;
    // An element next to the gap joins it without moving anything; any other element is first
    // brought to the gap's edge by MoveGap.
    if (fGapStart > 0 && at == fGapStart - 1) {
        slot = --fGapStart;
    } else if (at == fGapStart) {
        slot = fGapStart + fGapLength;
    } else if (at < fGapStart) {
        MoveGap(at + 1);
        slot = --fGapStart;
    } else {
        MoveGap(at);
        slot = fGapStart + fGapLength;
    }
    TObject* removed = fBlock[slot];
    fBlock[slot] = nullptr;
    ++fGapLength;
    --fCount;
    // Halves the block when under a quarter of the slots are in use and more than 16 elements
    // remain; for example, 31 of 128 slots shrinks to 64.
    if (static_cast<unsigned>(fCount) < fCapacity / 4 && fCount > 16) SetCapacity(std::max(fCapacity / 2, 1u));
    ForEachIterator([index](TIterator* it) { static_cast<TObjectListIter*>(it)->ElementRemoved(index); });
    return removed;
}

// Only the first match counts. With the match at 4 and offset -1 the answer is index 3, and an
// offset leading outside the list ends the search with -1 and NULL.
TObject* TObjectList::Find(void* anchor, int offset, int* index, TMatchFunc match) {
    for (int i = 0; i < fCount; ++i) {
        if (match(Slot(i), anchor)) {
            if (i + offset < 0 || i + offset >= fCount) break;
            *index = i + offset;
            return Slot(i + offset);
        }
    }
    *index = -1;
    return nullptr;
}

void TObjectList::Sort() {
    // The sort helpers take a plain run of pointers, so the gap goes to the end first; sorting
    // tells no iterator.
    MoveGap(fCount);
    SortObjects(fBlock, fCount);
}

int TObjectList::BinarySearch(TObject* obj) {
    MoveGap(fCount);
    return BinarySearchObjects(obj, fBlock, fCount);
}

TObjectListIter::TObjectListIter(TObjectList* list) : fList(list), fPosition(-1) {}

TObjectListIter::~TObjectListIter() { Stop(); }

TObject* TObjectListIter::Next() {
    int first = !fStarted;
    if (!Start()) return nullptr;
    if (first) fPosition = -1;
    if (++fPosition < fList->GetCount()) return fList->ElementAt(fPosition);
    Stop();
    return nullptr;
}

TContainer* TObjectListIter::GetContainer() const { return fList; }

int TObjectListIter::Invalidate() {
    fList = nullptr;
    return TIterator::Invalidate();
}

void TObjectListIter::ListCleared() { fPosition = -1; }

void TObjectListIter::ElementInserted(int index) {
    if (fPosition >= index) ++fPosition;
}

// Removing the element just returned steps the position back, so the next call returns the element
// that slid into its place.
void TObjectListIter::ElementRemoved(int index) {
    if (fPosition >= index) --fPosition;
}

TRevObjectListIter::TRevObjectListIter(TObjectList* list) : TObjectListIter(list) {
    fPosition = list ? list->GetCount() : 0;
}

TObject* TRevObjectListIter::Next() {
    int first = !fStarted;
    if (!Start()) return nullptr;
    if (first) fPosition = fList->GetCount();
    if (--fPosition >= 0) return fList->At(fPosition);
    Stop();
    return nullptr;
}

void TRevObjectListIter::ListCleared() { fPosition = 0; }

// Only removals below the position shift it; after removing the element just returned, the next
// call reads the one before it.
void TRevObjectListIter::ElementRemoved(int index) {
    if (index < fPosition) --fPosition;
}
