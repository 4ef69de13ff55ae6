/*
 * Owns a document's loaded font records and the character mappers the font layer appends. Under
 * memory pressure a registered purge procedure releases mappers from the newest back, sparing the
 * one whose key matches the current key while others also hold it. Creation registers the purge
 * procedure only after every field is set. Destruction unregisters it before anything is freed,
 * then flushes the document's unheld object-cache entries and releases the mappers, the encodings
 * and finally the font records the mappers may read.
 */
#include "doclib/document/documents/font_cache.h"

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/obj_cache.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/ptr_list.h"

namespace {

constexpr uint32_t kFontCachePurgePriority = 190;
constexpr int32_t kMapperBytes = 32;  // what one released mapper counts against the amount wanted

// A mapper is current only when all three key elements equal the cache's current key; with the
// starting key of -1, -1, -1, only a mapper carrying that same key counts.
bool IsCurrent(const PDFontCache* cache, const PDCharMapper* mapper) {
  return mapper->key[0] == cache->currentKey[0] && mapper->key[1] == cache->currentKey[1] &&
         mapper->key[2] == cache->currentKey[2];
}

// From the last mapper to the first while memory is still wanted; the mapper in current use
// stays while someone besides the cache holds it.
QKBool PDFontCachePurge(int32_t wanted, void* clientData) {
  auto* cache = static_cast<PDFontCache*>(clientData);
  bool released = false;
  // A request of zero or less means releasing everything that can go. Each release counts
  // kMapperBytes, so a request of 100 stops after four releases: 100 becomes 68, 36, 4, then -28.
  int32_t left = wanted > 0 ? wanted : INT32_MAX;
  for (int32_t i = QKPtrListCount(cache->mappers) - 1; i >= 0 && left > 0; i--) {
    auto* mapper = static_cast<PDCharMapper*>(QKPtrListGet(cache->mappers, i));
    // A skip does not lower the amount left, so the walk goes on to older mappers.
    if (IsCurrent(cache, mapper) && mapper->useCount > 1) continue;
    // Removing index i shifts only later entries, and the backward walk has already visited those.
    QKPtrListRemove(cache->mappers, i);
    mapper->procs->release(mapper);
    left -= kMapperBytes;
    released = true;
  }
  return released;
}

}  // namespace

PDFontCache* PDFontCacheNew(PDDoc doc) {
  // The pointer is volatile so the catch block sees its value reliably.
  PDFontCache* volatile cache = static_cast<PDFontCache*>(QKcallocOrRaise(1, sizeof(PDFontCache)));
  QK_TRY
    cache->doc = doc;
    cache->currentKey[0] = cache->currentKey[1] = cache->currentKey[2] = -1;
    cache->spare = -1;
    cache->loadedFonts = QKPtrListNew(4);
    cache->mappers = QKPtrListNew(4);
  QK_CATCH
    if (cache->loadedFonts) QKPtrListDestroy(cache->loadedFonts);
    QKfree(cache);
    QK_RERAISE();
  QK_END_TRY
  QKRegisterPurgeProc(PDFontCachePurge, cache, kFontCachePurgePriority);
  return cache;
}

void PDFontCacheDestroy(PDFontCache* cache) {
  if (cache == nullptr) return;
  QKUnregisterPurgeProc(PDFontCachePurge, cache);
  // The document's unheld derived records go before the fonts they may refer to.
  if (cache->doc != nullptr && cache->doc->obxDoc != nullptr) PDObjCacheFlushDoc(cache->doc->obxDoc);
  for (int32_t i = 0; i < QKPtrListCount(cache->mappers); i++) {
    auto* mapper = static_cast<PDCharMapper*>(QKPtrListGet(cache->mappers, i));
    mapper->procs->release(mapper);
  }
  QKPtrListDestroy(cache->mappers);
  if (cache->releaseEncodings != nullptr) cache->releaseEncodings(cache->encodings);
  // The mappers may look at the font records: the records go last.
  if (cache->releaseFont != nullptr)
    for (int32_t i = 0; i < QKPtrListCount(cache->loadedFonts); i++) cache->releaseFont(QKPtrListGet(cache->loadedFonts, i));
  QKPtrListDestroy(cache->loadedFonts);
  QKfree(cache);
}

int32_t PDFontCacheAddFont(PDFontCache* cache, void* font) {
  // Appends at the end; one less than what the insert answers is the new record's index.
  return QKPtrListInsert(cache->loadedFonts, 0x7FFFFFFF, font) - 1;
}

void PDFontCacheAddMapper(PDFontCache* cache, PDCharMapper* mapper) {
  QKPtrListInsert(cache->mappers, 0x7FFFFFFF, mapper);
}

void PDFontCacheContentsChanged(PDFontCache* cache) {
  // This only marks entries stale; each one is rebuilt by the next acquire that finds it unheld.
  if (cache->doc != nullptr && cache->doc->obxDoc != nullptr) PDObjCacheMarkDocStale(cache->doc->obxDoc);
}
