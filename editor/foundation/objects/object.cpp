/*
 * Default TObject behavior: identity serves as equality and hash, Copy defers to Clone, and the
 * base class clones to NULL and orders every pair as equal.
 */
#include "editor/foundation/objects/object.h"

#include <cstdint>

TObject::~TObject() = default;

long TObject::GetClassID() const { return 1; }

int TObject::IsClass(long id) const { return id == GetClassID(); }

void TObject::FreeAll() {}

TObject* TObject::Copy() const { return Clone(); }

TObject* TObject::Clone() const { return nullptr; }

unsigned long TObject::Hash() const { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)); }

int TObject::IsEqual(const TObject* other) const { return this == other; }

int TObject::Compare(const TObject* other) const { return 0; }
