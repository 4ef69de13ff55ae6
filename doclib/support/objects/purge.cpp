#include "doclib/support/objects/purge.h"

#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/position_index.h"
#include "doclib/support/io/stream.h"
#include "obx_purge.h"
#include "qk_exceptions.h"

namespace {

// The type of an indirect value is never asked: that would read the object it refers to.
bool isDirectComposite(ObxObj v) {
  if (ObxObjIsIndirect(v)) return false;
  int32_t t = ObxObjGetType(v);
  return t >= ObxTypeString && t <= ObxTypeStream;
}

// Calls visit for each direct composite held by the loaded composite, last first: entered in
// that order, dropped parts are chained as a parse makes them again.
template <typename Visit>
void forEachDirectPart(ObxObj obj, Visit visit) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr || !(e->flags & kObxEntryLoaded) || e->contents == nullptr) return;
  const uint32_t type = e->type & 15;
  if (type == ObxTypeStream) {
    ObxObj dict = static_cast<ObxStreamContents*>(e->contents)->dict;
    if (isDirectComposite(dict)) visit(dict);
    return;
  }
  if (type != ObxTypeDict && type != ObxTypeArray) return;
  // Dictionaries count keys and values; only values can be composites.
  const int32_t step = type == ObxTypeDict ? 2 : 1;
  for (int32_t i = static_cast<ObxListContents*>(e->contents)->count - 1; i >= step - 1; i -= step) {
    // A visit may read other blocks in: the contents are found again each time.
    ObxObj v = static_cast<ObxListContents*>(ObxObjEntry(obj)->contents)->items[i];
    if (isDirectComposite(v)) visit(v);
  }
}

bool hasParts(ObxObj obj, ObxEntry* e) { return (e->flags & kObxEntryLoaded) && ObxObjGetType(obj) >= ObxTypeDict; }

// The number of direct composites below the object, or -1 when one is pinned or has no text
// to be read again from.
int32_t countParts(ObxObj obj) {
  int32_t n = 0;
  forEachDirectPart(obj, [&](ObxObj part) {
    ObxEntry* e = n < 0 ? nullptr : ObxObjEntry(part);
    if (e == nullptr) return;
    if ((e->flags & kObxEntryPinned) || e->location == kLocMemory) {
      n = -1;
      return;
    }
    n++;
    if (hasParts(part, e)) {
      int32_t below = countParts(part);
      n = below < 0 ? -1 : n + below;
    }
  });
  return n;
}

// Chains a direct part to the root being dropped, then its own parts, and drops its contents, so
// the next parse of the root takes the same slots again.
void dropPart(ObxDoc* doc, bool rootIndirect, uint32_t root, ObxObj part) {
  if (ObxObjEntry(part) == nullptr) return;
  const uint32_t number = ObxObjGetNumber(part);
  ObxPosIndexInsert(doc, rootIndirect, root, number);
  if (hasParts(part, ObxObjEntry(part)))
    forEachDirectPart(part, [&](ObxObj p) { dropPart(doc, rootIndirect, root, p); });
  ObxEntryDropContents(doc, ObxDocEntry(doc, number, false), false, number);
}

// After a spill: every written entry of the object's tree takes its place in the temporary file.
void settle(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  if (e->written != kLocMemory) {
    e->location = e->written;
    e->flags &= ~kObxEntryChangedSinceSpill;
  }
  e->written = kLocMemory;
  if (hasParts(obj, e)) forEachDirectPart(obj, settle);
}

void forgetWritten(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  e->written = kLocMemory;
  if (hasParts(obj, e)) forEachDirectPart(obj, forgetWritten);
}

bool inIndirectTable(ObxObj obj) { return (obj.b & kIndirectTableBit) != 0; }

// Drops the contents of a loaded composite, and its direct parts with it, where its text can be
// read again; spills it first when it changed. Whether the contents went.
bool dropLoaded(ObxObj obj, int32_t type) {
  ObxDoc* doc = ObxObjGetDoc(obj);
  const bool indirect = inIndirectTable(obj);
  const uint32_t number = ObxObjGetNumber(obj);
  if (ObxObjEntry(obj)->flags & kObxEntryChangedSinceSpill) ObxObjSpill(obj);
  // An object that lives only in memory has no text to be read again from.
  ObxEntry* e = ObxDocEntry(doc, number, indirect);
  if (e->location == kLocMemory || !(e->flags & kObxEntryLoaded)) return false;
  ObxEntryPin(e, doc, indirect, number);
  volatile bool dropped = false;
  QK_TRY
    int32_t parts = type >= ObxTypeDict ? countParts(obj) : 0;
    if (parts > 0) {
      ObxPosIndexReserve(doc, indirect, number);
      forEachDirectPart(obj, [&](ObxObj part) { dropPart(doc, indirect, number, part); });
    }
    dropped = parts >= 0;
  QK_CATCH
    ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    QK_RERAISE();
  QK_END_TRY
  e = ObxDocEntry(doc, number, indirect);
  ObxEntryUnpin(e, doc, indirect, number);
  if (dropped) ObxEntryDropContents(doc, e, indirect, number);
  return dropped;
}

}  // namespace

void ObxObjSpill(ObxObj obj) {
  ObxDoc* doc = ObxObjGetDoc(obj);
  QKStm* out = doc->tempWrite;
  if (out == nullptr || out->error) QKRaise(obxErrWriteError);
  const bool indirect = inIndirectTable(obj);
  const uint32_t number = ObxObjGetNumber(obj);
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  const bool wasPinned = (e->flags & kObxEntryPinned) != 0;
  int32_t here = QKStmTell(out);
  ObxEntryPin(e, doc, indirect, number);
  doc->spillCount++;
  QK_TRY
    QKStmSeek(out, 0, 2);
    ObxObjSerialize(obj, out);
    if (QKStmFlush(out) < 0 || out->error) QKRaise(obxErrWriteError);
  QK_CATCH
    doc->spillCount--;
    QKStmSeek(out, here, 0);
    forgetWritten(obj);
    if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    QK_RERAISE();
  QK_END_TRY
  doc->spillCount--;
  QKStmSeek(out, here, 0);
  settle(obj);
  if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
}

bool ObxObjPurgeContents(ObxObj obj, bool allowSpill) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr || !(e->flags & kObxEntryLoaded) || (e->flags & kObxEntryPinned)) return false;
  int32_t type = ObxObjGetType(obj);
  if (type < ObxTypeString || type > ObxTypeStream) return false;
  if ((e->flags & kObxEntryChangedSinceSpill) && !allowSpill) return false;
  // Called from outside a purge, this is one.
  const bool outer = gObx->purgeDepth == 0;
  if (outer) gObx->purgeDepth++;
  volatile bool dropped = false;
  QK_TRY
    dropped = dropLoaded(obj, type);
  QK_CATCH
    if (outer) gObx->purgeDepth--;
    QK_RERAISE();
  QK_END_TRY
  if (outer) gObx->purgeDepth--;
  return dropped;
}

bool ObxObjDropContents(ObxObj obj) { return ObxObjIsIndirect(obj) && ObxObjPurgeContents(obj, true); }

void ObxObjPurge(ObxObj obj) {
  QK_TRY
    ObxObjDropContents(obj);
  QK_CATCH
  QK_END_TRY
}
