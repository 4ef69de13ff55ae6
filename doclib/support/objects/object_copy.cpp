#include "obx_copy.h"

#include "doclib/support/core/hash_table.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/stream_data.h"
#include "obx_stream_data.h"
#include "qk_atoms.h"
#include "qk_exceptions.h"

namespace {

constexpr uint16_t kBuckets = 211;

enum CopyState : int32_t { kChildrenPending = 0, kComplete = 1, kFinal = 2 };

struct Done {
  ObxObj copy;
  int32_t children;
  int32_t depth;  // the work stack's depth with the object on top at its first visit; -1 none
  int32_t state;
  bool shell;  // the copy exists but its places are not filled yet
};

struct PatchKey {
  ObxObj container;
  QKAtom key;
  int32_t index;
};

struct Copier {
  ObxDoc* target;
  const ObxCopyProcs* procs;
  void* clientData;
  ObxPStack* work;
  ObxPStack* results;
  QKHashTable* done;
  QKHashTable* patches;
};

uint16_t hashObject(const void* key, uint16_t, uint16_t buckets) {
  return static_cast<uint16_t>(ObxObjGetHashKey(*static_cast<const ObxObj*>(key)) % buckets);
}
// The keys are objects met in the source, never null: the same object is the same slot of the
// same table under the same generation, whatever type its reference was made with. Nothing
// needs reading to tell.
bool sameSlot(ObxObj x, ObxObj y) { return x.b == y.b && (x.a >> 16) == (y.a >> 16) && (x.a & kIndirectFlag) == (y.a & kIndirectFlag); }
int16_t sameObject(const void* a, const void* b, uint16_t) {
  return sameSlot(*static_cast<const ObxObj*>(a), *static_cast<const ObxObj*>(b)) ? 1 : 0;
}
uint16_t hashPlace(const void* key, uint16_t, uint16_t buckets) {
  auto* k = static_cast<const PatchKey*>(key);
  return static_cast<uint16_t>((ObxObjGetHashKey(k->container) + k->key + static_cast<uint32_t>(k->index)) % buckets);
}
int16_t samePlace(const void* a, const void* b, uint16_t) {
  auto* x = static_cast<const PatchKey*>(a);
  auto* y = static_cast<const PatchKey*>(b);
  return sameSlot(x->container, y->container) && x->key == y->key && x->index == y->index;
}

bool followed(ObxObj v) {
  if (ObxObjIsIndirect(v)) return true;
  int32_t t = ObxObjGetType(v);
  return t == ObxTypeDict || t == ObxTypeArray || t == ObxTypeStream;
}

// Calls visit(key, index, value) for each place of a container, in order.
template <typename Visit>
void walkPlaces(ObxObj obj, Visit visit) {
  switch (ObxObjGetType(obj)) {
    case ObxTypeDict: {
      struct Walk {
        Visit* visit;
        int32_t index;
      } w{&visit, 0};
      ObxObjEnum(obj, [](ObxObj key, ObxObj value, void* data) -> QKBool {
        auto* walk = static_cast<Walk*>(data);
        (*walk->visit)(ObxNameValue(key), walk->index++, value);
        return 1;
      }, &w);
      break;
    }
    case ObxTypeArray:
      for (int32_t i = 0; i < ObxArrayLength(obj); i++) visit(QKAtom{0}, i, ObxArrayGet(obj, i));
      break;
    case ObxTypeStream: visit(QKAtom{0}, 0, ObxStreamDict(obj)); break;
    default: break;
  }
}

ObxObj copyScalar(Copier& c, ObxObj v, bool indirect) {
  switch (ObxObjGetType(v)) {
    case ObxTypeInteger: return ObxNewInteger(c.target, indirect, ObxIntegerValue(v));
    case ObxTypeFixed: return ObxNewFixed(c.target, indirect, ObxFixedValue(v));
    case ObxTypeBoolean: return ObxNewBoolean(c.target, indirect, ObxBooleanValue(v));
    case ObxTypeName: return ObxNewName(c.target, indirect, ObxNameValue(v));
    case ObxTypeString: {
      int32_t n = 0;
      const uint8_t* bytes = ObxStringValue(v, &n);
      return ObxNewString(c.target, indirect, bytes, n);
    }
    default: return ObxNewNull();
  }
}

// The value a place of the copy gets: the next result for a followed value, else a fresh copy.
ObxObj placeValue(Copier& c, ObxObj v) {
  if (followed(v)) return ObxPStackPop(c.results);
  return ObxObjIsDirectScalar(v) ? v : copyScalar(c, v, false);
}

// The stream's stored bytes, read from `in`, copied into the target's temporary file as the
// copy's data. Data still waiting to be encoded is copied as it is, and encoded with the copy's
// filters.
void copyStreamData(Copier& c, ObxObj source, ObxObj copy, ObxObj dict, QKStm* in) {
  auto* f = static_cast<ObxStreamContents*>(ObxObjContents(source, ObxTypeStream, nullptr));
  const bool needsEncoding = f->needsEncoding != 0;
  const int32_t length = needsEncoding ? f->sourceLength : ObxStreamLength(source);
  const ObxObj parms = needsEncoding ? f->encodeParms : ObxNewNull();
  ObxStreamReplaceData(copy, in, -1, needsEncoding, dict, ObxObjCopy(parms, c.target, nullptr, nullptr), length);
  ObxStreamSpillData(copy);
}

void giveStreamData(Copier& c, ObxObj source, ObxObj copy, ObxObj dict) {
  QKStm* in = ObxStreamOpenStm(source, 1);
  QK_TRY
    copyStreamData(c, source, copy, dict, in);
  QK_CATCH
    QKStmClose(in);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(in);
}

ObxObj newContainer(Copier& c, ObxObj t) {
  bool indirect = ObxObjIsIndirect(t);
  switch (ObxObjGetType(t)) {
    case ObxTypeDict: return ObxNewDict(c.target, indirect, 5);
    case ObxTypeArray: return ObxNewArray(c.target, indirect, ObxArrayLength(t));
    case ObxTypeStream: return ObxNewStream(c.target, 1, nullptr, 0, 0, ObxNewNull(), ObxNewNull(), 0);
    default: return copyScalar(c, t, indirect);
  }
}

// Fills the places of the copy from the result stack, in walking order.
void fill(Copier& c, ObxObj t, ObxObj copy) {
  int32_t type = ObxObjGetType(t);
  if (type == ObxTypeStream) {
    giveStreamData(c, t, copy, ObxPStackPop(c.results));
    return;
  }
  walkPlaces(t, [&](QKAtom key, int32_t index, ObxObj v) {
    ObxObj value = placeValue(c, v);
    if (type == ObxTypeDict) ObxDictPut(copy, key, value);
    else ObxArrayInsert(copy, index, value);
  });
}

void firstVisit(Copier& c, ObxObj t) {
  int32_t depth = ObxPStackDepth(c.work);
  int32_t children = 0;
  walkPlaces(t, [&](QKAtom key, int32_t index, ObxObj v) {
    if (!followed(v)) return;
    if (ObxObjIsIndirect(v) && c.procs && c.procs->substitute && !QKHashTableGet(c.done, &v)) {
      ObxObj replacement = ObxNewNull();
      int32_t code = c.procs->substitute(c.clientData, v, t, key, index, &replacement);
      if (code == kObxCopyNull || code == kObxCopyReplace || code == kObxCopyReplaceOnly) {
        Done mapped{code == kObxCopyNull ? ObxNewNull() : replacement, 0, -1, kFinal, false};
        QKHashTablePut(c.done, &v, &mapped);
      }
      if (code == kObxCopyReplace) {
        bool inDict = ObxObjGetType(t) == ObxTypeDict;
        PatchKey place{t, inDict ? key : QKAtom{0}, inDict ? 0 : index};
        const uint8_t marked = 1;
        QKHashTablePut(c.patches, &place, &marked);
      }
    }
    ObxPStackPush(c.work, v);
    children++;
  });
  Done rec{ObxNewNull(), children, depth, kChildrenPending, false};
  if (children == 0) {
    rec.copy = newContainer(c, t);
    fill(c, t, rec.copy);
  } else if (ObxObjIsIndirect(t)) {
    // Indirect objects can be met again from below: they get their copy, as a shell, at once.
    rec.copy = newContainer(c, t);
    rec.shell = true;
  }
  if (ObxObjIsIndirect(t) && ObxObjGetType(rec.copy) != ObxTypeNull && c.procs && c.procs->copied)
    c.procs->copied(c.clientData, t, rec.copy);
  QKHashTablePut(c.done, &t, &rec);
}

void complete(Copier& c, ObxObj t, Done* rec) {
  if (ObxObjGetType(rec->copy) == ObxTypeNull) {
    rec->copy = newContainer(c, t);
    rec->shell = true;
  }
  ObxObj copy = rec->copy;
  if (rec->shell) fill(c, t, copy);
  rec = static_cast<Done*>(QKHashTableGet(c.done, &t));
  rec->shell = false;
  rec->state = kComplete;
  if (c.procs && c.procs->patch) {
    bool inDict = ObxObjGetType(t) == ObxTypeDict;
    walkPlaces(t, [&](QKAtom key, int32_t index, ObxObj) {
      PatchKey place{t, inDict ? key : QKAtom{0}, inDict ? 0 : index};
      if (QKHashTableGet(c.patches, &place)) c.procs->patch(c.clientData, copy, t, key, index);
    });
  }
  ObxPStackPush(c.results, copy);
  ObxPStackPop(c.work);
}

void run(Copier& c, ObxObj root) {
  ObxPStackPush(c.work, root);
  while (ObxPStackDepth(c.work) > 0) {
    ObxObj t = ObxPStackTop(c.work);
    auto* rec = static_cast<Done*>(QKHashTableGet(c.done, &t));
    int32_t depth = ObxPStackDepth(c.work);
    if (rec == nullptr) {
      firstVisit(c, t);
    } else if (rec->state == kComplete || (rec->state == kFinal && depth != rec->depth)) {
      ObxPStackPush(c.results, rec->copy);
      ObxPStackPop(c.work);
    } else if (depth == rec->depth) {
      complete(c, t, rec);
    } else {
      // Met again from below: a cycle. The copy is the shell that completes later.
      ObxPStackPush(c.results, rec->copy);
      rec->state = kFinal;
      ObxPStackPop(c.work);
    }
  }
}

int32_t substituteNull(void*, ObxObj, ObxObj, QKAtom, int32_t, ObxObj*) { return kObxCopyNull; }

}  // namespace

ObxObj ObxObjCopy(ObxObj obj, ObxDoc* target, const ObxCopyProcs* procs, void* clientData) {
  if (target == nullptr) QKRaise(genErrBadParm);
  Copier c{target, procs, clientData, nullptr, nullptr, nullptr, nullptr};
  if (!followed(obj)) return ObxObjIsDirectScalar(obj) ? obj : copyScalar(c, obj, false);
  // What the handler frees is made inside the frame: it is kept where the jump leaves it.
  ObxPStack* volatile work = nullptr;
  ObxPStack* volatile results = nullptr;
  QKHashTable* volatile done = nullptr;
  QKHashTable* volatile patches = nullptr;
  ObxObj result;
  // Neither document purges while the copy runs: a shell spilled before it is filled, or a
  // source object dropped before it is met again, would be written and read back over and over.
  // The first allocation after the copy brings both back within the budget.
  ObxDoc* const source = ObxObjGetDoc(obj);
  source->purgeLock++;
  target->purgeLock++;
  QK_TRY
    work = ObxPStackNew();
    results = ObxPStackNew();
    done = QKHashTableNew(kBuckets, sizeof(ObxObj), sizeof(Done), hashObject, sameObject);
    patches = QKHashTableNew(kBuckets, sizeof(PatchKey), 1, hashPlace, samePlace);
    c.work = work;
    c.results = results;
    c.done = done;
    c.patches = patches;
    run(c, obj);
    result = ObxPStackPop(c.results);
  QK_CATCH
    target->purgeLock--;
    source->purgeLock--;
    if (work) ObxPStackFree(work);
    if (results) ObxPStackFree(results);
    if (done) QKHashTableDestroy(done);
    if (patches) QKHashTableDestroy(patches);
    QK_RERAISE();
  QK_END_TRY
  target->purgeLock--;
  source->purgeLock--;
  ObxPStackFree(work);
  ObxPStackFree(results);
  QKHashTableDestroy(done);
  QKHashTableDestroy(patches);
  return result;
}

ObxObj ObxObjCopyNoRefs(ObxObj obj, ObxDoc* target) {
  static const ObxCopyProcs kNoRefs = {substituteNull, nullptr, nullptr};
  return ObxObjCopy(obj, target, &kNoRefs, nullptr);
}
