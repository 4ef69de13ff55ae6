/*
 * Growable arrays keep their elements in one heap block under 65536 bytes. Their records come from
 * a shared pool that exists only while some array is live. Growing and shrinking go in fixed steps
 * through QKArrayResize, which refuses oversized blocks. Record arrays are arrays of pointers to
 * copies of records: small records come from a per-array pool that is destroyed whole, and larger
 * ones are freed one by one.
 */
#include "doclib/support/core/array.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/pool.h"

namespace {

constexpr size_t kMaxBytes = 65536;
constexpr int32_t kPoolRecords = 200;
constexpr int32_t kLargestPooledRecord = 100;

QKPool* QKArrayPool;
int32_t gLiveArrays;

// The pool is made on first use; when it cannot give a record and no array is live, it is
// destroyed again, so a failure leaves no pool behind.
QKArray* NewRecord() {
  if (QKArrayPool == nullptr) QKArrayPool = QKPoolNew(sizeof(QKArray), 0, 0, kPoolRecords, 0);
  auto* array = static_cast<QKArray*>(QKPoolAllocNoRaise(QKArrayPool));
  if (array == nullptr) {
    if (gLiveArrays == 0) {
      QKPoolDestroy(QKArrayPool);
      QKArrayPool = nullptr;
    }
    QKRaise(genErrNoMemory);
  }
  memset(array, 0, sizeof *array);
  ++gLiveArrays;
  return array;
}

void ReturnRecord(QKArray* array) {
  QKPoolFree(QKArrayPool, array);
  // Returning the last live array takes the pool down.
  if (--gLiveArrays == 0) {
    QKPoolDestroy(QKArrayPool);
    QKArrayPool = nullptr;
  }
}

// Rounds up to a multiple of 4: 10 gives 12.
int32_t RoundedRecordSize(const QKRecArray* array) { return (array->recordSize + 3) / 4 * 4; }

}  // namespace

QKArray* QKArrayNewEx(uint16_t elementSize, int32_t initialCapacity, int32_t growth) {
  if (initialCapacity <= 0) initialCapacity = 4;
  if (growth <= 0) growth = 32;
  // The counts must fit the 16-bit fields.
  if (elementSize == 0 || initialCapacity > 0xFFFF || growth > 0xFFFF) QKRaise(genErrBadParm);
  QKArray* array = NewRecord();
  array->elementSize = elementSize;
  array->capacity = uint16_t(initialCapacity);
  array->growth = uint16_t(growth);
  size_t bytes = size_t(initialCapacity) * elementSize;
  // Example: element size 16 and capacity 4 need 64 bytes; element size 20000 needs 80000, so no
  // block is made, the record goes back and the call raises.
  array->data = bytes < kMaxBytes ? QKcalloc(1, bytes) : nullptr;
  if (array->data == nullptr) {
    ReturnRecord(array);
    QKRaise(0x40000000 | genErrNoMemory);
  }
  return array;
}

QKArray* QKArrayNew(uint16_t elementSize) { return QKArrayNewEx(elementSize, 0, 0); }

QKArray* QKArrayNewFlagged(uint16_t elementSize) {
  QKArray* array = QKArrayNewEx(elementSize, 0, 0);
  array->flag = 1;
  return array;
}

void QKArrayResize(QKArray* array, size_t bytes) {
  if (bytes >= kMaxBytes) QKRaise(0x40000000 | genErrNoMemory);
  array->data = QKreallocOrRaise(array->data, bytes);
}

void QKArrayGrow(QKArray* array) {
  size_t capacity = size_t(array->capacity) + array->growth;
  // Example: element size 4, capacity 4 and growth 32 give 36 elements, or 144 bytes.
  if (capacity * array->elementSize > kMaxBytes) QKRaise(genErrListOverflow);
  QKArrayResize(array, capacity * array->elementSize);
  array->capacity = uint16_t(capacity);
}

uint16_t QKArrayAppend(QKArray* array, const void* element) {
  if (array->count >= array->capacity) QKArrayGrow(array);
  char* slot = static_cast<char*>(array->data) + size_t(array->count) * array->elementSize;
  if (element != nullptr)
    memcpy(slot, element, array->elementSize);
  else
    memset(slot, 0, array->elementSize);
  // Returns the index from before the count moves.
  return array->count++;
}

uint16_t QKArrayPushPtr(QKArray* array, void* word) { return QKArrayAppend(array, &word); }

uint16_t QKArrayAppendCopyOfLast(QKArray* array) {
  uint16_t index = QKArrayAppend(array, nullptr);
  char* data = static_cast<char*>(array->data);
  // On an empty array the new element stays zeroed.
  if (index > 0) memcpy(data + size_t(index) * array->elementSize, data + size_t(index - 1) * array->elementSize,
                        array->elementSize);
  return index;
}

void QKArrayDelete(QKArray* array, uint16_t index) {
  --array->count;
  char* data = static_cast<char*>(array->data);
  if (index < array->count)
    memmove(data + size_t(index) * array->elementSize, data + size_t(index + 1) * array->elementSize,
            size_t(array->count - index) * array->elementSize);
  // Computed in int, so count + growth cannot wrap. Example: capacity 68, growth 32 and count 35
  // after the delete give 68 > 67, so capacity drops to 36.
  if (array->capacity > array->count + array->growth) {
    uint16_t capacity = uint16_t(array->capacity - array->growth);
    QKArrayResize(array, size_t(capacity) * array->elementSize);
    array->capacity = capacity;
  }
}

void QKArraySetCount(QKArray* array, int32_t count) {
  if (count < 0 || size_t(count) * array->elementSize > kMaxBytes) QKRaise(genErrListOverflow);
  // Sized to the count exactly, dropping spare room, but never below one element, so a count of 0
  // still keeps a block.
  uint16_t capacity = uint16_t(count > 1 ? count : 1);
  QKArrayResize(array, size_t(capacity) * array->elementSize);
  array->capacity = capacity;
  array->count = uint16_t(count);
}

void QKArrayCompact(QKArray* array) {
  if (array->capacity <= array->count) return;
  uint16_t capacity = array->count > 1 ? array->count : 1;
  QKArrayResize(array, size_t(capacity) * array->elementSize);
  array->capacity = capacity;
}

void QKArrayDestroy(QKArray* array) {
  if (array == nullptr) return;
  QKfreeIfSet(array->data);
  ReturnRecord(array);
}

QKRecArray* QKRecArrayNew(int32_t recordSize, int32_t blockBytes) {
  // The upper bound keeps the rounding in RoundedRecordSize from overflowing.
  if (recordSize <= 0 || recordSize > 0x7FFFFFF0) QKRaise(genErrBadParm);
  if (blockBytes <= 0) blockBytes = 1024;
  QKRecArray* array = QKArrayNew(sizeof(void*));
  array->recordSize = recordSize;
  // Example: 10-byte records round to 12, and 1024 / 12 gives 85 per block; a record larger than
  // the block gives 0, raised to 1.
  array->recordsPerBlock = blockBytes / RoundedRecordSize(array);
  if (array->recordsPerBlock < 1) array->recordsPerBlock = 1;
  return array;
}

uint16_t QKRecArrayAdd(QKRecArray* array, const void* record) {
  int32_t rounded = RoundedRecordSize(array);
  bool pooled = rounded <= kLargestPooledRecord;
  if (pooled && array->recordPool == nullptr)
    array->recordPool = QKPoolNew(rounded, array->recordsPerBlock, 0, 0, 0);
  // The copy is made before the push, so a failed push can free it and raise again without
  // leaking.
  void* copy = pooled ? QKPoolAlloc(array->recordPool) : QKmallocOrRaise(size_t(rounded));
  volatile uint16_t index = 0;
  QK_TRY
    index = QKArrayPushPtr(array, copy);
  QK_CATCH
    if (pooled)
      QKPoolFree(array->recordPool, copy);
    else
      QKfree(copy);
    QK_RERAISE();
  QK_END_TRY
  if (record != nullptr)
    memcpy(copy, record, size_t(array->recordSize));
  else
    memset(copy, 0, size_t(array->recordSize));
  return index;
}

void* QKRecArrayRecord(const QKRecArray* array, uint16_t index) { return *QKArrayElement<void*>(array, index); }

void QKRecArrayDelete(QKRecArray* array, uint16_t index) {
  void* record = QKRecArrayRecord(array, index);
  // Records go back to the pool when there is one; otherwise each was allocated on its own.
  if (array->recordPool != nullptr)
    QKPoolFree(array->recordPool, record);
  else
    QKfreeIfSet(record);
  QKArrayDelete(array, index);
}

void QKRecArrayDestroy(QKRecArray* array) {
  if (array == nullptr) return;
  if (array->recordPool != nullptr) {
    // Destroying the pool frees every pooled record at once.
    QKPoolDestroy(array->recordPool);
  } else {
    for (uint16_t i = 0; i < array->count; ++i) QKfreeIfSet(QKRecArrayRecord(array, i));
  }
  QKArrayDestroy(array);
}
