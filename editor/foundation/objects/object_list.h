#pragma once
// TObjectList: an ordered list of TObject pointers kept as a gap buffer, cheap to change near
// the last place of change, sortable and searchable by binary search. It tells its registered
// iterators about every insertion and removal, so a walk survives changes under it. ElementAt,
// ReplaceAt, RemoveAt and InsertAt throw long 2 for an index outside the list.

#include "editor/foundation/objects/container.h"

class TObjectList : public TOrderedCollection {
public:
    explicit TObjectList(int capacity = 0, int owning = 0);
    ~TObjectList() override;

    long GetClassID() const override;
    void FreeAll() override;
    TIterator* MakeIterator(int reverse) override;
    void RemoveAll(int sizeHint) override;
    TObject* ElementAt(int index) override;
    int InsertAt(TObject* obj, int index) override;
    TObject* ReplaceAt(TObject* obj, int index) override;
    TObject* RemoveAt(int index) override;
    TObject* Find(void* anchor, int offset, int* index, TMatchFunc match) override;

    void MoveGap(unsigned index);
    void SetCapacity(unsigned n);
    void Sort();
    int BinarySearch(TObject* obj);

    unsigned GetCapacity() const { return fCapacity; }
    int IsOwning() const { return fOwning; }

private:
    TObject*& Slot(int index) { return fBlock[static_cast<unsigned>(index) < fGapStart ? index : index + fGapLength]; }
    void CheckIndex(int index) const;

    TObject** fBlock;
    unsigned fCapacity;
    unsigned fGapStart;
    unsigned fGapLength;
    int fOwning;
};

// position is the index of the element last returned (-1 before the first).
class TObjectListIter : public TIterator {
public:
    explicit TObjectListIter(TObjectList* list);
    ~TObjectListIter() override;

    TObject* Next() override;
    TContainer* GetContainer() const override;
    int Invalidate() override;

    virtual void ListCleared();
    virtual void ElementInserted(int index);
    virtual void ElementRemoved(int index);

protected:
    TObjectList* fList;
    int fPosition;
};

class TRevObjectListIter : public TObjectListIter {
public:
    explicit TRevObjectListIter(TObjectList* list);

    TObject* Next() override;
    void ListCleared() override;
    void ElementRemoved(int index) override;
};
