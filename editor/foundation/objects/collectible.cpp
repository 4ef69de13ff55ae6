/*
 * An owning array of TCollectible pointers that grows by a fixed increment, with iterators that
 * register in a singly linked list hung off the array. Every insertion first calls MakeSlot, which
 * makes room and raises the count, and only then places the element. Insertion and removal pass
 * the changed index to each registered iterator so that its position moves with the elements. The
 * destructor first detaches the iterators by clearing their array pointer and then deletes every
 * element, so an iterator that outlives its array returns NULL and does not unregister.
 */
#include "editor/foundation/objects/collectible.h"

#include <cstring>

#include "editor/foundation/objects/thrown_codes.h"

TCollectible::~TCollectible() = default;

// A growIncrement below 1 becomes 1, so MakeSlot always gains at least one slot when it grows.
TCollectiblePtrArray::TCollectiblePtrArray(int growIncrement)
    : fIterators(nullptr), fItems(nullptr), fCount(0), fCapacity(0),
      fGrowIncrement(growIncrement < 1 ? 1 : growIncrement) {}

TCollectiblePtrArray::~TCollectiblePtrArray() {
    for (TCollectiblePtrArrayIter* it = fIterators; it; it = it->fNext) it->fArray = nullptr;
    fIterators = nullptr;
    if (fItems) {
        DeleteAll();
        delete[] fItems;
    }
}

// Raises the count by one and leaves the new last slot unset for the caller to fill. Growth is
// linear, not geometric: with increment 3 the capacity goes 3, 6, 9, so n appends copy about n²/6
// pointers in all.
void TCollectiblePtrArray::MakeSlot() {
    if (!fItems) {
        fItems = new TCollectible*[fGrowIncrement];
        fCapacity = fGrowIncrement;
        fCount = 1;
        return;
    }
    if (fCount + 1 > fCapacity) {
        TCollectible** items = new TCollectible*[fCapacity + fGrowIncrement];
        // Copying the whole old capacity is exact here, because growth happens only when the count
        // equals the capacity.
        std::memcpy(items, fItems, fCapacity * sizeof(TCollectible*));
        delete[] fItems;
        fItems = items;
        fCapacity += fGrowIncrement;
    }
    ++fCount;
}

int TCollectiblePtrArray::Append(TCollectible* p) {
    MakeSlot();
    fItems[fCount - 1] = p;
    return fCount;
}

// Expects an index from 0 up to the count before the insertion; iterators are told before the
// elements move.
void TCollectiblePtrArray::InsertAtIndex(TCollectible* p, int index) {
    MakeSlot();
    for (TCollectiblePtrArrayIter* it = fIterators; it; it = it->fNext) it->ElementInserted(index);
    // MakeSlot has already counted the new slot, so fCount - 1 - index elements shift up: a count
    // of 4 becomes 5, and inserting at 1 moves elements 1..3 to 2..4.
    std::memmove(fItems + index + 1, fItems + index, (fCount - 1 - index) * sizeof(TCollectible*));
    fItems[index] = p;
}

void TCollectiblePtrArray::InsertFirst(TCollectible* p) { InsertAtIndex(p, 0); }

TCollectible* TCollectiblePtrArray::GetAt(int index) const {
    if (index < 0 || index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    return fItems[index];
}

TCollectible* TCollectiblePtrArray::SetAt(TCollectible* p, int index) {
    if (index < 0 || index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    TCollectible* old = fItems[index];
    fItems[index] = p;
    return old;
}

// When before is not found nothing is inserted; unlike InsertAfter, an array that was never
// allocated does not throw here.
void TCollectiblePtrArray::InsertBefore(TCollectible* p, TCollectible* before) {
    int index = FindIndexOf(before);
    if (index >= 0) InsertAtIndex(p, index);
}

void TCollectiblePtrArray::InsertAfter(TCollectible* p, TCollectible* after) {
    if (!fItems) throw kThrownMissingOrBadState;
    int index = FindIndexOf(after);
    if (index >= 0) InsertAtIndex(p, index + 1);
}

// Removes only the first occurrence of p by pointer identity, answering 1 when it did and 0 when p
// is absent.
int TCollectiblePtrArray::Remove(TCollectible* p) {
    if (!fItems) throw kThrownMissingOrBadState;
    int index = FindIndexOf(p);
    if (index < 0) return 0;
    for (TCollectiblePtrArrayIter* it = fIterators; it; it = it->fNext) it->ElementRemoved(index);
    std::memmove(fItems + index, fItems + index + 1, (fCount - 1 - index) * sizeof(TCollectible*));
    --fCount;
    return 1;
}

// Keeps the capacity and deletes nothing.
void TCollectiblePtrArray::RemoveAll() { fCount = 0; }

void TCollectiblePtrArray::DeleteAll() {
    // The count drops before each delete, so an element's destructor sees the array without it.
    while (fCount > 0) {
        TCollectible* p = fItems[--fCount];
        delete p;
    }
}

int TCollectiblePtrArray::FindIndexOf(const TCollectible* p) const {
    for (int i = 0; i < fCount; ++i)
        if (fItems[i] == p) return i;
    return -1;
}

// New iterators go to the tail, so they are told of changes in the order they registered.
void TCollectiblePtrArray::AddIterator(TCollectiblePtrArrayIter* iter) {
    iter->fNext = nullptr;
    TCollectiblePtrArrayIter** link = &fIterators;
    while (*link) link = &(*link)->fNext;
    *link = iter;
}

// Throws only when no iterator is registered at all; an iterator that is not in the list is
// ignored.
void TCollectiblePtrArray::RemoveIterator(TCollectiblePtrArrayIter* iter) {
    if (!fIterators) throw kThrownMissingOrBadState;
    for (TCollectiblePtrArrayIter** link = &fIterators; *link; link = &(*link)->fNext) {
        if (*link == iter) {
            *link = iter->fNext;
            iter->fNext = nullptr;
            return;
        }
    }
}

// Starting from the end of an empty array gives position -1, so the first Previous answers NULL.
TCollectiblePtrArrayIter::TCollectiblePtrArrayIter(TCollectiblePtrArray* array, int fromEnd)
    : fNext(nullptr), fArray(array), fPosition(0), fForward(!fromEnd) {
    if (!array) throw kThrownMissingOrBadState;
    fPosition = fromEnd ? array->GetCount() - 1 : 0;
    array->AddIterator(this);
}

TCollectiblePtrArrayIter::~TCollectiblePtrArrayIter() {
    if (fArray) fArray->RemoveIterator(this);
}

// An insertion at or before the position shifts it up, so the element due next is still returned
// next. Position 2 with an insertion at 2 becomes 3, which holds the same element.
void TCollectiblePtrArrayIter::ElementInserted(int index) {
    if (fPosition >= index) ++fPosition;
}

void TCollectiblePtrArrayIter::ElementRemoved(int index) {
    // A forward iterator's position is the element it returns next: when that one goes, the
    // one after it moves into its place and the position stays. (Moving it down would return
    // the previous element twice, or read before the first from position 0.)
    if (fForward ? fPosition > index : fPosition >= index) --fPosition;
}
