#pragma once
// The library's allocation functions beyond the published ones: raising variants, the
// installed memory procedures and the small block helpers.

#include "doclib/include/qk_memory.h"

// As QKmalloc, QKrealloc and QKcalloc, but a null result raises genErrNoMemory (the bare 2).
void* QKmallocOrRaise(size_t size);
void* QKreallocOrRaise(void* block, size_t size);
void* QKcallocOrRaise(size_t count, size_t size);

void* QKmallocPlain(size_t size);
void* QKreallocPlain(void* block, size_t size);
void QKfreeIfSet(void* block);
void QKmemsetIfLength(void* block, int byte, size_t length);
void QKmemcpyIfLength(void* destination, const void* source, size_t length);
// Zeroes key material in a way the compiler keeps; the second also frees the block (null: nothing).
void QKWipe(void* block, size_t length);
void QKWipeAndFree(void* block, size_t length);

// Raises genErrBadParm when client procedures are already installed or a procedure is null.
void QKSetMemProcs(QKAllocProc allocate, QKReallocProc resize, QKFreeProc free,
                   QKAvailableProc available, void* clientData);
// Puts the built-in C-heap procedures back.
void QKResetMemProcs();
