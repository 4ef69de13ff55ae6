/*
 * Growable arrays of fixed-size elements. CffBufferInit only records the sizes. CffBufferExtend
 * allocates on first use, grows in whole growth steps, and returns the address of the new room at
 * the old end. CffBufferFree releases the block and zeroes the counts, so the buffer can be
 * extended again afterwards. CffPutDictNumber appends an integer in the compact-font dictionary
 * number encoding, using Extend to get the room.
 */
#include "doclib/fonts/programs/cff_buffer.h"

#include <algorithm>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"

// Every size is clamped to at least 1, so the growth loop in CffBufferExtend always advances.
void CffBufferInit(CffBuffer* buffer, int32_t initialSize, int32_t growth, int32_t elementSize) {
  *buffer = CffBuffer{nullptr, 0, 0, std::max(initialSize, 1), std::max(growth, 1), std::max(elementSize, 1)};
}

void CffBufferFree(CffBuffer* buffer) {
  if (buffer->data != nullptr) QKfree(buffer->data);
  buffer->data = nullptr;
  buffer->count = buffer->capacity = 0;
}

void* CffBufferExtend(CffBuffer* buffer, int32_t count) {
  if (count < 0 || count > INT32_MAX - buffer->count) QKRaise(genErrBadParm);
  int32_t needed = buffer->count + count;
  if (needed > buffer->capacity) {
    // Example: from empty, with initial size 250 and growth 50, needing 320 elements gives 250,
    // then 300, then 350.
    int64_t capacity = buffer->capacity == 0 ? buffer->initialSize : buffer->capacity;
    while (capacity < needed) capacity += buffer->growth;
    if (capacity * buffer->elementSize > INT32_MAX) QKRaise(genErrNoMemory);
    buffer->data = static_cast<uint8_t*>(QKreallocOrRaise(buffer->data, static_cast<size_t>(capacity * buffer->elementSize)));
    buffer->capacity = static_cast<int32_t>(capacity);
  }
  // The realloc above may move the data, so any address returned earlier is stale after growth.
  uint8_t* room = buffer->data + static_cast<int64_t>(buffer->count) * buffer->elementSize;
  buffer->count = needed;
  return room;
}

int32_t CffPutDictNumber(int32_t value, CffBuffer* buffer) {
  uint8_t bytes[5];
  int32_t length;
  if (value >= -107 && value <= 107) {
    bytes[0] = static_cast<uint8_t>(value + 139);
    length = 1;
  } else if (value >= 108 && value <= 1131) {
    // Example: 500 becomes 392, giving 392 / 256 + 247 = 248 and 392 % 256 = 136.
    bytes[0] = static_cast<uint8_t>((value - 108) / 256 + 247);
    bytes[1] = static_cast<uint8_t>((value - 108) % 256);
    length = 2;
  } else if (value >= -1131 && value <= -108) {
    bytes[0] = static_cast<uint8_t>((-value - 108) / 256 + 251);
    bytes[1] = static_cast<uint8_t>((-value - 108) % 256);
    length = 2;
  } else if (value >= -32768 && value <= 32767) {
    bytes[0] = 28;
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value);
    length = 3;
  } else {
    bytes[0] = 29;
    for (int32_t i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * i));
    length = 5;
  }
  std::copy(bytes, bytes + length, static_cast<uint8_t*>(CffBufferExtend(buffer, length)));
  return length;
}
