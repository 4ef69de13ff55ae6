// The purge that keeps documents within their memory: table blocks least recently used first,
// and from the memory manager documents likewise.
#include <limits.h>

#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/purge.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"

namespace {

int32_t heldBytes(const ObxDoc* doc) { return doc->contentBytes + doc->tableBytes; }

bool writeFailed(const ObxDoc* doc) { return doc->tempWrite != nullptr && doc->tempWrite->error; }

// Whether an indirect object's contents are in memory, without reading its block back in.
bool containerLoaded(ObxDoc* doc, uint32_t word) {
  if (!(word & kIndirectTableBit)) return true;
  uint32_t number = word & kNumberMask;
  if (static_cast<int32_t>(number) >= doc->indirect.count) return false;
  ObxEntry* entries = doc->indirect.blocks[number / ObxDocEntriesPerBlock(doc)].entries;
  return entries != nullptr && (entries[number % ObxDocEntriesPerBlock(doc)].flags & kObxEntryLoaded);
}

bool purgeable(ObxDoc* doc, const ObxEntry* e, bool indirect, bool spill) {
  if (e->location == kLocFree || e->location == kLocUnread) return false;
  if (!(e->flags & kObxEntryLoaded) || !(e->flags & kObxEntryTypeKnown) || (e->flags & (kObxEntryPinned | kObxEntryBuilding))) return false;
  uint32_t type = e->type & 15;
  if (type < ObxTypeString || type > ObxTypeStream) return false;
  if (indirect) return spill || !(e->flags & kObxEntryChangedSinceSpill);
  // Direct objects go with a container in memory, and are spilled only with their container.
  if (e->flags & kObxEntryChangedSinceSpill) return false;
  return e->container == 0 || !containerLoaded(doc, e->container);
}

// The block with the lowest use stamp above the given one, or -1.
int32_t nextBlock(const ObxTable& t, uint32_t above) {
  int32_t best = -1;
  for (int32_t b = 0; b < t.blockCount; b++)
    if (t.blocks[b].stamp > above && (best < 0 || t.blocks[b].stamp < t.blocks[best].stamp)) best = b;
  return best;
}

// Purges one entry's contents; false when the purge raised.
bool purgeEntry(ObxObj v, bool spill, bool* purgedAny) {
  volatile bool failed = false;
  QK_TRY
    if (ObxObjPurgeContents(v, spill)) *purgedAny = true;
  QK_CATCH
    failed = true;
  QK_END_TRY
  return !failed;
}

// Purges one block's entries; false when an entry's purge raised.
bool purgeBlockEntries(ObxDoc* doc, bool indirect, int32_t b, bool spill, bool* purgedAny) {
  ObxTable& t = ObxDocTable(doc, indirect);
  for (int32_t i = 0; i < ObxDocEntriesPerBlock(doc); i++) {
    if (writeFailed(doc)) break;
    // Purging may grow the tables: the block is found again every time.
    ObxEntry* e = t.blocks[b].entries ? &t.blocks[b].entries[i] : nullptr;
    if (e == nullptr) break;
    if (!purgeable(doc, e, indirect, spill)) continue;
    uint32_t number = static_cast<uint32_t>(b * ObxDocEntriesPerBlock(doc) + i);
    ObxObj v = ObxMakeValue(e->type & 15, indirect, e->generation,
                            (indirect ? kIndirectTableBit : 0) | number | (static_cast<uint32_t>(doc->index) << 24));
    if (!purgeEntry(v, spill, purgedAny)) return false;
  }
  return true;
}

bool purgeTable(ObxDoc* doc, bool indirect, bool spill, bool mayWrite) {
  ObxTable& t = ObxDocTable(doc, indirect);
  uint32_t& resume = doc->resumeStamps[indirect][spill];
  const int32_t before = heldBytes(doc);
  for (int32_t b = nextBlock(t, resume); b >= 0; b = nextBlock(t, resume)) {
    bool purgedAny = false;
    if (t.blocks[b].entries != nullptr && doc->purgeLock == 0 && t.blocks[b].loadedCount > t.blocks[b].pins) {
      if (!purgeBlockEntries(doc, indirect, b, spill, &purgedAny)) {
        resume = t.blocks[b].stamp;
        return heldBytes(doc) < before;
      }
    }
    const ObxBlock& block = t.blocks[b];
    if (!purgedAny && block.entries != nullptr && block.pins == 0 && block.loadedCount == 0)
      ObxDocSwapOut(doc, indirect, b, mayWrite);
    // A block that gave something is looked at first next time.
    if (heldBytes(doc) < before) return true;
    resume = t.blocks[b].stamp;
  }
  resume = gObx->useClock;
  return false;
}

// The indirect table first, the direct one when that gave nothing; a raise ends the step.
void purgeTables(ObxDoc* doc, bool spill, bool mayWrite) {
  QK_TRY
    if (!purgeTable(doc, true, spill, mayWrite)) purgeTable(doc, false, spill, mayWrite);
  QK_CATCH
  QK_END_TRY
}

// The bytes one step freed of the document.
int32_t purgeStep(ObxDoc* doc, bool allowSpill) {
  if (writeFailed(doc)) return 0;
  const bool spill = allowSpill && doc->spillCount == 0 && doc->pinnedDirect == 0 && doc->saveCount == 0;
  const int32_t before = heldBytes(doc);
  gObx->purgeDepth++;
  purgeTables(doc, spill, allowSpill);
  gObx->purgeDepth--;
  return before - heldBytes(doc);
}

// The documents by last use, oldest first.
int32_t docsByUse(ObxDoc** out) {
  int32_t n = 0;
  for (ObxDoc* d : gObx->docs) {
    if (d == nullptr) continue;
    int32_t i = n++;
    for (; i > 0 && out[i - 1]->lastUse > d->lastUse; i--) out[i] = out[i - 1];
    out[i] = d;
  }
  return n;
}

int32_t purgeStepAll(bool allowSpill) {
  ObxDoc* docs[kObxMaxDocs];
  int32_t n = docsByUse(docs);
  for (int32_t i = 0; i < n; i++) {
    int32_t freed = purgeStep(docs[i], allowSpill);
    if (freed > 0) return freed;
  }
  return 0;
}

}  // namespace

bool ObxDocPurge(ObxDoc* doc, int32_t amount, bool allowSpill) {
  if (amount <= 0) amount = INT_MAX;
  int32_t freed = 0;
  for (;;) {
    int32_t step = doc ? purgeStep(doc, allowSpill) : purgeStepAll(allowSpill);
    if (step <= 0) break;
    freed += step;
    if (freed >= amount) break;
  }
  return freed > 0;
}

QKBool ObxMemoryPurge(int32_t amount, void*) {
  if (gObx == nullptr || gObx->purgeDepth >= 2) return 0;
  return ObxDocPurge(nullptr, amount, false) ? 1 : 0;
}
