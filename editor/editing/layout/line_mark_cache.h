#pragma once
// TLineMarkCache, the array of line marks a formatting run fills: one shared instance is reused
// from run to run so that typing allocates no mark per line; a run started inside another gets
// a private one.

#include <cstdint>
#include <vector>

#include "editor/editing/layout/line_mark.h"

class TElementMark;

class TLineMarkCache {
public:
    TLineMarkCache();
    ~TLineMarkCache();
    TLineMarkCache(const TLineMarkCache&) = delete;
    TLineMarkCache& operator=(const TLineMarkCache&) = delete;

    // The mark at the index, made when the index is past the marks made so far (indices are
    // asked in ascending order). The cache keeps it.
    TFormattedLine* GetMark(long index);
    // An embedded element met on the current line, at x and raised by the vertical offset.
    void AddPlacement(TElementMark* mark, int32_t x, int32_t verticalOffset);
    void ClearPlacements() { fPlacementCount = 0; }
    long CountPlacements() const { return fPlacementCount; }
    long GetCapacity() const { return long(fMarks.size()); }
    long GetPlacementCapacity() const { return long(fPlacements.size()); }
    long CountMarks() const { return fMarkCount; }

    struct TPlacement {
        TElementMark* mark;
        int32_t x;
        int32_t verticalOffset;
    };
    const TPlacement& PlacementAt(long index) const { return fPlacements[index]; }

private:
    std::vector<TFormattedLine*> fMarks;
    long fMarkCount = 0;
    std::vector<TPlacement> fPlacements;
    long fPlacementCount = 0;
};

// The shared cache when it is free (made on first use, placements emptied, marks kept), else a
// new private one.
TLineMarkCache* AcquireLineMarkCache();
// A private cache is deleted; the shared one is freed, and deleted when it grew above 1024 mark
// slots or 128 placement slots.
void ReleaseLineMarkCache(TLineMarkCache* cache);
// The shared instance, or null while none exists (for tests).
TLineMarkCache* PeekSharedLineMarkCache();
// At exit.
void DeleteSharedLineMarkCache();
