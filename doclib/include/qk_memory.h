#pragma once
/* Library memory: every block the library hands out or takes over comes from here. When an
   allocation fails, the registered purge procedures are asked, in descending priority, to
   give memory back, and the allocation is tried once more. */

#include "qk_types.h"

typedef void* (*QKAllocProc)(void* clientData, size_t size);
/* Returns the (possibly moved) block, or null leaving the old block valid. */
typedef void* (*QKReallocProc)(void* clientData, void* block, size_t size);
typedef void (*QKFreeProc)(void* clientData, void* block);
/* The number of bytes the procedures could still provide. */
typedef size_t (*QKAvailableProc)(void* clientData);

/* Memory procedures a client installs through the start-up record. */
typedef struct QKMemProcs {
  QKAllocProc allocate;
  QKReallocProc resize;
  QKFreeProc free;
  QKAvailableProc available;
  void* clientData;
} QKMemProcs;

/* Gives memory back; amount is the number of bytes wanted, 0 meaning whatever can be freed.
   Returns true when it freed something. Runs under a frame of its own: a raise counts as false. */
typedef QKBool (*QKPurgeProc)(int32_t amount, void* clientData);

DORRICK_API void* QKmalloc(size_t size);
DORRICK_API void* QKrealloc(void* block, size_t size);
DORRICK_API void* QKcalloc(size_t count, size_t size);
DORRICK_API void QKfree(void* block);
DORRICK_API size_t QKMemAvailable(void);

/* Entries of higher priority are asked first; equal priorities in registration order. */
DORRICK_API void QKRegisterPurgeProc(QKPurgeProc proc, void* clientData, uint32_t priority);
DORRICK_API void QKUnregisterPurgeProc(QKPurgeProc proc, void* clientData);
DORRICK_API QKBool QKPurge(int32_t amount);
