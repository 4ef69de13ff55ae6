#include "doclib/support/xref/document_save.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <initializer_list>

#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/linear/linear_writer.h"
#include "doclib/support/io/posix_file_system.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/purge.h"
#include "doclib/support/xref/repair_private.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/io/text_output.h"
#include "qk_exceptions.h"

namespace {

constexpr int32_t kNoPosition = kLocMemory;

using Progress = ObxSaveProgress;

#define MONITOR_HAS(m, field) ((m) && (m)->size >= offsetof(ObxProgressMonitor, field) + sizeof((m)->field) && (m)->field)



struct OrderContext {
  ObxDoc* doc;
  QKStm* out;
  Progress* progress;
};

void putInOrder(void* context, ObxObj obj) {
  auto* c = static_cast<OrderContext*>(context);
  if (!ObxObjIsIndirect(obj) || ObxObjGetDoc(obj) != c->doc) return;
  uint32_t number = ObxObjGetNumber(obj);
  ObxEntry* e = ObxDocReadEntry(c->doc, number);
  if (e->location == kLocFree || (e->flags & kObxEntryReachable)) return;
  e->flags |= kObxEntryReachable;
  ObxDocMarkBlockModified(c->doc, number);
  ObxDocWriteObject(c->doc, number, c->out, true, *c->progress);
}

void writeAllObjects(ObxDoc* doc, QKStm* out, const char* header, ObxOrderProc order, void* orderData, Progress& p) {
  ObxDocWriteHeader(doc, out, header);
  if (order) {
    OrderContext c{doc, out, &p};
    order(orderData, putInOrder, &c);
  }
  for (int32_t n = 1; n < doc->indirect.count; n++) {
    ObxEntry* e = ObxDocReadEntry(doc, n);
    if (e->flags & kObxEntryReachable) {
      e->flags &= ~kObxEntryReachable;
      continue;
    }
    ObxDocWriteObject(doc, n, out, true, p);
  }
}

void writeReference(QKStm* out, const char* key, ObxObj value) {
  QKStmPutString(out, key);
  ObxObjSerializeValue(value, out);
  QKStmPutCR(out);
}

void writeEntryLine(QKStm* out, ObxEntry* e) {
  char line[24];
  if (e->location == kLocFree) {
    snprintf(line, sizeof line, "%010u %05u f\r\n", static_cast<unsigned>(e->value), static_cast<unsigned>(e->generation));
  } else {
    // Every entry in use that the section lists was written by this save.
    if (e->written < 0) QKRaise(obxErrInvalidObj);
    snprintf(line, sizeof line, "%010d %05u n\r\n", e->written, static_cast<unsigned>(e->generation));
  }
  QKStmPutBytes(out, line, 20);
}

// Whether the entry's block is out of memory and holds no changed entry: it stays out.
bool unchangedAndOut(ObxDoc* doc, uint32_t n) {
  const ObxBlock& block = doc->indirect.blocks[n / (doc->blockBytes / 20)];
  return block.entries == nullptr && (block.spillPos == -2 || block.rebuildable);
}

// Whether an incremental section lists the entry: the free-list head always, else a changed one.
// A section without a subsection is one that readers (qpdf among them) take for damage and
// rebuild the table around, so even a save of nothing lists the head.
bool listed(ObxDoc* doc, uint32_t n) {
  if (n == 0) return true;
  if (unchangedAndOut(doc, n)) return false;
  ObxEntry* e = ObxDocEntry(doc, n, true);
  return e->location != kLocUnread && (e->flags & kObxEntryChangedSinceSave);
}

// Visits the numbers from first to end - 1 in order. A block that had to be read in for the walk
// goes out again after it: nothing purges while no contents are allocated, and the walk would
// otherwise leave every table block in memory. With skipRebuilt, a block out of memory that the
// file's table rebuilds is passed over: it carries no save's marks.
template <typename Visit>
void walkNumbers(ObxDoc* doc, bool indirect, int32_t first, int32_t end, bool skipRebuilt, Visit visit) {
  const ObxTable& t = indirect ? doc->indirect : doc->direct;
  const int32_t perBlock = doc->blockBytes / 20;
  for (int32_t n = first; n < end;) {
    const int32_t b = n / perBlock;
    const int32_t blockEnd = end < (b + 1) * perBlock ? end : (b + 1) * perBlock;
    const bool wasOut = t.blocks[b].entries == nullptr;
    if (!(skipRebuilt && wasOut && t.blocks[b].spillPos == -2)) {
      for (int32_t k = n; k < blockEnd; k++) visit(k);
      if (wasOut) ObxDocSwapOut(doc, indirect, b, true);
    }
    n = blockEnd;
  }
}

template <typename Visit>
void forEachEntry(ObxDoc* doc, bool indirect, Visit visit) {
  const int32_t count = (indirect ? doc->indirect : doc->direct).count;
  walkNumbers(doc, indirect, 0, count, true, [&](int32_t n) { visit(ObxDocEntry(doc, n, indirect)); });
}

// Blocks that went to the temporary file only for a save's marks are rebuilt from the file's
// table once the marks go. One whose heads went with it is read in and cleared like any other.
void forgetMarkedCopies(ObxDoc* doc) {
  for (int32_t b = 0; b < doc->indirect.blockCount; b++) {
    ObxBlock& block = doc->indirect.blocks[b];
    if (!block.rebuildable || block.headsOut) continue;
    block.rebuildable = false;
    block.spillPos = -2;
  }
}

// After an incremental save: the written objects now live in the file at their new places.
void adoptAppended(ObxDoc* doc) {
  forgetMarkedCopies(doc);
  for (bool indirect : {true, false}) {
    forEachEntry(doc, indirect, [&](ObxEntry* e) {
      if (e->location == kLocUnread) return;
      if (e->written >= 0 && !(e->written & kObxTempPositionBit)) {
        e->location = e->written;
        e->flags &= ~kObxEntryChangedSinceSpill;
      }
      e->written = kNoPosition;
      e->flags &= ~kObxEntryChangedSinceSave;
    });
  }
}

void markValue(ObxDoc* doc, ObxObj v) {
  uint32_t type = ObxObjGetType(v);
  if (ObxObjIsIndirect(v)) {
    if (ObxObjGetDoc(v) != doc) return;
    ObxEntry* e = ObxObjEntry(v);
    if (e == nullptr || (e->flags & kObxEntryReachable)) return;
    e->flags |= kObxEntryReachable;
    if (type >= ObxTypeDict) ObxPStackPush(doc->parseStack, v);
  } else if (type >= ObxTypeDict && type <= ObxTypeStream) {
    ObxPStackPush(doc->parseStack, v);
  }
}

QKBool markPair(ObxObj, ObxObj value, void* doc) {
  markValue(static_cast<ObxDoc*>(doc), value);
  return 1;
}

void markFromRoots(ObxDoc* doc, Progress& p) {
  int32_t depth = ObxPStackDepth(doc->parseStack);
  QK_TRY
    for (ObxObj root : {doc->root, doc->info, doc->encrypt}) markValue(doc, root);
    for (int32_t popped = 1; ObxPStackDepth(doc->parseStack) > depth; popped++) {
      ObxObj obj = ObxPStackPop(doc->parseStack);
      if (popped % 2 == 0) ObxSaveStep(p);
      if (doc->tempWrite && doc->tempWrite->error) QKRaise(obxErrWriteError);
      uint32_t type = ObxObjGetType(obj);
      if (type == ObxTypeStream) {
        markValue(doc, ObxStreamDict(obj));
      } else if (type == ObxTypeArray) {
        for (int32_t i = 0; i < ObxArrayLength(obj); i++) markValue(doc, ObxArrayGet(obj, i));
      } else if (type == ObxTypeDict) {
        ObxObjEnum(obj, markPair, doc);
      }
    }
  QK_CATCH
    ObxPStackDrop(doc->parseStack, ObxPStackDepth(doc->parseStack) - depth);
    QK_RERAISE();
  QK_END_TRY
}

// After a full save: the document reads the file from now on.
void readFrom(ObxDoc* doc, QKFile* own, int32_t startxref, int32_t firstLine) {
  QKStm* stm = QKFileStmRdOpen(own, doc->blockBytes == 1024 ? 1024 : 4096);
  QKStm* oldSource = doc->source;
  QKFile* oldFile = doc->openedFile;
  ObxDocSetSourceStm(doc, stm);
  doc->openedFile = own;
  if (oldSource) QKStmClose(oldSource);
  if (oldFile) QKFileClose(oldFile);
  ObxDocReparse(doc, startxref, firstLine);
}

// Direct composites that belong to no container are left over from edits: nothing reaches them.
// A stream still waiting for its encoding names its encode parameters without holding them;
// those stay.
void destroyUnplaced(ObxDoc* doc) {
  const int32_t perBlock = doc->blockBytes / 20;
  for (int32_t b = 0; b < doc->indirect.blockCount; b++) {
    for (int32_t i = 0; doc->indirect.blocks[b].entries && i < perBlock; i++) {
      const ObxEntry& e = doc->indirect.blocks[b].entries[i];
      if (e.location == kLocFree || !(e.flags & kObxEntryLoaded) || (e.type & 15) != ObxTypeStream || !e.contents) continue;
      auto* c = static_cast<const ObxStreamContents*>(e.contents);
      if (!c->needsEncoding || (c->encodeParms.a & kIndirectFlag) || (c->encodeParms.a & 15) < ObxTypeString) continue;
      if (ObxEntry* parms = ObxObjEntry(c->encodeParms)) parms->flags |= kObxEntryReachable;
    }
  }
  walkNumbers(doc, false, 1, doc->direct.count, true, [&](int32_t n) {
    ObxEntry* e = ObxDocEntry(doc, n, false);
    const bool kept = (e->flags & kObxEntryReachable) != 0;
    e->flags &= ~kObxEntryReachable;
    const uint32_t type = e->type & 15;
    if (kept || e->location == kLocFree || e->location == kLocUnread || !(e->flags & kObxEntryTypeKnown) ||
        e->container != 0 || (e->flags & (kObxEntryChained | kObxEntryBuilding)) || type < ObxTypeString || type > ObxTypeStream)
      return;
    ObxObjDestroyTree(ObxMakeValue(type, false, e->generation, n | (static_cast<uint32_t>(doc->index) << 24)), -1);
  });
}

// Where the written file was not put in place: the document is as it was before the save.
void forgetWritten(ObxDoc* doc) {
  ObxDocSetSaveKey(doc, nullptr, 0);
  if (!ObxDocSaveState(doc).written) return;
  QK_TRY
    ObxDocResetSaveState(doc, ObxDocSaveState(doc).dirtyBefore);
  QK_CATCH
  QK_END_TRY
}

// The file's permissions for the one in the path's place: those of the file it replaces, else
// those of any new file.
void keepMode(QKFile* file, QKPathName path, QKPathName temp) {
  if (QKFileGetFileSys(file) != QKGetDefaultFileSys()) return;
  struct stat st;
  mode_t mode;
  if (stat(static_cast<const char*>(path), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (chmod(static_cast<const char*>(temp), mode) != 0) QKRaise(QKPosixError(errno));
}

// Cuts the file at the path back to its length; after a failed append.
void cutBack(QKFileSys* fileSys, QKPathName path, int32_t length) {
  QKFile* file = nullptr;
  if (QKFileSysOpenFile(fileSys, path, kQKFileRead | kQKFileWrite, &file)) return;
  QK_TRY
    QKFileSetEOF(file, length);
    QKFileFlush(file);
  QK_CATCH
  QK_END_TRY
  QKFileClose(file);
}

}  // namespace

void ObxSaveStep(ObxSaveProgress& p) {
  p.counter++;
  if (!(p.counter & 4) && MONITOR_HAS(p.monitor, setCurrValue)) p.monitor->setCurrValue(p.counter, p.monitorData);
  if (p.cancel && p.cancel(p.cancelData)) QKRaise(obxErrCancelSave);
}

// An incremental save counts every number, a full save the objects in use.
bool ObxDocWriteObject(ObxDoc* doc, uint32_t number, QKStm* out, bool full, ObxSaveProgress& p) {
  ObxEntry* e = ObxDocReadEntry(doc, number);
  bool changed = (e->flags & kObxEntryTypeKnown) && (e->type & 15) <= ObxTypeStream && (e->flags & kObxEntryChangedSinceSave);
  if (e->location == kLocFree || (!changed && !full)) {
    if (!full) ObxSaveStep(p);
    return false;
  }
  const bool wasLoaded = (e->flags & kObxEntryLoaded) != 0;
  if (doc->tempWrite && doc->tempWrite->error) QKRaise(obxErrWriteError);
  ObxObj obj = ObxDocGetIndirect(doc, number);
  // A stream whose data still needs encoding learns its Length before its dictionary is written.
  if (ObxObjGetType(obj) == ObxTypeStream) ObxStreamSpillData(obj);
  ObxObjSerialize(obj, out);
  // What only the save read in, it lets go again: a full save walks files far larger than memory.
  if (!wasLoaded) ObxObjDropContents(obj);
  ObxSaveStep(p);
  return changed;
}

void ObxDocWriteToFile(ObxDoc* doc, QKFile* file, uint32_t flags, const ObxSaveParams* params) {
  ObxSaveParams p = {};
  if (params) {
    if (params->size == 0 || params->size > 65536) QKRaise(genErrBadParm);
    memcpy(&p, params, params->size < sizeof p ? params->size : sizeof p);
  }
  QKStm* out = QKFileStmWrOpen(file, 0);
  QK_TRY
    ObxDocSave(doc, out, flags, p.header, p.key, p.keyLength, nullptr, nullptr, p.monitor, p.monitorClientData,
               p.cancel, p.cancelClientData);
  QK_CATCH
    out->error = 1;  // what is buffered stays unwritten
    QKStmClose(out);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(out);
}

namespace {

// A step that takes the saved file on: whatever it raises, the document no longer matches its
// file.
template <typename Step>
void afterSave(Step step) {
  QK_TRY
    step();
  QK_CATCH
    QKRaise(obxErrAfterSave);
  QK_END_TRY
}

bool hasIDs(ObxDoc* doc) { return doc->firstID != nullptr || doc->secondID != nullptr; }

}  // namespace

ObxSaveState& ObxDocSaveState(ObxDoc* doc) {
  static ObxSaveState states[kObxMaxDocs];
  static ObxSaveState unregistered;
  ObxSaveState& state = doc->index >= 0 && doc->index < kObxMaxDocs ? states[doc->index] : unregistered;
  // A slot's state goes with the document that had the slot before.
  if (state.serial != doc->serial) {
    state = ObxSaveState{};
    state.serial = doc->serial;
  }
  return state;
}

void ObxDocWriteHeader(ObxDoc* doc, QKStm* out, const char* header) {
  if (header) {
    QKStmPutString(out, header);
  } else {
    int16_t major, minor;
    ObxDocGetVersion(doc, &major, &minor);
    char text[16];
    snprintf(text, sizeof text, "%%PDF-1.%d", minor > 2 ? minor : 2);
    QKStmPutString(out, text);
  }
  QKStmPutCR(out);
  QKStmPutBytes(out, "%\xE2\xE3\xCF\xD3\r\n", 7);
}

int32_t ObxDocWriteXref(QKStm* out, int32_t startxref, ObxDoc* doc, bool full) {
  QKStmPutString(out, "xref");
  QKStmPutCR(out);
  int32_t count = doc->indirect.count;
  int32_t firstLine = -1;
  for (int32_t n = 0; n < count;) {
    if (!full && !listed(doc, n)) {
      n++;
      continue;
    }
    int32_t end = n + 1;
    while (end < count && (full || listed(doc, end))) end++;
    QKStmPutLongSpace(out, n);
    QKStmPutLongSpace(out, end - n);
    QKStmPutCR(out);
    if (firstLine < 0) firstLine = QKStmTell(out);
    walkNumbers(doc, true, n, end, false, [&](int32_t k) { writeEntryLine(out, ObxDocReadEntry(doc, k)); });
    n = end;
  }
  ObxDocWriteTrailer(out, startxref, doc, full);
  return firstLine;
}

void ObxDocWriteIDs(QKStm* out, ObxDoc* doc) {
  if (!hasIDs(doc)) return;
  const uint8_t* first = doc->firstID ? doc->firstID : doc->secondID;
  int32_t firstLength = doc->firstID ? doc->firstIDLength : doc->secondIDLength;
  const uint8_t* second = doc->secondID ? doc->secondID : first;
  int32_t secondLength = doc->secondID ? doc->secondIDLength : firstLength;
  QKStmPutString(out, "/ID[");
  QKStmPutHexString(out, first, firstLength);
  QKStmPutHexString(out, second, secondLength);
  QKStmPutChar(out, ']');
}

void ObxDocWriteTrailer(QKStm* out, int32_t startxref, ObxDoc* doc, bool full) {
  QKStmPutString(out, "trailer");
  QKStmPutCR(out);
  QKStmPutString(out, "<<");
  QKStmPutCR(out);
  QKStmPutString(out, "/Size ");
  QKStmPutLong(out, doc->indirect.count);
  QKStmPutCR(out);
  if (ObxObjGetType(doc->info) == ObxTypeDict) writeReference(out, "/Info ", doc->info);
  if (ObxObjGetType(doc->encrypt) == ObxTypeDict) writeReference(out, "/Encrypt ", doc->encrypt);
  writeReference(out, "/Root ", doc->root);
  if (!full && doc->newestStartXref >= 0) {
    QKStmPutString(out, "/Prev ");
    QKStmPutLongSpace(out, doc->newestStartXref);
    QKStmPutCR(out);
  }
  ObxDocWriteIDs(out, doc);
  QKStmPutCR(out);
  ObxDocWriteTrailerEnd(out, startxref);
}

void ObxDocWriteTrailerEnd(QKStm* out, int32_t startxref) {
  QKStmPutString(out, ">>");
  QKStmPutCR(out);
  QKStmPutString(out, "startxref");
  QKStmPutCR(out);
  QKStmPutLong(out, startxref);
  QKStmPutCR(out);
  QKStmPutString(out, "%%EOF");
  QKStmPutCR(out);
}

void ObxDocResetSaveState(ObxDoc* doc, int16_t dirty) {
  QK_TRY
    forgetMarkedCopies(doc);
    forEachEntry(doc, true, [](ObxEntry* e) {
      e->written = kNoPosition;
      e->flags &= ~kObxEntryReachable;
    });
    forEachEntry(doc, false, [](ObxEntry* e) {
      e->written = kNoPosition;
      e->flags &= ~kObxEntryReachable;
    });
  QK_CATCH
    doc->dirty = dirty;
    QK_RERAISE();
  QK_END_TRY
  ObxSaveState& state = ObxDocSaveState(doc);
  state.failed = 0;
  state.written = 0;
  doc->dirty = dirty;
}

void ObxDocCollectGarbage(ObxDoc* doc, ObxSaveProgress& progress) {
  markFromRoots(doc, progress);
  int32_t count = doc->indirect.count;
  for (int32_t n = 1; n < count; n++) {
    ObxEntry* e = ObxDocReadEntry(doc, n);
    if (e->location == kLocFree || (e->flags & kObxEntryReachable)) continue;
    ObxObj obj = ObxDocGetIndirect(doc, n);
    if (ObxObjGetType(obj) != ObxTypeInteger) ObxObjDestroyDeep(obj);
    ObxSaveStep(progress);
  }
  if (doc->tempWrite && doc->tempWrite->error) QKRaise(obxErrWriteError);
  for (int32_t n = 1; n < count; n++) {
    ObxEntry* e = ObxDocReadEntry(doc, n);
    if (e->location == kLocFree) continue;
    if (e->flags & kObxEntryReachable) e->flags &= ~kObxEntryReachable;
    else ObxObjDestroy(ObxDocGetIndirect(doc, n));
  }
  ObxDocRebuildFreeList(doc);
}

void ObxDocSave(ObxDoc* doc, QKStm* out, uint32_t flags, const char* header, const uint8_t* key, int32_t keyLength,
                ObxOrderProc order, void* orderData, ObxProgressMonitor* monitor, void* monitorData,
                ObxCancelProc cancel, void* cancelData) {
  const bool full = (flags & kObxSaveFull) != 0;
  if (key == nullptr || keyLength < 0) keyLength = 0;
  if (keyLength > kObxMaxKeyLength) keyLength = kObxMaxKeyLength;
  // Objects keep their text only where the save writes with the key they were read with.
  if (keyLength > 0)
    doc->keyChanged = doc->keyBlockLength != keyLength + kObxKeyRoom || memcmp(doc->keyBlock, key, keyLength) != 0;
  else
    doc->keyChanged = full && doc->keyBlockLength > 0;
  // An incremental section must extend a file this document was read from, one whose table was
  // not rebuilt, and one whose objects are enciphered with the key they have.
  if (!full && (doc->keyChanged || doc->repaired || doc->needsFullSave || doc->newestStartXref < 0))
    QKRaise(obxErrNeedFullSave);
  ObxSaveState& state = ObxDocSaveState(doc);
  if (state.failed || state.written) ObxDocResetSaveState(doc, doc->dirty);
  if (doc->tempWrite) doc->tempWrite->error = 0;
  const int16_t dirtyBefore = doc->dirty;
  Progress p{monitor, monitorData, cancel, cancelData, 0};
  int32_t count = doc->indirect.count;
  if (MONITOR_HAS(monitor, beginOperation)) monitor->beginOperation(monitorData);
  if (MONITOR_HAS(monitor, setDuration))
    monitor->setDuration(count * 21 / 20 + ((flags & kObxSaveCollect) ? count : 0), monitorData);
  volatile int32_t startxref = -1;
  volatile int32_t firstLine = -1;
  // No spill while the save runs: it would take over the written positions the save records.
  doc->saveCount++;
  QK_TRY
    // An incremental section is enciphered with the document's own key.
    ObxDocSetSaveKey(doc, full ? key : nullptr, full ? keyLength : 0);
    state.flags = flags;
    destroyUnplaced(doc);
    if (flags & kObxSaveCollect) {
      ObxDocCollectGarbage(doc, p);
      p.counter = count;
    }
    if (full && state.plan) {
      ObxDocSaveLinearized(doc, out, header, state.plan, p);
      // The new file's sections are found from its end and read whole.
      startxref = 0;
      firstLine = 0;
    } else if (full) {
      writeAllObjects(doc, out, header, order, orderData, p);
    } else {
      for (int32_t n = 1; n < doc->indirect.count; n++) {
        if (unchangedAndOut(doc, n)) ObxSaveStep(p);
        else ObxDocWriteObject(doc, n, out, false, p);
      }
    }
    if (!(full && state.plan)) {
      startxref = QKStmTell(out);
      firstLine = ObxDocWriteXref(out, startxref, doc, full);
    }
    if (QKStmFlush(out) < 0 || out->error) QKRaise(obxErrWriteError);
  QK_CATCH
    ObxDocSetSaveKey(doc, nullptr, 0);
    doc->saveCount--;
    state.flags = 0;
    if (MONITOR_HAS(monitor, endOperation)) monitor->endOperation(monitorData);
    state.failed = 1;
    QK_TRY
      ObxDocResetSaveState(doc, dirtyBefore);
    QK_CATCH
    QK_END_TRY
    QK_RERAISE();
  QK_END_TRY
  doc->saveCount--;
  state.flags = 0;
  if (MONITOR_HAS(monitor, endOperation)) monitor->endOperation(monitorData);
  if (full && !(flags & kObxSaveAdopt)) {
    // A copy: the document goes on reading the file it was opened from, under its own key.
    ObxDocSetSaveKey(doc, nullptr, 0);
    QK_TRY
      ObxDocResetSaveState(doc, dirtyBefore);
    QK_CATCH
      QKRaise(obxErrAfterSave);
    QK_END_TRY
    return;
  }
  // The file becomes the document's once it is in place (an incremental save always adopts). A
  // spill meanwhile moves an object to the temporary file, whose copy then stands for it.
  state.written = 1;
  state.full = full;
  state.dirtyBefore = dirtyBefore;
  state.startxref = startxref;
  state.firstLine = firstLine;
}

void ObxDocAdoptSavedFile(ObxDoc* doc, QKFile* file) {
  ObxSaveState& state = ObxDocSaveState(doc);
  if (!state.written) return;
  if (!state.full) {
    ObxDocSetSaveKey(doc, nullptr, 0);
    afterSave([&] {
      adoptAppended(doc);
      doc->dirty = 0;
      doc->newestStartXref = state.startxref;
      doc->sectionCount++;
    });
    state.written = 0;
    return;
  }
  // The table is read again from the new file, through a handle of the document's own: every
  // entry moved.
  QKFile* own = nullptr;
  if (QKFileSysOpenFile(QKFileGetFileSys(file), file->path, kQKFileRead, &own)) {
    // It goes on reading the file it had, which may no longer be the one at its path: nothing
    // may be appended to that.
    forgetWritten(doc);
    doc->needsFullSave = 1;
    QKRaise(obxErrAfterSave);
  }
  state.written = 0;
  // The new file's objects are enciphered with the save's key: it becomes the document's.
  uint8_t* key = doc->saveKeyBlock;
  const int32_t keyLength = doc->saveKeyBlockLength;
  doc->saveKeyBlock = nullptr;
  doc->saveKeyBlockLength = 0;
  QKWipeAndFree(doc->keyBlock, static_cast<size_t>(doc->keyBlockLength));
  doc->keyBlock = key;
  doc->keyBlockLength = keyLength;
  doc->keyChanged = 0;
  afterSave([&] { readFrom(doc, own, state.startxref, state.firstLine); });
}

void ObxDocSaveToFile(ObxDoc* doc, QKFile* file, uint32_t flags, const ObxSaveParams* params) {
  ObxDocWriteToFile(doc, file, flags, params);
  if (!ObxDocSaveState(doc).written) return;
  QK_TRY
    // The document reads what it adopts: the bytes must have reached the file.
    QKFileFlush(file);
  QK_CATCH
    forgetWritten(doc);
    QK_RERAISE();
  QK_END_TRY
  ObxDocAdoptSavedFile(doc, file);
}

void ObxDocSaveToPath(ObxDoc* doc, QKFileSys* fileSys, QKPathName path, uint32_t flags, const ObxSaveParams* params) {
  if (doc == nullptr || path == nullptr) QKRaise(genErrBadParm);
  QKFile* file = nullptr;
  if (!(flags & kObxSaveFull)) {
    // An incremental section extends the document's own file and no other.
    if (doc->openedFile == nullptr ||
        !QKFileIsSamePath(doc->openedFile, path, QKFileGetFileSys(doc->openedFile)))
      QKRaise(obxErrNeedFullSave);
    QKErrorCode code = QKFileSysOpenFile(fileSys, path, kQKFileRead | kQKFileWrite, &file);
    if (code) QKRaise(code);
    volatile int32_t length = -1;
    QK_TRY
      length = QKFileGetEOF(file);
      ObxDocWriteToFile(doc, file, flags, params);
      QKFileFlush(file);
    QK_CATCH
      // Cut the file back to what it was before the appended section.
      QK_TRY
        if (length >= 0) QKFileSetEOF(file, length);
      QK_CATCH
      QK_END_TRY
      QKFileClose(file);
      forgetWritten(doc);
      QK_RERAISE();
    QK_END_TRY
    QKErrorCode closed = QKFileClose(file);
    if (closed) {
      cutBack(fileSys, path, length);
      forgetWritten(doc);
      QKRaise(closed);
    }
    ObxDocAdoptSavedFile(doc, nullptr);
    return;
  }
  QKPathName temp = QKFileSysGetTempPathName(fileSys, path);
  if (temp == nullptr) QKRaise(obxErrCantOpenTempFile);
  QKErrorCode code = QKFileSysOpenFile(fileSys, temp, kQKFileRead | kQKFileWrite, &file);
  if (code) {
    QKFileSysRemove(fileSys, temp);
    QKFileSysReleasePathName(fileSys, temp);
    QKRaise(code);
  }
  QK_TRY
    ObxDocWriteToFile(doc, file, flags, params);
    QKFileFlush(file);
    keepMode(file, path, temp);
    QKErrorCode renamed = QKFileRename(file, path);
    if (renamed) QKRaise(renamed);
  QK_CATCH
    QKFileClose(file);
    QKFileSysRemove(fileSys, temp);
    QKFileSysReleasePathName(fileSys, temp);
    forgetWritten(doc);
    QK_RERAISE();
  QK_END_TRY
  QKFileSysReleasePathName(fileSys, temp);
  // The new file is in place: from now on it is the document's when the save adopts.
  QK_TRY
    ObxDocAdoptSavedFile(doc, file);
  QK_CATCH
    QKFileClose(file);
    QK_RERAISE();
  QK_END_TRY
  QKFileClose(file);
}
