/*
 * Tests the growable array, the record array, the segmented array, the byte buffer and the
 * byte-chunk appends, checking their capacity steps, their 64K limits and the indexes and
 * positions they return.
 */
#include "doclib/support/core/array.h"

#include <gtest/gtest.h>

#include "doclib/support/io/byte_buffer.h"
#include "doclib/support/core/seg_array.h"
#include "testing/raised_code.h"

namespace {

TEST(ArrayTest, GrowsAndShrinksByTheGrowthStep) {
  QKArray* array = QKArrayNew(4);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(QKArrayAppend(array, &i), i);
  // Four slots plus one growth step of 32, taken at the fifth append.
  EXPECT_EQ(array->capacity, 36);
  QKArrayDelete(array, 0);
  EXPECT_EQ(*QKArrayElement<int32_t>(array, 0), 1) << "later elements move down";
  EXPECT_EQ(array->capacity, 36);
  QKArrayDelete(array, 3);
  EXPECT_EQ(array->count, 3);
  EXPECT_EQ(array->capacity, 4) << "capacity 36 > 3 + 32";
  // The elements are 1, 2, 3 after both deletes, so the copy of 3 lands at index 3.
  EXPECT_EQ(QKArrayAppendCopyOfLast(array), 3);
  EXPECT_EQ(*QKArrayElement<int32_t>(array, 3), 3);
  QKArrayAppend(array, nullptr);
  // A null source appends a zeroed element.
  EXPECT_EQ(*QKArrayElement<int32_t>(array, 4), 0);
  QKArraySetCount(array, 0);
  EXPECT_EQ(array->capacity, 1);
  QKArrayDestroy(array);
  QKArrayDestroy(nullptr);
}

TEST(ArrayTest, DataStaysBelow64K) {
  QKArray* stepped = QKArrayNewEx(4, 1024, 64);
  QKArray* plain = QKArrayNew(4);
  int32_t appended = 0;  // read only after the raise, so memory is current
  QKErrorCode stepCode = CodeRaisedBy([&] {
    for (;; ++appended) QKArrayAppend(stepped, nullptr);
  });
  // 1024 slots plus steps of 64 reach 16320; the next step, to 16384 four-byte elements (65536
  // bytes), is refused with 0x40000002, the code whose text is "Out of memory.".
  EXPECT_EQ(stepCode, 0x40000002);
  EXPECT_EQ(appended, 16320);
  appended = 0;
  QKErrorCode plainCode = CodeRaisedBy([&] {
    for (;; ++appended) QKArrayAppend(plain, nullptr);
  });
  // The plain array's 16356 slots would step to 16388, past 16384, which raises genErrListOverflow
  // instead, as the two SetCount calls below show for 16385 and 16384.
  EXPECT_EQ(plainCode, genErrListOverflow);
  EXPECT_EQ(appended, 16356);
  EXPECT_EQ(CodeRaisedBy([&] { QKArraySetCount(plain, 16385); }), genErrListOverflow);
  EXPECT_EQ(CodeRaisedBy([&] { QKArraySetCount(plain, 16384); }), 0x40000002);
  QKArrayDestroy(stepped);
  QKArrayDestroy(plain);
}

TEST(RecArrayTest, PooledAndAllocatedRecords) {
  struct Small {
    int32_t a;
    char b;
  };
  for (int32_t size : {int32_t(sizeof(Small)), 5, 101, 400}) {
    QKRecArray* array = QKRecArrayNew(size, 0);
    char record[400];
    for (int i = 0; i < 50; ++i) {
      memset(record, i, sizeof record);
      EXPECT_EQ(QKRecArrayAdd(array, record), i);
    }
    QKRecArrayAdd(array, nullptr);
    // Records of up to 100 bytes come from a pool; larger ones are allocated one by one.
    EXPECT_EQ(array->recordPool != nullptr, size <= 100) << size;
    QKRecArrayDelete(array, 0);
    // After record 0 is deleted, the former record 1, filled with byte 1, comes first, and record
    // 49 is the zeroed one added from null.
    EXPECT_EQ(static_cast<char*>(QKRecArrayRecord(array, 0))[size - 1], 1);
    EXPECT_EQ(static_cast<char*>(QKRecArrayRecord(array, 49))[0], 0);
    QKRecArrayDestroy(array);
  }
  QKRecArrayDestroy(nullptr);
}

TEST(SegArrayTest, HoldsMoreThanOneArrayAndSetsFarIndexes) {
  QKSegArray* array = QKSegArrayNew(1);
  EXPECT_EQ(array->count, 1);
  EXPECT_EQ(array->capacity, 4);
  const int32_t total = 16356 * 5 + 7;  // past the four first segments
  for (uint32_t i = 0; i < uint32_t(total); ++i) QKSegArrayAppend(array, &i);
  EXPECT_EQ(QKSegArrayCount(array), total);
  // Five full segments of 16356 words plus 7 in a sixth; the outer array grew once, from 4 slots
  // to 36, for the fifth.
  EXPECT_EQ(array->count, 6);
  EXPECT_EQ(array->capacity, 36);
  // The first word of the second segment.
  EXPECT_EQ(*QKSegArrayGetPtr(array, 16356), 16356u);
  EXPECT_EQ(*QKSegArrayGetPtr(array, total - 1), uint32_t(total - 1));
  EXPECT_EQ(QKSegArrayGetPtr(array, total), nullptr);
  uint32_t word = 77;
  QKSegArraySet(array, total + 10, &word);
  EXPECT_EQ(QKSegArrayCount(array), total + 11);
  EXPECT_EQ(*QKSegArrayGetPtr(array, total + 10), 77u);
  EXPECT_EQ(*QKSegArrayGetPtr(array, total + 9), 0u);
  QKSegArrayDestroy(array);
}

TEST(ByteBufTest, PositionsAcrossChunks) {
  QKByteBuf* buffer = QKByteBufNew(100);
  char bytes[40];
  memset(bytes, 'x', sizeof bytes);
  EXPECT_EQ(QKByteBufAppend(buffer, bytes, 40), 0x10000u);
  EXPECT_EQ(QKByteBufAppend(buffer, bytes, 40), 0x10028u);
  // 80 bytes used plus 40 passes the size of 100 given to QKByteBufNew, so the third append opens
  // chunk 2 at offset 0; a position carries the chunk number in its high 16 bits.
  EXPECT_EQ(QKByteBufAppend(buffer, bytes, 40), 0x20000u);
  EXPECT_EQ(QKByteBufAppend(buffer, "hello", 6), 0x20028u);
  EXPECT_STREQ(static_cast<char*>(QKByteBufGetPtr(buffer, 0x20028)), "hello");
  // "hello" with its terminator ends at offset 0x2E, which is rounded up to 0x30.
  EXPECT_EQ(QKByteBufAppend(buffer, nullptr, 3), 0x20030u) << "aligned to 4";
  QKByteBufCompact(buffer);
  // Compaction leaves the text at the same position.
  EXPECT_STREQ(static_cast<char*>(QKByteBufGetPtr(buffer, 0x20028)), "hello");
  QKByteBufDestroy(buffer);

  QKByteBuf* unbounded = QKByteBufNew(0);
  static char big[40000];
  EXPECT_EQ(QKByteBufAppend(unbounded, big, 40000), 0x10000u);
  EXPECT_EQ(QKByteBufAppend(unbounded, big, 40000), 0x20000u) << "a chunk that cannot grow gives way to a new one";
  QKByteBufDestroy(unbounded);
}

TEST(ByteChunkTest, AlignedCountedAndSmallAppends) {
  QKArray* chunk = QKArrayNewEx(1, 4, 4096);
  EXPECT_EQ(QKByteChunkAppend2(chunk, "ab"), 0);
  // The two-byte and four-byte appends take the next offset as it is.
  EXPECT_EQ(QKByteChunkAppend4(chunk, "cdef"), 2);
  // Offset 6 is rounded up to 8.
  EXPECT_EQ(QKByteChunkAppend4Aligned(chunk, "ghij"), 8);
  // The 2-byte length goes at 12 and the text with its terminator at 14, which brings the count to
  // 19.
  EXPECT_EQ(QKByteChunkAppendCounted(chunk, "text", 4), 14);
  const char* data = static_cast<const char*>(chunk->data);
  uint16_t length;
  memcpy(&length, data + 12, 2);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(data + 14), "text");
  EXPECT_EQ(chunk->count, 19);
  // Starts at 20, not at the count of 19.
  EXPECT_EQ(QKByteChunkAppend(chunk, "12345678", 8), 20);
  EXPECT_EQ(std::string(data, 2), "ab");
  QKArrayDestroy(chunk);
}

}  // namespace
