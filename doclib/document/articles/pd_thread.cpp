/*
 * Keeps article threads and their beads as object dictionaries: the catalog's Threads array lists
 * threads, a thread's F names its first bead, and each bead links to its neighbours through N and
 * V, names its page in P and holds its rectangle in R. Pages list their beads in B, which
 * PDBeadSetPage and LeavePage keep in step with P. PDThreadSetFirstBead moves T from the old first
 * bead to the new one, so in a ring built here only the first bead carries it, and finding a
 * bead's thread or index walks forward with PDBeadRingWalk until it reaches that bead. The
 * document-level count and lookup calls swallow errors and answer zero or null.
 */
#include "doclib/include/pd_thread.h"

#include "doclib/document/articles/bead_walk.h"
#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/obx_values.h"

namespace {

bool IsDict(ObxObj obj) { return ObxObjGetType(obj) == ObxTypeDict; }

// Any dictionary passes, beads included.
void CheckThread(ObxObj thread) {
  if (!IsDict(thread)) QKRaise(pdErrBadThread);
}

ObxObj ThreadsOf(PDDoc doc) { return ObxDictGet(doc->catalog, kQKAtomThreads); }

// Takes the bead out of its page's bead list, when it has one.
void LeavePage(ObxObj bead) {
  // P is read before anything changes, so this has to run while the bead still names its old page;
  // a P that is not a dictionary means no page to leave.
  ObxObj page = ObxDictGet(bead, kQKAtomP);
  if (!IsDict(page)) return;
  ObxObj beads = ObxDictGet(page, kQKAtomB);
  if (ObxObjGetType(beads) == ObxTypeArray) ObxArrayRemove(beads, bead);
}

// Closes the ring over the bead and leaves it a ring of one.
void Unlink(ObxObj bead) {
  ObxObj prev = ObxDictGet(bead, kQKAtomV);
  ObxObj next = ObxDictGet(bead, kQKAtomN);
  // Alone covers both a ring of one and a bead whose N is broken. Example: in a→b→c→a with T on a,
  // unlinking a sets F to b (T moves to b), b's V becomes c and c's N becomes b.
  const bool alone = !PDBeadIsValid(next) || ObxObjEqual(next, bead);
  ObxObj thread = ObxDictGet(bead, kQKAtomT);
  // Only the bead carrying T updates its thread; PDThreadSetFirstBead also strips T from this bead
  // on the way.
  if (IsDict(thread)) PDThreadSetFirstBead(thread, alone ? ObxNewNull() : next);
  if (!alone) {
    ObxDictPut(next, kQKAtomV, prev);
    if (PDBeadIsValid(prev)) ObxDictPut(prev, kQKAtomN, next);
  }
  // Self-links last, so a walk from the bead afterwards visits only itself.
  ObxDictPut(bead, kQKAtomN, bead);
  ObxDictPut(bead, kQKAtomV, bead);
}

}  // namespace

// Not inlined: callers walk under exception frames, which its loop state would live across.
[[gnu::noinline]] int32_t PDBeadRingWalk(ObxObj start, PDBeadVisit visit, void* clientData) {
  // An invalid start answers 0 without calling visit.
  if (!PDBeadIsValid(start)) return 0;
  // Beads are distinct objects: a longer walk goes round a loop.
  const int32_t limit = ObxDocObjectCount(ObxObjGetDoc(start)) + 1;
  ObxObj bead = start;
  for (int32_t steps = 0; steps < limit; steps++) {
    // The answer counts the bead that stopped the walk. Example: a→b→c→a visits at steps 0, 1 and
    // 2, then N is a again, so it answers 3.
    if (!visit(bead, steps, clientData)) return steps + 1;
    bead = ObxDictGet(bead, kQKAtomN);
    if (!PDBeadIsValid(bead) || ObxObjEqual(bead, start)) return steps + 1;
  }
  // Reached only when neither the visitor nor the ring ended the walk within the limit.
  return limit;
}

// Needs edit permission; the new dictionary has no F, so its ring stays empty until
// PDThreadSetFirstBead.
PDThread PDThreadNew(PDDoc doc) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  return ObxNewDict(doc->obxDoc, 1, 4);
}

void PDThreadDestroy(PDThread thread) { ObxObjDestroy(thread); }
// Any dictionary counts as a thread.
QKBool PDThreadIsValid(ObxObj obj) { return IsDict(obj); }
ObxObj PDThreadGetObxObj(PDThread thread) { return IsDict(thread) ? thread : ObxNewNull(); }

PDThread PDThreadFromObxObj(ObxObj obj) {
  CheckThread(obj);
  return obj;
}

PDBead PDThreadGetFirstBead(PDThread thread) {
  CheckThread(thread);
  return ObxDictGet(thread, kQKAtomF);
}

void PDThreadSetFirstBead(PDThread thread, PDBead bead) {
  CheckThread(thread);
  // T follows F: removed from the old first bead, put on the new one; a null bead leaves no bead
  // carrying it.
  ObxObj old = ObxDictGet(thread, kQKAtomF);
  if (PDBeadIsValid(old)) ObxDictRemove(old, kQKAtomT);
  ObxDictPut(thread, kQKAtomF, bead);
  if (PDBeadIsValid(bead)) ObxDictPut(bead, kQKAtomT, thread);
}

int32_t PDThreadGetInfo(PDThread thread, const char* key, char* buffer, int32_t bufferSize) {
  CheckThread(thread);
  ObxObj info = ObxDictGet(thread, kQKAtomI);
  int32_t length = 0;
  const uint8_t* bytes = IsDict(info) ? PDGetDictText(info, key, &length) : nullptr;
  return bytes ? PDCopyOutText(bytes, length, buffer, bufferSize) : 0;
}

void PDThreadSetInfo(PDThread thread, const char* key, const char* bytes, int32_t length) {
  CheckThread(thread);
  ObxObj info = ObxDictGet(thread, kQKAtomI);
  if (!IsDict(info)) {
    info = ObxNewDict(ObxObjGetDoc(thread), 1, 4);
    ObxDictPut(thread, kQKAtomI, info);
  }
  PDSetDictText(info, key, bytes, length);
  PDNotifyThreadDidChange(thread);
}

int32_t PDDocGetNumThreads(PDDoc doc) {
  // Volatile so the count written inside the try frame is the value read after an error lands in
  // the catch; any error, an invalid document included, answers 0.
  volatile int32_t count = 0;
  QK_TRY
    PDDocCheckValid(doc);
    ObxObj threads = ThreadsOf(doc);
    if (ObxObjGetType(threads) == ObxTypeArray) count = ObxArrayLength(threads);
  QK_CATCH
    count = 0;
  QK_END_TRY
  return count;
}

PDThread PDDocGetThread(PDDoc doc, int32_t index) {
  ObxObj found = ObxNewNull();
  // Written through a volatile pointer for the same reason; an index out of range or any error
  // answers null.
  ObxObj* volatile result = &found;
  QK_TRY
    PDDocCheckValid(doc);
    ObxObj threads = ThreadsOf(doc);
    if (ObxObjGetType(threads) == ObxTypeArray && index >= 0 && index < ObxArrayLength(threads))
      *result = ObxArrayGet(threads, index);
  QK_CATCH
  QK_END_TRY
  return found;
}

int32_t PDDocGetThreadIndex(PDDoc doc, PDThread thread) {
  PDDocCheckValid(doc);
  CheckThread(thread);
  ObxObj threads = ThreadsOf(doc);
  if (ObxObjGetType(threads) != ObxTypeArray) return -1;
  for (int32_t i = 0; i < ObxArrayLength(threads); i++) {
    ObxObj listed = ObxArrayGet(threads, i);
    // A listed entry that is not a dictionary raises instead of being skipped.
    CheckThread(listed);
    if (ObxObjEqual(listed, thread)) return i;
  }
  return -1;
}

void PDDocAddThread(PDDoc doc, int32_t afterIndex, PDThread thread) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  ObxObj threads = ThreadsOf(doc);
  if (ObxObjGetType(threads) != ObxTypeArray) {
    threads = ObxNewArray(doc->obxDoc, 1, 1);
    ObxDictPut(doc->catalog, kQKAtomThreads, threads);
  }
  int32_t length = ObxArrayLength(threads);
  // -2 appends and -1 puts the thread first; otherwise it goes at afterIndex + 1. Example: with
  // two threads, afterIndex 0 inserts at position 1, between them.
  if (afterIndex == -2) afterIndex = length - 1;
  if (afterIndex < -1 || afterIndex >= length) QKRaise(genErrBadParm);
  ObxArrayInsert(threads, afterIndex + 1, thread);
  PDNotifyDidAddThread(doc, thread);
}

namespace {

QKBool CountBead(ObxObj, int32_t, void*) { return 1; }

void RemoveThreadAt(PDDoc doc, int32_t index) {
  ObxObj threads = ThreadsOf(doc);
  ObxObj thread = ObxArrayGet(threads, index);
  CheckThread(thread);
  // Counted before anything is destroyed, since each destruction reshapes the ring; the count
  // bounds the loop even for a loop that misses the start.
  const int32_t beads = PDBeadRingWalk(ObxDictGet(thread, kQKAtomF), CountBead, nullptr);
  QK_TRY
    for (int32_t i = 0; i < beads; i++) {
      // F is re-read each pass: destroying the first bead hands F to its next, so the ring is
      // eaten from the front until F is no longer a bead.
      ObxObj first = ObxDictGet(thread, kQKAtomF);
      if (!PDBeadIsValid(first)) break;
      PDBeadDestroy(first);
    }
  QK_CATCH
  QK_END_TRY
  ObxArrayRemove(threads, thread);
  ObxObjDestroy(thread);
  // The Threads key goes with the last thread.
  if (ObxArrayLength(threads) == 0) ObxDictRemove(doc->catalog, kQKAtomThreads);
}

}  // namespace

void PDDocRemoveThread(PDDoc doc, int32_t index) {
  // The will-remove notice precedes the checks, so a refused call sends it but not the did-remove
  // one; errors inside the removal are swallowed and did-remove still follows.
  PDNotifyWillRemoveThread(doc, index);
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  QK_TRY
    RemoveThreadAt(doc, index);
  QK_CATCH
  QK_END_TRY
  PDNotifyDidRemoveThread(doc, index);
}

PDBead PDBeadNew(PDPage page, const FixedRect* rect) {
  PDPageCheckValid(page);
  PDDoc doc = PDPageGetDoc(page);
  PDDocCheckPermission(doc, pdPermEdit);
  ObxObj bead = ObxNewDict(doc->obxDoc, 1, 4);
  ObxObj* volatile made = &bead;
  QK_TRY
    PDPutRectInDict(doc->obxDoc, *made, kQKAtomR, rect);
    ObxDictPut(*made, kQKAtomN, *made);
    ObxDictPut(*made, kQKAtomV, *made);
    PDBeadSetPage(*made, page);
  QK_CATCH
    ObxObjDestroy(*made);
    QK_RERAISE();
  QK_END_TRY
  return bead;
}

void PDBeadDestroy(PDBead bead) {
  if (!PDBeadIsValid(bead)) QKRaise(pdErrBadBead);
  // Unlink needs N, V and T and LeavePage needs P, so both run before the dictionary is destroyed.
  Unlink(bead);
  LeavePage(bead);
  ObxObjDestroy(bead);
}

void PDBeadInsert(PDBead bead, PDBead newBead) {
  if (!PDBeadIsValid(bead) || !PDBeadIsValid(newBead)) QKRaise(pdErrBadBead);
  // Splices newBead between bead and its N, overwriting whatever links newBead had; T is left
  // alone, since the new bead reaches its thread by walking.
  ObxObj next = ObxDictGet(bead, kQKAtomN);
  ObxDictPut(newBead, kQKAtomV, bead);
  ObxDictPut(newBead, kQKAtomN, next);
  ObxDictPut(bead, kQKAtomN, newBead);
  if (PDBeadIsValid(next)) ObxDictPut(next, kQKAtomV, newBead);
}

// R is what tells a bead from any other dictionary, a thread among them.
QKBool PDBeadIsValid(ObxObj obj) { return IsDict(obj) && ObxDictKnown(obj, kQKAtomR); }
ObxObj PDBeadGetObxObj(PDBead bead) { return PDBeadIsValid(bead) ? bead : ObxNewNull(); }

PDBead PDBeadFromObxObj(ObxObj obj) {
  if (!PDBeadIsValid(obj)) QKRaise(pdErrBadBead);
  return obj;
}

QKBool PDBeadEqual(PDBead a, PDBead b) { return ObxObjEqual(a, b); }

PDBead PDBeadGetNext(PDBead bead) {
  // A null bead answers itself; anything else answers N as stored.
  return ObxObjGetType(bead) == ObxTypeNull ? bead : ObxDictGet(bead, kQKAtomN);
}

PDBead PDBeadGetPrev(PDBead bead) {
  return ObxObjGetType(bead) == ObxTypeNull ? bead : ObxDictGet(bead, kQKAtomV);
}

namespace {

struct ThreadSearch {
  ObxObj thread;
};

QKBool FindThread(ObxObj bead, int32_t, void* clientData) {
  ObxObj thread = ObxDictGet(bead, kQKAtomT);
  if (!IsDict(thread)) return 1;
  // Stops at the first bead carrying a T dictionary.
  static_cast<ThreadSearch*>(clientData)->thread = thread;
  return 0;
}

struct BeadSearch {
  ObxObj bead;
  int32_t index;
};

QKBool FindBead(ObxObj bead, int32_t steps, void* clientData) {
  auto* search = static_cast<BeadSearch*>(clientData);
  if (!ObxObjEqual(bead, search->bead)) return 1;
  search->index = steps;
  return 0;
}

}  // namespace

// Null when no bead reached before the ring ends names a thread: a broken N ahead of the first
// bead, or a loop that misses it.
PDThread PDBeadGetThread(PDBead bead) {
  ThreadSearch search{ObxNewNull()};
  PDBeadRingWalk(bead, FindThread, &search);
  return search.thread;
}

int32_t PDBeadGetIndex(PDBead bead) {
  PDThread thread = PDBeadGetThread(bead);
  if (!IsDict(thread)) return -1;
  BeadSearch search{bead, -1};
  // The index counts from the thread's F, not from this bead; -1 when the bead is never reached
  // from F.
  PDBeadRingWalk(ObxDictGet(thread, kQKAtomF), FindBead, &search);
  return search.index;
}

void PDBeadSetPage(PDBead bead, PDPage page) {
  if (!PDBeadIsValid(bead)) QKRaise(pdErrBadBead);
  ObxObj dict = PDPageGetObxObj(page);
  ObxObj beads = ObxDictGet(dict, kQKAtomB);
  if (ObxObjGetType(beads) != ObxTypeArray) {
    beads = ObxNewArray(ObxObjGetDoc(dict), 0, 1);
    ObxDictPut(dict, kQKAtomB, beads);
  }
  // Taken off its old page before P is overwritten; this also keeps a bead set onto its own page
  // from appearing twice in B.
  LeavePage(bead);
  ObxDictPut(bead, kQKAtomP, dict);
  ObxArrayInsert(beads, ObxArrayLength(beads), bead);
}

void PDBeadSetRect(PDBead bead, const FixedRect* rect) {
  if (!PDBeadIsValid(bead)) QKRaise(pdErrBadBead);
  PDPutRectInDict(ObxObjGetDoc(bead), bead, kQKAtomR, rect);
}

void PDBeadGetRect(PDBead bead, FixedRect* outRect) {
  if (!PDBeadIsValid(bead)) QKRaise(pdErrBadBead);
  PDGetRectFromDict(bead, kQKAtomR, outRect);
}

PDPage PDBeadAcquirePage(PDBead bead, PDDoc doc) {
  PDPage volatile page = nullptr;
  QK_TRY
    ObxObj dict = ObxDictGet(bead, kQKAtomP);
    // The page must belong to doc; a negative page number or any error answers null. The caller
    // releases the page it gets.
    if (IsDict(dict) && PDDocFromObxObj(dict) == doc) {
      int32_t n = PDPageTreePageNum(dict);
      if (n >= 0) page = PDDocAcquirePage(doc, n);
    }
  QK_CATCH
    page = nullptr;
  QK_END_TRY
  return page;
}

namespace {

struct Fix {
  ObxObj thread;
};

QKBool GiveThread(ObxObj bead, int32_t, void* clientData) {
  // Fills only a missing T, keeping one that is there, and answers 1 so the whole ring is visited.
  if (!ObxDictKnown(bead, kQKAtomT)) ObxDictPut(bead, kQKAtomT, static_cast<Fix*>(clientData)->thread);
  return 1;
}

}  // namespace

void PDDocFixBeadThreads(PDDoc doc) {
  QK_TRY
    for (int32_t i = 0; i < PDDocGetNumThreads(doc); i++) {
      Fix fix{PDDocGetThread(doc, i)};
      if (IsDict(fix.thread)) PDBeadRingWalk(ObxDictGet(fix.thread, kQKAtomF), GiveThread, &fix);
    }
  QK_CATCH
  QK_END_TRY
}
