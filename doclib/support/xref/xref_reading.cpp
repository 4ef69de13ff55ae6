#include "doclib/support/xref/xref_reading_private.h"

#include <string.h>

#include <initializer_list>

#include "doclib/support/core/fixed.h"
#include "doclib/support/objects/lexer.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/xref/repair_private.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/io/text_output.h"
#include "doclib/support/core/atom_names.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

constexpr int32_t kHeaderWindow = 1023;
constexpr int32_t kTailWindow = 1024;
// The chain of sections is followed at most this far; a longer one is taken as damaged.
constexpr int32_t kMaxSections = 4096;

bool isWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void readToken(ObxDoc* doc, ObxToken* t, bool skipComments = true) {
  ObxReadTokenQuiet(nullptr, doc->source, skipComments, t, nullptr);
}

// Finds the header and the version; returns false when there is none.
void readHeader(ObxDoc* doc, QKStm* s, const char* header) {
  uint8_t buf[kHeaderWindow + 1];
  int32_t start = QKStmTell(s);
  int32_t n = QKStmRead(buf, 1, kHeaderWindow, s);
  buf[n] = 0;
  const char* h = header ? header : "%PDF-";
  int32_t hl = static_cast<int32_t>(strlen(h));
  const uint8_t* found = QKMemFind(buf, n, h, hl);
  const uint8_t* version;
  if (found) {
    doc->headerOffset = start + static_cast<int32_t>(found - buf);
    version = found + hl;
  } else {
    if (header) QKRaise(obxSynErrNoHeader);
    const uint8_t* other = QKMemFind(buf, n, "%!PS-Adobe-", 11);
    if (other == nullptr) other = QKMemFind(buf, n, "%OBX-0.2 ", 9);
    const uint8_t* pdf = other ? QKMemFind(other, n - static_cast<int32_t>(other - buf), "PDF-", 4) : nullptr;
    if (pdf == nullptr) QKRaise(obxSynErrNoHeader);
    doc->headerOffset = 0;
    version = pdf + 4;
  }
  int32_t major = 0, minor = 0;
  const char* p = QKParseLong(reinterpret_cast<const char*>(version), &major);
  if (*p != '.' && header == nullptr) QKRaise(obxSynErrNoHeader);
  if (*p) p++;
  QKParseLong(p, &minor);
  doc->version = static_cast<uint32_t>(major) * 65536u + static_cast<uint32_t>(minor);
  if (doc->version < 65538u) doc->needsFullSave = 1;
}

// The offset of the newest section from the startxref before the last %%EOF, or -1.
int32_t findStartXref(ObxDoc* doc, QKStm* s, int32_t length) {
  uint8_t buf[kTailWindow];
  int32_t tail = length > kTailWindow ? length - kTailWindow : 0;
  QKStmSeek(s, tail, 0);
  int32_t n = QKStmRead(buf, 1, length - tail, s);
  const uint8_t* eof = QKMemFindLast(buf, n, "%%EOF", 5);
  if (eof == nullptr) return -1;
  int32_t p = static_cast<int32_t>(eof - buf) - 1;
  for (int i = 0; i < 2; i++) {
    while (p >= 0 && isWhite(buf[p])) p--;
    while (p >= 0 && !isWhite(buf[p])) p--;
  }
  QKStmSeek(s, tail + p + 1, 0);
  ObxToken t;
  readToken(doc, &t);
  if (!ObxTokenIs(&t, "startxref")) return -1;
  readToken(doc, &t);
  if (t.kind != kTokenInteger || t.value < 0) return -1;
  int64_t offset = static_cast<int64_t>(t.value) + doc->headerOffset;
  if (offset >= length) return -1;
  readToken(doc, &t, false);
  if (!ObxTokenIs(&t, "%%EOF")) return -1;
  return static_cast<int32_t>(offset);
}

// Replaces the indirect table by one of `size` unread entries.
void resetIndirectTable(ObxDoc* doc, int32_t size) {
  for (int32_t i = 0; i < doc->indirect.blockCount; i++) QKfree(doc->indirect.blocks[i].entries);
  QKfree(doc->indirect.blocks);
  doc->indirect.blocks = nullptr;
  doc->indirect.blockCount = 0;
  doc->indirect.count = 0;
  ObxDocGrowTable(doc, static_cast<uint32_t>(size > 0 ? size - 1 : 0), true);
  doc->indirect.count = size > 0 ? size : 1;
}

void copyID(uint8_t** out, int32_t* outLength, ObxObj s) {
  if (ObxObjGetType(s) != ObxTypeString) return;
  int32_t length;
  uint8_t* bytes = ObxStringValue(s, &length);
  auto* copy = static_cast<uint8_t*>(QKmalloc(length > 0 ? length : 1));
  if (copy == nullptr) QKRaise(genErrNoMemory);
  memcpy(copy, bytes, length);
  QKfree(*out);
  *out = copy;
  *outLength = length;
}

struct CopyTarget {
  ObxDoc* doc;
  ObxObj dict;
};

QKBool copyPair(ObxObj key, ObxObj value, void* data) {
  auto* t = static_cast<CopyTarget*>(data);
  int32_t type = ObxObjGetType(value);
  if (type == ObxTypeString) {
    int32_t length = 0;
    const uint8_t* bytes = ObxStringValue(value, &length);
    value = ObxNewString(t->doc, 0, bytes, length);
  } else if (type >= ObxTypeString && !ObxObjIsIndirect(value)) {
    return 1;  // no handler of RC4 security reads nested dictionaries or arrays
  }
  ObxDictPut(t->dict, ObxNameValue(key), value);
  return 1;
}

// An Encrypt dictionary written into the trailer would go with it, and the document would be
// read as if unencrypted: it becomes an object of its own, made in memory.
ObxObj keepEncrypt(ObxDoc* doc, ObxObj encrypt) {
  const int16_t dirty = doc->dirty;
  CopyTarget t{doc, ObxNewDict(doc, 1, 6)};
  ObxObjEnum(encrypt, copyPair, &t);
  doc->dirty = dirty;
  return t.dict;
}

}  // namespace

bool ObxDocIsXrefStreamAt(ObxDoc* doc, int32_t offset) {
  // Far more tokens than any cross-reference stream's dictionary holds before its Type.
  constexpr int32_t kMaxTokens = 4096;
  QKStm* s = doc->source;
  if (offset < 0) return false;
  const int32_t here = QKStmTell(s);
  QKStmSeek(s, offset, 0);
  ObxToken t;
  bool found = false;
  readToken(doc, &t);
  bool labelled = t.kind == kTokenInteger;
  readToken(doc, &t);
  labelled = labelled && t.kind == kTokenInteger;
  readToken(doc, &t);
  labelled = labelled && ObxTokenIs(&t, "obj");
  readToken(doc, &t);
  if (labelled && ObxTokenIs(&t, "<<")) {
    int32_t depth = 1;
    bool afterType = false;
    for (int32_t i = 0; i < kMaxTokens && depth > 0 && !found; i++) {
      readToken(doc, &t);
      if (t.kind == kTokenEnd) break;
      if (ObxTokenIs(&t, "<<")) depth++;
      if (ObxTokenIs(&t, ">>")) depth--;
      found = afterType && t.kind == kTokenName && strcmp(t.text, "/XRef") == 0;
      afterType = depth == 1 && t.kind == kTokenName && strcmp(t.text, "/Type") == 0;
    }
  }
  QKStmSeek(s, here, 0);
  return found;
}

void ObxDocTakeTrailer(ObxDoc* doc, ObxObj trailer, bool takeID) {
  doc->root = ObxDictGet(trailer, kQKAtomRoot);
  doc->info = ObxDictGet(trailer, kQKAtomInfo);
  doc->encrypt = ObxDictGet(trailer, kQKAtomEncrypt);
  if (!ObxObjIsIndirect(doc->encrypt) && ObxObjGetType(doc->encrypt) == ObxTypeDict)
    doc->encrypt = keepEncrypt(doc, doc->encrypt);
  // Direct values go with the trailer when it is destroyed.
  for (ObxObj* v : {&doc->root, &doc->info, &doc->encrypt})
    if (!ObxObjIsIndirect(*v)) *v = ObxObj{0, 0};
  if (!takeID) return;
  ObxObj id = ObxDictGet(trailer, kQKAtomID);
  if (ObxObjGetType(id) != ObxTypeArray) return;
  copyID(&doc->firstID, &doc->firstIDLength, ObxArrayGet(id, 0));
  copyID(&doc->secondID, &doc->secondIDLength, ObxArrayGet(id, 1));
}

int32_t ObxDocReadXrefSection(ObxDoc* doc, int32_t offset, bool load) {
  QKStm* s = doc->source;
  // A negative offset names no place in the file; seeking there would leave the stream in error
  // for the repair too.
  if (offset < 0) QKRaise(obxSynErrBadXref);
  QKStmSeek(s, offset, 0);
  ObxToken t;
  readToken(doc, &t);
  if (!ObxTokenIs(&t, "xref")) QKRaise(ObxDocIsXrefStreamAt(doc, offset) ? obxErrXrefStreams : obxSynErrBadXref);
  for (;;) {
    readToken(doc, &t);
    if (ObxTokenIs(&t, "trailer")) return QKStmTell(s);
    if (t.kind != kTokenInteger) QKRaise(obxSynErrBadXrefHeader);
    int32_t first = t.value;
    readToken(doc, &t);
    if (t.kind != kTokenInteger) QKRaise(obxSynErrBadXrefHeader);
    int32_t count = t.value;
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > kNumberMask + 1LL)
      QKRaise(obxSynErrBadXrefHeader);
    if (!load) {
      // Entries are 20 bytes each as written; where they are not (lines ended by one byte),
      // they are read as tokens.
      const int32_t entries = QKStmTell(s);
      const int32_t after = entries + count * 20 + 1;
      QKStmSeek(s, after, 0);
      readToken(doc, &t);
      if (ObxTokenIs(&t, "trailer") || t.kind == kTokenInteger) {
        QKStmSeek(s, after, 0);
        continue;
      }
      QKStmSeek(s, entries, 0);
      for (int64_t i = 0; i < 3LL * count; i++) {
        readToken(doc, &t);
        if (t.kind == kTokenEnd) QKRaise(obxSynErrBadXrefEntry);
      }
      continue;
    }
    if (doc->indirect.count < first + count) QKRaise(obxSynErrBadXrefEntry);
    for (int32_t i = 0; i < count; i++) {
      readToken(doc, &t);
      if (t.kind != kTokenInteger) QKRaise(obxSynErrBadXrefEntry);
      int32_t location = t.value;
      readToken(doc, &t);
      if (t.kind != kTokenInteger || t.value < 0) QKRaise(obxSynErrBadXrefEntry);
      int32_t generation = t.value;
      readToken(doc, &t);
      bool inUse = ObxTokenIs(&t, "n");
      if (!inUse && !ObxTokenIs(&t, "f")) QKRaise(obxSynErrBadXrefEntry);
      // Some writers give the head of the free list 65536: a free entry past the last
      // generation is one never reused.
      if (generation > 65535) {
        if (inUse) QKRaise(obxSynErrBadXrefEntry);
        generation = kGenLast;
      }
      uint32_t number = static_cast<uint32_t>(first + i);
      ObxEntry* e = ObxDocEntry(doc, number, true);
      if (e->location != kLocUnread) continue;  // a newer section named it
      e->type &= 0xF0;
      e->flags = 0;
      if (inUse && location > 0) {
        e->location = location;
        e->generation = static_cast<uint16_t>(generation);
        e->value = 0;
      } else {
        // An entry in use at offset 0 is never an object; such entries are free and never reused.
        e->location = kLocFree;
        e->generation = (number == 0 || inUse) ? kGenLast : static_cast<uint16_t>(generation);
        e->value = inUse ? 0 : static_cast<uint32_t>(location);
      }
      ObxDocMarkBlockModified(doc, number);
      if ((number + 1) % (doc->blockBytes / 20) == 0) ObxDocCheckBudget(doc);
    }
  }
}

void ObxDocScanTrailer(ObxDoc* doc, bool* outHasPrev, int32_t* outPrev, int32_t* outSize) {
  ObxToken t;
  readToken(doc, &t);
  if (!ObxTokenIs(&t, "<<")) QKRaise(obxSynErrBadTrailerStart);
  bool hasSize = false;
  *outHasPrev = false;
  for (;;) {
    readToken(doc, &t);
    if (t.kind == kTokenEnd || ObxTokenIs(&t, ">>")) break;
    if (t.kind != kTokenName || t.text[0] != '/') continue;
    // A file written for both kinds of reader keeps some objects where only its stream finds them.
    if (strcmp(t.text, "/XRefStm") == 0) QKRaise(obxErrXrefStreams);
    bool isSize = strcmp(t.text, "/Size") == 0;
    bool isPrev = strcmp(t.text, "/Prev") == 0;
    if (!isSize && !isPrev) continue;
    readToken(doc, &t);
    if (t.kind != kTokenInteger) QKRaise(obxSynErrBadTrailerStart);
    if (isSize) {
      if (hasSize) QKRaise(obxSynErrBadTrailerStart);
      hasSize = true;
      if (outSize) *outSize = t.value;
    } else {
      if (*outHasPrev) QKRaise(obxSynErrBadTrailerStart);
      *outHasPrev = true;
      // A Prev so large that the header offset carries it past the 32-bit range is none.
      *outPrev = t.value > INT32_MAX - doc->headerOffset ? -1 : t.value + doc->headerOffset;
    }
  }
  if (!hasSize) QKRaise(obxSynErrBadTrailerStart);
}

void ObxDocReadXrefChain(ObxDoc* doc, int32_t newest, int32_t lazyBase) {
  QKStm* s = doc->source;
  volatile int32_t offset = newest;
  int32_t afterTrailer = ObxDocReadXrefSection(doc, offset, false);
  bool hasPrev;
  int32_t prev = 0;
  int32_t size = 0;
  ObxDocScanTrailer(doc, &hasPrev, &prev, &size);
  if (size <= 0 || size > static_cast<int32_t>(kNumberMask) + 1) QKRaise(obxSynErrBadTrailerStart);
  resetIndirectTable(doc, size);
  doc->newestStartXref = offset;
  doc->sectionCount = 1;
  // Offsets of the sections read so far: a Prev that leads back to one of them is a loop.
  int32_t* volatile visited = static_cast<int32_t*>(QKmalloc(sizeof(int32_t) * kMaxSections));
  if (visited == nullptr) QKRaise(genErrNoMemory);
  visited[0] = offset;
  bool oldestReached = true;
  QK_TRY
    while (hasPrev) {
      ObxDocReadXrefSection(doc, offset, true);
      if (lazyBase > 0) {
        oldestReached = false;
        break;
      }
      if (doc->sectionCount == kMaxSections) QKRaise(obxSynErrBadXref);
      for (int32_t i = 0; i < doc->sectionCount; i++)
        if (visited[i] == prev) QKRaise(obxSynErrBadXref);
      offset = prev;
      visited[doc->sectionCount++] = offset;
      ObxDocReadXrefSection(doc, offset, false);
      ObxDocScanTrailer(doc, &hasPrev, &prev, nullptr);
    }
    // The oldest section is read as its subsections say, like every other.
    if (oldestReached && lazyBase == 0) ObxDocReadXrefSection(doc, offset, true);
  QK_CATCH
    QKfree(visited);
    QK_RERAISE();
  QK_END_TRY
  QKfree(visited);
  doc->lazyBase = lazyBase > 0 ? lazyBase : -1;

  QKStmSeek(s, afterTrailer, 0);
  ObxToken t;
  readToken(doc, &t);
  if (!ObxTokenIs(&t, "<<")) QKRaise(obxSynErrBadTrailerStart);
  ObxObj trailer = ObxParseInlineDict(doc, s);
  QK_TRY
    ObxDocTakeTrailer(doc, trailer, true);
  QK_CATCH
    ObxObjDestroyTree(trailer, -1);
    QK_RERAISE();
  QK_END_TRY
  ObxObjDestroyTree(trailer, -1);
}

void ObxDocParse(ObxDoc* doc, QKStm* s, const char* header, bool repair, int32_t knownXref, int32_t lazyBase, bool) {
  readHeader(doc, s, header);
  int32_t length = QKStmGetLength(s);
  if (length < 12) QKRaise(obxSynErrNoStartXRef);
  doc->source = s;
  volatile int32_t offset = knownXref;
  if (offset == 0) offset = findStartXref(doc, s, length);
  volatile bool damaged = offset < 0 || offset >= length;
  if (!damaged) {
    QKStmSeek(s, offset, 0);
    ObxToken t;
    readToken(doc, &t);
    damaged = !ObxTokenIs(&t, "xref");
    // Not damage: a form of table this library does not read.
    if (damaged && ObxDocIsXrefStreamAt(doc, offset)) QKRaise(obxErrXrefStreams);
  }
  uint32_t version = doc->version;
  int16_t needsFullSave = doc->needsFullSave;
  bool small = doc->blockBytes == 1024;
  auto reset = [&]() {
    ObxDocFreeTables(doc);
    ObxDocInit(doc, small);
    doc->source = s;
    doc->version = version;
    doc->needsFullSave = needsFullSave;
  };
  if (!damaged) {
    QK_TRY
      ObxDocReadXrefChain(doc, offset, lazyBase);
      doc->repaired = 0;
    QK_CATCH
      if (QKErrorSame(QK_ERROR_CODE, fileErrBytesNotReady) || QKErrorSame(QK_ERROR_CODE, obxErrXrefStreams))
        QK_RERAISE();
      if (repair) reset();
      damaged = true;
    QK_END_TRY
  }
  if (!damaged) return;
  if (!repair) QKRaise(obxErrNeedRebuild);
  doc->repaired = 1;
  QK_TRY
    ObxDocRebuild(doc, 1);
    if (ObxObjGetType(doc->root) == ObxTypeNull) QKRaise(obxErrNeedRebuild);
  QK_CATCH
    if (QKErrorSame(QK_ERROR_CODE, obxErrXrefStreams)) {
      ObxDocFreeTables(doc);
      QK_RERAISE();
    }
    reset();
    doc->repaired = 1;
    QK_TRY
      ObxDocRebuild(doc, 2);
    QK_CATCH
      QKErrorCode code = QK_ERROR_CODE;
      ObxDocFreeTables(doc);
      bool passed = QKErrorSame(code, fileErrBytesNotReady) || QKErrorSame(code, obxErrXrefStreams);
      QKRaise(passed ? code : obxErrRebuildFailed);
    QK_END_TRY
  QK_END_TRY
}
