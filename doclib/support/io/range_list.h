#pragma once
// Lists of byte ranges: what a progressive file has asked for, what has arrived, what a
// linearized reader still needs.

#include <stdint.h>

#include "qk_types.h"

struct QKRangeItem {
  int32_t offset;
  int32_t length;
};

struct QKRangeList {
  int32_t count;
  int32_t capacity;
  QKRangeItem* items;
};

// These raise genErrNoMemory when the list cannot grow.
QKRangeList* QKRangeListNew(void);
void QKRangeListFree(QKRangeList* list);
void QKRangeListClear(QKRangeList* list);
// Appends in pieces of at most 30,000 bytes; a length of 0 adds nothing.
void QKRangeListAdd(QKRangeList* list, int32_t offset, int32_t length);
// Pairs of offset and length; false when any add failed (nothing is raised).
QKBool QKRangeListAddArray(QKRangeList* list, const int32_t* ranges, int32_t count);
int32_t QKRangeListCount(const QKRangeList* list);
const QKRangeItem* QKRangeListItems(const QKRangeList* list);
QKBool QKRangeListGet(const QKRangeList* list, int32_t index, int32_t* outOffset, int32_t* outLength);
// Removes the first item equal to the pair.
void QKRangeListRemoveItem(QKRangeList* list, int32_t offset, int32_t length);
// Removes the bytes of the range: items inside it go, items that overlap it keep their parts
// outside it.
void QKRangeListSubtract(QKRangeList* list, int32_t offset, int32_t length);
// Adds to the list the parts of the range that no item of the covered list overlaps; the two
// may be one list (a union). False when an add failed.
QKBool QKRangeListAddUncovered(const QKRangeList* covered, QKRangeList* list, int32_t offset, int32_t length);
// Clears the out list, then adds each range's parts that the covered list does not cover.
QKBool QKRangeListDifference(const QKRangeList* covered, const QKRangeList* ranges, QKRangeList* out);
