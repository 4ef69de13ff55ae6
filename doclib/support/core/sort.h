#pragma once
// Median-of-three quicksort of arrays of whole 32-bit words (element size 4, or 8 for pointers).
// The element size and procedure are held library-wide while it runs: a compare procedure must
// not start another QKSort.

#include <stdint.h>

typedef int16_t (*QKSortCompareProc)(const void* a, const void* b);

// An array already in order is left untouched.
void QKSort(void* base, int32_t count, int32_t elementSize, QKSortCompareProc compare);
