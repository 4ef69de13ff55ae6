#pragma once
// TZQArray<T>: a typed growable array of values. Elements are copied with their assignment.
// The block's capacity is always a multiple of the grow increment (4 for every new array): it
// grows by at least one increment and by half its size, so long runs of appends cost linear
// time, and shrinks to the count rounded up once the count needs no more than half the block.
// Indices outside the values throw long 2, the code TList uses.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "editor/foundation/objects/thrown_codes.h"

template <class T>
class TZQArray {
public:
    TZQArray(const TZQArray& other);
    // An array of n default values, with capacity exactly n.
    explicit TZQArray(unsigned long n = 0);
    ~TZQArray() { delete[] fData; }

    void Append(const T& value);
    void AppendIfUnique(const T& value);
    void InsertAt(unsigned int index, const T& value);
    void RemoveAt(unsigned int index);
    T& operator[](unsigned long index);
    const T& operator[](unsigned long index) const;
    unsigned long GetNumberOfValues() const { return fCount; }
    unsigned long GetGrowIncrement() const { return fGrowIncrement; }
    void SetGrowIncrement(unsigned long increment);
    unsigned long GetCapacity() const { return fCapacity; }
    void Resize(unsigned long n);
    // Removes every element equal to value, keeping the order of the rest.
    void Remove(const T& value);
    void Swap(TZQArray& other);
    TZQArray& operator=(const TZQArray& other);
    int operator==(const TZQArray& other) const;
    int operator!=(const TZQArray& other) const { return !(*this == other); }

private:
    unsigned long RoundUpSize(unsigned long n) const;
    // The capacity a block for n values gets; the current one while it fits.
    unsigned long CapacityFor(unsigned long n) const;
    static T* NewBlock(unsigned long capacity);

    uint32_t fGrowIncrement;
    uint32_t fCapacity;
    uint32_t fCount;
    T* fData;
};

template <class T>
T* TZQArray<T>::NewBlock(unsigned long capacity) {
    if (capacity > UINT32_MAX) throw std::bad_alloc();
    return new T[capacity]();
}

template <class T>
TZQArray<T>::TZQArray(unsigned long n) : fGrowIncrement(4), fCapacity(0), fCount(0), fData(nullptr) {
    if (n > 0) {
        fData = NewBlock(n);
        fCapacity = fCount = static_cast<uint32_t>(n);
    }
}

template <class T>
TZQArray<T>::TZQArray(const TZQArray& other)
    : fGrowIncrement(other.fGrowIncrement), fCapacity(0), fCount(0), fData(nullptr) {
    if (other.fCount > 0) {
        std::unique_ptr<T[]> block(NewBlock(other.fCapacity));
        for (uint32_t i = 0; i < other.fCount; ++i) block[i] = other.fData[i];
        fData = block.release();
        fCapacity = other.fCapacity;
        fCount = other.fCount;
    }
}

template <class T>
unsigned long TZQArray<T>::RoundUpSize(unsigned long n) const {
    unsigned long g = fGrowIncrement;
    return (n / g + (n % g != 0 ? 1 : 0)) * g;
}

template <class T>
unsigned long TZQArray<T>::CapacityFor(unsigned long n) const {
    unsigned long needed = RoundUpSize(n);
    if (needed > fCapacity) {
        unsigned long geometric = RoundUpSize(fCapacity + fCapacity / 2ul);
        return geometric > needed ? geometric : needed;
    }
    // Shrinking only below half the block keeps a run of appends and removals at one count
    // from copying the block each time.
    return needed * 2ul <= fCapacity ? needed : fCapacity;
}

template <class T>
void TZQArray<T>::SetGrowIncrement(unsigned long increment) {
    // 0 would make every size round to nothing.
    fGrowIncrement = increment == 0 ? 1 : increment > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(increment);
}

template <class T>
void TZQArray<T>::Resize(unsigned long n) {
    if (n == fCount) return;
    if (n == 0) {
        delete[] fData;
        fData = nullptr;
        fCapacity = 0;
    } else if (unsigned long capacity = fCount == 0 ? RoundUpSize(n) : CapacityFor(n);
               capacity != fCapacity) {
        std::unique_ptr<T[]> block(NewBlock(capacity));
        unsigned long keep = n < fCount ? n : fCount;
        for (unsigned long i = 0; i < keep; ++i) block[i] = fData[i];
        delete[] fData;
        fData = block.release();
        fCapacity = static_cast<uint32_t>(capacity);
    }
    fCount = static_cast<uint32_t>(n);
}

template <class T>
void TZQArray<T>::Append(const T& value) {
    T copy(value);  // value may live in the block that Resize replaces
    Resize(fCount + 1ul);
    fData[fCount - 1] = std::move(copy);
}

template <class T>
void TZQArray<T>::AppendIfUnique(const T& value) {
    // Values are most often appended again soon after they were added: look at the end first.
    for (uint32_t i = fCount; i-- > 0;)
        if (fData[i] == value) return;
    Append(value);
}

template <class T>
void TZQArray<T>::InsertAt(unsigned int index, const T& value) {
    if (index > fCount) throw kThrownUnsupportedOrOutOfRange;
    T copy(value);
    Resize(fCount + 1ul);
    for (uint32_t i = fCount - 1; i > index; --i) fData[i] = fData[i - 1];
    fData[index] = std::move(copy);
}

template <class T>
void TZQArray<T>::RemoveAt(unsigned int index) {
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    for (uint32_t i = index; i + 1 < fCount; ++i) fData[i] = fData[i + 1];
    Resize(fCount - 1ul);
}

template <class T>
T& TZQArray<T>::operator[](unsigned long index) {
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    return fData[index];
}

template <class T>
const T& TZQArray<T>::operator[](unsigned long index) const {
    if (index >= fCount) throw kThrownUnsupportedOrOutOfRange;
    return fData[index];
}

template <class T>
void TZQArray<T>::Remove(const T& value) {
    T match(value);  // value may be one of the elements that move
    uint32_t count = fCount;
    for (uint32_t i = 0; i < count;) {
        if (fData[i] == match) {
            for (uint32_t j = i; j + 1 < count; ++j) fData[j] = fData[j + 1];
            --count;
        } else {
            ++i;
        }
    }
    Resize(count);
}

template <class T>
void TZQArray<T>::Swap(TZQArray& other) {
    std::swap(fGrowIncrement, other.fGrowIncrement);
    std::swap(fCapacity, other.fCapacity);
    std::swap(fCount, other.fCount);
    std::swap(fData, other.fData);
}

template <class T>
TZQArray<T>& TZQArray<T>::operator=(const TZQArray& other) {
    if (&other == this) return *this;
    if (fCapacity != other.fCapacity) {
        T* block = other.fCount > 0 ? NewBlock(other.fCapacity) : nullptr;
        delete[] fData;
        fData = block;
        fCapacity = other.fCapacity;
    }
    fGrowIncrement = other.fGrowIncrement;
    for (uint32_t i = 0; i < other.fCount; ++i) fData[i] = other.fData[i];
    fCount = other.fCount;
    return *this;
}

template <class T>
int TZQArray<T>::operator==(const TZQArray& other) const {
    if (fCount != other.fCount) return 0;
    for (uint32_t i = 0; i < fCount; ++i)
        if (!(fData[i] == other.fData[i])) return 0;
    return 1;
}
