#include "doclib/support/linear/linear_writer.h"

#include <stdio.h>
#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/io/text_output.h"
#include "doclib/support/linear/hint_tables.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/obx_values.h"
#include "qk_exceptions.h"

namespace {

constexpr int32_t kPlaceholderBytes = 157;
constexpr int32_t kCopyBytes = 1024;
constexpr int32_t kLargeHints = 1000000;

// What the two passes share.
struct Layout {
  ObxDoc* doc;
  ObxLinearPlan* plan;
  QKSegArray* renumber;
  QKSegArray* written;  // per order index, the object's position in the file
  int32_t firstPage;    // F: the first-page section's objects, the hint stream's two left out
  int32_t last;         // M: every object of the order
  int32_t placeholder;
  int32_t firstXref;
  int32_t firstXrefEnd;
  int32_t hintPosition;
  int32_t hintLength;
  bool largeHints;
  uint32_t hintNumber;  // old numbers of the hint stream and its Length object
  uint32_t hintLengthNumber;
  int32_t hintWritten[2];
};

void setWord(QKSegArray* a, int32_t i, uint32_t value) { QKSegArraySet(a, i, &value); }

// The main section is numbered from 1, the first-page section after it, the hint stream and its
// Length object last.
void renumber(Layout& l) {
  int32_t next = 1;
  for (int32_t i = l.firstPage; i < l.last; i++) setWord(l.renumber, int32_t(QKSegArrayGetWord(l.plan->order, i)), uint32_t(next++));
  for (int32_t i = 0; i < l.firstPage; i++) setWord(l.renumber, int32_t(QKSegArrayGetWord(l.plan->order, i)), uint32_t(next++));
}

void putEntry(QKStm* out, int32_t position, bool inUse) {
  char line[24];
  snprintf(line, sizeof line, "%010d %05u %c\r\n", position, inUse ? 0u : 65535u, inUse ? 'n' : 'f');
  QKStmPutBytes(out, line, 20);
}

void putKey(QKStm* out, const char* key, ObxObj value) {
  QKStmPutString(out, key);
  ObxObjSerializeValue(value, out);
  QKStmPutCR(out);
}

void putIDs(QKStm* out, ObxDoc* doc) {
  if (doc->firstID == nullptr && doc->secondID == nullptr) return;
  ObxDocWriteIDs(out, doc);
  QKStmPutCR(out);
}

// The first-page section: the numbers above the main section's. `prev` is the main section's
// position, or negative while it is not known: ten spaces keep its place. Every line has the
// same width with placeholders as with the real values.
void putFirstPageXref(QKStm* out, const Layout& l, bool placeholders, int32_t prev, int32_t startxref) {
  const int32_t mainCount = l.last - l.firstPage;
  QKStmPutString(out, "xref");
  QKStmPutCR(out);
  QKStmPutLongSpace(out, mainCount + 1);
  QKStmPutLongSpace(out, l.firstPage + 2);
  QKStmPutCR(out);
  for (int32_t i = 0; i < l.firstPage; i++) putEntry(out, placeholders ? 0 : int32_t(QKSegArrayGetWord(l.written, i)), true);
  for (int32_t k = 0; k < 2; k++) putEntry(out, placeholders ? 0 : l.hintWritten[k], true);
  QKStmPutString(out, "trailer");
  QKStmPutCR(out);
  QKStmPutString(out, "<<");
  QKStmPutCR(out);
  QKStmPutString(out, "/Size ");
  QKStmPutLong(out, l.last + 3);
  QKStmPutCR(out);
  if (ObxObjGetType(l.doc->info) == ObxTypeDict) putKey(out, "/Info ", l.doc->info);
  if (ObxObjGetType(l.doc->encrypt) == ObxTypeDict) putKey(out, "/Encrypt ", l.doc->encrypt);
  putKey(out, "/Root ", l.doc->root);
  QKStmPutString(out, "/Prev ");
  if (prev < 0) {
    QKStmPutString(out, "          ");
  } else {
    char digits[16];
    snprintf(digits, sizeof digits, "%-10d", prev);
    QKStmPutString(out, digits);
  }
  QKStmPutCR(out);
  putIDs(out, l.doc);
  ObxDocWriteTrailerEnd(out, startxref);
}

// The main section: the free head and objects 1 upward; the position of its first entry line.
int32_t putMainXref(QKStm* out, const Layout& l, int32_t startxref) {
  const int32_t mainCount = l.last - l.firstPage;
  QKStmPutString(out, "xref");
  QKStmPutCR(out);
  QKStmPutLongSpace(out, 0);
  QKStmPutLongSpace(out, mainCount + 1);
  QKStmPutCR(out);
  const int32_t firstEntry = QKStmTell(out);
  putEntry(out, 0, false);
  for (int32_t i = l.firstPage; i < l.last; i++) putEntry(out, int32_t(QKSegArrayGetWord(l.written, i)), true);
  QKStmPutString(out, "trailer");
  QKStmPutCR(out);
  QKStmPutString(out, "<<");
  QKStmPutCR(out);
  QKStmPutString(out, "/Size ");
  QKStmPutLong(out, mainCount + 1);
  QKStmPutCR(out);
  putIDs(out, l.doc);
  ObxDocWriteTrailerEnd(out, startxref);
  return firstEntry;
}

void putSpaces(QKStm* out, int32_t count) {
  static const char spaces[] = "                                ";
  for (; count > 0; count -= 32) QKStmPutBytes(out, spaces, count < 32 ? count : 32);
}

void writeHintStream(QKStm* out, Layout& l, ObxSaveProgress& progress) {
  l.hintPosition = QKStmTell(out);
  const uint32_t numbers[2] = {l.hintNumber, l.hintLengthNumber};
  for (int32_t k = 0; k < 2; k++) {
    l.hintWritten[k] = QKStmTell(out);
    ObxObjSerialize(ObxDocGetIndirect(l.doc, numbers[k]), out);
    ObxSaveStep(progress);
  }
  l.hintLength = QKStmTell(out) - l.hintPosition;
}

// Copies one object's bytes of the first pass into the output.
void copyFromFirstPass(QKStm* from, int32_t position, int32_t length, QKStm* out, uint8_t* buffer) {
  if (QKStmSeek(from, position, 0) < 0) QKRaise(obxErrTempTooShort);
  while (length > 0) {
    int32_t n = QKStmRead(buffer, 1, length < kCopyBytes ? length : kCopyBytes, from);
    if (n <= 0) QKRaise(obxErrTempTooShort);
    QKStmPutBytes(out, buffer, n);
    length -= n;
  }
}

// Pass 0 writes every object into the first-pass file and measures it; pass 1 writes the file,
// copying each object from there, with the hint stream in its place.
void writePass(QKStm* out, Layout& l, const char* header, int pass, QKStm* firstPass, ObxSaveProgress& progress) {
  ObxLinearPlan* plan = l.plan;
  ObxDocWriteHeader(l.doc, out, header);
  l.placeholder = QKStmTell(out);
  putSpaces(out, kPlaceholderBytes);
  l.firstXref = QKStmTell(out);
  putFirstPageXref(out, l, true, -1, l.firstXref);
  l.firstXrefEnd = QKStmTell(out);
  if (pass == 0) {
    setWord(plan->offsets, 0, uint32_t(l.placeholder));
    setWord(plan->lengths, 0, kPlaceholderBytes);
  }
  setWord(l.written, 0, uint32_t(l.placeholder));
  uint8_t buffer[kCopyBytes];
  for (int32_t i = 1; i < l.last; i++) {
    if (pass == 1 && i == (l.largeHints ? l.firstPage : plan->docLevelCount)) writeHintStream(out, l, progress);
    const int32_t at = QKStmTell(out);
    setWord(l.written, i, uint32_t(at));
    if (pass == 0) {
      setWord(plan->offsets, i, uint32_t(at));
      ObxDocWriteObject(l.doc, QKSegArrayGetWord(plan->order, i), out, true, progress);
      setWord(plan->lengths, i, uint32_t(QKStmTell(out) - at));
    } else {
      copyFromFirstPass(firstPass, int32_t(QKSegArrayGetWord(plan->offsets, i)), int32_t(QKSegArrayGetWord(plan->lengths, i)), out, buffer);
      ObxSaveStep(progress);
    }
  }
  // A document whose first page is all there is writes its hint stream before the main section.
  if (pass == 1 && l.hintLength == 0) writeHintStream(out, l, progress);
}

// Collects what a bounded text stream is given.
struct Bounded {
  char bytes[kPlaceholderBytes];
  int32_t length;
  bool over;
};

int32_t putBounded(const void* bytes, int32_t count, void* data) {
  auto* b = static_cast<Bounded*>(data);
  if (b->length + count > kPlaceholderBytes) {
    b->over = true;
    return count;
  }
  memcpy(b->bytes + b->length, bytes, size_t(count));
  b->length += count;
  return count;
}

// The linearization dictionary's text; it must fit its placeholder, or nothing is written over it.
void writeLinearDict(QKStm* out, const Layout& l) {
  Bounded text = {};
  QKStm* stm = QKProcStmWrOpen(putBounded, &text);
  QK_TRY
    ObxObjSerialize(l.plan->linearDict, stm);
    QKStmFlush(stm);
  QK_CATCH
    QKStmClose(stm);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(stm);
  if (text.over) QKRaise(obxErrWriteError);
  QKStmSeek(out, l.placeholder, 0);
  QKStmPutBytes(out, text.bytes, text.length);
}

void setInteger(ObxObj dict, QKAtom key, int32_t value) { ObxDictPut(dict, key, ObxNewInteger(ObxObjGetDoc(dict), 0, value)); }

}  // namespace

void ObxDocSaveLinearized(ObxDoc* doc, QKStm* out, const char* header, ObxLinearPlan* plan, ObxSaveProgress& progress) {
  Layout l = {};
  l.doc = doc;
  l.plan = plan;
  l.firstPage = plan->firstPageLength;
  l.last = QKSegArrayCount(plan->order);
  ObxSaveState& state = ObxDocSaveState(doc);
  QKFileSys* fileSys = nullptr;
  QKPathName volatile path = nullptr;
  QKFile* volatile file = nullptr;
  QKStm* volatile passWrite = nullptr;
  QKStm* volatile passRead = nullptr;
  Layout* volatile layout = &l;
  QKErrorCode volatile code = 0;
  QK_TRY
    plan->offsets = QKSegArrayNew(0);
    plan->lengths = QKSegArrayNew(0);
    l.renumber = QKSegArrayNew(0);
    l.written = QKSegArrayNew(0);
    renumber(l);
    state.renumber = l.renumber;
    QKPathName p = nullptr;
    gObx->tempPathProc(&fileSys, &p);
    path = p;
    QKFile* f = nullptr;
    if (path == nullptr || QKFileSysOpenFile(fileSys, path, kQKFileRead | kQKFileWrite | kQKFileCreate, &f))
      QKRaise(obxErrCantOpenTempFile);
    file = f;
    passWrite = QKFileStmWrOpen(file, 0);
    passRead = QKFileStmRdOpen(file, 0);

    writePass(passWrite, l, header, 0, nullptr, progress);
    if (QKStmFlush(passWrite) < 0 || passWrite->error) QKRaise(obxErrWriteError);

    // The hint stream is made with the old numbers: its data goes to the document's temporary file.
    state.renumber = nullptr;
    int32_t packed = ObxHintStreamMake(plan, doc, l.renumber);
    state.renumber = l.renumber;
    l.largeHints = packed > kLargeHints;
    l.hintNumber = ObxObjGetNumber(plan->hintStream);
    l.hintLengthNumber = ObxObjGetNumber(ObxDictGet(ObxStreamDict(plan->hintStream), kQKAtomLength));
    setWord(l.renumber, int32_t(l.hintNumber), uint32_t(l.last + 1));
    setWord(l.renumber, int32_t(l.hintLengthNumber), uint32_t(l.last + 2));

    writePass(out, l, header, 1, passRead, progress);
    const int32_t mainXref = QKStmTell(out);
    const int32_t firstEntry = putMainXref(out, l, l.firstXref);
    if (QKStmFlush(out) < 0 || out->error) QKRaise(obxErrWriteError);
    const int32_t fileLength = QKStmTell(out);

    ObxObj dict = plan->linearDict;
    setInteger(dict, kQKAtomL, fileLength);
    setInteger(dict, kQKAtomT, firstEntry - 1);
    setInteger(dict, kQKAtomE, l.firstPage < l.last ? int32_t(QKSegArrayGetWord(l.written, l.firstPage)) : mainXref);
    ObxObj h = ObxNewArray(doc, 0, 2);
    ObxArrayInsert(h, 0, ObxNewInteger(doc, 0, l.hintPosition));
    ObxArrayInsert(h, 1, ObxNewInteger(doc, 0, l.hintLength));
    ObxDictPut(dict, kQKAtomH, h);
    setInteger(dict, kQKAtomO, int32_t(QKSegArrayGetWord(l.renumber, plan->firstPageObject)));
    writeLinearDict(out, l);
    ObxSaveStep(progress);

    QKStmSeek(out, l.firstXref, 0);
    putFirstPageXref(out, l, false, mainXref, 0);
    const int32_t reached = QKStmTell(out);
    if (reached > l.firstXrefEnd) QKRaise(obxErrWriteError);
    if (reached < l.firstXrefEnd) {
      putSpaces(out, l.firstXrefEnd - reached - 1);
      QKStmPutCR(out);
    }
    if (QKStmFlush(out) < 0 || out->error) QKRaise(obxErrWriteError);
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  state.renumber = nullptr;
  if (passRead) QKStmClose(passRead);
  if (passWrite) QKStmClose(passWrite);
  if (file) QKFileClose(file);
  if (path) {
    QKFileSysRemove(fileSys, path);
    QKFileSysReleasePathName(fileSys, path);
  }
  if (layout->renumber) QKSegArrayDestroy(layout->renumber);
  if (layout->written) QKSegArrayDestroy(layout->written);
  if (code) QKRaise(code);
}
