#pragma once
// Memory procedures that fail once an allowance of allocations is spent, to walk every
// out-of-memory path of an operation.

#include <stdlib.h>

#include "doclib/support/core/memory.h"

namespace limited_memory {

inline int32_t gAllocationsLeft;
inline void* Allocate(void*, size_t size) { return gAllocationsLeft-- > 0 ? malloc(size) : nullptr; }
inline void* Resize(void*, void* block, size_t size) { return gAllocationsLeft-- > 0 ? realloc(block, size) : nullptr; }
inline void Free(void*, void* block) { free(block); }
inline size_t Available(void*) { return 0; }

// From now on, `allowance` allocations succeed and the rest fail.
inline void Limit(int32_t allowance) {
  gAllocationsLeft = allowance;
  QKSetMemProcs(Allocate, Resize, Free, Available, nullptr);
}
inline void Unlimit() { QKResetMemProcs(); }

}  // namespace limited_memory
