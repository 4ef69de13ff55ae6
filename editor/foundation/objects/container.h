#pragma once
// The TObject container protocol: TContainer (any container of TObject elements), TCollection
// (adds and removes by element) and TOrderedCollection (by index and relative to an anchor).
// Positions out of range and missing anchors are answered with NULL, -1 or the unplaced
// object and change nothing.

#include <cstdint>

#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/objects/object.h"

// Answers non-zero when element matches arg.
typedef int (*TMatchFunc)(TObject* element, void* arg);
// Ordering of two elements: negative, zero or positive.
typedef int (*TCompareFunc)(TObject* a, TObject* b);

int MatchEqual(TObject* element, void* arg);
int MatchIdentical(TObject* element, void* arg);
// A NULL element compares as equal to anything.
int CompareObjects(TObject* a, TObject* b);
unsigned long HashObject(TObject* obj);

class TContainer : public TObject {
public:
    TContainer();
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;
    // Invalidates and unlinks the iterators still registered.
    ~TContainer() override;

    unsigned long Hash() const override;
    int IsEqual(const TObject* other) const override;

    // A new iterator, owned by the caller; last to first when reverse is non-zero.
    virtual TIterator* MakeIterator(int reverse) = 0;
    virtual int GetCount() const;
    virtual TObject* FindFirst(void* arg, TMatchFunc match);
    virtual int CountMatches(void* arg, TMatchFunc match);

    void AddIterator(TIterator* iter);
    void RemoveIterator(TIterator* iter);

protected:
    // Calls f on every registered iterator, in the order they registered.
    template <class F>
    void ForEachIterator(F f) {
        for (TIterator* it = fRing.fNext; it != &fRing;) {
            TIterator* next = it->fNext;
            f(it);
            it = next;
        }
    }

    int fCount;

private:
    unsigned int fIteratorCount;
    TIterator fRing;
};

class TCollection : public TContainer {
public:
    // Lets each element free its contents, then deletes it; the collection ends empty.
    void FreeAll() override;
    TObject* Clone() const override;

    virtual int Add(TObject* obj) = 0;
    // Removes every element without deleting it.
    virtual void RemoveAll(int sizeHint);
    virtual TObject* Remove(TObject* obj, TMatchFunc match) = 0;
    // The capacity to grow to from n: doubling, by at least 2.
    virtual int GrowSize(int n);

    void AddAll(TContainer* other);
    void RemoveAllOf(TContainer* other);
};

class TOrderedCollection : public TCollection {
public:
    int Add(TObject* obj) override;
    TObject* Remove(TObject* obj, TMatchFunc match) override;

    virtual TObject* PutAt(TObject* obj, int index);
    virtual TObject* At(int index);
    virtual TObject* ElementAt(int index);
    // 0 when inserted; otherwise obj itself and nothing changes.
    virtual intptr_t InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor);
    virtual TObject* RemoveRelative(void* anchor, TMatchFunc match, int offset);
    virtual int InsertAt(TObject* obj, int index) = 0;
    virtual TObject* ReplaceAt(TObject* obj, int index) = 0;
    virtual TObject* RemoveAt(int index) = 0;
    virtual TObject* Find(void* anchor, int offset, int* index, TMatchFunc match) = 0;

    int AddFirst(TObject* obj) { return InsertAt(obj, 0); }
    int AddLast(TObject* obj) { return InsertAt(obj, fCount); }
    intptr_t InsertBefore(TObject* obj, void* anchor, TMatchFunc match = MatchEqual) {
        return InsertRelative(obj, match, 0, anchor);
    }
    intptr_t InsertAfter(TObject* obj, void* anchor, TMatchFunc match = MatchEqual) {
        return InsertRelative(obj, match, 1, anchor);
    }
    TObject* RemoveFirst() { return fCount > 0 ? RemoveAt(0) : nullptr; }
    TObject* RemoveLast() { return fCount > 0 ? RemoveAt(fCount - 1) : nullptr; }
    TObject* First() { return fCount > 0 ? ElementAt(0) : nullptr; }
    TObject* Last() { return fCount > 0 ? ElementAt(fCount - 1) : nullptr; }
    int IndexOf(void* anchor, TMatchFunc match = MatchEqual);
    TObject* Before(TObject* obj);
    TObject* After(TObject* obj);
};
