/*
 * Keeps growable arrays of offset and length items in the order they were added, with no sorting
 * or merging. A long range is split into pieces of at most kLargestPiece bytes. Subtraction edits
 * items in place. The uncovered-part functions recurse around the overlapping items of another
 * list to build differences and unions. Allocation failures raise genErrNoMemory, except in the
 * functions that return QKBool, which catch them.
 */
#include "doclib/support/io/range_list.h"

#include <string.h>

#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

constexpr int32_t kGrowBy = 20;
constexpr int32_t kLargestPiece = 30000;
// Past this depth of splitting around covered items, the rest of a range is added whole.
constexpr int kUncoveredDepth = 10;

int64_t endOf(int64_t offset, int64_t length) { return offset + length; }

// Keeps one spare item, as a new list has.
void reserveOne(QKRangeList* list) {
  // Grows when one more add would fill the array, so count stays below capacity after every add,
  // and new slots are zeroed. With capacity 20, the array grows to 40 when count reaches 19.
  if (list->count + 1 < list->capacity) return;
  int32_t capacity = list->capacity + kGrowBy;
  auto* items = static_cast<QKRangeItem*>(QKrealloc(list->items, sizeof(QKRangeItem) * capacity));
  if (items == nullptr) QKRaise(genErrNoMemory);
  memset(items + list->capacity, 0, sizeof(QKRangeItem) * kGrowBy);
  list->items = items;
  list->capacity = capacity;
}

void insertAt(QKRangeList* list, int32_t index, int32_t offset, int32_t length) {
  reserveOne(list);
  memmove(list->items + index + 1, list->items + index, sizeof(QKRangeItem) * (list->count - index));
  list->items[index] = {offset, length};
  list->count++;
}

void removeAt(QKRangeList* list, int32_t index) {
  memmove(list->items + index, list->items + index + 1, sizeof(QKRangeItem) * (list->count - index - 1));
  // The vacated last slot is cleared, so unused slots stay zero.
  list->items[--list->count] = {0, 0};
}

// The first item that shares a byte with [offset, offset + length), or null.
const QKRangeItem* firstOverlap(const QKRangeList* list, int64_t offset, int64_t length) {
  // Items of zero length never overlap anything.
  for (int32_t i = 0; i < list->count; i++) {
    const QKRangeItem& item = list->items[i];
    if (item.length > 0 && item.offset < endOf(offset, length) && endOf(item.offset, item.length) > offset)
      return &item;
  }
  return nullptr;
}

// The first overlapping item splits the range into the part before it and the part after it, and
// each part is searched again. Example: [0, 100) with covered items [20, 30) and [60, 70) adds [0,
// 20), [30, 60) and [70, 100). At depth kUncoveredDepth the rest is added unchecked.
void addUncovered(const QKRangeList* covered, QKRangeList* list, int64_t offset, int64_t length, int depth) {
  if (length <= 0) return;
  const QKRangeItem* item = depth < kUncoveredDepth ? firstOverlap(covered, offset, length) : nullptr;
  if (item == nullptr) {
    QKRangeListAdd(list, static_cast<int32_t>(offset), static_cast<int32_t>(length));
    return;
  }
  // Read the item before adding: the lists may be one, and adding may move its items.
  int64_t itemStart = item->offset;
  int64_t itemEnd = endOf(item->offset, item->length);
  if (itemStart > offset) addUncovered(covered, list, offset, itemStart - offset, depth + 1);
  if (itemEnd < endOf(offset, length)) addUncovered(covered, list, itemEnd, endOf(offset, length) - itemEnd, depth + 1);
}

}  // namespace

QKRangeList* QKRangeListNew(void) {
  auto* list = static_cast<QKRangeList*>(QKcalloc(1, sizeof(QKRangeList)));
  if (list == nullptr) QKRaise(genErrNoMemory);
  list->items = static_cast<QKRangeItem*>(QKcalloc(kGrowBy, sizeof(QKRangeItem)));
  if (list->items == nullptr) {
    QKfree(list);
    QKRaise(genErrNoMemory);
  }
  list->capacity = kGrowBy;
  return list;
}

void QKRangeListFree(QKRangeList* list) {
  if (list == nullptr) return;
  QKfree(list->items);
  QKfree(list);
}

void QKRangeListClear(QKRangeList* list) {
  // Zeroes every slot up to capacity, not only the used ones.
  memset(list->items, 0, sizeof(QKRangeItem) * list->capacity);
  list->count = 0;
}

void QKRangeListAdd(QKRangeList* list, int32_t offset, int32_t length) {
  // Example: length 70,000 at offset 0 adds (0, 30000), (30000, 30000) and (60000, 10000).
  while (length > 0) {
    int32_t piece = length < kLargestPiece ? length : kLargestPiece;
    insertAt(list, list->count, offset, piece);
    offset += piece;
    length -= piece;
  }
}

QKBool QKRangeListAddArray(QKRangeList* list, const int32_t* ranges, int32_t count) {
  QK_TRY
    for (int32_t i = 0; i < count; i++) QKRangeListAdd(list, ranges[2 * i], ranges[2 * i + 1]);
  QK_CATCH
    return 0;
  QK_END_TRY
  return 1;
}

int32_t QKRangeListCount(const QKRangeList* list) { return list->count; }

const QKRangeItem* QKRangeListItems(const QKRangeList* list) { return list->items; }

QKBool QKRangeListGet(const QKRangeList* list, int32_t index, int32_t* outOffset, int32_t* outLength) {
  if (index < 0 || index >= list->count) return 0;
  if (outOffset) *outOffset = list->items[index].offset;
  if (outLength) *outLength = list->items[index].length;
  return 1;
}

void QKRangeListRemoveItem(QKRangeList* list, int32_t offset, int32_t length) {
  for (int32_t i = 0; i < list->count; i++) {
    if (list->items[i].offset == offset && list->items[i].length == length) {
      removeAt(list, i);
      return;
    }
  }
}

void QKRangeListSubtract(QKRangeList* list, int32_t offset, int32_t length) {
  if (length <= 0) return;
  const int64_t end = endOf(offset, length);
  for (int32_t i = 0; i < list->count;) {
    // Example: item (0, 100) minus range (40, 20) becomes (0, 40) and (60, 40) at the same index.
    // i steps past each part put back, so those parts are not examined again.
    QKRangeItem item = list->items[i];
    int64_t itemEnd = endOf(item.offset, item.length);
    if (item.offset >= end || itemEnd <= offset) {
      i++;
      continue;
    }
    removeAt(list, i);
    // The parts outside the range stay, in the item's place.
    if (item.offset < offset) insertAt(list, i++, item.offset, offset - item.offset);
    if (itemEnd > end) insertAt(list, i++, static_cast<int32_t>(end), static_cast<int32_t>(itemEnd - end));
  }
}

QKBool QKRangeListAddUncovered(const QKRangeList* covered, QKRangeList* list, int32_t offset, int32_t length) {
  QK_TRY
    addUncovered(covered, list, offset, length, 0);
  QK_CATCH
    return 0;
  QK_END_TRY
  return 1;
}

QKBool QKRangeListDifference(const QKRangeList* covered, const QKRangeList* ranges, QKRangeList* out) {
  QKRangeListClear(out);
  // Stops at the first failed add and returns false, leaving out partly filled.
  for (int32_t i = 0; i < ranges->count; i++)
    if (!QKRangeListAddUncovered(covered, out, ranges->items[i].offset, ranges->items[i].length)) return 0;
  return 1;
}
