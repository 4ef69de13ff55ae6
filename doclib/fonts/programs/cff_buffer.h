#pragma once
// The font converter's growable buffers: elements of one size, the block allocated on first use
// and grown by a fixed step (raising genErrNoMemory when it cannot).

#include <cstdint>

struct CffBuffer {
  uint8_t* data;
  int32_t count;  // elements in use
  int32_t capacity;
  int32_t initialSize;
  int32_t growth;
  int32_t elementSize;
};

void CffBufferInit(CffBuffer* buffer, int32_t initialSize, int32_t growth, int32_t elementSize = 1);
void CffBufferFree(CffBuffer* buffer);
// Room for count more elements at the end; returns its address (valid until the next growth).
void* CffBufferExtend(CffBuffer* buffer, int32_t count);

template <class T>
T* CffBufferElement(const CffBuffer* buffer, int32_t index) {
  return reinterpret_cast<T*>(buffer->data) + index;
}

// Appends the compact-font dictionary encoding of the integer; returns the bytes written.
int32_t CffPutDictNumber(int32_t value, CffBuffer* buffer);
