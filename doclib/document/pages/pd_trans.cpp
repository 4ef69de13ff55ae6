// Transitions of documents and pages, and the display durations of pages.
#include "doclib/include/pd_trans.h"

#include "doclib/document/documents/doc_record.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"

namespace {

constexpr Fixed kNoDuration = -fixedOne;

void ReadTransition(ObxObj dict, ObxObj* out) {
  ObxObj trans = ObxDictGet(dict, kQKAtomTrans);
  if (PDTransIsValid(trans)) *out = trans;
}

// The dictionary's Trans when it is a transition; null otherwise and on any error.
ObxObj TransitionIn(ObxObj dict) {
  ObxObj found = ObxNewNull();
  QK_TRY
    ReadTransition(dict, &found);
  QK_CATCH
  QK_END_TRY
  return found;
}

void ReadPageTransition(PDPage page, ObxObj* out) { *out = TransitionIn(PDPageGetObxObj(page)); }

// Replaces the dictionary's Trans unless it holds that transition already.
void PutTransition(ObxObj dict, PDTrans trans) {
  if (PDTransEqual(TransitionIn(dict), trans)) return;
  ObxDictRemove(dict, kQKAtomTrans);
  if (PDTransIsValid(trans)) ObxDictPut(dict, kQKAtomTrans, trans);
}

}  // namespace

QKBool PDTransIsValid(ObxObj obj) {
  volatile QKBool valid = 0;
  QK_TRY
    valid = ObxObjGetType(obj) == ObxTypeDict && ObxDictKnown(obj, kQKAtomS);
  QK_CATCH
  QK_END_TRY
  return valid;
}

PDTrans PDTransNull() { return ObxNewNull(); }

PDTrans PDTransFromObxObj(ObxObj obj) {
  if (!PDTransIsValid(obj)) QKRaise(pdErrBadBaseObj);
  return obj;
}

ObxObj PDTransGetObxObj(PDTrans trans) { return PDTransIsValid(trans) ? trans : ObxNewNull(); }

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
  if (duration != fixedOne) ObxDictPut(trans, kQKAtomD, ObxNewFixed(doc, 0, duration));
  return trans;
}

QKAtom PDTransGetSubtype(PDTrans trans) {
  volatile QKAtom style = kQKAtomUnknown;
  QK_TRY
    if (PDTransIsValid(trans)) style = ObxNameValue(ObxDictGet(trans, kQKAtomS));
  QK_CATCH
  QK_END_TRY
  return style;
}

Fixed PDTransGetDuration(PDTrans trans) {
  volatile Fixed duration = fixedOne;
  QK_TRY
    ObxObj d = ObxDictGet(trans, kQKAtomD);
    if (ObxObjGetType(d) == ObxTypeInteger || ObxObjGetType(d) == ObxTypeFixed) duration = ObxFixedValue(d);
  QK_CATCH
  QK_END_TRY
  return duration;
}

QKBool PDDocHasTransition(PDDoc doc) {
  volatile QKBool has = 0;
  QK_TRY
    PDDocCheckValid(doc);
    has = ObxDictKnown(doc->catalog, kQKAtomTrans);
  QK_CATCH
  QK_END_TRY
  return has;
}

PDTrans PDDocGetTransition(PDDoc doc) {
  PDDocCheckValid(doc);
  return TransitionIn(doc->catalog);
}

void PDDocSetTransition(PDDoc doc, PDTrans trans) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  QK_TRY
    PutTransition(doc->catalog, trans);
  QK_CATCH
  QK_END_TRY
}

QKBool PDPageHasTransition(PDPage page) {
  volatile QKBool has = 0;
  QK_TRY
    has = ObxDictKnown(PDPageGetObxObj(page), kQKAtomTrans);
  QK_CATCH
  QK_END_TRY
  return has;
}

PDTrans PDPageGetTransition(PDPage page) {
  ObxObj trans = ObxNewNull();
  QK_TRY
    ReadPageTransition(page, &trans);
  QK_CATCH
  QK_END_TRY
  return trans;
}

void PDPageSetTransition(PDPage page, PDTrans trans) {
  ObxObj dict = PDPageGetObxObj(page);
  PDDocCheckPermission(PDPageGetDoc(page), pdPermEdit);
  PutTransition(dict, trans);
}

Fixed PDPageGetDuration(PDPage page) {
  volatile Fixed duration = kNoDuration;
  QK_TRY
    ObxObj dur = ObxDictGet(PDPageGetObxObj(page), kQKAtomDur);
    if (ObxObjGetType(dur) != ObxTypeNull) duration = ObxFixedValue(dur);
  QK_CATCH
  QK_END_TRY
  return duration;
}

void PDPageSetDuration(PDPage page, Fixed duration) {
  ObxObj dict = PDPageGetObxObj(page);
  PDDocCheckPermission(PDPageGetDoc(page), pdPermEdit);
  if (duration == PDPageGetDuration(page)) return;
  ObxDictRemove(dict, kQKAtomDur);
  if (duration != kNoDuration) ObxDictPut(dict, kQKAtomDur, ObxNewFixed(ObxObjGetDoc(dict), 0, duration));
}
