#pragma once
// A caller-owned growable character buffer; its text is not zero-terminated.

#include <stdint.h>

struct QKCharBuf {
  char* data;
  uint16_t length;
  uint16_t capacity;
};

// 0 on success, 1 when the data cannot be had.
int16_t QKCharBufInit(QKCharBuf* buffer, uint16_t capacity);
// 0 when the whole text went in; 1 when it stopped at 65535 bytes or for want of memory (the
// buffer is then freed).
int16_t QKCharBufAppend(QKCharBuf* buffer, const char* text);
void QKCharBufFree(QKCharBuf* buffer);
