#include "doclib/support/xref/repair_private.h"

#include <string.h>

#include "doclib/support/objects/lexer.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/xref/xref_reading_private.h"
#include "qk_exceptions.h"

namespace {

void readToken(ObxDoc* doc, ObxToken* t) { ObxReadTokenQuiet(nullptr, doc->source, true, t, nullptr); }

ObxEntry* growAndGet(ObxDoc* doc, uint32_t number) {
  ObxDocGrowTable(doc, number, true);
  return ObxDocEntry(doc, number, true);
}

// The entries of an xref section met by the scan; the last token read is left in t.
void scanXref(ObxDoc* doc, ObxToken* t) {
  for (;;) {
    readToken(doc, t);
    if (t->kind != kTokenInteger) return;
    int32_t first = t->value;
    readToken(doc, t);
    if (t->kind != kTokenInteger) return;
    int32_t count = t->value;
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > kNumberMask + 1LL) return;
    for (int32_t i = 0; i < count; i++) {
      readToken(doc, t);
      if (t->kind != kTokenInteger) return;
      int32_t offset = t->value;
      readToken(doc, t);
      if (t->kind != kTokenInteger) return;
      uint16_t generation = static_cast<uint16_t>(t->value);
      readToken(doc, t);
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

}  // namespace

void ObxDocRebuild(ObxDoc* doc, int32_t strategy) {
  QKStm* s = doc->source;
  doc->headerOffset = 0;
  QKStmSeek(s, 0, 0);
  doc->lazyBase = -1;
  bool trailerFound = false;
  ObxObj firstTrailer = {0, 0};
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
        readToken(doc, &t);
        if (t.kind == kTokenInteger) {
          int32_t generation = t.value;
          readToken(doc, &t);
          if (ObxTokenIs(&t, "obj") && number > 0 && static_cast<uint32_t>(number) <= kNumberMask &&
              generation >= 0 && generation < kGenLast) {
            ObxEntry* e = growAndGet(doc, static_cast<uint32_t>(number));
            e->location = p;
            e->written = kLocMemory;
            e->type &= 0xF0;
            e->flags = 0;
            e->generation = static_cast<uint16_t>(generation);
            e->value = 0;
            ObxDocMarkBlockModified(doc, static_cast<uint32_t>(number));
            ObxDocCheckBudget(doc);
          }
        }
      }
      if (ObxTokenIs(&t, "xref")) {
        streamFollows = false;
        scanXref(doc, &t);
      }
      if (ObxTokenIs(&t, "trailer")) {
        streamFollows = false;
        readToken(doc, &t);
        if (!ObxTokenIs(&t, "<<")) QKRaise(obxSynErrBadTrailerStart);
        ObxObj trailer = ObxParseInlineDict(doc, s);
        if (strategy == 2 && !trailerFound) {
          firstTrailer = trailer;
        } else {
          ObxDocTakeTrailer(doc, trailer, false);
          ObxObjDestroyTree(trailer, -1);
        }
        trailerFound = true;
        skipTrailerTail(doc);
      }
      if (!ObxSkipLine(s)) break;
      // Stream data is not scanned: a "(" in it would run on over the objects after it.
      if (streamFollows && ObxFindEndstream(s) < 0) QKRaise(obxErrRebuildFailed);
    }
    if (!trailerFound) QKRaise(obxErrRebuildFailed);
    if (strategy == 2) {
      ObxDocTakeTrailer(doc, firstTrailer, false);
      ObxObjDestroyTree(firstTrailer, -1);
    }
  ObxDocRebuildFreeList(doc);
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
