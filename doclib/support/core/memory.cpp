#include "doclib/support/core/memory.h"

#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysinfo.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/pool.h"

namespace {

// Bytes freed since the heap was last trimmed. A trim walks the whole heap, so it comes after a
// fixed amount freed, not after a number of frees: many small frees of a large heap would make
// every one of them cost the heap's size.
size_t gFreedSinceTrim;
constexpr size_t kTrimAfter = size_t(8) << 20;

void* BuiltInAllocate(void*, size_t size) { return malloc(size); }

void* BuiltInResize(void*, void* block, size_t size) {
  if (block == nullptr) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  return realloc(block, size);
}

void BuiltInFree(void*, void* block) {
  if (block == nullptr) return;
  gFreedSinceTrim += malloc_usable_size(block);
  free(block);
  // Give unused heap back to the system now and then, not on every free.
  if (gFreedSinceTrim >= kTrimAfter) {
    gFreedSinceTrim = 0;
    malloc_trim(0);
  }
}

size_t BuiltInAvailable(void*) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return 0;
  return (size_t(info.freeram) + size_t(info.freeswap)) * info.mem_unit;
}

struct MemoryState {
  QKAllocProc allocate = BuiltInAllocate;
  QKReallocProc resize = BuiltInResize;
  QKFreeProc free = BuiltInFree;
  QKAvailableProc available = BuiltInAvailable;
  void* clientData = nullptr;
  QKBool installed = 0;
};
MemoryState gMemory;

struct PurgeEntry {
  PurgeEntry* next;
  QKPurgeProc proc;  // null once unregistered during a purge
  void* clientData;
  uint32_t priority;
};
PurgeEntry* gPurgeList;
QKPool* gPurgePool;
int32_t gPurgeCount;
QKBool gPurging;          // set for the whole walk: a purge procedure cannot start another
bool gPurgeSweepPending;  // entries were unregistered during the walk

void FreePurgeEntry(PurgeEntry* entry) {
  QKPoolFree(gPurgePool, entry);
  if (--gPurgeCount == 0) {
    QKPoolDestroy(gPurgePool);
    gPurgePool = nullptr;
  }
}

// Frees the entries that were only marked while the walk ran.
void SweepPurgeList() {
  for (PurgeEntry** link = &gPurgeList; *link != nullptr;) {
    PurgeEntry* entry = *link;
    if (entry->proc != nullptr) {
      link = &entry->next;
      continue;
    }
    *link = entry->next;
    FreePurgeEntry(entry);
  }
  gPurgeSweepPending = false;
}

}  // namespace

void* QKmalloc(size_t size) {
  void* block = gMemory.allocate(gMemory.clientData, size);
  if (block == nullptr && QKPurge(0)) block = gMemory.allocate(gMemory.clientData, size);
  return block;
}

void* QKrealloc(void* block, size_t size) {
  void* result = gMemory.resize(gMemory.clientData, block, size);
  if (result == nullptr && size != 0 && QKPurge(0))
    result = gMemory.resize(gMemory.clientData, block, size);
  return result;
}

void* QKcalloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = QKmalloc(count * size);
  if (block != nullptr) memset(block, 0, count * size);
  return block;
}

void QKfree(void* block) { gMemory.free(gMemory.clientData, block); }

size_t QKMemAvailable() { return gMemory.available(gMemory.clientData); }

void* QKmallocOrRaise(size_t size) {
  void* block = QKmalloc(size);
  if (block == nullptr) QKRaise(genErrNoMemory);
  return block;
}

void* QKreallocOrRaise(void* block, size_t size) {
  void* result = QKrealloc(block, size);
  if (result == nullptr && size != 0) QKRaise(genErrNoMemory);
  return result;
}

void* QKcallocOrRaise(size_t count, size_t size) {
  void* block = QKcalloc(count, size);
  if (block == nullptr) QKRaise(genErrNoMemory);
  return block;
}

void* QKmallocPlain(size_t size) { return QKmalloc(size); }

void* QKreallocPlain(void* block, size_t size) { return QKrealloc(block, size); }

void QKfreeIfSet(void* block) {
  if (block != nullptr) QKfree(block);
}

void QKmemsetIfLength(void* block, int byte, size_t length) {
  if (length != 0) memset(block, byte, length);
}

void QKmemcpyIfLength(void* destination, const void* source, size_t length) {
  if (length != 0) memmove(destination, source, length);
}

void QKWipe(void* block, size_t length) {
  if (block != nullptr && length != 0) explicit_bzero(block, length);
}

void QKWipeAndFree(void* block, size_t length) {
  if (block == nullptr) return;
  QKWipe(block, length);
  QKfree(block);
}

void QKSetMemProcs(QKAllocProc allocate, QKReallocProc resize, QKFreeProc free,
                   QKAvailableProc available, void* clientData) {
  // Every allocation, free and query goes through these, so a record with an empty slot is
  // refused rather than called through a null pointer later.
  if (gMemory.installed || allocate == nullptr || resize == nullptr || free == nullptr || available == nullptr)
    QKRaise(genErrBadParm);
  gMemory = {allocate, resize, free, available, clientData, 1};
}

void QKResetMemProcs() { gMemory = MemoryState{}; }

void QKRegisterPurgeProc(QKPurgeProc proc, void* clientData, uint32_t priority) {
  if (gPurgePool == nullptr) gPurgePool = QKPoolNew(sizeof(PurgeEntry), 0, 0, 0, 0);
  auto* entry = static_cast<PurgeEntry*>(QKPoolAllocNoRaise(gPurgePool));
  if (entry == nullptr) {
    if (gPurgeCount == 0) {
      QKPoolDestroy(gPurgePool);
      gPurgePool = nullptr;
    }
    QKRaise(genErrNoMemory);
  }
  entry->proc = proc;
  entry->clientData = clientData;
  entry->priority = priority;
  PurgeEntry** link = &gPurgeList;
  while (*link != nullptr && (*link)->priority >= priority) link = &(*link)->next;
  entry->next = *link;
  *link = entry;
  ++gPurgeCount;
}

// During a purge the entry is only marked, so the walk never steps onto a freed entry.
void QKUnregisterPurgeProc(QKPurgeProc proc, void* clientData) {
  if (proc == nullptr) return;
  for (PurgeEntry** link = &gPurgeList; *link != nullptr; link = &(*link)->next) {
    PurgeEntry* entry = *link;
    if (entry->proc != proc || entry->clientData != clientData) continue;
    if (gPurging) {
      entry->proc = nullptr;
      gPurgeSweepPending = true;
    } else {
      *link = entry->next;
      FreePurgeEntry(entry);
    }
    return;
  }
}

// A purge procedure runs under its own frame: its errors are swallowed.
static QKBool CallPurgeProc(QKPurgeProc proc, int32_t amount, void* clientData) {
  volatile QKBool freed = 0;
  QK_TRY
    freed = proc(amount, clientData);
  QK_CATCH
    freed = 0;
  QK_END_TRY
  return freed;
}

QKBool QKPurge(int32_t amount) {
  if (gPurging) return 0;
  gPurging = 1;
  QKBool freed = 0;
  PurgeEntry* next = nullptr;
  for (PurgeEntry* entry = gPurgeList; entry != nullptr && !freed; entry = next) {
    next = entry->next;  // taken before the call
    if (entry->proc != nullptr) freed = CallPurgeProc(entry->proc, amount, entry->clientData);
  }
  gPurging = 0;
  if (gPurgeSweepPending) SweepPurgeList();
  return freed != 0;
}
