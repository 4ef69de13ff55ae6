#pragma once
// TList: an untyped growable array of pointers. It never owns what it points at; a full block
// grows by its grow increment or by half its size, whichever is more. Misuse throws a long code: 1 for a removal from a list that
// never had a block, 2 for an index at or past the count.

#include <cstdint>

class TList {
public:
    explicit TList(unsigned long growIncrement = 3);
    TList(const TList& other);
    ~TList();

    TList& operator=(const TList& other);
    int operator==(const TList& other) const;
    int operator!=(const TList& other) const { return !(*this == other); }

    unsigned long GetCount() const { return fCount; }

    unsigned long FindIndexOf(void* p, int& found) const;
    void InsertAt(void* p, unsigned long index);
    void Append(void* p);
    void* Remove(void* p);
    void* RemoveAt(unsigned long index);
    void RemoveRange(unsigned long start, unsigned long n);
    void* GetAt(unsigned long index) const;
    void SetAt(void* p, unsigned long index);
    void SetCount(unsigned long n);

protected:
    void MakeSlot();

private:
    void CopyFrom(const TList& other);

    void** fItems;
    uint32_t fCount;
    uint32_t fCapacity;
    uint32_t fGrowIncrement;
};
