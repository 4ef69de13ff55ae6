#include "editor/foundation/objects/object_sort.h"

#include <utility>

#include "editor/foundation/objects/container.h"

void SortObjects(TObject** items, int count) {
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        // The first element is the pivot; the bounds checks keep an inconsistent Compare inside
        // the range.
        TObject* pivot = items[lo];
        int i = lo, j = hi + 1;
        for (;;) {
            do ++i;
            while (i <= hi && CompareObjects(items[i], pivot) < 0);
            do --j;
            while (j > lo && CompareObjects(items[j], pivot) > 0);
            if (i >= j) break;
            std::swap(items[i], items[j]);
        }
        std::swap(items[lo], items[j]);
        // The smaller side by recursion, the larger one by the loop: the stack stays shallow.
        if (j - lo < hi - j) {
            SortObjects(items + lo, j - lo);
            lo = j + 1;
        } else {
            SortObjects(items + j + 1, hi - j);
            hi = j - 1;
        }
    }
}

int BinarySearchObjects(const TObject* obj, TObject* const* items, int count) {
    if (!obj) return -1;
    int lo = 0, hi = count - 1;
    while (hi >= lo) {
        int mid = lo + (hi - lo) / 2;
        if (!items[mid]) return mid;
        int order = obj->Compare(items[mid]);
        if (order == 0) return mid;
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
