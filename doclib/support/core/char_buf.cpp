/*
 * Manages one caller-owned character buffer that Append fills one byte at a time and grows in
 * 255-byte steps, up to 65535 bytes. Init must run first, and Free releases the data.
 */
#include "doclib/support/core/char_buf.h"

#include "doclib/support/core/memory.h"

namespace {

constexpr uint32_t kStep = 255;
constexpr uint32_t kLargest = 65535;

}  // namespace

int16_t QKCharBufInit(QKCharBuf* buffer, uint16_t capacity) {
  if (capacity < 1) capacity = 1;
  buffer->length = 0;
  buffer->data = static_cast<char*>(QKcalloc(1, capacity));
  buffer->capacity = buffer->data != nullptr ? capacity : 0;
  return buffer->data != nullptr ? 0 : 1;
}

int16_t QKCharBufAppend(QKCharBuf* buffer, const char* text) {
  for (; *text != '\0'; ++text) {
    if (buffer->length >= buffer->capacity) {
      if (buffer->capacity >= kLargest) return 1;
      // Rounds up to the next multiple of 255: 1 becomes 255, 255 becomes 510, and 65280 becomes
      // 65535, the last step.
      uint32_t capacity = (buffer->capacity / kStep + 1) * kStep;
      char* data = static_cast<char*>(QKrealloc(buffer->data, capacity));
      if (data == nullptr) {
        QKCharBufFree(buffer);
        return 1;
      }
      buffer->data = data;
      buffer->capacity = uint16_t(capacity);
    }
    buffer->data[buffer->length++] = *text;
  }
  return 0;
}

void QKCharBufFree(QKCharBuf* buffer) {
  // A capacity of 0 marks a buffer with no data to free.
  if (buffer->capacity != 0) QKfree(buffer->data);
  buffer->data = nullptr;
  buffer->length = 0;
  buffer->capacity = 0;
}
