/*
 * Keeps one process-wide hash table of derived records with 101 chained buckets. Each entry is
 * keyed by type, document number, object hash and object equality. A list of registered entry
 * types gives each type's entry size and its build and destroy procedures. The table is created by
 * the first registration or acquisition, which also registers a purge procedure that frees one
 * unheld entry per call. Acquire hands out entries with a use count that Release lowers. Flushing
 * and purging free only entries with no uses, marking stale makes the next unheld acquire rebuild
 * in place, and Term frees every entry whatever its use count.
 */
#include "doclib/document/documents/obj_cache.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/ptr_list.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"

namespace {

// An entry's bucket is its hash modulo 101; for example, a hash of 205 lands in bucket 3.
constexpr int32_t kBuckets = 101;
constexpr uint32_t kObjCachePurgePriority = 110;

struct EntryType {
  int16_t type;
  int32_t entrySize;
  PDObjCacheBuildProc build;
  PDObjCacheDestroyProc destroy;
};

struct ObjCache {
  PDObjCacheEntry* buckets[kBuckets];
  QKPtrList* types;
};

ObjCache* gCache;

int32_t DocNumberOf(ObxObj obj) {
  // Names all share document number -1, so an entry keyed by a name matches whatever document asks
  // for it.
  if (ObxObjGetType(obj) == ObxTypeName) return -1;
  volatile int32_t number = -1;
  // A failure to find the object's document leaves -1 instead of raising.
  QK_TRY
    number = ObxDocGetIndex(ObxObjGetDoc(obj));
  QK_CATCH
  QK_END_TRY
  return number;
}

void FreeEntry(PDObjCacheEntry* entry) {
  if (entry->destroy) entry->destroy(entry);
  QKfree(entry);
}

// Unlinks and frees the first unheld entry that matches; false when none does.
bool FreeFirstUnheld(bool anyDoc, int32_t docNumber) {
  for (int32_t b = 0; b < kBuckets; b++)
    for (PDObjCacheEntry** link = &gCache->buckets[b]; *link != nullptr; link = &(*link)->next) {
      PDObjCacheEntry* entry = *link;
      if (entry->useCount != 0 || (!anyDoc && entry->docNumber != docNumber)) continue;
      *link = entry->next;
      FreeEntry(entry);
      return true;
    }
  return false;
}

void Unlink(PDObjCacheEntry** bucket, PDObjCacheEntry* entry) {
  for (PDObjCacheEntry** link = bucket; *link != nullptr; link = &(*link)->next)
    if (*link == entry) {
      *link = entry->next;
      return;
    }
}

// The wanted amount is not consulted; each call frees at most one entry and answers whether it
// freed one.
QKBool PDObjCachePurge(int32_t, void*) { return gCache != nullptr && FreeFirstUnheld(true, 0); }

void MakeCache() {
  if (gCache != nullptr) return;
  auto* cache = static_cast<ObjCache*>(QKcallocOrRaise(1, sizeof(ObjCache)));
  QK_TRY
    cache->types = QKPtrListNew(5);
  QK_CATCH
    QKfree(cache);
    QK_RERAISE();
  QK_END_TRY
  gCache = cache;
  QKRegisterPurgeProc(PDObjCachePurge, nullptr, kObjCachePurgePriority);
}

const EntryType* FindType(int16_t type) {
  // Searching from the end meets the most recently registered type of a number first.
  for (int32_t i = QKPtrListCount(gCache->types) - 1; i >= 0; i--) {
    auto* t = static_cast<const EntryType*>(QKPtrListGet(gCache->types, i));
    if (t->type == type) return t;
  }
  return nullptr;
}

}  // namespace

void PDObjCacheRegisterType(int16_t type, int32_t entrySize, PDObjCacheBuildProc build, PDObjCacheDestroyProc destroy) {
  // The entry size must cover the common header, because each type's data follows that header.
  if (entrySize < static_cast<int32_t>(sizeof(PDObjCacheEntry))) QKRaise(genErrBadParm);
  MakeCache();
  auto* t = static_cast<EntryType*>(QKmallocOrRaise(sizeof(EntryType)));
  *t = {type, entrySize, build, destroy};
  QK_TRY
    QKPtrListInsert(gCache->types, 0x7FFFFFFF, t);
  QK_CATCH
    QKfree(t);
    QK_RERAISE();
  QK_END_TRY
}

PDObjCacheEntry* PDObjCacheAcquire(int16_t type, ObxObj obj, void* argument) {
  MakeCache();
  // A null object gets no entry and nothing is raised, even for an unknown type.
  if (ObxObjGetType(obj) == ObxTypeNull) return nullptr;
  int32_t docNumber = DocNumberOf(obj);
  uint32_t hash = ObxObjGetHashKey(obj);
  PDObjCacheEntry** bucket = &gCache->buckets[hash % kBuckets];
  for (PDObjCacheEntry* entry = *bucket; entry != nullptr; entry = entry->next) {
    if (entry->type != type || entry->docNumber != docNumber || entry->hash != hash || !ObxObjEqual(entry->obj, obj))
      continue;
    // A held stale entry is returned as it stands, so its holders keep the data they already read.
    if (entry->stale && entry->useCount == 0) {
      // The old type data is destroyed before the build writes new data into the same entry.
      if (entry->destroy) entry->destroy(entry);
      // Until it is built again the entry holds nothing: a failed build takes it out unfreed.
      PDObjCacheEntry* volatile rebuilt = entry;
      volatile QKBool built = 0;
      QK_TRY
        built = rebuilt->build(rebuilt, argument);
      QK_CATCH
      QK_END_TRY
      if (!built) {
        Unlink(bucket, rebuilt);
        QKfree(rebuilt);
        return nullptr;
      }
    }
    entry->useCount++;
    return entry;
  }
  const EntryType* t = FindType(type);
  if (t == nullptr) QKRaise(genErrBadParm);
  // Zeroed allocation means the build starts with the type data, the stale flag and the use count
  // all at zero.
  auto* entry = static_cast<PDObjCacheEntry*>(QKcallocOrRaise(1, static_cast<size_t>(t->entrySize)));
  entry->docNumber = docNumber;
  entry->obj = obj;
  entry->type = type;
  entry->hash = hash;
  entry->build = t->build;
  entry->destroy = t->destroy;
  volatile QKBool built = 0;
  // Unlike a failed rebuild, a first build that raises frees the entry and passes the error on to
  // the caller.
  QK_TRY
    built = t->build(entry, argument);
  QK_CATCH
    QKfree(entry);
    QK_RERAISE();
  QK_END_TRY
  if (!built) {
    QKfree(entry);
    return nullptr;
  }
  entry->useCount = 1;
  // New entries go to the front of their bucket, so lookups meet the newest entry first.
  entry->next = *bucket;
  *bucket = entry;
  return entry;
}

void PDObjCacheRelease(PDObjCacheEntry* entry) {
  // Releasing an entry whose use count is already zero does nothing.
  if (entry != nullptr && entry->useCount > 0) entry->useCount--;
}

void PDObjCacheFlushDoc(ObxDoc* doc) {
  if (gCache == nullptr) return;
  int32_t number = ObxDocGetIndex(doc);
  // Each call rescans from the first bucket after freeing a single entry, so flushing n entries
  // takes n + 1 scans.
  while (FreeFirstUnheld(false, number)) {
  }
}

void PDObjCacheMarkDocStale(ObxDoc* doc) {
  if (gCache == nullptr) return;
  int32_t number = ObxDocGetIndex(doc);
  for (int32_t b = 0; b < kBuckets; b++)
    for (PDObjCacheEntry* entry = gCache->buckets[b]; entry != nullptr; entry = entry->next)
      if (entry->docNumber == number) entry->stale = 1;
}

void PDObjCacheTerm() {
  if (gCache == nullptr) return;
  // The purge procedure is unregistered first, so it cannot reach the table while the table is
  // being freed.
  QKUnregisterPurgeProc(PDObjCachePurge, nullptr);
  for (int32_t b = 0; b < kBuckets; b++)
    while (PDObjCacheEntry* entry = gCache->buckets[b]) {
      gCache->buckets[b] = entry->next;
      FreeEntry(entry);
    }
  for (int32_t i = 0; i < QKPtrListCount(gCache->types); i++) QKfree(QKPtrListGet(gCache->types, i));
  QKPtrListDestroy(gCache->types);
  QKfree(gCache);
  gCache = nullptr;
}
