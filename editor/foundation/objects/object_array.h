#pragma once
// TObjectArray: slots of TObject pointers addressed by index from a lower bound, NULL meaning
// empty; adding fills the first empty slot. Removal only empties slots, so iteration needs no
// upkeep. An owning array lets each element free its contents, then deletes it.

#include "editor/foundation/objects/container.h"

class TObjectArray : public TOrderedCollection {
public:
    explicit TObjectArray(int capacity = 0, int owning = 0, int lowerBound = 0);
    ~TObjectArray() override;

    void FreeAll() override;
    int IsEqual(const TObject* other) const override;
    // Forward only: NULL when reverse.
    TIterator* MakeIterator(int reverse) override;
    int Add(TObject* obj) override;
    TObject* At(int index) override;
    // Does nothing: slots are filled by Add, AtPut and AddIfAbsent.
    int InsertAt(TObject* obj, int index) override;
    // ReplaceAt and RemoveAt throw long 2 for an index outside the slots.
    TObject* ReplaceAt(TObject* obj, int index) override;
    TObject* RemoveAt(int index) override;
    // Calls match(anchor, element), the other way round from the lists; ignores offset.
    TObject* Find(void* anchor, int offset, int* index, TMatchFunc match) override;

    void SetSize(int n);
    // Throws long 2 for an index below the lower bound.
    void AtPut(TObject* obj, int index);
    int AddIfAbsent(TObject* obj);
    void Sort(int limit);
    int BinarySearch(TObject* obj, int limit);

    int GetLowerBound() const { return fLowerBound; }
    int IsOwning() const { return fOwning; }

private:
    friend class TObjectArrayIter;
    int SlotOf(int index) const;
    int SortedRange(int limit) const;

    TObject** fSlots;
    int fLowerBound;
    int fOwning;
};

// Skips empty slots. It registers with its array only so that it ends when the array goes.
class TObjectArrayIter : public TIterator {
public:
    explicit TObjectArrayIter(TObjectArray* array);
    ~TObjectArrayIter() override;

    void Reset() override;
    TObject* Next() override;
    TContainer* GetContainer() const override;
    int Invalidate() override;

private:
    int fPosition;
    TObjectArray* fArray;
};
