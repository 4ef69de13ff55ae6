#pragma once
// Growable arrays of fixed-size elements with 16-bit counts, and record arrays built on them.
// An array's data never reaches 65536 bytes. Elements are reached directly through `data`.

#include <stddef.h>
#include <stdint.h>

struct QKPool;

struct QKArray {
  uint16_t elementSize;
  uint16_t count;
  uint16_t capacity;
  uint16_t growth;
  void* data;
  uint8_t flag;          // set by QKArrayNewFlagged; nothing depends on it
  uint8_t segmentFlags;  // a segmented array's creation flags
  int32_t recordSize;    // record arrays: bytes per record; byte buffers: the chunk size
  int32_t recordsPerBlock;
  QKPool* recordPool;    // record arrays of small records
};

// A record array is a QKArray of record pointers.
typedef QKArray QKRecArray;

QKArray* QKArrayNew(uint16_t elementSize);
QKArray* QKArrayNewFlagged(uint16_t elementSize);
// A capacity or growth of 0 or less means 4 and 32.
QKArray* QKArrayNewEx(uint16_t elementSize, int32_t initialCapacity, int32_t growth);
// Copies the element in, or zeroes the new element for null; returns its index.
uint16_t QKArrayAppend(QKArray* array, const void* element);
// For arrays of pointer-sized elements.
uint16_t QKArrayPushPtr(QKArray* array, void* word);
uint16_t QKArrayAppendCopyOfLast(QKArray* array);
// Later elements move down; the data shrinks one growth step when more than a step is spare.
void QKArrayDelete(QKArray* array, uint16_t index);
// New elements are not initialised.
void QKArraySetCount(QKArray* array, int32_t count);
void QKArrayCompact(QKArray* array);
void QKArrayDestroy(QKArray* array);
void QKArrayGrow(QKArray* array);
void QKArrayResize(QKArray* array, size_t bytes);

template <class T>
T* QKArrayElement(const QKArray* array, uint32_t index) {
  return static_cast<T*>(array->data) + index;
}

// Block bytes of 0 or less mean 1024; records of at most 100 bytes come from a pool.
QKRecArray* QKRecArrayNew(int32_t recordSize, int32_t blockBytes);
uint16_t QKRecArrayAdd(QKRecArray* array, const void* record);
void QKRecArrayDelete(QKRecArray* array, uint16_t index);
void QKRecArrayDestroy(QKRecArray* array);
void* QKRecArrayRecord(const QKRecArray* array, uint16_t index);
