/*
 * Each block carries a Counted header in front holding its requested size, so free and resize step
 * back one header from the caller's pointer to find it. gHeld tracks the bytes outstanding and
 * gPeak the most ever held at once. kCounted bundles the procedures, and Library hands it to
 * XPKInit on construction and calls XPKTerm on destruction.
 */
#pragma once
// For benchmarks: the library started with memory procedures that count the bytes it holds.

#include <stdlib.h>

#include "xpk_init.h"

namespace counted_memory {

struct Counted {
  size_t size;
  size_t pad;
};
inline size_t gHeld = 0;
inline size_t gPeak = 0;

inline void* countedAlloc(void*, size_t size) {
  auto* c = static_cast<Counted*>(malloc(sizeof(Counted) + size));
  if (c == nullptr) return nullptr;
  c->size = size;
  gHeld += size;
  if (gHeld > gPeak) gPeak = gHeld;
  return c + 1;
}
inline void countedFree(void*, void* block) {
  if (block == nullptr) return;
  Counted* c = static_cast<Counted*>(block) - 1;
  gHeld -= c->size;
  free(c);
}
inline void* countedResize(void*, void* block, size_t size) {
  if (block == nullptr) return countedAlloc(nullptr, size);
  Counted* c = static_cast<Counted*>(block) - 1;
  size_t old = c->size;
  // When realloc fails the old block stays valid and gHeld is left unchanged.
  auto* n = static_cast<Counted*>(realloc(c, sizeof(Counted) + size));
  if (n == nullptr) return nullptr;
  n->size = size;
  gHeld = gHeld - old + size;
  if (gHeld > gPeak) gPeak = gHeld;
  return n + 1;
}
// Always reports 2^40 bytes free, so availability never limits the library.
inline size_t countedAvailable(void*) { return size_t{1} << 40; }
inline const QKMemProcs kCounted = {countedAlloc, countedResize, countedFree, countedAvailable, nullptr};

// Started for the object's lifetime.
struct Library {
  Library() {
    XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, &kCounted};
    XPKInit(&record);
  }
  ~Library() { XPKTerm(); }
};

}  // namespace counted_memory
