#pragma once
// Segmented arrays of 32-bit words, for more elements than one array can hold: an array of
// segments, each a growable array of words.

#include "doclib/support/core/array.h"

typedef QKArray QKSegArray;

// Flags bit 0: the segments are made flagged.
QKSegArray* QKSegArrayNew(uint8_t flags);
void QKSegArrayAppend(QKSegArray* array, const uint32_t* word);
int32_t QKSegArrayCount(const QKSegArray* array);
// Null beyond the end.
uint32_t* QKSegArrayGetPtr(const QKSegArray* array, int32_t index);
// The word at the index; 0 beyond the end or without an array.
inline uint32_t QKSegArrayGetWord(const QKSegArray* array, int32_t index) {
  const uint32_t* p = array ? QKSegArrayGetPtr(array, index) : nullptr;
  return p ? *p : 0;
}
// Appends zero words up to the index first.
void QKSegArraySet(QKSegArray* array, int32_t index, const uint32_t* word);
void QKSegArrayDestroy(QKSegArray* array);

QKArray* QKSegArrayNewSegment(uint8_t flags);
void QKSegArrayFreeSegment(QKArray* segment);
void QKSegArrayAppendToSegment(QKArray* segment, const uint32_t* word);
