/*
 * Hands out fixed-size items carved in order from the current region: first the optional initial
 * block, then chunks allocated on demand. Given-back items are reused through a free list before
 * any more carving. Chunks are linked through their first word so QKPoolDestroy can free them all
 * along with the initial block.
 */
#include "doclib/support/core/pool.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"

namespace {

// Items and chunks are linked through their first word, so items are whole link words.
constexpr int32_t kLink = sizeof(void*);
constexpr int32_t kChunkBytes = 2172;
constexpr int32_t kNoLimit = 0x7FFFFFFF;

void* NextChunk(QKPool* pool) {
  if (pool->chunkCount >= pool->chunkLimit) return nullptr;
  auto* chunk = static_cast<char*>(QKmalloc(size_t(pool->chunkSize)));
  if (chunk == nullptr) return nullptr;
  *reinterpret_cast<void**>(chunk) = pool->chunks;
  pool->chunks = chunk;
  ++pool->chunkCount;
  pool->next = chunk + kLink;
  pool->end = chunk + pool->chunkSize;
  return chunk;
}

}  // namespace

QKPool* QKPoolNew(int32_t itemSize, int32_t itemsPerChunk, int32_t itemLimit, int32_t initialItems,
                  int32_t reserveCount) {
  if (itemsPerChunk < -1 || itemLimit < -1 || initialItems < 0 || reserveCount < 0 || itemSize < 0 ||
      itemSize > kNoLimit - kLink)
    QKRaise(genErrBadParm);
  auto* pool = static_cast<QKPool*>(QKcalloc(1, sizeof(QKPool)));
  if (pool == nullptr) QKRaise(genErrNoMemory);
  // Rounds up to whole link words so a freed item can hold the free-list link; with 8-byte
  // pointers 20 becomes 24 and 3 becomes 8.
  pool->itemSize = itemSize <= kLink ? kLink : (itemSize + kLink - 1) / kLink * kLink;
  // For 24-byte items the default is 2172 / 24 = 90 per chunk, making chunkSize 90 × 24 + 8 =
  // 2168.
  pool->itemsPerChunk = itemsPerChunk > 0 ? itemsPerChunk : kChunkBytes / pool->itemSize;
  if (pool->itemsPerChunk < 1) pool->itemsPerChunk = 1;
  // Checked in 64 bits so the int32 chunk and initial-block sizes cannot overflow; the record is
  // freed before raising.
  if (int64_t(pool->itemsPerChunk) * pool->itemSize + kLink > kNoLimit ||
      int64_t(initialItems) * pool->itemSize + kLink > kNoLimit) {
    QKfree(pool);
    QKRaise(genErrBadParm);
  }
  pool->chunkSize = pool->itemsPerChunk * pool->itemSize + kLink;
  pool->chunkLimit = kNoLimit;
  if (itemLimit > 0) {
    int64_t rest = int64_t(itemLimit) - initialItems;
    // Only items beyond the initial block count, rounded up to whole chunks: itemLimit 100 with 10
    // initial and 90 per chunk gives 1 chunk, while itemLimit 10 with 10 initial gives 0.
    pool->chunkLimit = rest <= 0 ? 0 : int32_t((rest + pool->itemsPerChunk - 1) / pool->itemsPerChunk);
  }
  if (initialItems > 0) {
    auto* block = static_cast<char*>(QKmalloc(size_t(initialItems) * pool->itemSize + kLink));
    if (block == nullptr) {
      QKfree(pool);
      QKRaise(genErrNoMemory);
    }
    pool->initialBlock = block;
    pool->next = block + kLink;
    pool->end = pool->next + size_t(initialItems) * pool->itemSize;
  }
  return pool;
}

void* QKPoolAllocNoRaise(QKPool* pool) {
  if (pool->freeList != nullptr) {
    void* item = pool->freeList;
    pool->freeList = *static_cast<void**>(item);
    return item;
  }
  // A new chunk starts only when a whole item no longer fits; NextChunk returns null at the chunk
  // limit or when allocation fails.
  if (pool->end - pool->next < pool->itemSize && NextChunk(pool) == nullptr) return nullptr;
  void* item = pool->next;
  pool->next += pool->itemSize;
  return item;
}

void* QKPoolAlloc(QKPool* pool) {
  void* item = QKPoolAllocNoRaise(pool);
  if (item == nullptr) QKRaise(genErrNoMemory);
  return item;
}

void QKPoolFree(QKPool* pool, void* item) {
  *static_cast<void**>(item) = pool->freeList;
  pool->freeList = item;
}

void QKPoolDestroy(QKPool* pool) {
  if (pool == nullptr) return;
  for (void* chunk = pool->chunks; chunk != nullptr;) {
    void* next = *static_cast<void**>(chunk);
    QKfree(chunk);
    chunk = next;
  }
  QKfreeIfSet(pool->initialBlock);
  QKfree(pool);
}
