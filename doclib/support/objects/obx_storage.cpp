#include "doclib/support/objects/obx_storage.h"

#include <string.h>

#include <initializer_list>

#include "doclib/support/io/file_system.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/purge.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/xref/repair.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

ObxGlobals* gObx;

namespace {

constexpr int32_t kMinBudget = 100000;
constexpr uint32_t kMemoryPurgePriority = 100;
constexpr int32_t kMaxContainerClimb = 64;

void stampUse(ObxDoc* doc, ObxBlock* block) {
  if (gObx->purgeDepth > 0) return;
  if (++gObx->useClock > 0x7FFFFFFF) {
    gObx->useClock = 1;
    for (ObxTable* t : {&doc->indirect, &doc->direct})
      for (int32_t i = 0; i < t->blockCount; i++) t->blocks[i].stamp = 0;
  }
  block->stamp = gObx->useClock;
  doc->lastUse = gObx->useClock;
}

int32_t headsBytes(const ObxDoc* doc) { return ObxDocEntriesPerBlock(doc) * static_cast<int32_t>(sizeof(uint32_t)); }

// Reads bytes of the temporary file at a position; false when they are not all there.
bool readTemp(ObxDoc* doc, int32_t position, void* into, int32_t bytes) {
  QKStm* s = doc->tempRead;
  if (s == nullptr || QKStmFlush(doc->tempWrite) < 0) return false;
  int32_t here = QKStmTell(s);
  QKStmSeek(s, position, 0);
  int32_t got = QKStmRead(into, 1, bytes, s);
  QKStmSeek(s, here, 0);
  return got == bytes;
}

// Whether the temporary file holds these bytes at the position.
bool sameAsTemp(ObxDoc* doc, int32_t position, const void* bytes, int32_t count) {
  void* copy = QKmalloc(count);
  const bool same =
      copy != nullptr && readTemp(doc, position, copy, count) && memcmp(copy, bytes, count) == 0;
  QKfree(copy);
  return same;
}

void swapIn(ObxDoc* doc, ObxBlock* block) {
  size_t bytes = sizeof(ObxEntry) * ObxDocEntriesPerBlock(doc);
  auto* entries = static_cast<ObxEntry*>(QKcalloc(1, bytes));
  if (entries == nullptr) QKRaise(genErrNoMemory);
  if (block->spillPos >= 0) {
    // A block swapped out to the temporary file, its heads after it.
    uint32_t* heads = block->headsOut ? static_cast<uint32_t*>(QKcalloc(1, headsBytes(doc))) : nullptr;
    if ((block->headsOut && heads == nullptr) || !readTemp(doc, block->spillPos, entries, static_cast<int32_t>(bytes)) ||
        (heads && !readTemp(doc, block->spillPos + static_cast<int32_t>(bytes), heads, headsBytes(doc)))) {
      QKfree(entries);
      QKfree(heads);
      QKRaise(heads || !block->headsOut ? obxErrReadError : genErrNoMemory);
    }
    if (heads) {
      block->heads = heads;
      block->headsOut = false;
      doc->tableBytes += headsBytes(doc);
    }
  } else {
    for (int32_t i = 0; i < ObxDocEntriesPerBlock(doc); i++) {
      entries[i].location = kLocUnread;
      entries[i].written = kLocMemory;
    }
  }
  block->entries = entries;
  doc->tableBytes += static_cast<int32_t>(bytes);
}

// Parses one 20-byte cross-reference line into the entry: 10 digits, a space, 5 digits, a space,
// "f" or "n" and an end-of-line byte, after at most two leading bytes below "!".
void parseXrefLine(const uint8_t* p, const uint8_t* end, ObxEntry* entry) {
  auto need = [&](int32_t n) {
    if (end - p < n) QKRaise(obxSynErrBadXrefEntry);
  };
  need(1);
  if (*p < '!') p++;
  need(1);
  if (*p < '!') p++;
  auto number = [&](int32_t digits) {
    need(digits + 1);
    uint32_t v = 0;
    for (int32_t i = 0; i < digits; i++) {
      if (p[i] < '0' || p[i] > '9') QKRaise(obxSynErrBadXrefEntry);
      v = v * 10 + (p[i] - '0');
    }
    if (p[digits] != ' ') QKRaise(obxSynErrBadXrefEntry);
    p += digits + 1;
    return v;
  };
  uint32_t offset = number(10);
  uint32_t generation = number(5);
  need(2);
  if ((p[0] != 'f' && p[0] != 'n') || p[1] >= '!' || generation > 65535) QKRaise(obxSynErrBadXrefEntry);
  entry->type = entry->type & 0xF0;
  entry->flags = 0;
  if (p[0] == 'f') {
    entry->location = kLocFree;
    entry->generation = static_cast<uint16_t>(generation);
    entry->value = offset;
  } else if (offset != 0 && offset <= 0x7FFFFFFF) {
    entry->location = static_cast<int32_t>(offset);
    entry->generation = static_cast<uint16_t>(generation);
    entry->value = 0;
  } else {
    entry->location = kLocFree;
    entry->generation = kGenLast;
    entry->value = 0;
  }
}

// The entry of object n from the oldest section's text at the lazy base, through a shared cache.
void readLazyEntry(ObxDoc* doc, uint32_t number, ObxEntry* entry) {
  if (doc->lazyBase < 0 || doc->source == nullptr) {
    entry->location = kLocFree;
    entry->generation = kGenLast;
    entry->value = 0;
    entry->flags = 0;
    return;
  }
  int64_t at = doc->lazyBase + 20LL * number;
  if (at > 0x7FFFFFF0) QKRaise(obxSynErrBadXrefEntry);
  if (gObx->xrefCacheStm != doc->source || at < gObx->xrefCacheStart || at + 21 > gObx->xrefCacheEnd) {
    int32_t span = doc->blockBytes - doc->blockBytes % 20;
    int32_t start = doc->lazyBase + span * static_cast<int32_t>(20LL * number / span);
    QKStm* s = doc->source;
    int32_t here = QKStmTell(s);
    QKStmSeek(s, start, 0);
    int32_t n = QKStmRead(gObx->xrefCache, 1, span, s);
    QKStmSeek(s, here, 0);
    gObx->xrefCacheStm = s;
    gObx->xrefCacheStart = start;
    gObx->xrefCacheEnd = start + n;
    if (n < 21) {
      gObx->xrefCacheStm = nullptr;
      QKRaise(obxSynErrBadXrefEntry);
    }
  }
  const uint8_t* p = gObx->xrefCache + (at - gObx->xrefCacheStart);
  parseXrefLine(p, gObx->xrefCache + (gObx->xrefCacheEnd - gObx->xrefCacheStart), entry);
}

// The value of a direct part's container when its contents can be read again, else null.
ObxObj containerValue(ObxDoc* doc, uint32_t word) {
  const bool indirect = (word & kIndirectTableBit) != 0;
  const uint32_t number = word & kNumberMask;
  if (static_cast<int32_t>(number) >= ObxDocTable(doc, indirect).count) return ObxObj{0, 0};
  ObxEntry* e = indirect ? ObxDocReadEntry(doc, number) : ObxDocEntry(doc, number, false);
  if (e->location == kLocFree || e->location == kLocUnread || e->location == kLocMemory) return ObxObj{0, 0};
  if (e->flags & (kObxEntryLoaded | kObxEntryPinned)) return ObxObj{0, 0};
  // An indirect entry rebuilt from the file's table has forgotten its type; its parts can be found
  // only by reading it again.
  if (!(e->flags & kObxEntryTypeKnown)) return indirect ? ObxMakeValue(kTypeUnknown, true, e->generation, word) : ObxObj{0, 0};
  return ObxMakeValue(e->type & 15, indirect, e->generation, word);
}

// Loads a direct part's container. Direct objects put into each other can form a loop: the
// climb through containers is bounded.
int32_t gClimbing = 0;
void loadContainer(ObxObj container) {
  gClimbing++;
  QK_TRY
    ObxObjLoad(container);
  QK_CATCH
    gClimbing--;
    QK_RERAISE();
  QK_END_TRY
  gClimbing--;
}

// Parses the request's object at the position of its stream, its entry pinned meanwhile. The
// stream's position, the parse stack and the pin are as they were afterwards, also on a raise.
void parsePinned(ObxParseRequest* req, int32_t position) {
  ObxDoc* doc = req->doc;
  QKStm* s = req->stm;
  const bool indirect = req->indirect;
  const uint32_t number = req->number;
  ObxEntryPin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
  int32_t here = QKStmTell(s);
  int32_t depth = ObxPStackDepth(doc->parseStack);
  QK_TRY
    QKStmSeek(s, position, 0);
    ObxParseObject(req);
  QK_CATCH
    ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    ObxPStackDrop(doc->parseStack, ObxPStackDepth(doc->parseStack) - depth);
    QKStmSeek(s, here, 0);
    QK_RERAISE();
  QK_END_TRY
  QKStmSeek(s, here, 0);
  ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
}

// Writes the block's entries and heads at the end of the temporary file; where they start, or -1
// when the file refused them. A block goes to the end every time: the read stream may still hold
// the bytes of an older copy.
int32_t appendBlock(QKStm* out, const ObxBlock& block, int32_t bytes, int32_t headsLength) {
  volatile int32_t at = -1;
  int32_t here = QKStmTell(out);
  QK_TRY
    QKStmSeek(out, 0, 2);
    int32_t start = QKStmTell(out);
    if (QKStmWrite(block.entries, 1, bytes, out) == bytes &&
        (block.heads == nullptr || QKStmWrite(block.heads, 1, headsLength, out) == headsLength) &&
        QKStmFlush(out) >= 0 && !out->error)
      at = start;
    QKStmSeek(out, here, 0);
  QK_CATCH
  QK_END_TRY
  return at;
}

}  // namespace

void ObxStorageInit(ObxTempPathProc tempPathProc, ObxExternalPathProc externalPathProc, int32_t budget) {
  auto* g = static_cast<ObxGlobals*>(QKcalloc(1, sizeof(ObxGlobals)));
  if (g == nullptr) QKRaise(genErrNoMemory);
  g->tempPathProc = tempPathProc ? tempPathProc : ObxDefaultTempPath;
  g->externalPathProc = externalPathProc;
  g->budget = budget < kMinBudget ? kMinBudget : budget;
  gObx = g;
  QK_TRY
    QKRegisterPurgeProc(ObxMemoryPurge, nullptr, kMemoryPurgePriority);
  QK_CATCH
    gObx = nullptr;
    QKfree(g);
    QK_RERAISE();
  QK_END_TRY
}

void ObxStorageTerm(void) {
  if (gObx == nullptr) return;
  QKUnregisterPurgeProc(ObxMemoryPurge, nullptr);
  for (int32_t i = 0; i < kObxMaxDocs; i++)
    if (gObx->docs[i]) ObxDocClose(gObx->docs[i]);
  QKfree(gObx);
  gObx = nullptr;
}

void ObxDefaultTempPath(QKFileSys** outFileSys, QKPathName* outPath) {
  *outFileSys = QKGetDefaultFileSys();
  *outPath = QKFileSysGetTempPathName(*outFileSys, nullptr);
}

size_t ObxContentsBytes(uint32_t type, const void* contents) {
  switch (type) {
    case ObxTypeString: return ObxStringBytes(static_cast<const ObxStringContents*>(contents)->length);
    case ObxTypeArray:
    case ObxTypeDict: return ObxListBytes(static_cast<const ObxListContents*>(contents)->capacity);
    case ObxTypeStream: return sizeof(ObxStreamContents);
    default: return 0;
  }
}

ObxEntry* ObxDocEntry(ObxDoc* doc, uint32_t number, bool indirect) {
  ObxTable& t = ObxDocTable(doc, indirect);
  uint32_t blockIndex = number / ObxDocEntriesPerBlock(doc);
  if (number > kNumberMask || blockIndex >= static_cast<uint32_t>(t.blockCount)) QKRaise(obxErrBadIndex);
  ObxBlock* block = &t.blocks[blockIndex];
  if (block->entries == nullptr) swapIn(doc, block);
  stampUse(doc, block);
  return &block->entries[number % ObxDocEntriesPerBlock(doc)];
}

void ObxDocGrowTable(ObxDoc* doc, uint32_t number, bool indirect) {
  if (number > kNumberMask) QKRaise(obxErrBadIndex);
  ObxTable& t = ObxDocTable(doc, indirect);
  int32_t needed = static_cast<int32_t>(number / ObxDocEntriesPerBlock(doc)) + 1;
  if (needed > t.blockCount) {
    auto* blocks = static_cast<ObxBlock*>(QKrealloc(t.blocks, sizeof(ObxBlock) * needed));
    if (blocks == nullptr) QKRaise(genErrNoMemory);
    memset(blocks + t.blockCount, 0, sizeof(ObxBlock) * (needed - t.blockCount));
    for (int32_t i = t.blockCount; i < needed; i++) blocks[i].spillPos = -2;
    doc->tableBytes += 16 * (needed - t.blockCount);
    t.blocks = blocks;
    t.blockCount = needed;
  }
  if (static_cast<int32_t>(number) + 1 > t.count) t.count = static_cast<int32_t>(number) + 1;
}

int32_t ObxDocObjectCount(ObxDoc* doc) { return doc->indirect.count; }

ObxEntry* ObxDocReadEntry(ObxDoc* doc, uint32_t number) {
  ObxEntry* e = ObxDocEntry(doc, number, true);
  if (e->location == kLocUnread) {
    readLazyEntry(doc, number, e);
    if (number == 0 && e->location != kLocFree) {
      // Entry 0 is never an object: it heads the free list.
      e->location = kLocFree;
      e->generation = 0;
      e->value = 0;
    }
  }
  return e;
}

ObxEntry* ObxObjEntry(ObxObj obj) {
  if (ObxObjIsDirectScalar(obj)) return nullptr;
  ObxDoc* doc = ObxDocAtIndex(ObxObjDocIndex(obj));
  if (doc == nullptr) return nullptr;
  uint32_t number = obj.b & kNumberMask;
  bool indirect = (obj.b & kIndirectTableBit) != 0;
  ObxTable& t = ObxDocTable(doc, indirect);
  if (static_cast<int32_t>(number) >= t.count) return nullptr;
  ObxEntry* e = indirect ? ObxDocReadEntry(doc, number) : ObxDocEntry(doc, number, false);
  if (e->location == kLocFree || e->location == kLocUnread) return nullptr;
  if (e->generation != ObxObjGeneration(obj)) return nullptr;
  return e;
}

bool ObxObjNamesObject(ObxObj reference) {
  ObxDoc* doc = ObxDocAtIndex(ObxObjDocIndex(reference));
  const uint32_t number = reference.b & kNumberMask;
  if (doc == nullptr || number == 0 || static_cast<int32_t>(number) >= doc->indirect.count) return false;
  const ObxBlock& block = doc->indirect.blocks[number / ObxDocEntriesPerBlock(doc)];
  const int32_t index = static_cast<int32_t>(number) % ObxDocEntriesPerBlock(doc);
  ObxEntry e{};
  e.location = kLocUnread;
  if (block.entries) {
    e = block.entries[index];
  } else if (block.spillPos >= 0) {
    if (!readTemp(doc, block.spillPos + index * static_cast<int32_t>(sizeof(ObxEntry)), &e, sizeof e))
      QKRaise(obxErrReadError);
  }
  if (e.location == kLocUnread) readLazyEntry(doc, number, &e);
  return e.location != kLocFree && e.location != kLocUnread && e.generation == ObxObjGeneration(reference);
}

ObxEntry* ObxEntryAlloc(ObxDoc* doc, bool indirect, uint32_t* outSecondWord, bool composite) {
  ObxTable* volatile table = &ObxDocTable(doc, indirect);
  ObxEntry* head = indirect ? ObxDocReadEntry(doc, 0) : ObxDocEntry(doc, 0, false);
  if (!indirect && head->location == kLocUnread) {
    head->location = kLocFree;
    head->value = 0;
  }
  ObxEntryPin(head, doc, indirect, 0);
  if (indirect) ObxDocMarkBlockModified(doc, 0);
  uint32_t number = 0;
  volatile uint32_t candidate = head->value;
  QK_TRY
    // The list may come from a file: only entries that really are free are taken, and every
    // visited entry is unlinked, so a looping list ends.
    while (candidate != 0) {
      if (static_cast<int32_t>(candidate) >= table->count) break;
      ObxEntry* e = indirect ? ObxDocReadEntry(doc, candidate) : ObxDocEntry(doc, candidate, false);
      if (e->location != kLocFree) break;
      uint32_t next = e->value;
      head->value = next;
      e->value = 0;
      if (e->generation != kGenLast) {
        number = candidate;
        break;
      }
      candidate = next;
    }
    if (number == 0) {
      head->value = 0;
      number = static_cast<uint32_t>(table->count);
      ObxDocGrowTable(doc, number, indirect);
      ObxEntry* fresh = ObxDocEntry(doc, number, indirect);
      fresh->generation = 0;
    }
  QK_CATCH
    ObxEntryUnpin(head, doc, indirect, 0);
    QK_RERAISE();
  QK_END_TRY
  ObxEntryUnpin(head, doc, indirect, 0);
  ObxEntry* e = ObxDocEntry(doc, number, indirect);
  e->location = kLocMemory;
  e->written = kLocMemory;
  e->flags = 0;
  e->value = 0;
  e->contents = nullptr;
  e->container = 0;
  if (indirect) {
    ObxDocMarkBlockModified(doc, number);
    doc->dirty = 1;
  }
  *outSecondWord = (indirect ? kIndirectTableBit : 0) + number + (static_cast<uint32_t>(doc->index) << 24);
  if (composite) ObxDocTable(doc, indirect).blocks[number / ObxDocEntriesPerBlock(doc)].loadedCount++;
  return e;
}

namespace {

// An object whose entry did not lead to its label is looked for as the repair's scan finds
// objects; one found nowhere is free, as a rebuilt table would have it. Either way the table
// no longer matches the file's, so the next save writes the whole file.
ObxEntry* relocate(ObxDoc* doc, ObxParseRequest* req, int32_t position) {
  const uint32_t number = req->number;
  const int32_t found = ObxDocFindByScan(doc, number, req->generation);
  doc->repaired = 1;
  ObxDocMarkBlockModified(doc, number);
  ObxEntry* e = ObxDocEntry(doc, number, true);
  if (found < doc->headerOffset || found == position) {
    e->location = kLocFree;
    e->generation = kGenLast;
    e->value = 0;
    e->flags = kObxEntryChangedSinceSave;
    return nullptr;
  }
  e->location = found - doc->headerOffset;
  req->location = e->location;
  parsePinned(req, found);
  return ObxDocEntry(doc, number, true);
}

}  // namespace

ObxEntry* ObxObjLoad(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return nullptr;
  if ((e->flags & kObxEntryTypeKnown) && ((e->flags & kObxEntryLoaded) || (e->type & 15) <= ObxTypeName)) return e;
  ObxDoc* doc = ObxDocAtIndex(ObxObjDocIndex(obj));
  bool indirect = (obj.b & kIndirectTableBit) != 0;
  uint32_t number = obj.b & kNumberMask;
  // A direct part whose container was dropped comes back with it, into its own slot.
  if (!indirect && e->container != 0 && gClimbing < kMaxContainerClimb) {
    ObxObj container = containerValue(doc, e->container);
    if (container.a != 0) {
      loadContainer(container);
      e = ObxDocEntry(doc, number, false);
      if ((e->flags & kObxEntryTypeKnown) && (e->flags & kObxEntryLoaded)) return e;
    }
  }
  // An object being loaded is pinned; reaching it again means its text refers to itself.
  if (e->flags & kObxEntryPinned) QKRaise(obxSynErrBadObject);
  bool inTempFile = e->location < kLocMemory;  // bit 31 without being one of the markers
  if (e->location < 0 && !inTempFile) QKRaise(obxErrInvalidObj);
  QKStm* s;
  int32_t position;
  if (inTempFile) {
    QKStmFlush(doc->tempWrite);
    s = doc->tempRead;
    position = e->location & 0x7FFFFFFF;
  } else {
    s = doc->source;
    if (s == nullptr) QKRaise(obxErrInvalidObj);
    // Past the largest position (an offset near the top with the header's added) is past the file.
    position = e->location > INT32_MAX - doc->headerOffset ? INT32_MAX : doc->headerOffset + e->location;
  }
  ObxParseRequest req = {};
  req.doc = doc;
  req.stm = s;
  req.expectedType = (e->flags & kObxEntryTypeKnown) ? (e->type & 15) : kTypeUnknown;
  if (indirect && req.expectedType == ObxTypeDict) req.expectedType = kExpectDictOrStream;
  req.location = e->location;
  req.readLabel = indirect;
  req.generation = e->generation;
  req.number = number;
  req.indirect = indirect;
  volatile bool misplaced = false;
  QK_TRY
    parsePinned(&req, position);
  QK_CATCH
    if (!indirect || inTempFile || !QKErrorSame(QK_ERROR_CODE, obxSynErrBadObjectLabel)) QK_RERAISE();
    misplaced = true;
  QK_END_TRY
  if (misplaced) return relocate(doc, &req, position);
  return ObxDocEntry(doc, number, indirect);
}

QKErrorCode ObxTypeError(uint32_t expectedType) {
  switch (expectedType) {
    case ObxTypeNull: return obxErrExpectedNull;
    case ObxTypeInteger:
    case ObxTypeFixed: return obxErrExpectedNumber;
    case ObxTypeBoolean: return obxErrExpectedBoolean;
    case ObxTypeName: return obxErrExpectedName;
    case ObxTypeString: return obxErrExpectedString;
    case ObxTypeDict: return obxErrExpectedDict;
    case ObxTypeArray: return obxErrExpectedArray;
    default: return obxErrExpectedStream;
  }
}

void* ObxObjContents(ObxObj obj, uint32_t expectedType, ObxEntry** outEntry) {
  if (ObxObjGetType(obj) != static_cast<int32_t>(expectedType)) QKRaise(ObxTypeError(expectedType));
  ObxEntry* e = ObxObjLoad(obj);
  if (e == nullptr || e->contents == nullptr) QKRaise(ObxTypeError(expectedType));
  if (outEntry) *outEntry = e;
  return e->contents;
}

void ObxEntryPin(ObxEntry* entry, ObxDoc* doc, bool indirect, uint32_t number) {
  if (entry->flags & kObxEntryPinned) return;
  entry->flags |= kObxEntryPinned;
  ObxDocTable(doc, indirect).blocks[number / ObxDocEntriesPerBlock(doc)].pins++;
  if (!indirect) doc->pinnedDirect++;
}

void ObxEntryUnpin(ObxEntry* entry, ObxDoc* doc, bool indirect, uint32_t number) {
  if (!(entry->flags & kObxEntryPinned)) return;
  entry->flags &= ~kObxEntryPinned;
  ObxDocTable(doc, indirect).blocks[number / ObxDocEntriesPerBlock(doc)].pins--;
  if (!indirect) doc->pinnedDirect--;
}

// Purges are rare: one starts half a margin above the budget and frees down to half a margin
// below it. One that cannot get there (a single object larger than the budget, objects made in
// memory) is tried again only once the document has grown by another half margin: otherwise
// every allocation would walk every table block in vain.
void ObxDocAccount(ObxDoc* doc, int32_t bytes) {
  doc->contentBytes += bytes;
  if (bytes < 0 && doc->contentBytes + doc->tableBytes < gObx->budget) doc->purgeRetryAt = 0;
  if (bytes > 0) ObxDocCheckBudget(doc);
}

void ObxDocCheckBudget(ObxDoc* doc) {
  const int32_t budget = gObx->budget;
  const int32_t margin = budget / 2 < 100000 ? budget / 2 : 100000;
  int32_t held = doc->contentBytes + doc->tableBytes;
  // A locked document gives nothing back: walking its tables at every step would be in vain.
  if (gObx->purgeDepth > 0 || doc->purgeLock > 0 || held < budget + margin / 2 || held < doc->purgeRetryAt) return;
  ObxDocPurge(doc, held - (budget - margin / 2), true);
  held = doc->contentBytes + doc->tableBytes;
  doc->purgeRetryAt = held > budget - margin / 2 ? held + margin / 2 : 0;
}

void* ObxDocAllocContents(ObxDoc* doc, size_t bytes) {
  void* p = QKcalloc(1, bytes);
  if (p == nullptr) QKRaise(genErrNoMemory);
  ObxDocAccount(doc, static_cast<int32_t>(bytes));
  return p;
}

void ObxDocFreeContents(ObxDoc* doc, void* contents, size_t bytes) {
  if (contents == nullptr) return;
  QKfree(contents);
  ObxDocAccount(doc, -static_cast<int32_t>(bytes));
}

void ObxEntryDropContents(ObxDoc* doc, ObxEntry* entry, bool indirect, uint32_t number) {
  if (!(entry->flags & kObxEntryLoaded) || entry->contents == nullptr) return;
  ObxDocFreeContents(doc, entry->contents, ObxContentsBytes(entry->type & 15, entry->contents));
  entry->contents = nullptr;
  entry->flags &= ~kObxEntryLoaded;
  ObxDocTable(doc, indirect).blocks[number / ObxDocEntriesPerBlock(doc)].loadedCount--;
}

void ObxDocDropContents(ObxDoc* doc) { ObxDocDropContentsWhere(doc, false); }

void ObxDocDropContentsWhere(ObxDoc* doc, bool onlyFromFile) {
  for (bool indirect : {true, false}) {
    ObxTable& t = ObxDocTable(doc, indirect);
    for (int32_t b = 0; b < t.blockCount; b++) {
      ObxEntry* entries = t.blocks[b].entries;
      if (entries == nullptr) continue;
      for (int32_t i = 0; i < ObxDocEntriesPerBlock(doc); i++) {
        ObxEntry* e = &entries[i];
        if (onlyFromFile && e->location < 0) continue;
        if ((e->type & 15) >= ObxTypeString && (e->type & 15) <= ObxTypeStream && (e->flags & kObxEntryTypeKnown || !indirect))
          ObxEntryDropContents(doc, e, indirect, b * ObxDocEntriesPerBlock(doc) + i);
      }
    }
  }
}

bool ObxDocSwapOut(ObxDoc* doc, bool indirect, int32_t blockIndex, bool mayWrite) {
  ObxBlock& block = ObxDocTable(doc, indirect).blocks[blockIndex];
  if (block.entries == nullptr || block.pins || block.loadedCount) return false;
  const int32_t bytes = static_cast<int32_t>(sizeof(ObxEntry) * ObxDocEntriesPerBlock(doc));
  // Appending during a spill would land inside the object being written.
  QKStm* out = doc->tempWrite;
  const bool canWrite = mayWrite && doc->spillCount == 0 && out != nullptr && !out->error;
  bool rebuildable = false;
  if (indirect && (block.spillPos == -2 || block.rebuildable)) {
    // Rebuilt from the cross-reference table, unless an entry carries more than the file says.
    // A save's marks and the heads of chains are kept in the temporary file when it may be
    // written; heads otherwise stay in memory.
    bool marked = false;
    rebuildable = true;
    for (int32_t i = 0; i < ObxDocEntriesPerBlock(doc) && rebuildable; i++) {
      const ObxEntry& e = block.entries[i];
      rebuildable = !(e.flags & ~(kObxEntryTypeKnown | kObxEntryReachable)) && !e.contents;
      marked = marked || (e.flags & kObxEntryReachable) || e.written != kLocMemory;
    }
    if (!rebuildable && block.spillPos == -2) return false;
    if (rebuildable && !marked && (block.heads == nullptr || !canWrite)) {
      QKfree(block.entries);
      block.entries = nullptr;
      block.spillPos = -2;
      block.rebuildable = false;
      doc->tableBytes -= bytes;
      return true;
    }
  }
  // A block read back from the temporary file and not changed since keeps its copy there: written
  // again at every swap, the file would grow with each pass over the tables.
  const bool copyHolds =
      block.spillPos >= 0 && block.heads == nullptr && sameAsTemp(doc, block.spillPos, block.entries, bytes);
  if (!copyHolds && !canWrite) return false;
  int32_t at = copyHolds ? block.spillPos : appendBlock(out, block, bytes, headsBytes(doc));
  if (at < 0) return false;
  block.spillPos = at;
  block.rebuildable = rebuildable;
  block.headsOut = block.heads != nullptr;
  if (block.heads) {
    QKfree(block.heads);
    block.heads = nullptr;
    doc->tableBytes -= headsBytes(doc);
  }
  QKfree(block.entries);
  block.entries = nullptr;
  doc->tableBytes -= bytes;
  return true;
}

void ObxDocMarkBlockModified(ObxDoc* doc, uint32_t number) {
  ObxBlock& block = doc->indirect.blocks[number / ObxDocEntriesPerBlock(doc)];
  if (block.spillPos == -2) block.spillPos = -1;
  block.rebuildable = false;
}

ObxObj ObxDocGetIndirect(ObxDoc* doc, uint32_t number) {
  if (number == 0 || static_cast<int32_t>(number) >= doc->indirect.count) return ObxObj{0, 0};
  ObxEntry* e = ObxDocReadEntry(doc, number);
  if (e->location == kLocFree) return ObxObj{0, 0};
  return ObxMakeValue(kTypeUnknown, true, e->generation,
                      kIndirectTableBit | number | (static_cast<uint32_t>(doc->index) << 24));
}
