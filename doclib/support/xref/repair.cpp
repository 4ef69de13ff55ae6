#include "doclib/support/xref/repair_private.h"
#include "doclib/support/xref/repair.h"

#include <string.h>

#include "doclib/support/objects/lexer.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/xref/xref_reading_private.h"
#include "qk_atoms.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

void readTokenQuietly(ObxDoc* doc, ObxToken* t) { ObxReadTokenQuiet(nullptr, doc->source, true, t, nullptr); }

ObxEntry* growAndGet(ObxDoc* doc, uint32_t number) {
  ObxDocGrowTable(doc, number, true);
  return ObxDocEntry(doc, number, true);
}

// The entries of an xref section met by the scan; the last token read is left in t.
void scanXref(ObxDoc* doc, ObxToken* t) {
  for (;;) {
    readTokenQuietly(doc, t);
    if (t->kind != kTokenInteger) return;
    int32_t first = t->value;
    readTokenQuietly(doc, t);
    if (t->kind != kTokenInteger) return;
    int32_t count = t->value;
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > kNumberMask + 1LL) return;
    for (int32_t i = 0; i < count; i++) {
      readTokenQuietly(doc, t);
      if (t->kind != kTokenInteger) return;
      int32_t offset = t->value;
      readTokenQuietly(doc, t);
      if (t->kind != kTokenInteger) return;
      uint16_t generation = static_cast<uint16_t>(t->value);
      readTokenQuietly(doc, t);
      if (t->kind != kTokenName) return;
      ObxEntry* e = growAndGet(doc, static_cast<uint32_t>(first + i));
      if (ObxTokenIs(t, "n")) {
        if (e->location >= 0) {
          e->generation = generation;
        } else {
          e->location = kLocFree;
          e->generation = generation == kGenLast ? kGenLast : generation + 1;
          e->value = 0;
        }
      } else {
        e->location = kLocFree;
        e->generation = generation;
        e->value = static_cast<uint32_t>(offset);
      }
      ObxDocMarkBlockModified(doc, static_cast<uint32_t>(first + i));
    }
  }
}

// Reads the next token when it is the one wanted, else leaves the stream where it was.
bool takeToken(ObxDoc* doc, bool skipComments, bool (*wanted)(const ObxToken*)) {
  int32_t before = QKStmTell(doc->source);
  ObxToken t;
  ObxReadTokenQuiet(nullptr, doc->source, skipComments, &t, nullptr);
  if (wanted(&t)) return true;
  QKStmSeek(doc->source, before, 0);
  return false;
}

// The tail of a trailer: "startxref", its value and "%%EOF", as far as they are there. What
// follows may be the first object of an appended update, which the scan must still see.
void skipTrailerTail(ObxDoc* doc) {
  if (takeToken(doc, true, [](const ObxToken* t) { return ObxTokenIs(t, "startxref"); }) &&
      takeToken(doc, true, [](const ObxToken* t) { return t->kind == kTokenInteger; }))
    takeToken(doc, false, [](const ObxToken* t) { return ObxTokenIs(t, "%%EOF"); });
}

// Whether the line from the stream's position ends with the keyword "stream" (after an object
// label and a dictionary on the same line, say); the position is kept.
bool lineEndsWithStream(QKStm* s) {
  static const char kKeyword[] = "stream";
  constexpr int32_t n = sizeof kKeyword - 1;
  int32_t here = QKStmTell(s);
  char tail[n + 1] = {};  // the last n + 1 bytes before trailing blanks
  bool first = true;
  int32_t c;
  while ((c = QKStmGetByte(s)) >= 0 && c != '\r' && c != '\n') {
    if (c == ' ' || c == '\t') continue;
    if (first && c == '%') break;  // a comment line: its first token lies on a later line
    first = false;
    memmove(tail, tail + 1, n);
    tail[n] = static_cast<char>(c);
  }
  QKStmSeek(s, here, 0);
  if (c == '%' && first) return false;
  return memcmp(tail + 1, kKeyword, n) == 0 && (tail[0] == 0 || (ObxCharClass(tail[0]) & kClassDelimiter));
}

// Whether any object the scan found is a cross-reference stream: a file without a trailer that
// has one is of a form this library does not read, not one beyond repair.
bool foundXrefStream(ObxDoc* doc) {
  const int32_t perBlock = doc->blockBytes / 20;
  for (int32_t n = 1; n < doc->indirect.count; n++) {
    if (doc->indirect.blocks[n / perBlock].entries == nullptr) {
      n += perBlock - 1 - n % perBlock;
      continue;
    }
    const ObxEntry* e = ObxDocEntry(doc, static_cast<uint32_t>(n), true);
    if (e->location >= 0 && ObxDocIsXrefStreamAt(doc, e->location)) return true;
  }
  return false;
}

}  // namespace

namespace {

// What the line scan meets: object labels, and the keywords "xref" and "trailer".
struct ScanFound {
  virtual void object(uint32_t number, uint16_t generation, int32_t position) = 0;
  // At "xref" or "trailer", with the token in t; reads on as far as it takes them.
  virtual void keyword(ObxToken* t) = 0;
};

// Reads the file line by line from its start, skipping stream data.
void scanLines(ObxDoc* doc, ScanFound& found) {
  QKStm* s = doc->source;
  QKStmSeek(s, 0, 0);
  ObxToken t;
  int32_t length = QKStmGetLength(s);
  for (;;) {
    int32_t before = QKStmTell(s);
    bool streamFollows = lineEndsWithStream(s);
    int32_t skipped = ObxReadTokenQuiet(nullptr, s, true, &t, nullptr);
    int32_t p = before + skipped;
    if (t.kind == kTokenEnd && QKStmTell(s) >= length) break;
    if (ObxTokenIs(&t, "stream")) {
      if (ObxFindEndstream(s) < 0) QKRaise(obxErrRebuildFailed);
      streamFollows = false;
    } else if (t.kind == kTokenInteger) {
      int32_t number = t.value;
      readTokenQuietly(doc, &t);
      if (t.kind == kTokenInteger) {
        int32_t generation = t.value;
        readTokenQuietly(doc, &t);
        if (ObxTokenIs(&t, "obj") && number > 0 && static_cast<uint32_t>(number) <= kNumberMask && generation >= 0 &&
            generation < kGenLast)
          found.object(static_cast<uint32_t>(number), static_cast<uint16_t>(generation), p);
      }
    }
    if (ObxTokenIs(&t, "xref") || ObxTokenIs(&t, "trailer")) {
      streamFollows = false;
      found.keyword(&t);
    }
    if (!ObxSkipLine(s)) break;
    // Stream data is not scanned: a "(" in it would run on over the objects after it.
    if (streamFollows && ObxFindEndstream(s) < 0) QKRaise(obxErrRebuildFailed);
  }
}

// The table made again from what the scan finds.
struct Rebuilt : ScanFound {
  ObxDoc* doc;
  int32_t strategy;
  bool trailerFound = false;
  ObxObj firstTrailer = {0, 0};

  void object(uint32_t number, uint16_t generation, int32_t position) override {
    ObxEntry* e = growAndGet(doc, number);
    e->location = position;
    e->written = kLocMemory;
    e->type &= 0xF0;
    e->flags = 0;
    e->generation = generation;
    e->value = 0;
    ObxDocMarkBlockModified(doc, number);
    ObxDocCheckBudget(doc);
  }
  void keyword(ObxToken* t) override {
    if (ObxTokenIs(t, "xref")) scanXref(doc, t);
    if (!ObxTokenIs(t, "trailer")) return;
    readTokenQuietly(doc, t);
    if (!ObxTokenIs(t, "<<")) QKRaise(obxSynErrBadTrailerStart);
    ObxObj trailer = ObxParseInlineDict(doc, doc->source);
    // The objects a hybrid file keeps in its streams are beyond any scan of its lines.
    if (ObxObjGetType(ObxDictGet(trailer, QKAtomFromString("XRefStm"))) != ObxTypeNull) {
      ObxObjDestroyTree(trailer, -1);
      if (trailerFound && strategy == 2) ObxObjDestroyTree(firstTrailer, -1);
      QKRaise(obxErrXrefStreams);
    }
    if (strategy == 2 && !trailerFound) {
      firstTrailer = trailer;
    } else {
      ObxDocTakeTrailer(doc, trailer, false);
      ObxObjDestroyTree(trailer, -1);
    }
    trailerFound = true;
    skipTrailerTail(doc);
  }
};

// Where each object label stands, the last of a number winning as it does in a rebuild.
struct Located : ScanFound {
  ObxDoc* doc;
  int32_t* positions;
  uint16_t* generations;

  void object(uint32_t number, uint16_t generation, int32_t position) override {
    if (number >= static_cast<uint32_t>(doc->scanCount)) return;
    positions[number] = position;
    generations[number] = generation;
  }
  void keyword(ObxToken*) override {}
};

}  // namespace

void ObxDocRebuild(ObxDoc* doc, int32_t strategy) {
  doc->headerOffset = 0;
  doc->lazyBase = -1;
  Rebuilt rebuilt;
  rebuilt.doc = doc;
  rebuilt.strategy = strategy;
  scanLines(doc, rebuilt);
  if (!rebuilt.trailerFound) QKRaise(foundXrefStream(doc) ? obxErrXrefStreams : obxErrRebuildFailed);
  if (strategy == 2) {
    ObxDocTakeTrailer(doc, rebuilt.firstTrailer, false);
    ObxObjDestroyTree(rebuilt.firstTrailer, -1);
  }
  ObxDocRebuildFreeList(doc);
}

int32_t ObxDocFindByScan(ObxDoc* doc, uint32_t number, uint16_t generation) {
  QKStm* s = doc->source;
  if (s == nullptr) return -1;
  if (doc->scanPositions == nullptr) {
    const int32_t count = doc->indirect.count;
    auto* positions = static_cast<int32_t*>(QKmalloc(sizeof(int32_t) * count));
    auto* generations = static_cast<uint16_t*>(QKmalloc(sizeof(uint16_t) * count));
    if (positions == nullptr || generations == nullptr) {
      QKfree(positions);
      QKfree(generations);
      QKRaise(genErrNoMemory);
    }
    for (int32_t i = 0; i < count; i++) positions[i] = -1;
    const int32_t here = QKStmTell(s);
    doc->scanCount = count;
    Located located;
    located.doc = doc;
    located.positions = positions;
    located.generations = generations;
    QK_TRY
      scanLines(doc, located);
    QK_CATCH
      // A stream that never ends hides what follows it; what came before still counts.
      if (QKErrorSame(QK_ERROR_CODE, fileErrBytesNotReady)) {
        QKfree(positions);
        QKfree(generations);
        doc->scanCount = 0;
        QKStmSeek(s, here, 0);
        QK_RERAISE();
      }
    QK_END_TRY
    QKStmSeek(s, here, 0);
    doc->scanPositions = positions;
    doc->scanGenerations = generations;
  }
  if (number >= static_cast<uint32_t>(doc->scanCount) || doc->scanGenerations[number] != generation) return -1;
  return doc->scanPositions[number];
}

void ObxDocRebuildFreeList(ObxDoc* doc) {
  ObxEntry* head = ObxDocEntry(doc, 0, true);
  head->location = kLocFree;
  head->generation = kGenLast;
  head->value = 0;
  head->flags = kObxEntryChangedSinceSave;
  ObxDocMarkBlockModified(doc, 0);
  const int32_t perBlock = doc->blockBytes / 20;
  for (int32_t n = doc->indirect.count - 1; n >= 1; n--) {
    // A block the scan never touched holds only unread entries, which read as free and never
    // reused without a lazy base; leaving it unmade keeps a file that names one huge object
    // number from costing a table of that size.
    if (doc->indirect.blocks[n / perBlock].entries == nullptr) {
      n -= n % perBlock;
      continue;
    }
    ObxEntry* e = ObxDocEntry(doc, static_cast<uint32_t>(n), true);
    if (e->location == kLocUnread) {
      e->location = kLocFree;
      e->generation = kGenLast;
      e->value = 0;
      e->flags = kObxEntryChangedSinceSave;
    } else if (e->location == kLocFree) {
      e->flags = kObxEntryChangedSinceSave;
      e->value = head->value;
      head->value = static_cast<uint32_t>(n);
    } else {
      continue;
    }
    ObxDocMarkBlockModified(doc, static_cast<uint32_t>(n));
  }
}
