#pragma once
// Intrusive reference counting: MRefCounted keeps the count, TCountedRef holds one count of the
// object it points at, TRefCntObject is a TObject with a count.

#include <cstdint>

#include "editor/foundation/objects/object.h"

class MRefCounted {
public:
    MRefCounted() : fReferences(0) {}
    // The count belongs to the object, never to its value: copies start at 0 and keep their own.
    MRefCounted(const MRefCounted&) : fReferences(0) {}
    MRefCounted& operator=(const MRefCounted&) { return *this; }
    virtual ~MRefCounted();

    void AddReference() { ++fReferences; }
    // May end the object (see NoMoreReferences): the caller must not touch it afterwards.
    void RemoveReference();
    int32_t GetReferenceCount() const { return fReferences; }

protected:
    // Called when the count falls to 0 or below; each class decides what the end means.
    virtual void NoMoreReferences();

private:
    int32_t fReferences;
};

class TCountedRef {
public:
    TCountedRef(MRefCounted* object = nullptr);
    TCountedRef(const TCountedRef& other);
    ~TCountedRef();

    TCountedRef& operator=(MRefCounted* object);
    TCountedRef& operator=(const TCountedRef& other);

    MRefCounted* Get() const { return fObject; }
    int IsEmpty() const { return fObject == nullptr; }

private:
    MRefCounted* fObject;
};

// Freed by its owner, not by its count: NoMoreReferences stays empty here.
class TRefCntObject : public TObject, public MRefCounted {};
