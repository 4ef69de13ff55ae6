/*
 * Pointer lists whose records come from one shared pool, made by the first QKPtrListNew and
 * destroyed when the live-list count falls back to 0. Arrays grow by doubling, with smaller steps
 * when memory is short, and halve once under half full. The last removal frees the array. Sorting
 * is an in-place quicksort with the caller's comparison.
 */
#include "doclib/support/core/ptr_list.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/pool.h"

namespace {

QKPool* gListPool;
int32_t gLiveLists;

void ReturnRecord(QKPtrList* list) {
  QKPoolFree(gListPool, list);
  if (--gLiveLists == 0) {
    QKPoolDestroy(gListPool);
    gListPool = nullptr;
  }
}

// Doubles the capacity; when that cannot be had, tries halfway between the count and the failed
// capacity until nothing is left to try.
void Grow(QKPtrList* list) {
  // Called only when count has reached capacity, so the first try doubles, or gives 1 for an empty
  // list.
  int32_t capacity = list->capacity > 0 ? 2 * list->capacity : 1;
  int32_t floor = list->count > 1 ? list->count : 1;
  for (;;) {
    void** items = static_cast<void**>(QKrealloc(list->items, size_t(capacity) * sizeof(void*)));
    if (items != nullptr) {
      list->items = items;
      list->capacity = capacity;
      return;
    }
    // Halves the distance to the count: count 4 tries 8, then 6, then 5, and raises once the next
    // step, 4, would not exceed the count.
    capacity = (list->count + capacity) / 2;
    if (capacity < 1) capacity = 1;
    if (capacity <= floor) QKRaise(genErrNoMemory);
  }
}

void Swap(void** a, void** b) {
  void* kept = *a;
  *a = *b;
  *b = kept;
}

}  // namespace

QKPtrList* QKPtrListNew(int32_t initialCapacity) {
  if (gListPool == nullptr) gListPool = QKPoolNew(sizeof(QKPtrList), 32, 0, 0, 0);
  auto* list = static_cast<QKPtrList*>(QKPoolAllocNoRaise(gListPool));
  if (list == nullptr) {
    // Dropping the pool when no list is live keeps the rule ReturnRecord also keeps: the pool
    // exists only while some list does.
    if (gLiveLists == 0) {
      QKPoolDestroy(gListPool);
      gListPool = nullptr;
    }
    QKRaise(genErrNoMemory);
  }
  ++gLiveLists;
  *list = {0, 0, nullptr};
  if (initialCapacity > 0) {
    list->items = static_cast<void**>(QKmalloc(size_t(initialCapacity) * sizeof(void*)));
    if (list->items == nullptr) {
      ReturnRecord(list);
      QKRaise(genErrNoMemory);
    }
    list->capacity = initialCapacity;
  }
  return list;
}

void QKPtrListDestroy(QKPtrList* list) {
  if (list == nullptr) return;
  QKfreeIfSet(list->items);
  ReturnRecord(list);
}

int32_t QKPtrListCount(const QKPtrList* list) { return list->count; }

void* QKPtrListGet(const QKPtrList* list, int32_t index) {
  return index >= 0 && index < list->count ? list->items[index] : nullptr;
}

void* QKPtrListFind(const QKPtrList* list, QKPtrListFindProc proc, void* data) {
  for (int32_t i = 0; i < list->count; ++i)
    if (proc(list->items[i], data) == 0) return list->items[i];
  return nullptr;
}

int32_t QKPtrListIndexOf(const QKPtrList* list, const void* pointer) {
  for (int32_t i = 0; i < list->count; ++i)
    if (list->items[i] == pointer) return i;
  return -1;
}

int32_t QKPtrListInsert(QKPtrList* list, int32_t index, void* pointer) {
  if (index < 0) index = 0;
  if (index > list->count) index = list->count;
  if (list->count >= list->capacity) Grow(list);
  // After Grow there is room for one more, so shifting count − index pointers up stays inside the
  // array; inserting at count moves nothing.
  memmove(list->items + index + 1, list->items + index, size_t(list->count - index) * sizeof(void*));
  list->items[index] = pointer;
  return ++list->count;
}

void QKPtrListRemove(QKPtrList* list, int32_t index) {
  if (index < 0 || index >= list->count) return;
  if (--list->count == 0) {
    QKfree(list->items);
    list->items = nullptr;
    list->capacity = 0;
    return;
  }
  memmove(list->items + index, list->items + index + 1, size_t(list->count - index) * sizeof(void*));
  // Capacity 8 with count 3 shrinks to 4; if the smaller realloc fails the larger array is kept.
  if (2 * list->count < list->capacity) {
    int32_t capacity = list->capacity / 2;
    void** items = static_cast<void**>(QKrealloc(list->items, size_t(capacity) * sizeof(void*)));
    if (items != nullptr) {
      list->items = items;
      list->capacity = capacity;
    }
  }
}

// Partitions around *first: i moves right past smaller items, j left past larger ones,
// out-of-place pairs are swapped, and the pivot then goes to j.
void QKPtrQuickSort(void** first, void** last, QKPtrCompareProc compare, void* clientData) {
  while (last > first) {
    void* pivot = *first;
    void** i = first + 1;
    void** j = last;
    for (;;) {
      while (i < last && compare(*i, pivot, clientData) < 0) ++i;
      while (j > first && compare(*j, pivot, clientData) > 0) --j;
      if (i >= j) break;
      Swap(i++, j--);
    }
    if (j == first) {  // the pivot is the smallest
      ++first;
      continue;
    }
    Swap(first, j);
    // Recursing into the smaller side and looping on the larger keeps the recursion depth
    // logarithmic in the count.
    if (j - first < last - j) {
      QKPtrQuickSort(first, j - 1, compare, clientData);
      first = j + 1;
    } else {
      QKPtrQuickSort(j + 1, last, compare, clientData);
      last = j - 1;
    }
  }
}

void QKPtrSort(void** items, int32_t count, QKPtrCompareProc compare, void* clientData) {
  if (count > 1) QKPtrQuickSort(items, items + count - 1, compare, clientData);
}

void QKPtrListSort(QKPtrList* list, QKPtrCompareProc compare, void* clientData) {
  QKPtrSort(list->items, list->count, compare, clientData);
}
