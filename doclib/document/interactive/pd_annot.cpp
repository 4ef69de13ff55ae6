// Annotations: the page's Annots array, the keys of annotations, notes and links, and their
// change notifications.
#include "doclib/document/interactive/annot_appearance.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/guarded_calls.h"
#include "doclib/document/documents/pd_dates.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/interactive/action_dict.h"
#include "doclib/document/interactive/key_change.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/fixed_matrix.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/objects/obx_document.h"

namespace {

// Tolerance, in Fixed units, within which PDAnnotSetColor treats two colours as the same.
constexpr Fixed kNearColor = 0x100;
// Room for a date string and its terminator. A longer stored date is cut to kDateLength - 1 bytes
// when read.
constexpr int32_t kDateLength = 64;
// Cap on the number of dash lengths read from or written to a border, so indexes into dashArray
// stay below it.
constexpr int32_t kMaxDashes = 10;
// The colours reported when C is absent: kNoteColor for text notes and kOtherColor, all zero
// components, for every other subtype. Both use space 1, which carries three components.
const PDColorValue kNoteColor = {1, {fixedOne, fixedOne, 0x9999, 0}};
const PDColorValue kOtherColor = {1, {0, 0, 0, 0}};

void CheckAnnot(PDAnnot annot) {
  if (ObxObjGetType(annot) != ObxTypeDict) QKRaise(pdErrBadAnnotation);
}

ObxDoc* DocOf(PDAnnot annot) { return ObxObjGetDoc(annot); }

// A note needs only the notes-editing permission. Every other subtype needs full edit permission.
uint32_t PermissionFor(QKAtom subtype) { return subtype == kQKAtomText ? pdPermEditNotes : pdPermEdit; }

void CheckPermission(PDPage page, QKAtom subtype) { PDDocCheckPermission(PDPageGetDoc(page), PermissionFor(subtype)); }

const PDColorValue* DefaultColor(PDAnnot annot) {
  return PDAnnotGetSubtype(annot) == kQKAtomText ? &kNoteColor : &kOtherColor;
}

// Announces the change of the key around the work; the work's error is announced and raised.
template <class Work>
void ChangeAnnotKey(ObxObj obj, QKAtom key, Work&& work) {
  PDChangeKey(PDNotifyAnnotWillChange<ObxObj>, PDNotifyAnnotDidChange<ObxObj>, obj, key, work);
}

// Puts a new direct value under the key; when that fails the value goes and the dictionary
// keeps what it had.
void PutNew(ObxObj dict, QKAtom key, ObxObj value) {
  QK_TRY
    ObxDictPut(dict, key, value);
  QK_CATCH
    ObxObjDestroy(value);
    QK_RERAISE();
  QK_END_TRY
}

// A new direct array of the values, built whole before anything is stored.
template <class Make>
ObxObj NewArray(ObxDoc* doc, int32_t count, Make make) {
  ObxObj array = ObxNewArray(doc, 0, count);
  QK_TRY
    for (int32_t i = 0; i < count; i++) ObxArrayPut(array, i, make(i));
  QK_CATCH
    ObxObjDestroy(array);
    QK_RERAISE();
  QK_END_TRY
  return array;
}

ObxObj NewString(ObxDoc* doc, const void* bytes, int32_t length) { return ObxNewString(doc, 0, bytes, length); }

// Empties the buffer first, so a caller sees an empty string when there is no text. A non-string
// value counts as no text, except that with mustBeText only null is accepted and anything else
// raises. The result is whatever PDCopyOutText returns for the bytes.
int32_t GetText(PDAnnot annot, QKAtom key, bool mustBeText, char* buffer, int32_t bufferSize) {
  CheckAnnot(annot);
  if (buffer != nullptr && bufferSize > 0) buffer[0] = 0;
  ObxObj value = ObxDictGet(annot, key);
  if (ObxObjGetType(value) != ObxTypeString) {
    if (mustBeText && ObxObjGetType(value) != ObxTypeNull) QKRaise(obxErrExpectedString);
    return 0;
  }
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(value, &length);
  return PDCopyOutText(bytes, length, buffer, bufferSize);
}

// Reads a colour array as space 1 with three components and zeroes the fourth.
void ReadColor(ObxObj c, PDColorValue* out) {
  out->space = 1;
  for (int32_t i = 0; i < 3; i++) out->value[i] = ObxFixedValue(ObxArrayGet(c, i));
  out->value[3] = 0;
}

ObxObj NewColor(ObxDoc* doc, const PDColorValue* color) {
  return NewArray(doc, 3, [&](int32_t i) { return ObxNewFixed(doc, 0, color->value[i]); });
}

// Builds a border array [hRadius vRadius width], adding a fourth slot when there are dashes. That
// slot is first filled with null and then replaced by the dash array, so the outer array is
// complete before the nested one is built. If the nested array fails, the outer array is destroyed
// and the error goes on.
ObxObj NewBorder(ObxDoc* doc, const PDLinkAnnotBorder* b, int32_t dashes) {
  const ObxObj made = NewArray(doc, dashes > 0 ? 4 : 3, [&](int32_t i) {
    const int32_t sides[3] = {b->hCornerRadius, b->vCornerRadius, b->width};
    return i < 3 ? ObxNewInteger(doc, 0, sides[i]) : ObxNewNull();
  });
  if (dashes == 0) return made;
  // Volatile, so the catch block reads the value the variable held when the frame was entered.
  volatile ObxObj border = made;
  QK_TRY
    ObxArrayPut(ObxKeptValue(border), 3,
                NewArray(doc, dashes, [&](int32_t i) { return ObxNewFixed(doc, 0, b->dashArray[i]); }));
  QK_CATCH
    ObxObjDestroy(ObxKeptValue(border));
    QK_RERAISE();
  QK_END_TRY
  return ObxKeptValue(border);
}

// The dictionary, with Type, Subtype and Rect, is built whole before the caller stores it
// anywhere. If any put fails, it is destroyed.
ObxObj NewAnnotDict(ObxDoc* obx, QKAtom subtype, const FixedRect* rect) {
  ObxObj annot = ObxNewDict(obx, 1, 3);
  QK_TRY
    ObxDictPut(annot, kQKAtomType, ObxNewName(obx, 0, kQKAtomAnnot));
    ObxDictPut(annot, kQKAtomSubtype, ObxNewName(obx, 0, subtype));
    PDPutRectInDict(obx, annot, kQKAtomRect, rect);
  QK_CATCH
    ObxObjDestroy(annot);
    QK_RERAISE();
  QK_END_TRY
  return annot;
}

// addAfter is the index to insert after: -1 puts the annotation first and -2 appends it. Example:
// with 3 entries, -2 gives (3 - 1) + 1 = 3, the end; addAfter 0 inserts at 1. An array made here
// is put into the page only after the insert succeeds and is destroyed on failure, so the page
// never gains an empty Annots.
void InsertAnnot(ObxObj pageDict, int32_t addAfter, PDAnnot annot) {
  const ObxObj present = ObxDictGet(pageDict, kQKAtomAnnots);
  const bool made = ObxObjGetType(present) != ObxTypeArray;
  // Set once: kept across the frame below.
  volatile ObxObj kept = made ? ObxNewArray(ObxObjGetDoc(pageDict), 1, 1) : present;
  const ObxObj annots = ObxKeptValue(kept);
  QK_TRY
    ObxArrayInsert(annots, (addAfter == -2 ? ObxArrayLength(annots) - 1 : addAfter) + 1, annot);
    if (made) ObxDictPut(pageDict, kQKAtomAnnots, annots);
  QK_CATCH
    if (made) ObxObjDestroy(ObxKeptValue(kept));
    QK_RERAISE();
  QK_END_TRY
}

// Stores the date of now under M.
void DateNow(PDAnnot annot) {
  PDDateTime date;
  PDDateNow(&date);
  PDAnnotSetDate(annot, &date);
}

// The key's value before a change: put back, or removed when there was none.
void Restore(ObxObj dict, QKAtom key, ObxObj old) {
  if (ObxObjGetType(old) == ObxTypeNull)
    ObxDictRemove(dict, key);
  else
    ObxDictPut(dict, key, old);
}

}  // namespace

// The count is 0 when the page object is not a dictionary or has no Annots array.
int32_t PDPageGetNumAnnots(PDPage page) {
  ObxObj dict = PDPageGetObxObj(page);
  if (ObxObjGetType(dict) != ObxTypeDict) return 0;
  ObxObj annots = ObxDictGet(dict, kQKAtomAnnots);
  return ObxObjGetType(annots) == ObxTypeArray ? ObxArrayLength(annots) : 0;
}

// The index is expected to be below PDPageGetNumAnnots.
PDAnnot PDPageGetAnnot(PDPage page, int32_t index) {
  return ObxArrayGet(ObxDictGet(PDPageGetObxObj(page), kQKAtomAnnots), index);
}

// Entries are compared with ObxObjEqual. The result is -1 when the annotation is not in the page's
// array.
int32_t PDPageGetAnnotIndex(PDPage page, PDAnnot annot) {
  ObxObj annots = ObxDictGet(PDPageGetObxObj(page), kQKAtomAnnots);
  int32_t count = ObxArrayLength(annots);
  for (int32_t i = 0; i < count; i++)
    if (ObxObjEqual(ObxArrayGet(annots, i), annot)) return i;
  return -1;
}

// The annotation is made and announced but sits on no page; PDPageAddAnnot places it.
PDAnnot PDPageCreateAnnot(PDPage page, QKAtom subtype, const FixedRect* rect) {
  CheckPermission(page, subtype);
  PDAnnot annot = NewAnnotDict(PDDocGetObxDoc(PDPageGetDoc(page)), subtype, rect);
  PDNotifyDidCreateAnnot(annot, page);
  return annot;
}

// The permission checked follows the annotation's own Subtype. The will and did notices surround
// the insert; the did notice carries the insert's error, which is raised after it.
void PDPageAddAnnot(PDPage page, int32_t addAfter, PDAnnot annot) {
  ObxObj pageDict = PDPageGetObxObj(page);
  CheckPermission(page, ObxNameValue(ObxDictGet(annot, kQKAtomSubtype)));
  PDNotifyWillAddAnnot(page, addAfter, annot);
  volatile QKErrorCode error = 0;
  QK_TRY
    InsertAnnot(pageDict, addAfter, annot);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  PDNotifyDidAddAnnot(page, annot, error);
  if (error != 0) QKRaise(error);
}

PDAnnot PDPageAddNewAnnot(PDPage page, int32_t addAfter, QKAtom subtype, const FixedRect* rect) {
  PDAnnot annot = PDPageCreateAnnot(page, subtype, rect);
  QK_TRY
    PDPageAddAnnot(page, addAfter, annot);
  QK_CATCH
    // An annotation on no page is nothing the caller can reach.
    ObxObjDestroy(annot);
    QK_RERAISE();
  QK_END_TRY
  return annot;
}

// The annotation is removed by value, not by position. Annots is dropped once it empties, so
// PDPageGetNumAnnots reads 0 in either case.
void PDPageRemoveAnnot(PDPage page, int32_t index) {
  ObxObj pageDict = PDPageGetObxObj(page);
  ObxObj annots = ObxDictGet(pageDict, kQKAtomAnnots);
  PDAnnot annot = ObxArrayGet(annots, index);
  CheckPermission(page, ObxNameValue(ObxDictGet(annot, kQKAtomSubtype)));
  PDNotifyWillRemoveAnnot(page, index);
  volatile QKErrorCode error = 0;
  QK_TRY
    ObxArrayRemove(annots, annot);
    if (ObxArrayLength(annots) == 0) ObxDictRemove(pageDict, kQKAtomAnnots);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  PDNotifyDidRemoveAnnot(page, index, error);
  if (error != 0) QKRaise(error);
}

// Only a dictionary that has Rect counts as an annotation. Errors answer 0.
QKBool PDAnnotIsValid(ObxObj obj) {
  return PDAnswerOr<QKBool>(0, [&] { return ObxObjGetType(obj) == ObxTypeDict && ObxDictKnown(obj, kQKAtomRect); });
}

QKBool PDAnnotEqual(PDAnnot a, PDAnnot b) { return ObxObjEqual(a, b); }

ObxObj PDAnnotGetObxObj(PDAnnot annot) { return PDAnnotIsValid(annot) ? annot : ObxNewNull(); }

PDAnnot PDAnnotFromObxObj(ObxObj obj) {
  if (!PDAnnotIsValid(obj)) QKRaise(pdErrBadAnnotation);
  return obj;
}

// A missing Subtype, or one that is not a name, gives QKAtomNone.
QKAtom PDAnnotGetSubtype(PDAnnot annot) {
  CheckAnnot(annot);
  ObxObj subtype = ObxDictGet(annot, kQKAtomSubtype);
  return ObxObjGetType(subtype) == ObxTypeName ? ObxNameValue(subtype) : QKAtomNone;
}

QKBool PDAnnotGetRect(PDAnnot annot, FixedRect* outRect) {
  CheckAnnot(annot);
  return PDGetRectFromDict(annot, kQKAtomRect, outRect);
}

// Each side is rounded by PDRoundToUnit and stored as an integer, in the order left, bottom,
// right, top. The new array replaces Rect only once it is fully built.
void PDAnnotSetRect(PDAnnot annot, const FixedRect* rect) {
  CheckAnnot(annot);
  ObxDoc* doc = DocOf(annot);
  ChangeAnnotKey(annot, kQKAtomRect, [&] {
    const Fixed sides[4] = {rect->left, rect->bottom, rect->right, rect->top};
    PutNew(annot, kQKAtomRect,
           NewArray(doc, 4, [&](int32_t i) { return ObxNewInteger(doc, 0, PDRoundToUnit(sides[i])); }));
  });
}

// When C is absent, the subtype's default colour is written and 0 returned. Callers always get a
// colour and can tell whether it was stored.
QKBool PDAnnotGetColor(PDAnnot annot, PDColorValue* outColor) {
  if (outColor == nullptr) QKRaise(genErrBadParm);
  CheckAnnot(annot);
  ObxObj c = ObxDictGet(annot, kQKAtomC);
  if (ObxObjGetType(c) == ObxTypeNull) {
    *outColor = *DefaultColor(annot);
    return 0;
  }
  ReadColor(c, outColor);
  return 1;
}

void PDAnnotSetColor(PDAnnot annot, const PDColorValue* color) {
  if (color == nullptr) QKRaise(genErrBadParm);
  CheckAnnot(annot);
  if (color->space != 1) QKRaise(pdErrBadAnnotColor);
  const PDColorValue* standard = DefaultColor(annot);
  ObxObj c = ObxDictGet(annot, kQKAtomC);
  // A colour near the default is stored as no C at all. Nothing changes, and no notice is sent, in
  // two cases: C is absent and the new colour is near the default, or C is present and near the
  // new colour. Example: giving a link a colour within kNearColor of zero removes its C.
  bool toDefault = PDColorValuesNear(standard, color, kNearColor);
  if (ObxObjGetType(c) == ObxTypeNull) {
    if (toDefault) return;
  } else if (!toDefault) {
    PDColorValue current;
    ReadColor(c, &current);
    if (PDColorValuesNear(&current, color, kNearColor)) return;
  }
  ObxDoc* doc = DocOf(annot);
  ChangeAnnotKey(annot, kQKAtomC, [&] {
    if (toDefault)
      ObxDictRemove(annot, kQKAtomC);
    else
      PutNew(annot, kQKAtomC, NewColor(doc, color));
  });
}

int32_t PDAnnotGetTitle(PDAnnot annot, char* buffer, int32_t bufferSize) {
  return GetText(annot, kQKAtomT, false, buffer, bufferSize);
}

// Null or empty bytes remove T, so an empty title is never stored.
void PDAnnotSetTitle(PDAnnot annot, const char* bytes, int32_t length) {
  CheckAnnot(annot);
  ChangeAnnotKey(annot, kQKAtomT, [&] {
    if (bytes != nullptr && length > 0)
      PutNew(annot, kQKAtomT, NewString(DocOf(annot), bytes, length));
    else
      ObxDictRemove(annot, kQKAtomT);
  });
}

// Returns 0 when M is absent and raises when M is not a string. The string is copied into a
// terminated buffer, cut to kDateLength - 1 bytes, and the answer is PDDateFromString's.
QKBool PDAnnotGetDate(PDAnnot annot, PDDateTime* outDate) {
  if (outDate == nullptr) QKRaise(genErrBadParm);
  CheckAnnot(annot);
  ObxObj m = ObxDictGet(annot, kQKAtomM);
  if (ObxObjGetType(m) == ObxTypeNull) return 0;
  if (ObxObjGetType(m) != ObxTypeString) QKRaise(pdErrBadAnnotation);
  char text[kDateLength];
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(m, &length);
  if (length > kDateLength - 1) length = kDateLength - 1;
  memcpy(text, bytes, static_cast<size_t>(length));
  text[length] = 0;
  return PDDateFromString(text, outDate);
}

// A null date removes M.
void PDAnnotSetDate(PDAnnot annot, const PDDateTime* date) {
  CheckAnnot(annot);
  ChangeAnnotKey(annot, kQKAtomM, [&] {
    if (date == nullptr) {
      ObxDictRemove(annot, kQKAtomM);
      return;
    }
    char text[kDateLength];
    PDDateToString(date, text, sizeof text);
    PutNew(annot, kQKAtomM, NewString(DocOf(annot), text, static_cast<int32_t>(strlen(text))));
  });
}

// An absent F reads as 0. Flags are stored as a signed integer and cast back here.
uint32_t PDAnnotGetFlags(PDAnnot annot) {
  CheckAnnot(annot);
  ObxObj f = ObxDictGet(annot, kQKAtomF);
  return ObxObjGetType(f) == ObxTypeNull ? 0 : static_cast<uint32_t>(ObxIntegerValue(f));
}

// Zero flags remove F instead of storing 0; either way it reads back as 0.
void PDAnnotSetFlags(PDAnnot annot, uint32_t flags) {
  CheckAnnot(annot);
  ChangeAnnotKey(annot, kQKAtomF, [&] {
    if (flags != 0)
      ObxDictPut(annot, kQKAtomF, ObxNewInteger(DocOf(annot), 0, static_cast<int32_t>(flags)));
    else
      ObxDictRemove(annot, kQKAtomF);
  });
}

int32_t PDTextAnnotGetContents(PDAnnot annot, char* buffer, int32_t bufferSize) {
  return GetText(annot, kQKAtomContents, true, buffer, bufferSize);
}

// Setting a note's contents also stamps M with the present date. If the date cannot be stored,
// Contents is put back to its old value, or removed when there was none, and the error goes to
// ChangeAnnotKey. Null bytes store an empty string.
void PDTextAnnotSetContents(PDAnnot annot, const char* bytes, int32_t length) {
  CheckAnnot(annot);
  ChangeAnnotKey(annot, kQKAtomContents, [&] {
    ObxObj old = ObxDictGet(annot, kQKAtomContents);
    PutNew(annot, kQKAtomContents, NewString(DocOf(annot), bytes, bytes != nullptr ? length : 0));
    QK_TRY
      DateNow(annot);
    QK_CATCH
      // The note keeps its old text when it cannot be dated.
      Restore(annot, kQKAtomContents, old);
      QK_RERAISE();
    QK_END_TRY
  });
}

QKBool PDTextAnnotIsOpen(PDAnnot annot) {
  CheckAnnot(annot);
  ObxObj open = ObxDictGet(annot, kQKAtomOpen);
  return ObxObjGetType(open) == ObxTypeNull ? 0 : ObxBooleanValue(open);
}

// The change does not count as an edit. The dirty flag read here is restored afterwards, on
// success and on failure alike.
void PDTextAnnotSetOpen(PDAnnot annot, QKBool open) {
  CheckAnnot(annot);
  ObxDoc* doc = DocOf(annot);
  QKBool dirty = ObxDocIsDirty(doc);
  ObxObj current = ObxDictGet(annot, kQKAtomOpen);
  // An absent key never counts as already matching, so Open is written even when closing a note
  // that already reads as closed.
  bool now = ObxObjGetType(current) == ObxTypeNull ? !open : ObxBooleanValue(current) != 0;
  if (now == (open != 0)) return;
  QK_TRY
    ChangeAnnotKey(annot, kQKAtomOpen, [&] { ObxDictPut(annot, kQKAtomOpen, ObxNewBoolean(doc, 0, open ? 1 : 0)); });
  QK_CATCH
    ObxDocSetDirty(doc, dirty);
    QK_RERAISE();
  QK_END_TRY
  ObxDocSetDirty(doc, dirty);
}

// The defaults are zero radii, width 1 and no dashes. Entries 0 to 2 are read as integers. An
// optional fourth entry holds the dashes, of which at most kMaxDashes are copied.
void PDLinkAnnotGetBorder(PDAnnot annot, PDLinkAnnotBorder* outBorder) {
  if (outBorder == nullptr) QKRaise(genErrBadParm);
  CheckAnnot(annot);
  memset(outBorder, 0, sizeof *outBorder);
  outBorder->width = 1;
  ObxObj border = ObxDictGet(annot, kQKAtomBorder);
  if (ObxObjGetType(border) == ObxTypeNull) return;
  outBorder->hCornerRadius = ObxIntegerValue(ObxArrayGet(border, 0));
  outBorder->vCornerRadius = ObxIntegerValue(ObxArrayGet(border, 1));
  outBorder->width = ObxIntegerValue(ObxArrayGet(border, 2));
  if (ObxArrayLength(border) <= 3) return;
  ObxObj dashes = ObxArrayGet(border, 3);
  int32_t count = ObxArrayLength(dashes);
  if (count > kMaxDashes) count = kMaxDashes;
  for (int32_t i = 0; i < count; i++) outBorder->dashArray[i] = ObxFixedValue(ObxArrayGet(dashes, i));
  outBorder->dashArrayLen = count;
}

void PDLinkAnnotSetBorder(PDAnnot annot, const PDLinkAnnotBorder* border) {
  CheckAnnot(annot);
  // Removing a Border that is already absent sends no notices.
  if (border == nullptr && !ObxDictKnown(annot, kQKAtomBorder)) return;
  ChangeAnnotKey(annot, kQKAtomBorder, [&] {
    if (border == nullptr) {
      ObxDictRemove(annot, kQKAtomBorder);
      return;
    }
    // A border narrower than 1 gets no dash array, and the count is clamped to the range 0 to
    // kMaxDashes. Example: width 0 with 4 dashes stores [h v 0], and width 2 with 12 dashes stores
    // 10 of them.
    int32_t dashes = border->width < 1 ? 0 : border->dashArrayLen;
    if (dashes < 0) dashes = 0;
    if (dashes > kMaxDashes) dashes = kMaxDashes;
    PutNew(annot, kQKAtomBorder, NewBorder(DocOf(annot), border, dashes));
  });
}

PDAction PDLinkAnnotGetAction(PDAnnot annot) {
  CheckAnnot(annot);
  return PDActionGetFromDict(annot);
}

// The change is announced under A, even when a bare destination ends up under Dest.
void PDLinkAnnotSetAction(PDAnnot annot, PDAction action) {
  CheckAnnot(annot);
  ChangeAnnotKey(annot, kQKAtomA, [&] { PDActionSetInDict(annot, action); });
}

// Errors raised by the receivers are swallowed, so announcing never raises.
void PDAnnotNotifyWillChange(PDAnnot annot, QKAtom key) {
  QK_TRY
    PDNotifyAnnotWillChange(annot, key);
  QK_CATCH
  QK_END_TRY
}

void PDAnnotNotifyDidChange(PDAnnot annot, QKAtom key, QKErrorCode error) {
  QK_TRY
    PDNotifyAnnotDidChange(annot, key, error);
  QK_CATCH
  QK_END_TRY
}

// The number of components compared is 1 for space 0, 3 for space 1 and 4 otherwise. The window
// runs from a - tolerance to a + tolerance, computed in 64 bits so the sum cannot overflow. The
// low end is clamped at 0 when a is at most the tolerance. Example: a = 0x500 and tolerance 0x100
// accept b from 0x400 through 0x600.
QKBool PDColorValuesNear(const PDColorValue* a, const PDColorValue* b, Fixed tolerance) {
  if (a->space != b->space) QKRaise(genErrBadParm);
  int32_t count = a->space == 0 ? 1 : a->space == 1 ? 3 : 4;
  for (int32_t i = 0; i < count; i++) {
    int64_t low = a->value[i] > tolerance ? static_cast<int64_t>(a->value[i]) - tolerance : 0;
    int64_t high = static_cast<int64_t>(a->value[i]) + tolerance;
    if (b->value[i] < low || b->value[i] > high) return 0;
  }
  return 1;
}

namespace {

// Not inlined: the caller keeps what it writes across an exception frame.
[[gnu::noinline]] void FindAppearance(PDAnnot annot, ObxObj* out, QKBool* found) {
  ObxObj ap = ObxDictGet(annot, kQKAtomAP);
  if (ObxObjGetType(ap) == ObxTypeNull) return;
  ObxObj n = ObxDictGet(ap, kQKAtomN);
  // When N is a dictionary of states, the name under AS picks the stream. A state that does not
  // lead to a stream gives no appearance.
  if (ObxObjGetType(n) == ObxTypeDict) n = ObxDictGet(n, ObxNameValue(ObxDictGet(annot, kQKAtomAS)));
  if (ObxObjGetType(n) != ObxTypeStream) return;
  *out = n;
  *found = 1;
}

}  // namespace

// Any error during the lookup answers 0, and outStream is written only when a stream was found.
QKBool PDAnnotGetAppearance(PDAnnot annot, ObxObj* outStream) {
  ObxObj stream = ObxNewNull();
  QKBool found = 0;
  QK_TRY
    FindAppearance(annot, &stream, &found);
  QK_CATCH
    found = 0;
  QK_END_TRY
  if (found) *outStream = stream;
  return found;
}

// The appearance's Matrix, or the identity when there is none, is shifted so that the BBox's
// lower-left corner lands on Rect's lower-left corner. Example: Rect from (100,200) and BBox from
// (0,0) give an offset of (100,200). Without a BBox, fixedOne is taken from the vertical offset.
void PDAnnotGetAppearanceMatrix(PDAnnot annot, FixedMatrix* matrix) {
  ObxObj stream;
  if (!PDAnnotGetAppearance(annot, &stream)) QKRaise(genErrBadParm);
  FixedMatrix placed;
  FixedMatrixSetIdentity(&placed);
  PDGetMatrixFromDict(stream, kQKAtomMatrix, &placed);
  FixedRect rect, box;
  PDGetRectFromDict(annot, kQKAtomRect, &rect);
  bool hasBox = PDGetRectFromDict(stream, kQKAtomBBox, &box);
  FixedMatrixOffset(&placed, rect.left - (hasBox ? box.left : 0), rect.bottom - (hasBox ? box.bottom : fixedOne));
  FixedMatrixConcat(matrix, matrix, &placed);
}
