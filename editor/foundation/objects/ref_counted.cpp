#include "editor/foundation/objects/ref_counted.h"

MRefCounted::~MRefCounted() = default;

void MRefCounted::RemoveReference() {
    if (--fReferences <= 0) NoMoreReferences();
}

void MRefCounted::NoMoreReferences() {}

TCountedRef::TCountedRef(MRefCounted* object) : fObject(object) {
    if (fObject) fObject->AddReference();
}

TCountedRef::TCountedRef(const TCountedRef& other) : TCountedRef(other.fObject) {}

TCountedRef::~TCountedRef() {
    if (fObject) fObject->RemoveReference();
}

TCountedRef& TCountedRef::operator=(MRefCounted* object) {
    // The new object gains its count before the old one loses its own, so re-pointing at the
    // object already held never lets it end.
    if (object) object->AddReference();
    MRefCounted* old = fObject;
    fObject = object;
    if (old) old->RemoveReference();
    return *this;
}

TCountedRef& TCountedRef::operator=(const TCountedRef& other) { return *this = other.fObject; }
