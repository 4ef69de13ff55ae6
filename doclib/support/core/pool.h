#pragma once
// Fixed-size item pools: the library's small records are carved from chunks, and given-back
// items are kept on a free list; chunks go back to the allocator only when the pool is destroyed.

#include <stddef.h>
#include <stdint.h>

struct QKPool {
  int32_t itemSize;        // rounded up to a multiple of the link word, at least one link word
  int32_t chunkSize;       // items per chunk × item size + the link word
  int32_t itemsPerChunk;
  int32_t chunkCount;
  int32_t chunkLimit;
  void* chunks;            // newest first, linked through their first word
  void* initialBlock;
  char* next;              // the region being carved
  char* end;
  void* freeList;          // items given back, linked through their first word
};

// itemsPerChunk 0 or -1: as many as fit in 2172 bytes; itemLimit 0 or -1: no limit.
QKPool* QKPoolNew(int32_t itemSize, int32_t itemsPerChunk, int32_t itemLimit, int32_t initialItems,
                  int32_t reserveCount);
void* QKPoolAlloc(QKPool* pool);
void* QKPoolAllocNoRaise(QKPool* pool);
void QKPoolFree(QKPool* pool, void* item);
void QKPoolDestroy(QKPool* pool);
