/*
 * Keeps a growable array of heap-allocated line marks plus a list of element placements, and hands
 * out one shared instance at a time. A request made while the shared cache is out gets a new
 * private cache. Marks are made on first request and deleted with the cache.
 */
#include "editor/editing/layout/line_mark_cache.h"

#include <cstddef>

namespace {

TLineMarkCache* gShared = nullptr;
bool gSharedInUse = false;

// Deletes the shared cache when the program ends.
struct TSharedCacheReaper {
    ~TSharedCacheReaper() { DeleteSharedLineMarkCache(); }
} gReaper;

}  // namespace

TLineMarkCache::TLineMarkCache() : fMarks(32, nullptr) {}

TLineMarkCache::~TLineMarkCache() {
    for (TFormattedLine* mark : fMarks)
        delete mark;
}

TFormattedLine* TLineMarkCache::GetMark(long index) {
    if (index < 0)
        index = 0;
    while (index >= long(fMarks.size())) {
        const size_t capacity = fMarks.size();
        // Below 512 slots the array doubles, and from then on it grows by half: 256 becomes 512,
        // and 512 becomes 768.
        fMarks.resize(capacity < 512 ? 2 * capacity : capacity + capacity / 2, nullptr);
    }
    if (!fMarks[index])
        fMarks[index] = new TFormattedLine;
    if (index >= fMarkCount)
        fMarkCount = index + 1;
    return fMarks[index];
}

void TLineMarkCache::AddPlacement(TElementMark* mark, int32_t x, int32_t verticalOffset) {
    if (fPlacementCount >= long(fPlacements.size()))
        fPlacements.resize((fPlacementCount / 8 + 1) * 8);
    fPlacements[fPlacementCount++] = TPlacement{mark, x, verticalOffset};
}

TLineMarkCache* AcquireLineMarkCache() {
    if (gSharedInUse)
        return new TLineMarkCache;
    if (!gShared)
        gShared = new TLineMarkCache;
    gShared->ClearPlacements();
    gSharedInUse = true;
    return gShared;
}

void ReleaseLineMarkCache(TLineMarkCache* cache) {
    if (cache != gShared) {
        delete cache;
        return;
    }
    gSharedInUse = false;
    // An oversized shared cache is deleted here, so the next acquire starts a fresh one with no
    // marks.
    if (gShared->GetCapacity() > 1024 || gShared->GetPlacementCapacity() > 128) {
        delete gShared;
        gShared = nullptr;
    }
}

TLineMarkCache* PeekSharedLineMarkCache() { return gShared; }

void DeleteSharedLineMarkCache() {
    delete gShared;
    gShared = nullptr;
    gSharedInUse = false;
}
