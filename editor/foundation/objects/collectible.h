#pragma once
// TCollectible and TCollectiblePtrArray: the owning array of the element tree and the command
// framework. The array deletes its elements when it goes and moves the positions of its live
// iterators on every insertion or removal, so a walk survives changes under it.

class TCollectible {
public:
    virtual ~TCollectible();
};

class TCollectiblePtrArrayIter;

class TCollectiblePtrArray : public TCollectible {
public:
    explicit TCollectiblePtrArray(int growIncrement = 3);
    TCollectiblePtrArray(const TCollectiblePtrArray&) = delete;
    TCollectiblePtrArray& operator=(const TCollectiblePtrArray&) = delete;
    ~TCollectiblePtrArray() override;

    int GetCount() const { return fCount; }

    int Append(TCollectible* p);
    void InsertFirst(TCollectible* p);
    TCollectible* GetAt(int index) const;
    TCollectible* SetAt(TCollectible* p, int index);
    void InsertBefore(TCollectible* p, TCollectible* before);
    void InsertAfter(TCollectible* p, TCollectible* after);
    int Remove(TCollectible* p);
    void RemoveAll();
    void DeleteAll();
    int FindIndexOf(const TCollectible* p) const;

    void AddIterator(TCollectiblePtrArrayIter* iter);
    void RemoveIterator(TCollectiblePtrArrayIter* iter);

protected:
    void MakeSlot();

private:
    void InsertAtIndex(TCollectible* p, int index);

    TCollectiblePtrArrayIter* fIterators;
    TCollectible** fItems;
    int fCount;
    int fCapacity;
    int fGrowIncrement;
};

// A forward walk uses Next on an iterator made with fromEnd 0, a backward walk Previous on one
// made with fromEnd 1.
class TCollectiblePtrArrayIter {
public:
    TCollectiblePtrArrayIter(TCollectiblePtrArray* array, int fromEnd);
    TCollectiblePtrArrayIter(const TCollectiblePtrArrayIter&) = delete;
    TCollectiblePtrArrayIter& operator=(const TCollectiblePtrArrayIter&) = delete;
    ~TCollectiblePtrArrayIter();

    TCollectible* Next() {
        if (!fArray || fPosition < 0 || fPosition >= fArray->GetCount()) return nullptr;
        return fArray->GetAt(fPosition++);
    }
    TCollectible* Previous() {
        if (!fArray || fPosition < 0 || fPosition >= fArray->GetCount()) return nullptr;
        return fArray->GetAt(fPosition--);
    }

private:
    friend class TCollectiblePtrArray;
    void ElementInserted(int index);
    void ElementRemoved(int index);

    TCollectiblePtrArrayIter* fNext;
    TCollectiblePtrArray* fArray;
    int fPosition;
    int fForward;
};
