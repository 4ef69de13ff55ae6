/*
 * Keeps the pushed bytes of every progressive file in one shared cache file, created in the
 * temporary folder when the first map is made. Each file has a map: a list of segments covering
 * positions from 0, alternating between missing runs and present runs, and each present run holds
 * its bytes in extents of the cache file. The cache file is a list of extents in file order, each
 * free or owned by a segment. When no free extent fits, the cache grows in steps up to a limit and
 * then gives up the oldest stored bytes of any file, which count as missing again. checkMap
 * verifies each map on entry to every public store and lookup.
 */
#include "doclib/support/io/received_data.h"

#include "doclib/support/core/clock.h"
#include "doclib/support/core/dlist.h"
#include "doclib/support/io/file_system.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

struct QKFileSegment;

// One contiguous piece of the cache file; its first byte is its offset there.
struct QKCacheExtent {
  // Extents lie in list order along the cache file, and freeing one joins it with its free
  // neighbours.
  QKDList link;
  uint32_t first;
  uint32_t length;
  QKFileSegment* owner;  // null when free
  uint32_t stamp;        // tick count when the bytes were stored
};

struct QKExtentLink {
  // A segment owns one of these per extent, in file order, so a present run can span several
  // extents.
  QKDList link;
  QKCacheExtent* extent;
};

// A run of a file's byte positions in one state; a present one's bytes lie, in order, in the
// extents of its links.
struct QKFileSegment {
  // first and length are positions in the file the segment belongs to, not in the cache.
  QKDList link;
  uint32_t first;
  uint32_t length;
  int16_t missing;
  int16_t final;  // the push that filled it reached the end of the file
  QKDList links;
};

struct QKFileDataMap {
  // link chains the map into gCache.maps, which is how giveUp finds a map from its segment.
  QKDList link;
  QKDList segments;
  QKFileDataHolder* holder;
};

namespace {

// The cache grows by 2,048,000 bytes at a time, up to 4,196,000 in all. From a first capacity of
// 2,048,000 it can grow only once (to 4,096,000), since a second step would pass the limit.
constexpr uint32_t kCacheStep = 2048000;
constexpr uint32_t kCacheLimit = 4196000;
// The first segment of a new map stands for every position a file can have.
constexpr uint32_t kWholeFile = 0xFFFFFFFF;

// One cache for the process. Its extents cover the cache file from 0 to capacity.
struct CacheState {
  bool initialised;
  QKFile* file;
  QKPathName path;
  uint32_t capacity;
  QKDList extents;
  QKDList maps;
} gCache;

// Relies on the QKDList being the first member of each node type.
template <typename T>
T* nodeOf(QKDList* link) { return reinterpret_cast<T*>(link); }

uint64_t endOf(const QKFileSegment* s) { return uint64_t(s->first) + s->length; }

QKFileSegment* nextSegment(QKFileDataMap* map, QKFileSegment* s) {
  return s->link.next == &map->segments ? nullptr : nodeOf<QKFileSegment>(s->link.next);
}
QKFileSegment* previousSegment(QKFileDataMap* map, QKFileSegment* s) {
  return s->link.previous == &map->segments ? nullptr : nodeOf<QKFileSegment>(s->link.previous);
}
QKCacheExtent* nextExtent(QKCacheExtent* e) {
  return e->link.next == &gCache.extents ? nullptr : nodeOf<QKCacheExtent>(e->link.next);
}
QKCacheExtent* previousExtent(QKCacheExtent* e) {
  return e->link.previous == &gCache.extents ? nullptr : nodeOf<QKCacheExtent>(e->link.previous);
}

template <typename T>
T* newNode() {
  auto* node = static_cast<T*>(QKcalloc(1, sizeof(T)));
  if (node == nullptr) QKRaise(genErrNoMemory);
  return node;
}

QKFileSegment* newSegment(uint32_t first, uint32_t length, bool missing) {
  auto* s = newNode<QKFileSegment>();
  s->first = first;
  s->length = length;
  s->missing = missing;
  QKDListInit(&s->links);
  return s;
}

// The invariants every store and lookup relies on; a broken map raises genErrGeneral.
void checkMap(QKFileDataMap* map) {
  // The rules: segments start at 0 and follow one another with no gap; none is empty; neighbours
  // differ in state; every linked extent is owned by its segment; and a present segment's extents
  // add up to its length while a missing segment holds none. An empty map breaks them too.
  uint64_t expected = 0;
  QKFileSegment* before = nullptr;
  for (QKDList* n = map->segments.next; n != &map->segments; n = n->next) {
    QKFileSegment* s = nodeOf<QKFileSegment>(n);
    if (s->first != expected || s->length == 0) QKRaise(genErrGeneral);
    if (before && before->missing == s->missing) QKRaise(genErrGeneral);
    uint64_t held = 0;
    for (QKDList* l = s->links.next; l != &s->links; l = l->next) {
      QKCacheExtent* e = nodeOf<QKExtentLink>(l)->extent;
      if (e->owner != s) QKRaise(genErrGeneral);
      held += e->length;
    }
    if (s->missing ? held != 0 : held != s->length) QKRaise(genErrGeneral);
    expected = endOf(s);
    before = s;
  }
  if (before == nullptr) QKRaise(genErrGeneral);
}

void joinFreeNeighbours(QKCacheExtent* e) {
  // e is freed when it joins the extent before it, so callers must not use it afterwards.
  QKCacheExtent* p = previousExtent(e);
  if (p && p->owner == nullptr) {
    p->length += e->length;
    QKDListRemove(&e->link);
    QKfree(e);
    e = p;
  }
  QKCacheExtent* n = nextExtent(e);
  if (n && n->owner == nullptr) {
    e->length += n->length;
    QKDListRemove(&n->link);
    QKfree(n);
  }
}

void joinAllFree() {
  // Merges each run of adjacent free extents into one, so takeFree can fit larger requests.
  for (QKDList* n = gCache.extents.next; n != &gCache.extents; n = n->next) {
    QKCacheExtent* e = nodeOf<QKCacheExtent>(n);
    while (e->owner == nullptr && nextExtent(e) && nextExtent(e)->owner == nullptr) {
      QKCacheExtent* gone = nextExtent(e);
      e->length += gone->length;
      QKDListRemove(&gone->link);
      QKfree(gone);
    }
  }
}

// Frees the extents of a present segment, leaving it with no links.
void releaseExtents(QKFileSegment* s) {
  // Each extent is unowned and merged with its free neighbours as its link goes.
  while (s->links.next != &s->links) {
    auto* link = nodeOf<QKExtentLink>(s->links.next);
    QKCacheExtent* e = link->extent;
    QKDListRemove(&link->link);
    QKfree(link);
    e->owner = nullptr;
    joinFreeNeighbours(e);
  }
}

void moveLinks(QKDList* from, QKDList* firstMoved, QKFileSegment* to) {
  // Moves the links from firstMoved up to the head from to the end of to's links and makes to
  // their owner.
  for (QKDList* l = firstMoved; l != from;) {
    QKDList* next = l->next;
    QKDListRemove(l);
    QKDListInsert(to->links.previous, l);
    nodeOf<QKExtentLink>(l)->extent->owner = to;
    l = next;
  }
}

// Splits a segment so that a new one, returned, starts at the position (inside the segment).
// Everything that can fail is allocated before the map changes.
QKFileSegment* splitAt(QKFileSegment* s, uint32_t at) {
  // Example: a present segment at 100 of length 50, held in extents of 30 and 20, split at 110.
  // The first extent keeps 10 bytes and its other 20 become a new extent, so the tail at 110 holds
  // extents of 20 and 20. The final mark moves to the tail.
  QKFileSegment* tail = newSegment(at, uint32_t(endOf(s) - at), s->missing);
  tail->final = s->final;
  s->final = 0;
  if (!s->missing) {
    uint64_t position = s->first;
    QKDList* l = s->links.next;
    // Skips the whole extents that end at or before the split point.
    while (position + nodeOf<QKExtentLink>(l)->extent->length <= at) {
      position += nodeOf<QKExtentLink>(l)->extent->length;
      l = l->next;
    }
    if (position < at) {
      // The position falls inside an extent: its second part becomes an extent of the tail.
      QKCacheExtent* e = nodeOf<QKExtentLink>(l)->extent;
      QKCacheExtent* second = static_cast<QKCacheExtent*>(QKcalloc(1, sizeof(QKCacheExtent)));
      QKExtentLink* secondLink = static_cast<QKExtentLink*>(QKcalloc(1, sizeof(QKExtentLink)));
      if (second == nullptr || secondLink == nullptr) {
        QKfree(second);
        QKfree(secondLink);
        QKfree(tail);
        QKRaise(genErrNoMemory);
      }
      uint32_t kept = uint32_t(at - position);
      *second = {{}, e->first + kept, e->length - kept, tail, e->stamp};
      e->length = kept;
      QKDListInsert(&e->link, &second->link);
      secondLink->extent = second;
      QKDListInsert(&tail->links, &secondLink->link);
      l = l->next;
    }
    moveLinks(&s->links, l, tail);
  }
  s->length = uint32_t(at - s->first);
  QKDListInsert(&s->link, &tail->link);
  return tail;
}

// Joins the next segment into this one; both are in one state.
void joinNext(QKFileSegment* s, QKFileSegment* next) {
  // The joined segment takes next's final mark, since next lies at the end.
  s->length += next->length;
  moveLinks(&next->links, next->links.next, s);
  s->final = next->final;
  QKDListRemove(&next->link);
  QKfree(next);
}

QKFileSegment* joinLikeNeighbours(QKFileDataMap* map, QKFileSegment* s) {
  QKFileSegment* p = previousSegment(map, s);
  if (p && p->missing == s->missing) {
    joinNext(p, s);
    s = p;
  }
  QKFileSegment* n = nextSegment(map, s);
  if (n && n->missing == s->missing) joinNext(s, n);
  return s;
}

QKFileDataMap* mapOf(QKFileSegment* owner) {
  // An extent knows only its segment, so the map is found by searching every segment of every map.
  for (QKDList* m = gCache.maps.next; m != &gCache.maps; m = m->next)
    for (QKDList* n = nodeOf<QKFileDataMap>(m)->segments.next; n != &nodeOf<QKFileDataMap>(m)->segments; n = n->next)
      if (nodeOf<QKFileSegment>(n) == owner) return nodeOf<QKFileDataMap>(m);
  return nullptr;
}

// The bytes held in the extent count as missing again, and the extent is free.
void giveUp(QKCacheExtent* e) {
  // Splits off exactly the part of the owning segment that this extent holds, marks that part
  // missing and joins it with missing neighbours. Example: an extent holding [110, 130) of a
  // present segment [100, 150) leaves [100, 110) present, [110, 130) missing and [130, 150)
  // present.
  QKFileSegment* s = e->owner;
  QKFileDataMap* map = mapOf(s);
  if (map == nullptr) QKRaise(fileErrGeneral);
  uint64_t position = s->first;
  for (QKDList* l = s->links.next; nodeOf<QKExtentLink>(l)->extent != e; l = l->next)
    position += nodeOf<QKExtentLink>(l)->extent->length;
  if (position > s->first) s = splitAt(s, uint32_t(position));
  if (endOf(s) > position + e->length) splitAt(s, uint32_t(position + e->length));
  // After the splits, the segment must hold exactly this one extent; anything else raises
  // fileErrGeneral.
  if (s->links.next->next != &s->links) QKRaise(fileErrGeneral);
  QKExtentLink* link = nodeOf<QKExtentLink>(s->links.next);
  QKDListRemove(&link->link);
  QKfree(link);
  s->missing = 1;
  s->final = 0;
  joinLikeNeighbours(map, s);
  e->owner = nullptr;
  joinFreeNeighbours(e);
}

QKCacheExtent* takeFree(uint32_t n) {
  // First fit. Any surplus is split off as a free extent right after the one returned: asking 500
  // bytes of a free 2,048,000 leaves a free 2,047,500.
  for (QKDList* l = gCache.extents.next; l != &gCache.extents; l = l->next) {
    QKCacheExtent* e = nodeOf<QKCacheExtent>(l);
    if (e->owner != nullptr || e->length < n) continue;
    if (e->length > n) {
      auto* rest = newNode<QKCacheExtent>();
      *rest = {{}, e->first + n, e->length - n, nullptr, 0};
      e->length = n;
      QKDListInsert(&e->link, &rest->link);
    }
    return e;
  }
  return nullptr;
}

// Adds a free piece at the end of the cache file; false when the cache may grow no more or the
// file cannot.
bool grow() {
  if (uint64_t(gCache.capacity) + kCacheStep > kCacheLimit) return false;
  const uint32_t oldCapacity = gCache.capacity;
  QKCacheExtent* volatile piece = nullptr;
  int32_t volatile position = -1;
  QK_TRY
    position = QKFileGetPos(gCache.file);
    piece = newNode<QKCacheExtent>();
    // Writes 8000 × 256 = 2,048,000 zero bytes, one step, over the new part, then restores the
    // caller's position.
    QKFileSetEOF(gCache.file, int32_t(oldCapacity + kCacheStep));
    QKFileSetPos(gCache.file, int32_t(oldCapacity));
    static const char zeros[256] = {};
    for (int i = 0; i < 8000; i++) QKFileWrite(gCache.file, zeros, sizeof zeros);
    QKFileSetPos(gCache.file, position);
  // On failure the file goes back to its old length and position, and no extent is added.
  QK_CATCH
    QKfree(piece);
    QK_TRY
      QKFileSetEOF(gCache.file, int32_t(oldCapacity));
      if (position >= 0) QKFileSetPos(gCache.file, position);
    QK_CATCH
    QK_END_TRY
    return false;
  QK_END_TRY
  *piece = {{}, oldCapacity, kCacheStep, nullptr, 0};
  QKDListInsert(gCache.extents.previous, &piece->link);
  gCache.capacity = oldCapacity + kCacheStep;
  return true;
}

// Extents stamped at now or later are passed over.
QKCacheExtent* oldestOwnedBefore(uint32_t now) {
  QKCacheExtent* oldest = nullptr;
  for (QKDList* l = gCache.extents.next; l != &gCache.extents; l = l->next) {
    QKCacheExtent* e = nodeOf<QKCacheExtent>(l);
    if (e->owner && e->stamp < now && (oldest == nullptr || e->stamp < oldest->stamp)) oldest = e;
  }
  return oldest;
}

// Finds room for n bytes, growing the cache or giving up the oldest bytes of any file.
QKCacheExtent* makeRoom(uint32_t n) {
  // Tries a first fit, then grows once and fits, then merges free neighbours and fits, then gives
  // up the oldest extents one at a time until something fits. A request larger than kCacheStep
  // raises fileErrGeneral before anything is given up, and so does running out of extents older
  // than now.
  if (QKCacheExtent* e = takeFree(n)) return e;
  if (grow())
    if (QKCacheExtent* e = takeFree(n)) return e;
  joinAllFree();
  if (QKCacheExtent* e = takeFree(n)) return e;
  if (n > kCacheStep) QKRaise(fileErrGeneral);
  const uint32_t now = QKTickCount();
  for (;;) {
    QKCacheExtent* oldest = oldestOwnedBefore(now);
    if (oldest == nullptr) QKRaise(fileErrGeneral);
    giveUp(oldest);
    if (QKCacheExtent* e = takeFree(n)) return e;
  }
}

// Stores the segment's bytes in one extent of the cache file.
void storeBytes(QKFileSegment* s, const void* data) {
  // A segment's bytes go into one extent at its cache position. The extent gets its owner only
  // after the write, so on failure it is still free and merges back.
  auto* link = newNode<QKExtentLink>();
  QKCacheExtent* volatile e = nullptr;
  QK_TRY
    e = makeRoom(s->length);
    QKFileSetPos(gCache.file, int32_t(e->first));
    QKFileWrite(gCache.file, data, int32_t(s->length));
  QK_CATCH
    QKfree(link);
    if (e) joinFreeNeighbours(e);
    QK_RERAISE();
  QK_END_TRY
  e->owner = s;
  e->stamp = QKTickCount();
  link->extent = e;
  QKDListInsert(s->links.previous, &link->link);
}

QKFileSegment* segmentHolding(QKFileDataMap* map, uint64_t position) {
  for (QKDList* n = map->segments.next; n != &map->segments; n = n->next) {
    QKFileSegment* s = nodeOf<QKFileSegment>(n);
    // Null when the position lies past the last segment.
    if (position >= s->first && position < endOf(s)) return s;
  }
  return nullptr;
}

void initCache() {
  // The cache file is sized at half the free space of its folder, at most kCacheStep, and a result
  // of 0 or less raises genErrGeneral. On failure the file is removed, the name released and
  // gCache left uninitialised, so the next map tries again.
  QKFileSys* fs = QKGetDefaultFileSys();
  QKPathName path = fs->getTempPathName(nullptr);
  if (path == nullptr) QKRaise(genErrGeneral);
  QKFile* file = nullptr;
  QK_TRY
    int64_t half = int64_t(QKFileSysGetFreeSpace(fs, path)) / 2;
    if (half <= 0) QKRaise(genErrGeneral);
    uint32_t capacity = half < kCacheStep ? uint32_t(half) : kCacheStep;
    QKErrorCode err = QKFileSysOpenFile(fs, path, kQKFileCreate, &file);
    if (err) QKRaise(err);
    QKFileSetEOF(file, int32_t(capacity));
    auto* whole = newNode<QKCacheExtent>();
    *whole = {{}, 0, capacity, nullptr, 0};
    QKDListInit(&gCache.extents);
    QKDListInsert(&gCache.extents, &whole->link);
    QKDListInit(&gCache.maps);
    gCache.capacity = capacity;
  QK_CATCH
    if (file) QKFileCloseAndRemove(file);
    fs->releasePathName(path);
    QK_RERAISE();
  QK_END_TRY
  gCache.file = file;
  gCache.path = path;
  gCache.initialised = true;
}

void freeMap(QKFileDataMap* map) {
  // Each segment's extents return to the cache's free space before the segment is freed.
  while (map->segments.next != &map->segments) {
    QKFileSegment* s = nodeOf<QKFileSegment>(map->segments.next);
    releaseExtents(s);
    QKDListRemove(&s->link);
    QKfree(s);
  }
  QKfree(map);
}

}  // namespace

QKFileDataHolder* QKFileDataMapNew(QKFile*) {
  // Returns null instead of raising. A new map is one missing segment from 0 with kWholeFile
  // length, and it is linked into gCache.maps so giveUp can find it.
  QKFileDataHolder* volatile holder = nullptr;
  QKFileDataMap* volatile map = nullptr;
  QK_TRY
    if (!gCache.initialised) initCache();
    holder = newNode<QKFileDataHolder>();
    map = newNode<QKFileDataMap>();
    QKDListInit(&map->segments);
    QKDListInsert(&map->segments, &newSegment(0, kWholeFile, true)->link);
    holder->questions = QKRangeListNew();
    holder->answers = QKRangeListNew();
  QK_CATCH
    if (map) freeMap(map);
    if (holder) {
      QKRangeListFree(holder->questions);
      QKfree(holder);
    }
    return nullptr;
  QK_END_TRY
  map->holder = holder;
  holder->map = map;
  QKDListInsert(&gCache.maps, &map->link);
  return holder;
}

void QKFileDataMapFree(QKFileDataHolder* holder) {
  if (holder == nullptr) return;
  // The map leaves gCache.maps before its segments are freed.
  QKDListRemove(&holder->map->link);
  freeMap(holder->map);
  QKRangeListFree(holder->questions);
  QKRangeListFree(holder->answers);
  QKfree(holder);
}

namespace {

// A segment that cannot be stored stays missing. The frame is a function of its own: the caller's
// loop variables would live across it.
// A failed read of the cache is not reported: its bytes count as copied. Not inlined: the
// caller's loop would live across the frame.
[[gnu::noinline]] void readCache(uint32_t from, uint8_t* into, int32_t n) {
  // The position is set before each read because every extent lies somewhere else in the cache
  // file.
  QK_TRY
    QKFileSetPos(gCache.file, int32_t(from));
    QKFileRead(gCache.file, into, n);
  QK_CATCH
  QK_END_TRY
}

[[gnu::noinline]] void fillSegment(QKFileDataMap* map, QKFileSegment* s, const uint8_t* bytes, QKBool final) {
  // On failure the segment goes back to missing and joins its missing neighbours before the raise
  // passes on.
  s->missing = 0;
  s->final = final;
  QK_TRY
    storeBytes(s, bytes);
  QK_CATCH
    s->missing = 1;
    s->final = 0;
    joinLikeNeighbours(map, s);
    QK_RERAISE();
  QK_END_TRY
}

}  // namespace

void QKFileDataMapPut(QKFileDataMap* map, const void* data, int32_t offset, int32_t length, QKBool final) {
  // Walks from offset to offset + length one segment at a time. Each segment is split to the
  // stretch, filled if it is missing, and joined to a previous neighbour in the same state; bytes
  // already present are kept, not overwritten. Example: an empty map given (100, 50) becomes [0,
  // 100) missing, [100, 150) present, and missing from 150 on.
  checkMap(map);
  if (offset < 0 || length <= 0) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint64_t position = uint32_t(offset);
  const uint64_t end = position + uint32_t(length);
  QKFileSegment* s = nullptr;
  while (position < end) {
    s = segmentHolding(map, position);
    if (s == nullptr) return;  // past a final push: the file has ended
    if (s->first < position) s = splitAt(s, uint32_t(position));
    if (endOf(s) > end) splitAt(s, uint32_t(end));
    const uint32_t n = s->length;
    if (s->missing) fillSegment(map, s, bytes, final);
    QKFileSegment* p = previousSegment(map, s);
    if (p && p->missing == s->missing) {
      joinNext(p, s);
      s = p;
    }
    position += n;
    bytes += n;
  }
  // A non-final push joins the last segment with a next neighbour in the same state. A final push
  // drops every segment after it, so the map then ends where the file ends.
  if (!final) {
    QKFileSegment* n = nextSegment(map, s);
    if (n && n->missing == s->missing) joinNext(s, n);
  } else {
    while (QKFileSegment* n = nextSegment(map, s)) {
      releaseExtents(n);
      QKDListRemove(&n->link);
      QKfree(n);
    }
  }
  checkMap(map);
}

void QKFileDataMapMissing(QKFileDataMap* map, const QKRangeList* ranges, QKRangeList* out) {
  checkMap(map);
  QKRangeListClear(out);
  // Each range adds its overlap with every missing segment, in map order. Example: with [0, 100)
  // and everything from 150 on missing, asking (50, 200) gives (50, 50) and (150, 100).
  for (int32_t i = 0; i < ranges->count; i++) {
    const uint64_t from = uint32_t(ranges->items[i].offset);
    const uint64_t to = from + uint32_t(ranges->items[i].length);
    for (QKDList* n = map->segments.next; n != &map->segments; n = n->next) {
      QKFileSegment* s = nodeOf<QKFileSegment>(n);
      if (!s->missing || endOf(s) <= from || s->first >= to) continue;
      uint64_t a = s->first > from ? s->first : from;
      uint64_t b = endOf(s) < to ? endOf(s) : to;
      QKRangeListAdd(out, int32_t(a), int32_t(b - a));
    }
  }
}

int32_t QKFileDataMapCopy(QKFileDataMap* map, void* destination, int32_t offset, int32_t length) {
  checkMap(map);
  if (offset < 0 || length <= 0) return 0;
  auto* out = static_cast<uint8_t*>(destination);
  uint64_t position = uint32_t(offset);
  int32_t copied = 0;
  // Copies only through present segments from the one holding offset and stops at the first
  // missing one. A short count therefore means bytes are missing.
  for (QKFileSegment* s = segmentHolding(map, position); s && !s->missing && copied < length;
       s = nextSegment(map, s)) {
    uint64_t at = s->first;
    for (QKDList* l = s->links.next; l != &s->links && copied < length; l = l->next) {
      QKCacheExtent* e = nodeOf<QKExtentLink>(l)->extent;
      if (at + e->length <= position) {
        at += e->length;
        continue;
      }
      // skip is nonzero only for the first extent read; after it, position equals at.
      const uint32_t skip = uint32_t(position - at);
      const uint32_t held = e->length - skip;
      const int32_t n = held < uint32_t(length - copied) ? int32_t(held) : length - copied;
      readCache(e->first + skip, out + copied, n);
      copied += n;
      position += n;
      at += e->length;
    }
  }
  return copied;
}

void QKCacheTerm(void) {
  if (!gCache.initialised) return;
  while (gCache.maps.next != &gCache.maps) QKFileDataMapFree(nodeOf<QKFileDataMap>(gCache.maps.next)->holder);
  QKDList* n = gCache.extents.next;
  while (n != &gCache.extents) {
    QKDList* next = n->next;
    QKfree(n);
    n = next;
  }
  QKFileCloseAndRemove(gCache.file);
  QKGetDefaultFileSys()->releasePathName(gCache.path);
  gCache = {};
}
