#pragma once
// The library-wide cache of records derived from objects (colour spaces, patterns and the like),
// keyed by object and freed only when nobody holds them.

#include "doclib/include/obx_objects.h"

struct PDObjCacheEntry;

// Fills the entry's type data; false when nothing can be derived.
typedef QKBool (*PDObjCacheBuildProc)(PDObjCacheEntry* entry, void* argument);
typedef void (*PDObjCacheDestroyProc)(PDObjCacheEntry* entry);

struct PDObjCacheEntry {
  int32_t docNumber;  // -1 for a name or an object of no document
  ObxObj obj;
  int16_t type;
  int16_t stale;  // a page of the document changed its contents
  int16_t useCount;
  PDObjCacheBuildProc build;
  PDObjCacheDestroyProc destroy;
  PDObjCacheEntry* next;  // in the entry's bucket
  uint32_t hash;
  // the type's data follows, up to the type's entry size
};

// entrySize counts the whole entry, this header included. The newest type of a number wins.
void PDObjCacheRegisterType(int16_t type, int32_t entrySize, PDObjCacheBuildProc build, PDObjCacheDestroyProc destroy);
// The entry with one more use, built when missing or when stale and unheld; null for a null
// object or when the build answers false. An unknown type raises genErrBadParm.
PDObjCacheEntry* PDObjCacheAcquire(int16_t type, ObxObj obj, void* argument);
// Null is ignored.
void PDObjCacheRelease(PDObjCacheEntry* entry);
// Destroys every unheld entry of the document.
void PDObjCacheFlushDoc(ObxDoc* doc);
void PDObjCacheMarkDocStale(ObxDoc* doc);
// Destroys every entry, the cache and its types.
void PDObjCacheTerm();
