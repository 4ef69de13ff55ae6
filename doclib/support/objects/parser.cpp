/*
 * Parses one object's text into a document entry, using a stack machine run on the document's
 * shared parse stack. Scalars, strings, names and references are pushed. Each opening bracket
 * pushes a mark and records the depth below it. Each closing bracket builds an array or dictionary
 * from the values above that mark, either into the object's own entry when it is outermost or as a
 * new direct composite pushed back. Each parse works only above the depth it started at, so a
 * parse begun while another is open leaves the other's values alone; on failure the stack is cut
 * back to that depth.
 */
#include "doclib/support/objects/parser.h"

#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/object_crypt.h"
#include "qk_atoms.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"

namespace {

// Deeper nesting than this is refused: some later walks over the object (writing it, copying
// it) take a frame per level, and the bound keeps them well within a thread's stack.
constexpr int32_t kMaxNesting = 2048;

// State of one parse, kept on the C stack of its caller; startDepth is the shared stack's depth
// when the parse began, and every emptiness check counts from it.
struct Machine {
  ObxParseRequest* r;
  ObxDoc* doc;
  ObxPStack* stack;
  QKStm* s;
  int32_t startDepth;
  int32_t nesting;
  int32_t markDepths[kMaxNesting + 1];  // stack depth just below each open mark
  // 0x80000000 when the request's location is below kLocMemory, else 0; see locationOf.
  uint32_t tempBit;
  int32_t position;  // of the token just read
  bool loose;        // the dictionary belongs to no entry (trailers, inline images)
  int32_t keyLength;  // of the object's key for its strings; -1 until asked
  // Key cached for deciphering strings; it is wiped when the parse ends, on success or failure.
  uint8_t key[kObxObjectKeyRoom];
};

// A nested composite: one dropped with the entry the parse reads into takes its old slot again.
ObxObj newDirect(Machine& m, uint32_t type, void* contents, int32_t location) {
  ObxParseRoot root{m.r->indirect, m.r->number};
  return ObxNewDirectFromContents(m.doc, m.loose ? nullptr : &root, type, contents, location);
}

// The mark's second word keeps the location a nested container will be reparsed from; build reads
// it back.
ObxObj markValue(int32_t position) { return ObxObj{kTypeMark, static_cast<uint32_t>(position)}; }

// A stream offset as a location: the document's file counts from its header, the temporary file
// from its start with bit 31 set.
int32_t locationOf(const Machine& m, int32_t offset) {
  // Example: with headerOffset 10, offset 110 becomes location 100; with tempBit set, offset 110
  // becomes 0x8000006E.
  if (m.tempBit) return static_cast<int32_t>(static_cast<uint32_t>(offset) | m.tempBit);
  return offset - m.doc->headerOffset;
}

void readToken(Machine& m) {
  int32_t before = QKStmTell(m.s);
  // The whitespace skipped before the token is added, so position marks the token's first byte
  // rather than where reading began.
  int32_t skipped = ObxReadToken(m.doc, m.s, true, &m.r->token, nullptr);
  m.position = locationOf(m, before + skipped);
}

void pushMark(Machine& m, int32_t position) {
  // markDepths is filled up to kMaxNesting entries, so the bound is checked before storing.
  if (m.nesting >= kMaxNesting) QKRaise(obxSynErrBadObject);
  m.markDepths[m.nesting++] = ObxPStackDepth(m.stack);
  ObxPStackPush(m.stack, markValue(position));
}

ObxEntry* ownEntry(Machine& m) {
  ObxEntry* e = ObxDocEntry(m.doc, m.r->number, m.r->indirect);
  if (e->location == kLocFree) QKRaise(obxSynErrBadFRef);
  return e;
}

ObxObj ownValue(Machine& m, uint32_t type) {
  // The value names the entry: the indirect-table bit when the object is indirect, its number, and
  // the document index in the top 8 bits.
  return ObxMakeValue(type, m.r->indirect, m.r->generation,
                      (m.r->indirect ? kIndirectTableBit : 0u) | m.r->number |
                          (static_cast<uint32_t>(m.doc->index) << 24));
}

// Puts contents into the object's own entry.
ObxObj storeOwn(Machine& m, uint32_t type, void* contents) {
  ObxEntry* e = ownEntry(m);
  // Any contents the entry held are released before the new ones replace them.
  ObxEntryDropContents(m.doc, e, m.r->indirect, m.r->number);
  // Only the low four bits hold the type; the high four are kept.
  e->type = static_cast<uint8_t>((e->type & 0xF0) | type);
  e->contents = contents;
  e->flags |= kObxEntryTypeKnown | kObxEntryLoaded;
  ObxTable& t = m.r->indirect ? m.doc->indirect : m.doc->direct;
  // The block's loaded count rises once per contents stored; e.g. with blockBytes 2000, number 250
  // falls in block 250 / 100 = 2.
  t.blocks[m.r->number / (m.doc->blockBytes / 20)].loadedCount++;
  return ownValue(m, type);
}

// Scalars sit in the entry's value word, so nothing is allocated and the loaded count is left
// alone.
ObxObj storeOwnScalar(Machine& m, uint32_t type, uint32_t value) {
  ObxEntry* e = ownEntry(m);
  e->type = static_cast<uint8_t>((e->type & 0xF0) | type);
  e->value = value;
  e->flags |= kObxEntryTypeKnown;
  return ownValue(m, type);
}

// The string just read, deciphered when the object's text in the document's file is enciphered.
ObxStringContents* takeString(Machine& m) {
  ObxStringContents* c = m.r->token.accumulated;
  m.r->token.accumulated = nullptr;
  // The string is returned as read when there is nothing to decipher or no key applies: empty
  // text, a loose dictionary, a stream other than the document's file, or a document with no key
  // block.
  if (c == nullptr || c->length == 0 || m.loose || m.s != m.doc->source || m.doc->keyBlockLength == 0) return c;
  QK_TRY
    if (m.keyLength < 0) m.keyLength = ObxObjCryptKey(m.doc, ownValue(m, ObxTypeString), m.s, false, m.key);
    if (m.keyLength > 0) ObxCryptBytes(c->bytes, c->length, c->bytes, m.key, m.keyLength);
  QK_CATCH
    ObxDocFreeContents(m.doc, c, ObxStringBytes(c->length));
    QK_RERAISE();
  QK_END_TRY
  return c;
}

// Builds the array or dictionary above the innermost mark. Outermost: into the object's own
// entry; nested: a new direct composite, pushed.
ObxObj build(Machine& m, uint32_t type, bool outermost, bool push) {
  // Pops the innermost mark's record; n counts the values above the mark, e.g. depth 7 with the
  // mark at depth 2 gives n = 4.
  int32_t markDepth = m.markDepths[--m.nesting];
  int32_t n = ObxPStackDepth(m.stack) - markDepth - 1;
  // Keys and values alternate, so an odd count cannot form a dictionary.
  if (type == ObxTypeDict && (n & 1)) QKRaise(obxSynErrBadDict);
  // An empty list still gets room for 2 items.
  int32_t capacity = n ? n : (type == ObxTypeDict ? 2 : 2);
  // Count and capacity are stored as 16-bit values, and 32766 is the largest list taken.
  if (n > 32766) QKRaise(obxErrListOverflow);
  // The mark sits n values below the top; its second word is the location given to a nested
  // composite.
  int32_t markPosition = static_cast<int32_t>(ObxPStackPeek(m.stack, n).b);
  auto* c = static_cast<ObxListContents*>(ObxDocAllocContents(m.doc, ObxListBytes(capacity)));
  // Values are copied bottom to top, so the items keep the order they had in the text.
  ObxPStackCopyTop(m.stack, c->items, n);
  c->count = static_cast<uint16_t>(n);
  c->capacity = static_cast<uint16_t>(capacity);
  ObxObj result;
  QK_TRY
    result = outermost ? storeOwn(m, type, c) : newDirect(m, type, c, markPosition);
  QK_CATCH
    ObxDocFreeContents(m.doc, c, ObxListBytes(capacity));
    QK_RERAISE();
  QK_END_TRY
  for (int32_t i = type == ObxTypeDict ? 1 : 0; i < n; i += type == ObxTypeDict ? 2 : 1)
    ObxLinkValue(result, c->items[i], false);
  // The loop above links each value to the new container, taking for a dictionary only the odd
  // items after each key; the mark and the values are then taken off together.
  ObxPStackDrop(m.stack, n + 1);
  // A nested composite goes back on the stack as one value of the enclosing container.
  if (push) ObxPStackPush(m.stack, result);
  return result;
}

// The line after "stream": its end is the first CR or LF; CR LF counts as one.
void skipStreamLine(QKStm* s) {
  int32_t c;
  do c = QKStmGetByte(s);
  while (c >= 0 && c != '\r' && c != '\n');
  // Example: CR LF before the data leaves the stream at the data; a lone CR followed by a data
  // byte puts that byte back.
  if (c == '\r') {
    c = QKStmGetByte(s);
    if (c != '\n') QKStmUnget(c, s);
  }
}

// While a document is repaired, a stream's Length must lead to its endstream; otherwise it is
// measured from the data.
void checkStreamLength(Machine& m, ObxObj dict, int32_t dataStart) {
  QKAtom lengthKey = kQKAtomLength;
  ObxObj length = ObxDictGet(dict, lengthKey);
  // Declared volatile so that the value set inside the try block is still read reliably after it.
  volatile int32_t n = -1;
  QK_TRY
    if (ObxObjGetType(length) == ObxTypeInteger) n = ObxIntegerValue(length);
  QK_CATCH
    // A Length object that cannot be read (damaged, or this very stream) is measured instead.
    if (QKErrorSystem(QK_ERROR_CODE) != 2) QK_RERAISE();
  QK_END_TRY
  if (n >= 0 && n <= 0x7FFFFFFF - dataStart) {
    QKStmSeek(m.s, dataStart + n, 0);
    ObxToken t;
    ObxReadTokenQuiet(nullptr, m.s, true, &t, nullptr);
    // A Length that lands on endstream is kept as it is.
    if (ObxTokenIs(&t, "endstream")) return;
  }
  QKStmSeek(m.s, dataStart, 0);
  // Otherwise the data is scanned for the keyword, and Length is replaced by the measured size.
  int32_t end = ObxFindEndstream(m.s);
  if (end < 0) QKRaise(obxSynErrNoEndStream);
  // The dirty flag is restored so that the repaired Length does not by itself mark the document as
  // changed.
  int16_t dirty = m.doc->dirty;
  ObxDictPut(dict, lengthKey, ObxNewInteger(m.doc, 0, end - dataStart));
  m.doc->dirty = dirty;
}

ObxObj buildStream(Machine& m) {
  if (m.r->location == kLocMemory) QKRaise(obxSynErrUnexpectedType);
  skipStreamLine(m.s);
  int32_t dataStart = QKStmTell(m.s);
  // The dictionary stays on the stack until it is the stream's: a failure on the way leaves it
  // to releaseUnplaced.
  ObxObj dict = ObxPStackPeek(m.stack, 0);
  if (m.doc->repaired) checkStreamLength(m, dict, dataStart);
  auto* c = static_cast<ObxStreamContents*>(ObxDocAllocContents(m.doc, sizeof(ObxStreamContents)));
  c->dict = dict;
  // The stream keeps the parsed stream and the data's offset, not the data itself; the bytes are
  // left unread here.
  c->source = m.s;
  c->sourceOffset = dataStart;
  c->needsEncoding = 0;
  // -1: the data's length is not known at this point.
  c->sourceLength = -1;
  ObxObj result;
  QK_TRY
    result = storeOwn(m, ObxTypeStream, c);
  QK_CATCH
    ObxDocFreeContents(m.doc, c, sizeof(ObxStreamContents));
    QK_RERAISE();
  QK_END_TRY
  ObxLinkValue(result, dict, false);
  ObxPStackDrop(m.stack, 1);
  return result;
}

// Values on the stack above the innermost open bracket (or the start): what R and F may take.
int32_t valuesAbove(const Machine& m) {
  // floor is the depth just above the innermost mark, or the start when no bracket is open; e.g. a
  // mark at depth 5 gives floor 6.
  int32_t floor = m.nesting ? m.markDepths[m.nesting - 1] + 1 : m.startDepth;
  return ObxPStackDepth(m.stack) - floor;
}

int32_t popInteger(Machine& m) {
  ObxObj v = ObxPStackPop(m.stack);
  if (ObxObjGetType(v) != ObxTypeInteger) QKRaise(obxSynErrBadObjectRef);
  return ObxIntegerValue(v);
}

// The main loop, with the first token already read. Returns the object.
ObxObj run(Machine& m) {
  ObxToken& t = m.r->token;
  uint32_t& expected = m.r->expectedType;
  // Each continue reads the next token; a name falls through to the checks below the switch and
  // then loops as well.
  for (;; readToken(m)) {
    switch (t.kind) {
      case kTokenInteger:
        ObxPStackPush(m.stack, ObxObj{ObxTypeInteger, static_cast<uint32_t>(t.value)});
        continue;
      case kTokenFixed:
        ObxPStackPush(m.stack, ObxObj{ObxTypeFixed, static_cast<uint32_t>(t.value)});
        continue;
      case kTokenString: {
        ObxStringContents* c = takeString(m);
        ObxObj v;
        QK_TRY
          v = newDirect(m, ObxTypeString, c, m.position);
        QK_CATCH
          ObxDocFreeContents(m.doc, c, ObxStringBytes(c->length));
          QK_RERAISE();
        QK_END_TRY
        ObxPStackPush(m.stack, v);
        continue;
      }
      case kTokenName:
        break;
      default:
        // Text that ends inside an unclosed container counts as a bracket error.
        QKRaise(t.kind == kTokenEnd ? obxSynErrBadArrayDict : obxSynErrUnknownTokenType);
    }
    const char* k = t.text;
    if (k[0] == '/') {
      ObxPStackPush(m.stack, ObxObj{ObxTypeName, QKAtomFromString(k + 1)});
    } else if (k[0] == 'R' && k[1] == 0) {
      // Both the number and the generation must sit above the innermost open bracket, not inside
      // an enclosing list.
      if (valuesAbove(m) < 2) QKRaise(obxSynErrBadObjectRef);
      int32_t generation = popInteger(m);
      // The generation was pushed last, so it comes off first.
      int32_t number = popInteger(m);
      if (number < 0 || generation < 0 || generation > 65535 || static_cast<uint32_t>(number) > kNumberMask)
        QKRaise(obxSynErrBadObjectRef);
      // The indirect table is grown to cover the number before a reference to it is pushed.
      ObxDocGrowTable(m.doc, static_cast<uint32_t>(number), true);
      ObxPStackPush(m.stack, ObxMakeValue(kTypeUnknown, true, static_cast<uint16_t>(generation),
                                          kIndirectTableBit | static_cast<uint32_t>(number) |
                                              (static_cast<uint32_t>(m.doc->index) << 24)));
    } else if (k[0] == 'F' && k[1] == 0) {
      // F replaces its three operands with one null.
      if (valuesAbove(m) < 3) QKRaise(obxSynErrPStackUnderflow);
      ObxPStackDrop(m.stack, 3);
      ObxPStackPush(m.stack, ObxObj{0, 0});
    } else if (strcmp(k, "null") == 0) {
      ObxPStackPush(m.stack, ObxObj{0, 0});
    } else if (strcmp(k, "true") == 0 || strcmp(k, "false") == 0) {
      ObxPStackPush(m.stack, ObxObj{ObxTypeBoolean, k[0] == 't' ? 1u : 0u});
    } else if (strcmp(k, "[") == 0) {
      // A nested container is reparsed from just after its bracket.
      bool own = m.nesting == 0 || m.r->location == kLocMemory;
      // The outermost array, or any array in kLocMemory text, uses the request's location; others
      // record the offset just after the bracket.
      pushMark(m, own ? m.r->location : locationOf(m, QKStmTell(m.s)));
    } else if (strcmp(k, "<<") == 0) {
      // At the outermost level only an expected dictionary is the object's own; a stream's
      // dictionary, or one that may be either, is built as a separate composite and gets its own
      // location.
      bool own = (m.nesting == 0 && expected == ObxTypeDict) || m.r->location == kLocMemory;
      pushMark(m, own ? m.r->location : locationOf(m, QKStmTell(m.s)));
    } else if (strcmp(k, "]") == 0) {
      if (m.nesting == 0) QKRaise(obxSynErrUnexpectedArray);
      // Outermost means the only open bracket is the first thing pushed in this parse, at
      // startDepth.
      bool outermost = m.nesting == 1 && m.markDepths[0] == m.startDepth;
      if (outermost && expected != ObxTypeArray) QKRaise(obxSynErrUnexpectedArray);
      ObxObj v = build(m, ObxTypeArray, outermost, !outermost);
      if (outermost) return v;
    } else if (strcmp(k, ">>") == 0) {
      if (m.nesting == 0) QKRaise(obxSynErrUnexpectedDict);
      bool outermost = m.nesting == 1 && m.markDepths[0] == m.startDepth;
      if (!outermost) {
        build(m, ObxTypeDict, false, true);
      } else if (m.loose) {
        // A loose dictionary belongs to no entry, so it is returned without being stored or
        // pushed.
        return build(m, ObxTypeDict, false, false);
      } else if (expected == ObxTypeDict) {
        return build(m, ObxTypeDict, true, false);
      } else if (expected == ObxTypeStream) {
        // The dictionary is built as its own composite and left on the stack for buildStream to
        // take.
        build(m, ObxTypeDict, false, true);
        readToken(m);
        if (!ObxTokenIs(&t, "stream")) QKRaise(obxSynErrNoEndStream);
        return buildStream(m);
      } else if (expected == kExpectDictOrStream) {
        // With either type allowed, the token after >> decides; any other token is consumed and
        // its string, if any, is freed.
        readToken(m);
        if (!ObxTokenIs(&t, "stream")) {
          ObxTokenFreeString(m.doc, &t);
          return build(m, ObxTypeDict, true, false);
        }
        build(m, ObxTypeDict, false, true);
        return buildStream(m);
      } else {
        QKRaise(obxSynErrUnexpectedDict);
      }
    } else if (strcmp(k, "ID") == 0) {
      // ID ends an inline image's dictionary; the dictionary above the innermost mark is returned,
      // neither stored nor pushed.
      if (m.nesting == 0) QKRaise(obxSynErrUnexpectedDict);
      return build(m, ObxTypeDict, false, false);
    } else if (strcmp(k, "stream") == 0) {
      QKRaise(obxSynErrNoEndStream);
    } else if (strcmp(k, "endstream") == 0) {
      QKRaise(obxSynErrExtraEndStream);
    } else if (strcmp(k, "startxref") == 0 || strcmp(k, "endobj") == 0) {
      QKRaise(obxErrBadSyntax);
    } else {
      QKRaise(obxSynErrUnknownName);
    }
  }
}

void startMachine(Machine& m, ObxParseRequest* r) {
  m.r = r;
  m.doc = r->doc;
  m.stack = r->doc->parseStack;
  m.s = r->stm;
  m.startDepth = ObxPStackDepth(m.stack);
  m.nesting = 0;
  // A location below kLocMemory selects temporary-file locations, which have bit 31 set.
  m.tempBit = r->location < kLocMemory ? 0x80000000u : 0;
  m.loose = false;
  // -1 means no key is worked out until a string needs one.
  m.keyLength = -1;
  r->token.accumulated = nullptr;
}

// The check that ends every parse: nothing left open or above the start, and the right type.
ObxObj finish(Machine& m, ObxObj result) {
  // Every bracket must be closed and the stack back at its start depth, so nothing is left behind
  // for the next parse.
  if (m.nesting != 0 || ObxPStackDepth(m.stack) != m.startDepth) QKRaise(obxSynErrBadArrayDict);
  uint32_t expected = m.r->expectedType;
  // The low four bits of a value's first word hold its type.
  int32_t type = static_cast<int32_t>(result.a & 15);
  bool ok = expected == kTypeUnknown || static_cast<int32_t>(expected) == type ||
            (expected == kExpectDictOrStream && (type == ObxTypeDict || type == ObxTypeStream));
  // When a dictionary or a stream was expected, the error names the dictionary type.
  if (!ok) QKRaise(ObxTypeError(expected == kExpectDictOrStream ? static_cast<uint32_t>(ObxTypeDict) : expected));
  return result;
}

ObxObj parse(Machine& m) {
  ObxParseRequest* r = m.r;
  ObxToken& t = r->token;
  if (r->readLabel) {
    // The label must repeat the requested number and generation, followed by obj.
    ObxReadToken(nullptr, m.s, true, &t, nullptr);
    if (t.kind != kTokenInteger || static_cast<uint32_t>(t.value) != r->number) QKRaise(obxSynErrBadObjectLabel);
    ObxReadToken(nullptr, m.s, true, &t, nullptr);
    if (t.kind != kTokenInteger || t.value != r->generation) QKRaise(obxSynErrBadObjectLabel);
    ObxReadToken(nullptr, m.s, true, &t, nullptr);
    if (!ObxTokenIs(&t, "obj")) QKRaise(obxSynErrBadObjectLabel);
    readToken(m);
    // When the expectation is unknown or no higher than ObxTypeName, the first token decides: a
    // scalar is stored at once, and a string or an opening bracket sets what to parse.
    if (r->expectedType == kTypeUnknown || r->expectedType <= ObxTypeName) {
      switch (t.kind) {
        case kTokenInteger: return storeOwnScalar(m, ObxTypeInteger, static_cast<uint32_t>(t.value));
        case kTokenFixed: return storeOwnScalar(m, ObxTypeFixed, static_cast<uint32_t>(t.value));
        case kTokenString: r->expectedType = ObxTypeString; break;
        case kTokenName:
          if (t.text[0] == '/') return storeOwnScalar(m, ObxTypeName, QKAtomFromString(t.text + 1));
          if (strcmp(t.text, "null") == 0) return storeOwnScalar(m, ObxTypeNull, 0);
          if (strcmp(t.text, "true") == 0) return storeOwnScalar(m, ObxTypeBoolean, 1);
          if (strcmp(t.text, "false") == 0) return storeOwnScalar(m, ObxTypeBoolean, 0);
          if (strcmp(t.text, "[") == 0) r->expectedType = ObxTypeArray;
          else if (strcmp(t.text, "<<") == 0) r->expectedType = kExpectDictOrStream;
          else QKRaise(obxSynErrUnknownName);
          break;
        default: QKRaise(obxSynErrUnknownName);
      }
    }
    if (r->expectedType == ObxTypeString) {
      if (t.kind != kTokenString) QKRaise(obxErrExpectedString);
      return storeOwn(m, ObxTypeString, takeString(m));
    }
    // run starts with the opening bracket as its token, so the first mark is pushed at startDepth
    // with the request's location.
    return finish(m, run(m));
  }
  if (r->expectedType == ObxTypeString) {
    readToken(m);
    if (t.kind != kTokenString) QKRaise(obxErrExpectedString);
    return storeOwn(m, ObxTypeString, takeString(m));
  }
  // The mark stands for an opening bracket that was already read: the text starts just after it,
  // as recorded for nested containers.
  pushMark(m, r->location);
  readToken(m);
  return finish(m, run(m));
}

// After a failed parse, the composites it made belong to no container: purges may take them
// again. (Some took back the slots of dropped parts, whose values may be held.)
void releaseUnplaced(Machine& m) {
  // Walks every value this parse left on the stack, starting from the top.
  for (int32_t i = 0; i < ObxPStackDepth(m.stack) - m.startDepth; i++) {
    ObxObj v = ObxPStackPeek(m.stack, i);
    // Indirect values, and values whose type lies outside the range from ObxTypeString to
    // ObxTypeStream, have no entry of this parse to release.
    if ((v.a & kIndirectFlag) || (v.a & 15) < ObxTypeString || (v.a & 15) > ObxTypeStream) continue;
    if (ObxEntry* e = ObxObjEntry(v)) e->flags &= ~kObxEntryBuilding;
  }
}

}  // namespace

ObxObj ObxParseObject(ObxParseRequest* r) {
  Machine m;
  startMachine(m, r);
  ObxObj result;
  QK_TRY
    result = parse(m);
  QK_CATCH
    QKWipe(m.key, sizeof m.key);
    ObxTokenFreeString(r->doc, &r->token);
    // releaseUnplaced reads the values that are still on the stack, so it must run before the drop
    // below.
    releaseUnplaced(m);
    // The shared stack is cut back to where this parse began, so an outer parse finds its own
    // values untouched.
    ObxPStackDrop(m.stack, ObxPStackDepth(m.stack) - m.startDepth);
    QK_RERAISE();
  QK_END_TRY
  QKWipe(m.key, sizeof m.key);
  return result;
}

// Parses a dictionary whose "<<" is already read into a direct composite of its own.
static ObxObj parseLooseDict(ObxDoc* doc, QKStm* stm) {
  // A zeroed request with location kLocMemory: marks carry kLocMemory, and tempBit stays 0.
  ObxParseRequest r = {};
  r.doc = doc;
  r.stm = stm;
  r.expectedType = ObxTypeDict;
  r.location = kLocMemory;
  Machine m;
  startMachine(m, &r);
  // Set after startMachine, which clears it; the >> that ends the dictionary then builds a
  // composite with no owner.
  m.loose = true;
  ObxObj result;
  QK_TRY
    pushMark(m, kLocMemory);
    readToken(m);
    result = finish(m, run(m));
  QK_CATCH
    ObxTokenFreeString(doc, &r.token);
    ObxPStackDrop(m.stack, ObxPStackDepth(m.stack) - m.startDepth);
    QK_RERAISE();
  QK_END_TRY
  return result;
}

ObxObj ObxParseInlineDict(ObxDoc* doc, QKStm* stm) { return parseLooseDict(doc, stm); }

// Writers end the data with or without a line end before "endstream", so the keyword is
// looked for wherever it stands, ended by a delimiter.
int32_t ObxFindEndstream(QKStm* s) {
  static const char kKeyword[] = "endstream";
  constexpr int32_t n = sizeof kKeyword - 1;
  // Holds the last nine bytes read, oldest first.
  char window[n] = {};
  int32_t filled = 0;
  for (;;) {
    int32_t c = QKStmGetByte(s);
    if (c < 0) return -1;
    memmove(window, window + 1, n - 1);
    window[n - 1] = static_cast<char>(c);
    // The quick check on the last byte skips most of the comparisons.
    if (++filled < n || c != 'm' || memcmp(window, kKeyword, n) != 0) continue;
    int32_t end = QKStmTell(s);
    int32_t next = QKStmGetByte(s);
    QKStmUnget(next, s);
    // The keyword counts only when a delimiter follows it; e.g. with the keyword starting at
    // offset 100 and its last byte read at 108, the result is 109 − 9 = 100.
    if (ObxCharClass(next) & kClassDelimiter) return end - n;
  }
}

ObxObj ObxDocLoadObjectAt(ObxDoc* doc, uint32_t expectedType, int32_t position) {
  QKStm* s = doc->source;
  // The stream position is saved here and restored on every exit, so the caller's reading is not
  // disturbed.
  int32_t here = QKStmTell(s);
  ObxParseRequest r = {};
  QKStmSeek(s, doc->headerOffset + position, 0);
  ObxReadTokenQuiet(nullptr, s, true, &r.token, nullptr);
  int32_t number = r.token.kind == kTokenInteger ? r.token.value : -1;
  ObxReadTokenQuiet(nullptr, s, true, &r.token, nullptr);
  int32_t generation = r.token.kind == kTokenInteger ? r.token.value : -1;
  // Number 0, numbers beyond the indirect table, and generations from kGenLast up are all refused.
  if (number <= 0 || number >= doc->indirect.count || generation < 0 || generation >= kGenLast) {
    QKStmSeek(s, here, 0);
    QKRaise(obxSynErrBadObjectLabel);
  }
  ObxObj ref = ObxMakeValue(kTypeUnknown, true, static_cast<uint16_t>(generation),
                            kIndirectTableBit | static_cast<uint32_t>(number) |
                                (static_cast<uint32_t>(doc->index) << 24));
  ObxEntry* e = ObxDocEntry(doc, static_cast<uint32_t>(number), true);
  // An entry that is already typed and loaded is not parsed again; only the reference is returned.
  if ((e->flags & kObxEntryTypeKnown) && (e->flags & kObxEntryLoaded)) {
    QKStmSeek(s, here, 0);
    return ref;
  }
  // The entry is reset to match the label just read, before parsing.
  e->location = position;
  e->generation = static_cast<uint16_t>(generation);
  e->flags = 0;
  r.doc = doc;
  r.stm = s;
  r.expectedType = expectedType;
  r.location = position;
  // readLabel makes the parse read and check the number, the generation and obj again.
  r.readLabel = true;
  r.generation = static_cast<uint16_t>(generation);
  r.number = static_cast<uint32_t>(number);
  r.indirect = true;
  // The entry is pinned for the length of the parse and unpinned on both paths.
  ObxEntryPin(e, doc, true, r.number);
  QK_TRY
    QKStmSeek(s, doc->headerOffset + position, 0);
    ObxParseObject(&r);
  QK_CATCH
    ObxEntryUnpin(ObxDocEntry(doc, static_cast<uint32_t>(number), true), doc, true, static_cast<uint32_t>(number));
    QKStmSeek(s, here, 0);
    QK_RERAISE();
  QK_END_TRY
  ObxEntryUnpin(ObxDocEntry(doc, r.number, true), doc, true, r.number);
  QKStmSeek(s, here, 0);
  return ref;
}
