#pragma once
// Sorting and binary search over a block of TObject pointers, by the elements' Compare. A NULL
// element compares as equal to anything.

class TObject;

// In-place quicksort by CompareObjects, not stable.
void SortObjects(TObject** items, int count);
// The index of an element that obj compares equal to (or of a NULL element met on the way);
// -1 when none or when obj is NULL.
int BinarySearchObjects(const TObject* obj, TObject* const* items, int count);
