/*
 * Sorts arrays of fixed-size elements made of whole 32-bit words with an in-place quicksort.
 * QKSort checks the size and stores the element width and compare procedure in file-level
 * variables that At, Swap and Compare read. It skips arrays already in order and clears the
 * procedure when done.
 */
#include "doclib/support/core/sort.h"

#include "doclib/include/qk_exceptions.h"

namespace {

int32_t gWords;
QKSortCompareProc gCompare;

// The 64-bit product keeps index times width from overflowing 32 bits.
uint32_t* At(uint32_t* base, int32_t index) { return base + int64_t(index) * gWords; }

void Swap(uint32_t* a, uint32_t* b) {
  for (int32_t w = 0; w < gWords; ++w) {
    uint32_t kept = a[w];
    a[w] = b[w];
    b[w] = kept;
  }
}

int16_t Compare(uint32_t* base, int32_t a, int32_t b) { return gCompare(At(base, a), At(base, b)); }

void SortRange(uint32_t* base, int32_t first, int32_t last) {
  while (last - first + 1 > 2) {
    int32_t middle = first + (last - first + 1) / 2;
    // The median of first, middle and last goes into the first place as the pivot.
    int32_t median = first;
    // The middle element is the median when it lies between first and last: for 5, 3, 1 the middle
    // (3) is below first but not below last.
    if ((Compare(base, middle, first) < 0) != (Compare(base, middle, last) < 0))
      median = middle;
    else if ((Compare(base, last, first) < 0) != (Compare(base, last, middle) < 0))
      median = last;
    if (median != first) Swap(At(base, first), At(base, median));
    int32_t i = first + 1;
    int32_t j = last;
    // Hoare partition: i stops at an element not below the pivot, j at one not above it, and the
    // out-of-place pairs are swapped until the two cross.
    for (;;) {
      while (i < last && Compare(base, i, first) < 0) ++i;
      while (j > first && Compare(base, j, first) > 0) --j;
      if (i >= j) break;
      Swap(At(base, i++), At(base, j--));
    }
    // Puts the pivot at its final place j, between the two parts.
    if (j != first) Swap(At(base, first), At(base, j));
    // Recursing into the smaller part and looping over the larger keeps the recursion depth
    // logarithmic.
    if (j - first < last - j) {
      if (j - 1 > first) SortRange(base, first, j - 1);
      first = j + 1;
    } else {
      if (last > j + 1) SortRange(base, j + 1, last);
      last = j - 1;
    }
  }
  // Two elements left need at most one swap; zero or one need nothing.
  if (last - first == 1 && Compare(base, first, last) > 0) Swap(At(base, first), At(base, last));
}

}  // namespace

void QKSort(void* base, int32_t count, int32_t elementSize, QKSortCompareProc compare) {
  if (elementSize <= 0 || elementSize % 4 != 0) QKRaise(genErrBadParm);
  if (base == nullptr || count < 2) return;
  auto* words = static_cast<uint32_t*>(base);
  gWords = elementSize / 4;
  gCompare = compare;
  bool ordered = true;
  // One pass of count - 1 comparisons; an array already in order ends here with no swap.
  for (int32_t i = 1; i < count && ordered; ++i) ordered = Compare(words, i - 1, i) <= 0;
  if (!ordered) SortRange(words, 0, count - 1);
  gCompare = nullptr;
}
