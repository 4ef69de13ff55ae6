#pragma once
// Global memory blocks, the form clipboard and drag data travel in. A block is a heap buffer of
// fixed size behind a handle; locking gives its address (the buffer never moves), and a freed
// or unknown handle answers null and size 0 instead of touching freed memory.

#include <cstddef>

#include "platform/win32/types.h"

struct HGLOBAL__;
typedef HGLOBAL__* HGLOBAL;

// Flags of GlobalAlloc; every block is movable in name only, GMEM_ZEROINIT zero-fills it.
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

// A new block of the size (zero-filled whatever the flags); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// A new block holding a copy of the bytes; null when it cannot be had.
HGLOBAL GlobalAllocCopy(const void* bytes, size_t count);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null on success, the handle again when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
