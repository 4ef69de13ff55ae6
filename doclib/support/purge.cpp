#include "doclib/support/purge.h"

#include "doclib/support/object_writer.h"
#include "doclib/support/obx_document.h"
#include "doclib/support/obx_values.h"
#include "doclib/support/stream.h"
#include "obx_purge.h"
#include "qk_exceptions.h"

namespace {

bool isDirectComposite(ObxObj v) {
  int32_t t = ObxObjGetType(v);
  return !ObxObjIsIndirect(v) && t >= ObxTypeString && t <= ObxTypeStream;
}

// Calls visit for each direct composite held by the loaded composite, deepest last.
template <typename Visit>
void forEachDirectPart(ObxObj obj, Visit visit) {
  struct Walk {
    Visit* visit;
  } w{&visit};
  ObxObjEnum(obj, [](ObxObj first, ObxObj second, void* data) -> QKBool {
    auto* walk = static_cast<Walk*>(data);
    // Dictionaries give key and value, arrays the element, streams their dictionary. The type
    // of an indirect value is never asked: that would read the object it refers to.
    bool pair = second.a != 0 || second.b != 0;
    ObxObj v = pair ? second : first;
    if (!ObxObjIsIndirect(v) && isDirectComposite(v)) (*walk->visit)(v);
    return 1;
  }, &w);
}

bool anyPinned(ObxObj obj) {
  bool pinnedPart = false;
  forEachDirectPart(obj, [&](ObxObj part) {
    ObxEntry* e = ObxObjEntry(part);
    if (e && (e->flags & pinned)) pinnedPart = true;
    if (!pinnedPart && e && (e->flags & loaded) && ObxObjGetType(part) >= ObxTypeDict) pinnedPart = anyPinned(part);
  });
  return pinnedPart;
}

// After a spill: every written entry of the object's tree takes its place in the temporary file.
void settle(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  if (e->written != kLocMemory) {
    e->location = e->written;
    e->flags &= ~changedSinceSpill;
  }
  e->written = kLocMemory;
  if ((e->flags & loaded) && ObxObjGetType(obj) >= ObxTypeDict) forEachDirectPart(obj, settle);
}

void forgetWritten(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  e->written = kLocMemory;
  if ((e->flags & loaded) && ObxObjGetType(obj) >= ObxTypeDict) forEachDirectPart(obj, forgetWritten);
}

void freeParts(ObxObj obj) {
  forEachDirectPart(obj, [](ObxObj part) {
    ObxEntry* e = ObxObjEntry(part);
    if (e && (e->flags & loaded) && ObxObjGetType(part) >= ObxTypeDict) freeParts(part);
    ObxUnlinkValue(part);
    ObxObjDestroy(part);
  });
}

}  // namespace

void ObxObjSpill(ObxObj obj) {
  ObxDoc* doc = ObxObjGetDoc(obj);
  QKStm* out = doc->tempWrite;
  if (out == nullptr || out->error) QKRaise(obxErrWriteError);
  int32_t here = QKStmTell(out);
  QK_TRY
    QKStmSeek(out, 0, 2);
    ObxObjSerialize(obj, out);
    if (QKStmFlush(out) < 0 || out->error) QKRaise(obxErrWriteError);
  QK_CATCH
    QKStmSeek(out, here, 0);
    forgetWritten(obj);
    QK_RERAISE();
  QK_END_TRY
  QKStmSeek(out, here, 0);
  settle(obj);
}

bool ObxObjDropContents(ObxObj obj) {
  if (!ObxObjIsIndirect(obj)) return false;
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr || !(e->flags & loaded) || (e->flags & pinned)) return false;
  int32_t type = ObxObjGetType(obj);
  if (type < ObxTypeString || type > ObxTypeStream) return false;
  if (type >= ObxTypeDict && anyPinned(obj)) return false;
  ObxDoc* doc = ObxObjGetDoc(obj);
  uint32_t number = ObxObjGetNumber(obj);
  e = ObxObjEntry(obj);
  if (e->flags & changedSinceSpill) ObxObjSpill(obj);
  // An object that lives only in memory has no text to be read again from.
  e = ObxObjEntry(obj);
  if (e->location == kLocMemory) return false;
  ObxEntryPin(e, doc, true, number);
  QK_TRY
    if (type >= ObxTypeDict) freeParts(obj);
  QK_CATCH
    ObxEntryUnpin(ObxDocEntry(doc, number, true), doc, true, number);
    QK_RERAISE();
  QK_END_TRY
  e = ObxDocEntry(doc, number, true);
  ObxEntryUnpin(e, doc, true, number);
  ObxEntryDropContents(doc, e, true, number);
  return true;
}

void ObxObjPurge(ObxObj obj) {
  QK_TRY
    ObxObjDropContents(obj);
  QK_CATCH
  QK_END_TRY
}
