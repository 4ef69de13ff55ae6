/*
 * Stores 32-bit words across several growable segments held in an outer array of segment pointers,
 * so that no single block passes 64K bytes. Every slot below the outer capacity holds a segment
 * made in advance by FillSlots, while the outer count says how many are in use, at least one.
 * QKSegArrayAppend fills the last used segment and moves to the next slot once that one is full.
 * Lookups walk the used segments, subtracting each count, and QKSegArrayDestroy relies on the
 * pre-made slots to free every segment.
 */
#include "doclib/support/core/seg_array.h"

#include "doclib/include/qk_exceptions.h"

namespace {

constexpr int32_t kInitialSegments = 4;
constexpr size_t kMaxBytes = 65536;

QKArray* Segment(const QKSegArray* array, uint32_t index) { return *QKArrayElement<QKArray*>(array, index); }

// Full only when no room is left and one more growth step would pass 64K bytes: with 4-byte words,
// capacity 4 and step 32, a segment reaches 16356 words (65424 bytes), and the step to 16388 would
// need 65552.
bool SegmentFull(const QKArray* segment) {
  return segment->count == segment->capacity &&
         (size_t(segment->capacity) + segment->growth) * segment->elementSize > kMaxBytes;
}

// Creates a segment for every allocated slot from `from` on; undoes them all on failure.
void FillSlots(QKSegArray* array, uint16_t from) {
  // Volatile so that the count written inside QK_TRY is still right in QK_CATCH after the longjmp.
  volatile uint16_t made = from;
  QK_TRY
    while (made < array->capacity) {
      *QKArrayElement<QKArray*>(array, made) = QKSegArrayNewSegment(array->segmentFlags);
      made = uint16_t(made + 1);
    }
  QK_CATCH
    for (uint16_t i = from; i < made; ++i) QKSegArrayFreeSegment(Segment(array, i));
    QK_RERAISE();
  QK_END_TRY
}

}  // namespace

QKArray* QKSegArrayNewSegment(uint8_t flags) {
  QKArray* segment = QKArrayNewEx(sizeof(uint32_t), 4, 32);
  segment->flag = flags & 1;
  return segment;
}

void QKSegArrayFreeSegment(QKArray* segment) { QKArrayDestroy(segment); }

void QKSegArrayAppendToSegment(QKArray* segment, const uint32_t* word) { QKArrayAppend(segment, word); }

QKSegArray* QKSegArrayNew(uint8_t flags) {
  QKSegArray* array = QKArrayNewEx(sizeof(QKArray*), kInitialSegments, 32);
  array->flag = flags & 1;
  array->segmentFlags = flags;
  QK_TRY
    FillSlots(array, 0);
  QK_CATCH
    QKArrayDestroy(array);
    QK_RERAISE();
  QK_END_TRY
  array->count = 1;
  return array;
}

void QKSegArrayAppend(QKSegArray* array, const uint32_t* word) {
  // Relies on the count being at least 1, as QKSegArrayNew sets it.
  QKArray* last = Segment(array, array->count - 1u);
  if (SegmentFull(last)) {
    if (array->count == array->capacity) {
      uint16_t oldCapacity = array->capacity;
      QKArrayGrow(array);
      // Restoring the capacity on failure keeps QKSegArrayDestroy, which frees every slot below
      // capacity, away from the slots FillSlots left empty or undid.
      QK_TRY
        FillSlots(array, oldCapacity);
      QK_CATCH
        array->capacity = oldCapacity;  // the data stays larger; the slots beyond are unused
        QK_RERAISE();
      QK_END_TRY
    }
    // The next slot already holds an empty segment, so the word goes there.
    last = Segment(array, array->count++);
  }
  QKSegArrayAppendToSegment(last, word);
}

int32_t QKSegArrayCount(const QKSegArray* array) {
  int32_t total = 0;
  for (uint16_t i = 0; i < array->count; ++i) total += Segment(array, i)->count;
  return total;
}

// Example: with a full first segment of 16356 words, index 16356 is not below that count, drops to
// 0, and gives the second segment's first word.
uint32_t* QKSegArrayGetPtr(const QKSegArray* array, int32_t index) {
  if (index < 0) return nullptr;
  for (uint16_t i = 0; i < array->count; ++i) {
    QKArray* segment = Segment(array, i);
    if (index < segment->count) return QKArrayElement<uint32_t>(segment, uint32_t(index));
    index -= segment->count;
  }
  return nullptr;
}

void QKSegArraySet(QKSegArray* array, int32_t index, const uint32_t* word) {
  if (index < 0) QKRaise(genErrBadParm);
  const uint32_t zero = 0;
  // Counts once, then appends zeros until the count passes the index: with 10 words and index 12,
  // zeros go to 10, 11 and 12, and then 12 is overwritten.
  for (int32_t total = QKSegArrayCount(array); total <= index; ++total) QKSegArrayAppend(array, &zero);
  *QKSegArrayGetPtr(array, index) = *word;
}

void QKSegArrayDestroy(QKSegArray* array) {
  if (array == nullptr) return;
  // Runs up to capacity, not count, since the unused slots also hold segments.
  for (uint16_t i = 0; i < array->capacity; ++i) QKSegArrayFreeSegment(Segment(array, i));
  QKArrayDestroy(array);
}
