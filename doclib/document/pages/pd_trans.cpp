// Transitions of documents and pages, and the display durations of pages.
#include "doclib/include/pd_trans.h"

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/guarded_calls.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"

namespace {

constexpr Fixed kNoDuration = -fixedOne;

// The dictionary's Trans when it is a transition; null otherwise and on any error.
ObxObj TransitionIn(ObxObj dict) {
  // Valid means a dictionary with an S key, as PDTransIsValid checks.
  return PDAnswerOr(ObxNewNull(), [&] {
    ObxObj trans = ObxDictGet(dict, kQKAtomTrans);
    return PDTransIsValid(trans) ? trans : ObxNewNull();
  });
}

// D or Dur as seconds; the fallback when it is absent or no number.
Fixed SecondsIn(ObxObj dict, QKAtom key, Fixed fallback) {
  return PDAnswerOr(fallback, [&] {
    ObxObj d = ObxDictGet(dict, key);
    int32_t type = ObxObjGetType(d);
    // An integer Dur or D is also read as a Fixed number of seconds.
    return type == ObxTypeInteger || type == ObxTypeFixed ? ObxFixedValue(d) : fallback;
  });
}

// Replaces the dictionary's Trans unless it holds that transition already.
void PutTransition(ObxObj dict, PDTrans trans) {
  // The comparison avoids rewriting an equal transition. An invalid or null trans only removes the
  // existing Trans.
  if (PDTransEqual(TransitionIn(dict), trans)) return;
  ObxDictRemove(dict, kQKAtomTrans);
  if (PDTransIsValid(trans)) ObxDictPut(dict, kQKAtomTrans, trans);
}

}  // namespace

// Any error during the check reads as invalid.
QKBool PDTransIsValid(ObxObj obj) {
  return PDAnswerOr<QKBool>(0, [&] { return ObxObjGetType(obj) == ObxTypeDict && ObxDictKnown(obj, kQKAtomS); });
}

PDTrans PDTransNull() { return ObxNewNull(); }

PDTrans PDTransFromObxObj(ObxObj obj) {
  if (!PDTransIsValid(obj)) QKRaise(pdErrBadBaseObj);
  return obj;
}

ObxObj PDTransGetObxObj(PDTrans trans) { return PDTransIsValid(trans) ? trans : ObxNewNull(); }

// Two nulls are equal, and a null never equals a non-null. Otherwise both must be valid and
// ObxObjEqual.
QKBool PDTransEqual(PDTrans a, PDTrans b) {
  bool aNull = ObxObjGetType(a) == ObxTypeNull, bNull = ObxObjGetType(b) == ObxTypeNull;
  if (aNull || bNull) return aNull && bNull;
  return PDTransIsValid(a) && PDTransIsValid(b) && ObxObjEqual(a, b);
}

PDTrans PDTransNew(PDDoc doc, QKAtom style, Fixed duration) {
  return PDTransNewFromObxDoc(PDDocGetObxDoc(doc), style, duration);
}

PDTrans PDTransNewFromObxDoc(ObxDoc* doc, QKAtom style, Fixed duration) {
  ObxObj trans = ObxNewDict(doc, 1, 2);
  ObxDictPut(trans, kQKAtomS, ObxNewName(doc, 0, style));
  // D is written only when the duration differs from one second, the value PDTransGetDuration
  // returns when D is absent.
  if (duration != fixedOne) ObxDictPut(trans, kQKAtomD, ObxNewFixed(doc, 0, duration));
  return trans;
}

QKAtom PDTransGetSubtype(PDTrans trans) {
  const QKAtom unknown = kQKAtomUnknown;
  return PDAnswerOr(unknown, [&] {
    return PDTransIsValid(trans) ? ObxNameValue(ObxDictGet(trans, kQKAtomS)) : unknown;
  });
}

Fixed PDTransGetDuration(PDTrans trans) { return SecondsIn(trans, kQKAtomD, fixedOne); }

// An invalid document reads as false instead of raising.
QKBool PDDocHasTransition(PDDoc doc) {
  return PDAnswerOr<QKBool>(0, [&] {
    PDDocCheckValid(doc);
    return ObxDictKnown(doc->catalog, kQKAtomTrans);
  });
}

PDTrans PDDocGetTransition(PDDoc doc) {
  PDDocCheckValid(doc);
  return TransitionIn(doc->catalog);
}

// The validity and permission checks raise, but errors while writing the catalog's Trans are
// swallowed.
void PDDocSetTransition(PDDoc doc, PDTrans trans) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  QK_TRY
    PutTransition(doc->catalog, trans);
  QK_CATCH
  QK_END_TRY
}

QKBool PDPageHasTransition(PDPage page) {
  return PDAnswerOr<QKBool>(0, [&] { return ObxDictKnown(PDPageGetObxObj(page), kQKAtomTrans); });
}

PDTrans PDPageGetTransition(PDPage page) {
  return PDAnswerOr(ObxNewNull(), [&] { return TransitionIn(PDPageGetObxObj(page)); });
}

void PDPageSetTransition(PDPage page, PDTrans trans) {
  ObxObj dict = PDPageGetObxObj(page);
  PDDocCheckPermission(PDPageGetDoc(page), pdPermEdit);
  PutTransition(dict, trans);
}

// A page with no numeric Dur reports kNoDuration, -1 second, and so does a failed lookup.
Fixed PDPageGetDuration(PDPage page) {
  return PDAnswerOr(kNoDuration, [&] { return SecondsIn(PDPageGetObxObj(page), kQKAtomDur, kNoDuration); });
}

void PDPageSetDuration(PDPage page, Fixed duration) {
  ObxObj dict = PDPageGetObxObj(page);
  PDDocCheckPermission(PDPageGetDoc(page), pdPermEdit);
  // An unchanged duration leaves the dictionary untouched. kNoDuration removes Dur instead of
  // storing -1.
  if (duration == PDPageGetDuration(page)) return;
  ObxDictRemove(dict, kQKAtomDur);
  if (duration != kNoDuration) ObxDictPut(dict, kQKAtomDur, ObxNewFixed(ObxObjGetDoc(dict), 0, duration));
}
