// Inline images and external objects: the image dictionary's sizes, the samples of an inline
// image, and the Do operator with its images and forms. A form is compiled once and executed
// at every Do inside its caller's graphics state; one that draws itself is refused.

#include <string.h>

#include "doclib/content/machine/content_machine.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/objects/lexer.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/io/stream.h"

namespace {

// The value under the key, or under its abbreviation where one is allowed.
ObxObj Entry(ObxObj dict, const char* key, const char* abbreviation) {
  ObxObj v = ObxDictGet(dict, QKAtomFromString(key));
  if (ObxObjGetType(v) == ObxTypeNull && abbreviation != nullptr) v = ObxDictGet(dict, QKAtomFromString(abbreviation));
  return v;
}

int32_t IntegerEntry(ObxObj dict, const char* key, const char* abbreviation) {
  ObxObj v = Entry(dict, key, abbreviation);
  if (ObxObjGetType(v) == ObxTypeInteger) return ObxIntegerValue(v);
  if (ObxObjGetType(v) == ObxTypeFixed) return ObxFixedValue(v) >> 16;
  return -1;
}

bool BoolEntry(ObxObj dict, const char* key, const char* abbreviation) {
  ObxObj v = Entry(dict, key, abbreviation);
  return ObxObjGetType(v) == ObxTypeBoolean && ObxBooleanValue(v);
}

}  // namespace

// Fills the image record from an image dictionary and checks its sizes; raises the image's error.
void PDContentImageFromDict(PDContentMachine* m, ObxObj dict, bool inlineImage, PDImageRec* image) {
  memset(image, 0, sizeof *image);
  const char* w = inlineImage ? "W" : nullptr;
  image->width = IntegerEntry(dict, "Width", w);
  image->height = IntegerEntry(dict, "Height", inlineImage ? "H" : nullptr);
  image->imageMask = BoolEntry(dict, "ImageMask", inlineImage ? "IM" : nullptr);
  image->interpolate = BoolEntry(dict, "Interpolate", inlineImage ? "I" : nullptr);
  int32_t bpc = IntegerEntry(dict, "BitsPerComponent", inlineImage ? "BPC" : nullptr);
  if (image->imageMask && bpc < 0) bpc = 1;
  ObxObj decode = Entry(dict, "Decode", inlineImage ? "D" : nullptr);
  if (ObxObjGetType(decode) == ObxTypeArray) {
    if (ObxArrayLength(decode) > 8) QKRaise(pageErrBadDecodeArray);
    image->hasDecode = true;
  }
  if (image->imageMask) {
    image->components = 1;
    image->family = QKAtomFromString("DeviceGray");
  } else {
    ObxObj space = Entry(dict, "ColorSpace", inlineImage ? "CS" : nullptr);
    QKAtom family = 0xFFFF;
    image->components = PDContentColorSpaceComponents(m, space, &family);
    if (image->components == 0) QKRaise(pageErrBadColorSpace);
    image->family = family;
  }
  if (image->imageMask && (bpc > 1 || image->components > 1)) QKRaise(pageErrInvalidImageMaskDepth);
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) QKRaise(pageErrErrorParsingImage);
  image->bitsPerComponent = static_cast<uint16_t>(bpc);
  if (image->width <= 0 || image->height <= 0) QKRaise(pageErrErrorParsingImage);
  // The sizes come from the file: computed wide, bounded before anything is allocated.
  int64_t bitsPerRow = int64_t(image->components) * image->width * bpc;
  int64_t bytesPerRow = (bitsPerRow + 7) / 8;
  if (bytesPerRow > 0xFFFF) QKRaise(pageErrImageTooBig);
  int64_t length = bytesPerRow * image->height;
  if (inlineImage && length > kContentMaxImageBytes) QKRaise(pageErrImageTooBig);
  image->bytesPerRow = static_cast<int32_t>(bytesPerRow);
  image->dataLength = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

namespace {

// Whether the bytes read so far end in white space, EI and a delimiter.
bool FindEI(QKStm* stm) {
  int32_t prev2 = ' ', prev1 = -1;
  for (;;) {
    int32_t c = QKStmGetByte(stm);
    if (prev1 == 'E' && c == 'I' && (ObxCharClass(prev2) & kClassSpace)) {
      int32_t next = QKStmGetByte(stm);
      QKStmUnget(next, stm);
      if (next < 0 || (ObxCharClass(next) & kClassDelimiter)) return true;
    }
    if (c < 0) return false;
    prev2 = prev1;
    prev1 = c;
  }
}

}  // namespace

namespace {

// One value of an inline image's dictionary: a number, name, boolean, or an array or
// dictionary of them, nested at most a few deep. Content streams are read through filters that
// cannot tell their position, so the object layer's parser, which needs it, is not used here.
ObxObj InlineValue(PDContentMachine* m, ObxToken* t, int depth) {
  if (t->kind == kTokenInteger) return ObxNewInteger(m->obxDoc, 0, t->value);
  if (t->kind == kTokenFixed) return ObxNewFixed(m->obxDoc, 0, t->value);
  if (t->kind == kTokenString) return ObxNewString(m->obxDoc, 0, t->text, t->length);
  if (t->kind != kTokenName) QKRaise(pageErrErrorParsingImage);
  if (t->text[0] == '/') return ObxNewName(m->obxDoc, 0, QKAtomFromString(t->text + 1));
  if (ObxTokenIs(t, "true") || ObxTokenIs(t, "false")) return ObxNewBoolean(m->obxDoc, 0, t->text[0] == 't');
  if (ObxTokenIs(t, "null")) return ObxNewNull();
  if (depth >= 4) QKRaise(pageErrErrorParsingImage);
  if (ObxTokenIs(t, "[")) {
    ObxObj array = ObxNewArray(m->obxDoc, 0, 4);
    for (int32_t n = 0;; n++) {
      ObxLexGetToken(m->stm, true, nullptr, nullptr, t);
      if (ObxTokenIs(t, "]")) return array;
      if (t->kind == kTokenEnd || n >= 64) QKRaise(pageErrErrorParsingImage);
      ObxArrayInsert(array, n, InlineValue(m, t, depth + 1));
    }
  }
  if (ObxTokenIs(t, "<<")) {
    ObxObj dict = ObxNewDict(m->obxDoc, 0, 4);
    for (int32_t n = 0;; n++) {
      ObxLexGetToken(m->stm, true, nullptr, nullptr, t);
      if (ObxTokenIs(t, ">>")) return dict;
      if (t->kind != kTokenName || t->text[0] != '/' || n >= 64) QKRaise(pageErrErrorParsingImage);
      QKAtom key = QKAtomFromString(t->text + 1);
      ObxLexGetToken(m->stm, true, nullptr, nullptr, t);
      ObxDictPut(dict, key, InlineValue(m, t, depth + 1));
    }
  }
  QKRaise(pageErrErrorParsingImage);
}

// The dictionary from BI to ID.
ObxObj InlineDict(PDContentMachine* m) {
  ObxObj dict = ObxNewDict(m->obxDoc, 0, 8);
  ObxToken t;
  t.accumulated = nullptr;
  QK_TRY
    for (int32_t n = 0;; n++) {
      ObxLexGetToken(m->stm, true, nullptr, nullptr, &t);
      if (ObxTokenIs(&t, "ID")) break;
      if (t.kind != kTokenName || t.text[0] != '/' || n >= 64) QKRaise(pageErrErrorParsingImage);
      QKAtom key = QKAtomFromString(t.text + 1);
      ObxLexGetToken(m->stm, true, nullptr, nullptr, &t);
      ObxDictPut(dict, key, InlineValue(m, &t, 0));
    }
  QK_CATCH
    ObxObjDestroy(dict);
    QK_RERAISE();
  QK_END_TRY
  return dict;
}

}  // namespace

void PDContentCompileInlineImage(PDContentMachine* m) {
  m->operands.clear();
  if (m->obxDoc == nullptr) QKRaise(pageErrErrorParsingImage);
  ObxObj dict = InlineDict(m);
  PDImageRec image;
  QK_TRY
    PDContentImageFromDict(m, dict, true, &image);
  QK_CATCH
    ObxObjDestroy(dict);
    QK_RERAISE();
  QK_END_TRY
  bool filtered = ObxObjGetType(Entry(dict, "Filter", "F")) != ObxTypeNull;
  ObxObjDestroy(dict);
  if (QKStmGetByte(m->stm) < 0) QKRaise(pageErrReadLessImageData);  // the byte after ID
  if (filtered) {
    // Encoded samples run to EI; they are not kept.
    image.dataLength = 0;
    if (!FindEI(m->stm)) QKRaise(pageErrImageExpectedEI);
  } else {
    // Read in pieces, so that what is allocated follows what the stream really holds.
    image.data = static_cast<uint32_t>(m->imageBytes.size());
    uint8_t piece[4096];
    int32_t left = image.dataLength;
    while (left > 0) {
      int32_t want = left < int32_t(sizeof piece) ? left : int32_t(sizeof piece);
      int32_t got = QKStmRead(piece, 1, want, m->stm);
      if (got > 0) PDContentWrite(m, m->imageBytes, piece, got);
      if (got < want) {
        PDContentMachineError(m, pageErrReadLessImageData, nullptr);
        break;
      }
      left -= got;
    }
    ObxToken t;
    t.accumulated = nullptr;
    bool found = false;
    for (int i = 0; i < 2 && !found; i++) {
      ObxLexGetToken(m->stm, true, nullptr, nullptr, &t);
      found = ObxTokenIs(&t, "EI");
      if (t.kind == kTokenEnd) break;
    }
    if (!found) QKRaise(pageErrImageExpectedEI);
  }
  uint32_t at = PDContentAlign(m, m->records);
  PDContentWrite(m, m->records, &image, sizeof image);
  PDContentWrite16(m, kOpBI);
  PDContentWrite32(m, static_cast<int32_t>(at));
}

void PDContentExecInlineImage(PDContentMachine* m) {
  uint32_t record = static_cast<uint32_t>(PDContentRead32(m));
  if ((m->report & kReportEnum) && m->enumProc(m, 4, record, nullptr, m->clientData) == 0) m->clientStopped = 1;
}

void PDContentCompileDo(PDContentMachine* m) {
  PDContentOperand name = PDContentPop(m);
  if (name.kind != kOperandName) QKRaise(pageErrWrongOpType);
  if (m->xobjectRefs.size() >= 0xFFFF) QKRaise(genErrListOverflow);
  m->xobjectRefs.push_back({static_cast<QKAtom>(name.value), -1});
  PDContentWrite16(m, kOpDo);
  PDContentWrite32(m, static_cast<int32_t>(m->xobjectRefs.size() - 1));
}

namespace {

FixedMatrix MatrixEntry(ObxObj dict) {
  FixedMatrix mx{fixedOne, 0, 0, fixedOne, 0, 0};
  ObxObj a = ObxDictGet(dict, QKAtomFromString("Matrix"));
  if (ObxObjGetType(a) != ObxTypeArray || ObxArrayLength(a) != 6) return mx;
  Fixed v[6];
  for (int i = 0; i < 6; i++) {
    ObxObj e = ObxArrayGet(a, i);
    v[i] = ObxObjGetType(e) == ObxTypeInteger ? ObxIntegerValue(e) * fixedOne
           : ObxObjGetType(e) == ObxTypeFixed ? ObxFixedValue(e) : 0;
  }
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// The record of the XObject, resolved at its first execution; -1 when it cannot be had.
int32_t Resolve(PDContentMachine* m, PDXObjectRef* ref) {
  if (ref->resolved >= 0) return ref->resolved;
  ObxObj x = PDContentResource(m, "XObject", ref->name);
  if (ObxObjGetType(x) != ObxTypeStream) {
    PDContentMachineError(m, pageErrXObjectNotFound, QKAtomGetString(ref->name));
    return -1;
  }
  // The same stream drawn under two names is one record, so that a form's self-reference is seen.
  for (size_t i = 0; i < m->xobjects.size(); i++) {
    if (ObxObjEqual(m->xobjects[i].image.stream, x)) return ref->resolved = static_cast<int32_t>(i);
  }
  ObxObj dict = ObxStreamDict(x);
  ObxObj subtype = ObxDictGet(dict, QKAtomFromString("Subtype2"));
  if (ObxObjGetType(subtype) != ObxTypeName) subtype = ObxDictGet(dict, QKAtomFromString("Subtype"));
  PDXObjectRecord rec{};
  rec.subtype = ObxObjGetType(subtype) == ObxTypeName ? ObxNameValue(subtype) : 0xFFFF;
  rec.image.stream = x;
  if (rec.subtype == QKAtomFromString("Image")) {
    volatile bool bad = false;
    QK_TRY
      PDContentImageFromDict(m, dict, false, &rec.image);
    QK_CATCH
      if (QK_ERROR_CODE == genErrNoMemory) QK_RERAISE();
      bad = true;
    QK_END_TRY
    if (bad) {
      PDContentMachineError(m, pageErrErrorParsingImage, QKAtomGetString(ref->name));
      return -1;
    }
    rec.image.xobject = true;
    rec.image.stream = x;
  } else if (rec.subtype == QKAtomFromString("Form")) {
    ObxObj type = ObxDictGet(dict, QKAtomFromString("FormType"));
    if (ObxObjGetType(type) != ObxTypeNull && (ObxObjGetType(type) != ObxTypeInteger || ObxIntegerValue(type) != 1)) {
      PDContentMachineError(m, pageErrFormTypeNotAvailable, nullptr);
      return -1;
    }
    // Forms drawing one another along ever new paths would each get a machine of their own.
    if (++*m->formsMade > kContentMaxFormsMade) QKRaise(genErrListOverflow);
    ObxObj resources = ObxDictGet(dict, QKAtomFromString("Resources"));
    if (ObxObjGetType(resources) != ObxTypeDict) resources = m->resources;
    rec.form = new PDFormRecord{x, MatrixEntry(dict), {0, 0, 0, 0}, nullptr, false};
    m->xobjects.push_back(rec);
    PDFormRecord* form = m->xobjects.back().form;
    form->machine = PDContentMachineCreate(m->obxDoc, m->fontTable, x, resources);
    form->machine->isChild = true;
    form->machine->errorProc = m->errorProc;
    form->machine->errorData = m->errorData;
    return ref->resolved = static_cast<int32_t>(m->xobjects.size() - 1);
  } else if (rec.subtype != QKAtomFromString("PS")) {
    PDContentMachineError(m, pageErrUnknownXObjectType, rec.subtype == 0xFFFF ? "" : QKAtomGetString(rec.subtype));
    return -1;
  }
  m->xobjects.push_back(rec);
  return ref->resolved = static_cast<int32_t>(m->xobjects.size() - 1);
}

// Runs the form's list inside the caller's state: the form's machine borrows the caller's
// stack with the form's matrix applied, and must leave it as it found it.
void ExecuteForm(PDContentMachine* m, PDFormRecord* form) {
  PDContentGState* g = PDContentMachineGState(m);
  bool drawsItself = form->busy;
  for (PDContentMachine* at = m; at != nullptr && !drawsItself; at = at->caller)
    drawsItself = ObxObjEqual(at->contents, form->stream);
  if (drawsItself || g->formDepth >= kContentMaxFormDepth) {
    PDContentMachineError(m, pageErrBadForm, nullptr);
    return;
  }
  PDContentMachine* child = form->machine;
  volatile bool compiled = false;
  QK_TRY
    PDContentMachineCompile(child);
    compiled = true;
  QK_CATCH
    if (QK_ERROR_CODE == genErrNoMemory) QK_RERAISE();
  QK_END_TRY
  if (!compiled) {
    PDContentMachineError(m, pageErrBadForm, nullptr);
    return;
  }
  child->textProc = m->textProc;
  child->enumProc = m->enumProc;
  child->clientData = m->clientData;
  child->executed = m->executed;
  child->formsMade = m->formsMade;
  child->clientStopped = 0;
  child->gstack.clear();
  child->gstack.push_back(*g);
  PDContentGState* top = &child->gstack.back();
  FixedMatrixConcat(&top->ctm, &top->ctm, &form->matrix);
  top->formDepth++;
  top->trmStale = 1;
  child->gstackBase = 1;
  form->busy = true;
  child->caller = m;
  QK_TRY
    PDContentMachineExecuteAll(child, m->report);
  QK_CATCH
    form->busy = false;
    child->caller = nullptr;
    child->executed = &child->ownExecuted;
    child->formsMade = &child->ownFormsMade;
    QK_RERAISE();
  QK_END_TRY
  form->busy = false;
  child->caller = nullptr;
  child->executed = &child->ownExecuted;
  child->formsMade = &child->ownFormsMade;
  if (child->clientStopped) m->clientStopped = 1;
  if (child->gstack.size() != 1) QKRaise(pageErrInvalidGRestore);
  m->textBytes += child->textBytes;
  g->trmStale = 1;
}

}  // namespace

void PDContentExecDo(PDContentMachine* m) {
  uint32_t index = static_cast<uint32_t>(PDContentRead32(m));
  PDXObjectRef* ref = &m->xobjectRefs[index];
  int32_t resolved = Resolve(m, ref);
  if (resolved < 0) return;
  if ((m->report & kReportEnum) && m->enumProc(m, 5, index, nullptr, m->clientData) == 0) {
    m->clientStopped = 1;
    return;
  }
  PDXObjectRecord& rec = m->xobjects[static_cast<size_t>(resolved)];
  if (rec.form != nullptr && (m->report & (kReportText | kReportEnum))) ExecuteForm(m, rec.form);
}
