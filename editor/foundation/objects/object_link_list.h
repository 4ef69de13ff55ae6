#pragma once
// Linked containers of TObject elements: TObjectLinkList, a circular doubly linked list with a
// head node, and TObjectSortedLinkList, which keeps its elements ordered by a compare
// function. The lists tell their registered iterators about every node they unlink, so a walk
// goes on from the removed node's neighbour. ReplaceAt and RemoveAt throw long 2 for an index
// outside the list, so the head node is never replaced or unlinked; ElementAt answers NULL there.

#include "editor/foundation/objects/container.h"

struct TObjectLink {
    TObjectLink* next;
    TObjectLink* previous;
    TObject* element;
};

class TObjectLinkList : public TOrderedCollection {
public:
    explicit TObjectLinkList(int owning = 0);
    ~TObjectLinkList() override;

    void FreeAll() override;
    TIterator* MakeIterator(int reverse) override;
    void RemoveAll(int sizeHint) override;
    TObject* ElementAt(int index) override;
    // An index at or past the end appends.
    int InsertAt(TObject* obj, int index) override;
    TObject* ReplaceAt(TObject* obj, int index) override;
    TObject* RemoveAt(int index) override;
    TObject* Find(void* anchor, int offset, int* index, TMatchFunc match) override;
    intptr_t InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor) override;
    TObject* RemoveRelative(void* anchor, TMatchFunc match, int offset) override;

    // Makes a node for element and links it in front of before; the caller counts it.
    virtual TObjectLink* NewNode(TObject* element, TObjectLink* before);
    // Frees a node, never its element.
    virtual void FreeNode(TObjectLink* node);

    // Node index, or the head node when index is at or past the end.
    TObjectLink* NodeAt(int index) const;
    TObjectLink* FindNode(void* anchor, int& index, TMatchFunc match) const;
    TObjectLink* StepNode(TObjectLink* node, int n) const;
    void UnlinkNode(TObjectLink* node);

    // The node that marks both ends; its element is always NULL.
    TObjectLink* GetHead() const { return fHead; }
    int IsOwning() const { return fOwning; }

protected:
    TObjectLink* fHead;

private:
    void CheckIndex(int index) const;
    void FreeNodes();

    int fOwning;
};

class TObjectSortedLinkList : public TObjectLinkList {
public:
    TObjectSortedLinkList(int owning = 0, int ascending = 1, TCompareFunc compare = CompareObjects);

    // In order: equal elements keep their order of arrival; NULL is ignored.
    int Add(TObject* obj) override;
    // Both come down to Add: the order decides the place.
    TObject* PutAt(TObject* obj, int index) override;
    intptr_t InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor) override;

    virtual int AddSorted(TObject* obj) { return Add(obj); }
    virtual int InsertSorted(TObject* obj) { return Add(obj); }
    virtual int CompareElements(TObject* a, TObject* b) { return fCompare(a, b); }

private:
    int fAscending;
    TCompareFunc fCompare;
};

class TObjectLinkListIter : public TIterator {
public:
    explicit TObjectLinkListIter(TObjectLinkList* list);
    ~TObjectLinkListIter() override;

    void Reset() override;
    TObject* Next() override;
    TContainer* GetContainer() const override;
    int Invalidate() override;

    virtual void NodeRemoved(TObjectLink* node);

protected:
    friend class TObjectLinkList;
    TObject* Step(int forward);
    void ListEmptied(TObjectLink* head) { fCurrent = head; }

    TObjectLinkList* fList;
    TObjectLink* fCurrent;
};

class TRevObjectLinkListIter : public TObjectLinkListIter {
public:
    explicit TRevObjectLinkListIter(TObjectLinkList* list) : TObjectLinkListIter(list) {}

    TObject* Next() override;
    void NodeRemoved(TObjectLink* node) override;
};
