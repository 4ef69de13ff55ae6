/*
 * Keeps appended byte runs in a list of growable byte chunks and hands back 32-bit positions, with
 * the chunk's index in the high 16 bits and the offset in the low 16. The buffer itself is an
 * array of chunk pointers whose slot 0 holds null, so real chunks start at index 1 and every
 * position is at least 0x10000. Appends always go to the last chunk. A new chunk is added when a
 * fixed chunk size would be passed or, with no size, when growing the last chunk raises.
 */
#include "doclib/support/io/byte_buffer.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"

namespace {

QKArray* NewChunk(int32_t chunkSize) {
  return chunkSize > 0 ? QKArrayNewEx(1, chunkSize, 32) : QKArrayNewEx(1, 4, 4096);
}

QKArray* Chunk(const QKByteBuf* buffer, uint32_t index) { return *QKArrayElement<QKArray*>(buffer, index); }

// Destroys the new chunk if pushing its pointer raises, so it is not leaked.
QKArray* AddChunk(QKByteBuf* buffer) {
  QKArray* chunk = NewChunk(buffer->recordSize);
  QK_TRY
    QKArrayPushPtr(buffer, chunk);
  QK_CATCH
    QKArrayDestroy(chunk);
    QK_RERAISE();
  QK_END_TRY
  return chunk;
}

// Rounds the count up to a multiple of 4 and grows until `needed` more bytes fit below capacity.
char* Reserve(QKArray* chunk, int32_t needed, bool align) {
  if (needed < 0) QKRaise(genErrBadParm);
  uint32_t start = align ? (chunk->count + 3u) & ~3u : chunk->count;
  while (start + uint32_t(needed) >= chunk->capacity) QKArrayGrow(chunk);
  char* data = static_cast<char*>(chunk->data);
  // Example: count 5 with align gives start 8, and bytes 5 to 7 are zeroed. Count becomes 8, and
  // the caller writes at the returned slot and then adds its own length.
  memset(data + chunk->count, 0, start - chunk->count);
  chunk->count = uint16_t(start);
  return data + start;
}

int32_t Append(QKArray* chunk, const void* bytes, int32_t length, bool align) {
  char* slot = Reserve(chunk, length, align);
  if (bytes != nullptr)
    memcpy(slot, bytes, size_t(length));
  else
    memset(slot, 0, size_t(length));
  // Reserve already moved count to the aligned start, so this is where the bytes went.
  int32_t offset = chunk->count;
  chunk->count = uint16_t(chunk->count + length);
  return offset;
}

}  // namespace

QKByteBuf* QKByteBufNew(int32_t chunkSize) {
  // Volatile so that the value set inside the try is still seen in the catch.
  QKByteBuf* volatile made = nullptr;
  QK_TRY
    QKByteBuf* buffer = QKArrayNew(sizeof(QKArray*));
    made = buffer;
    buffer->recordSize = chunkSize > 0 ? chunkSize : 0;
    // The null in slot 0 keeps chunk index 0 out of every position; Compact and Destroy start at 1
    // to skip it.
    QKArrayPushPtr(buffer, nullptr);
    AddChunk(buffer);
  QK_CATCH
    QKByteBufDestroy(made);
    made = nullptr;
  QK_END_TRY
  return made;
}

int32_t QKByteChunkAppend(QKArray* chunk, const void* bytes, int32_t length) {
  return Append(chunk, bytes, length, true);
}

int32_t QKByteChunkAppendCounted(QKArray* chunk, const void* bytes, int32_t length) {
  if (length < 0 || length > 0xFFFF) QKRaise(genErrBadParm);
  char* slot = Reserve(chunk, length + 3, true);
  uint16_t counted = uint16_t(length);
  memcpy(slot, &counted, 2);
  if (bytes != nullptr)
    memcpy(slot + 2, bytes, size_t(length));
  else
    memset(slot + 2, 0, size_t(length));
  slot[2 + length] = 0;
  // Example: count 6 and length 5 put the length field at 8, the bytes at 10 to 14 and the zero at
  // 15. It returns 10, and count becomes 16.
  int32_t offset = chunk->count + 2;
  chunk->count = uint16_t(chunk->count + length + 3);
  return offset;
}

int32_t QKByteChunkAppend2(QKArray* chunk, const void* bytes) { return Append(chunk, bytes, 2, false); }
int32_t QKByteChunkAppend4(QKArray* chunk, const void* bytes) { return Append(chunk, bytes, 4, false); }
int32_t QKByteChunkAppend4Aligned(QKArray* chunk, const void* bytes) { return Append(chunk, bytes, 4, true); }

uint32_t QKByteBufAppend(QKByteBuf* buffer, const void* bytes, int32_t length) {
  if (length < 0) QKRaise(genErrBadParm);
  // The last slot is always a real chunk, because New adds one after the null.
  QKArray* volatile last = Chunk(buffer, buffer->count - 1u);
  volatile int32_t offset = 0;
  if (buffer->recordSize > 0) {
    // The extra 4 leaves room for the alignment padding, and the sum is taken in 64 bits so a
    // large length cannot wrap.
    if (int64_t(last->count) + length + 4 > buffer->recordSize) last = AddChunk(buffer);
    offset = QKByteChunkAppend(last, bytes, length);
  } else {
    // With no fixed size, the last chunk grows until growing raises. The bytes then go to a fresh
    // chunk, and a failure there propagates.
    QK_TRY
      offset = QKByteChunkAppend(last, bytes, length);
    QK_CATCH
      last = nullptr;
    QK_END_TRY
    if (last == nullptr) offset = QKByteChunkAppend(AddChunk(buffer), bytes, length);
  }
  // Example: offset 8 in chunk 1 gives 0x10008.
  return uint32_t(buffer->count - 1u) << 16 | uint32_t(offset);
}

void* QKByteBufGetPtr(const QKByteBuf* buffer, uint32_t position) {
  return static_cast<char*>(Chunk(buffer, position >> 16)->data) + (position & 0xFFFF);
}

void QKByteBufCompact(QKByteBuf* buffer) {
  for (uint16_t i = 1; i < buffer->count; ++i) QKArrayCompact(Chunk(buffer, i));
  QKArrayCompact(buffer);
}

void QKByteBufDestroy(QKByteBuf* buffer) {
  if (buffer == nullptr) return;
  for (uint16_t i = 1; i < buffer->count; ++i) QKArrayDestroy(Chunk(buffer, i));
  QKArrayDestroy(buffer);
}
