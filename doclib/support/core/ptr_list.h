#pragma once
// Pointer lists: growable arrays of pointers that double when full and halve when sparse.

#include <stdint.h>

struct QKPtrList {
  int32_t count;
  int32_t capacity;
  void** items;  // null while the capacity is 0
};

// Returns 0 for the element looked for.
typedef int16_t (*QKPtrListFindProc)(void* element, void* data);
// Negative, 0 or positive order of a and b.
typedef int16_t (*QKPtrCompareProc)(void* a, void* b, void* clientData);

QKPtrList* QKPtrListNew(int32_t initialCapacity);
void QKPtrListDestroy(QKPtrList* list);
int32_t QKPtrListCount(const QKPtrList* list);
// Null for an index outside the list.
void* QKPtrListGet(const QKPtrList* list, int32_t index);
void* QKPtrListFind(const QKPtrList* list, QKPtrListFindProc proc, void* data);
int32_t QKPtrListIndexOf(const QKPtrList* list, const void* pointer);
// The index is clamped to 0 ... count; returns the new count.
int32_t QKPtrListInsert(QKPtrList* list, int32_t index, void* pointer);
// An index outside the list changes nothing.
void QKPtrListRemove(QKPtrList* list, int32_t index);
void QKPtrListSort(QKPtrList* list, QKPtrCompareProc compare, void* clientData);
void QKPtrSort(void** items, int32_t count, QKPtrCompareProc compare, void* clientData);
// Sorts first ... last, both included.
void QKPtrQuickSort(void** first, void** last, QKPtrCompareProc compare, void* clientData);
