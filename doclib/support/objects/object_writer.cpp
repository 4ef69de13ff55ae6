/*
 * Serializes document objects in two forms: the file syntax, and a PostScript rendering whose
 * stream data is decoded and written as hex or ASCII85 text. For the file syntax, indirect values
 * are written as "n g R" references, indirect objects as "n g obj … endobj" bodies, and stream
 * data is copied through deciphering, enciphering and encoding filters. A Writer carries the
 * output stream, the document and the position of the last line break. writeObject, writeValue and
 * writeBody recurse through containers; writeValue writes a reference rather than the body for
 * every indirect value. ObxStreamSerializeData and ObxStreamSpillData both go through copyData;
 * spilling moves pending data into the document's temporary file and keeps the dictionary's Length
 * in step.
 */
#include "doclib/support/objects/object_writer.h"

#include <stdio.h>
#include <string.h>

#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/filters/rc4_filter.h"
#include "doclib/support/filters/ascii_filters.h"
#include "doclib/support/xref/document_save.h"
#include "doclib/support/filters/filter_chain.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/objects/stream_data.h"
#include "doclib/support/io/text_output.h"
#include "doclib/support/core/atom_names.h"
#include "qk_exceptions.h"

namespace {

// Lines break once more than this many bytes follow the last break, checked between dictionary
// pairs and after array elements; with lastBreak 100, position 165 breaks (65 > 64) and 164 does
// not.
constexpr int32_t kBreakAfter = 64;
constexpr int32_t kCopyBuffer = 4096;
constexpr int32_t kStringColumns = 72;
// References are followed this deep at most: an object that reaches itself ends there.
constexpr int32_t kMaxPostScriptDepth = 64;

// lastBreak starts at the stream's position when the Writer is made, or -1 when the stream cannot
// tell it.
struct Writer {
  QKStm* stm;
  ObxDoc* doc;
  int32_t lastBreak;
};

// -1 when the stream's procs have no tell; every caller treats a negative position as unknown and
// then neither breaks long lines nor records positions.
int32_t tellOf(QKStm* stm) { return stm->procs->tell ? QKStmTell(stm) : -1; }

bool farFromBreak(Writer& w) {
  int32_t here = tellOf(w.stm);
  return here >= 0 && here - w.lastBreak > kBreakAfter;
}

void lineBreak(Writer& w) {
  QKStmPutCR(w.stm);
  w.lastBreak = tellOf(w.stm);
}

// Positions recorded while writing the temporary file carry kObxTempPositionBit, and numberInFile
// does no renumbering there, so that file keeps the document's own numbers.
bool isTemp(const Writer& w) { return w.doc && w.stm == w.doc->tempWrite; }

// The number and generation an indirect object has in the file being written: a linearized save
// numbers every object anew, with generation 0, and one it leaves out becomes 0 (null).
uint32_t numberInFile(const Writer& w, ObxObj obj, uint32_t* generation) {
  uint32_t number = ObxObjGetNumber(obj);
  *generation = ObxObjGeneration(obj);
  // Renumbering applies only outside the temporary file and only to objects whose reference has
  // kIndirectTableBit set.
  const QKSegArray* renumber = w.doc && !isTemp(w) && (obj.b & kIndirectTableBit) ? ObxDocSaveState(w.doc).renumber : nullptr;
  if (renumber == nullptr) return number;
  // A number with no mapping gives 0; writeValue writes that as null, and writePair holds an
  // indirect Length in place instead.
  const uint32_t* mapped = QKSegArrayGetPtr(renumber, int32_t(number));
  *generation = 0;
  return mapped ? *mapped : 0;
}

void writeValue(Writer& w, ObxObj value);
void writeObject(Writer& w, ObxObj obj);

void writeName(Writer& w, QKAtom atom) {
  QKStmPutChar(w.stm, '/');
  QKStmPutEscapedName(w.stm, atom);
  QKStmPutSpace(w.stm);
}

// A negative start (position unknown) records nothing, and a value with no entry is skipped.
void recordWritten(Writer& w, ObxObj obj, int32_t start) {
  if (start < 0) return;
  ObxEntry* e = ObxObjEntry(obj);
  if (e) e->written = start | (isTemp(w) ? kObxTempPositionBit : 0);
}

struct PairWriter {
  Writer* w;
  bool indirect;
  bool first;
  bool streamDict;
};

bool renumbering(const Writer& w) { return w.doc && !isTemp(w) && ObxDocSaveState(w.doc).renumber; }

QKBool writePair(ObxObj key, ObxObj value, void* data) {
  auto* p = static_cast<PairWriter*>(data);
  // A direct null leaves the whole pair out; an indirect one is kept, and writeValue writes it as
  // a reference or as null.
  if (!ObxObjIsIndirect(value) && ObxObjGetType(value) == ObxTypeNull) return 1;
  // In an indirect dictionary each pair after the first starts its own line; a direct one breaks
  // only once the line has grown past kBreakAfter.
  if (!p->first && (p->indirect || farFromBreak(*p->w))) lineBreak(*p->w);
  p->first = false;
  writeName(*p->w, ObxNameValue(key));
  // A renumbered file that leaves out a stream's Length object holds the length in place.
  uint32_t generation;
  // The generation that numberInFile returns is not needed here; only a zero number matters.
  if (p->streamDict && ObxNameValue(key) == kQKAtomLength && ObxObjIsIndirect(value) &&
      ObxObjGetType(value) == ObxTypeInteger && renumbering(*p->w) && numberInFile(*p->w, value, &generation) == 0) {
    QKStmPutLongSpace(p->w->stm, ObxIntegerValue(value));
    return 1;
  }
  writeValue(*p->w, value);
  return 1;
}

// Stream dictionaries come here with indirect false, so they are written compactly and get a
// recorded position like any direct dictionary.
void writeDict(Writer& w, ObxObj dict, bool indirect, bool streamDict = false) {
  QKStmPutString(w.stm, "<<");
  // The position recorded is the one just past "<<".
  if (!indirect) recordWritten(w, dict, tellOf(w.stm));
  QKStmPutSpace(w.stm);
  if (indirect) lineBreak(w);
  PairWriter p{&w, indirect, true, streamDict};
  ObxObjEnum(dict, writePair, &p);
  if (indirect) lineBreak(w);
  QKStmPutString(w.stm, ">> ");
}

void writeArray(Writer& w, ObxObj array, bool indirect) {
  QKStmPutChar(w.stm, '[');
  if (!indirect) recordWritten(w, array, tellOf(w.stm));
  QKStmPutSpace(w.stm);
  if (indirect) lineBreak(w);
  int32_t n = ObxArrayLength(array);
  for (int32_t i = 0; i < n; i++) {
    writeValue(w, ObxArrayGet(array, i));
    if (farFromBreak(w)) lineBreak(w);
  }
  // An indirect array closes on a line of its own; a direct one closes inline followed by a space.
  if (indirect) {
    lineBreak(w);
    QKStmPutChar(w.stm, ']');
  } else {
    QKStmPutString(w.stm, "] ");
  }
}

// The bytes as a literal string, enciphered into a copy when the object has a key for the target.
void writeString(Writer& w, ObxObj obj, const uint8_t* bytes, int32_t length, bool raw) {
  uint8_t key[kObxObjectKeyRoom];
  // No key (no document, an empty string, or no key for this target) writes the bytes as they are.
  int32_t keyLength = w.doc && length > 0 ? ObxObjCryptKey(w.doc, obj, w.stm, true, key) : 0;
  if (keyLength == 0) {
    QKStmPutLiteralString(w.stm, bytes, length, raw, kStringColumns);
    return;
  }
  uint8_t* volatile copy = nullptr;
  QK_TRY
    copy = static_cast<uint8_t*>(QKmallocOrRaise(static_cast<size_t>(length)));
    ObxCryptBytes(bytes, length, copy, key, keyLength);
    QKStmPutLiteralString(w.stm, copy, length, raw, kStringColumns);
  QK_CATCH
    QKWipe(key, sizeof key);
    QKfreeIfSet(copy);
    QK_RERAISE();
  QK_END_TRY
  QKWipe(key, sizeof key);
  QKfree(copy);
}

void writeBody(Writer& w, ObxObj obj, bool indirect) {
  switch (ObxObjGetType(obj)) {
    case ObxTypeNull: QKStmPutString(w.stm, "null "); break;
    case ObxTypeInteger: QKStmPutLongSpace(w.stm, ObxIntegerValue(obj)); break;
    case ObxTypeFixed: QKStmPutFixed(w.stm, ObxFixedValue(obj)); break;
    case ObxTypeBoolean: QKStmPutString(w.stm, ObxBooleanValue(obj) ? "true " : "false "); break;
    case ObxTypeName: writeName(w, ObxNameValue(obj)); break;
    case ObxTypeString: {
      int32_t length = 0;
      const uint8_t* bytes = ObxStringValue(obj, &length);
      bool raw = w.doc && (ObxDocSaveState(w.doc).flags & kObxSaveRawStrings);
      if (!indirect) recordWritten(w, obj, tellOf(w.stm));
      writeString(w, obj, bytes, length, raw);
      break;
    }
    case ObxTypeDict: writeDict(w, obj, indirect); break;
    case ObxTypeArray: writeArray(w, obj, indirect); break;
    case ObxTypeStream:
      // The dictionary goes with streamDict set, so a Length left out of a renumbered file is
      // written as a number.
      writeDict(w, ObxStreamDict(obj), false, true);
      QKStmPutCR(w.stm);
      QKStmPutString(w.stm, "stream\r\n");
      // ObxStreamSerializeData ends the data's line itself; a direct stream adds a CR after
      // "endstream", while an indirect one gets writeObject's line break.
      ObxStreamSerializeData(obj, w.stm);
      QKStmPutString(w.stm, "endstream");
      if (!indirect) QKStmPutCR(w.stm);
      break;
    default: QKRaise(obxErrBadSyntax);
  }
}

// Direct values, and indirect ones with no loaded entry, go straight to writeBody; a loaded
// indirect object is pinned while its body is written, wrapped in "obj"/"endobj", and its start
// position recorded.
void writeObject(Writer& w, ObxObj obj) {
  bool indirect = ObxObjIsIndirect(obj);
  // Loaded before it is pinned: a pinned entry that loads counts as one that reaches itself.
  ObxEntry* e = ObxObjIsDirectScalar(obj) ? nullptr : ObxObjLoad(obj);
  if (e == nullptr || !indirect) {
    writeBody(w, obj, indirect);
    return;
  }
  ObxDoc* doc = ObxObjGetDoc(obj);
  uint32_t number = ObxObjGetNumber(obj);
  bool inIndirect = (obj.b & kIndirectTableBit) != 0;
  int32_t start = tellOf(w.stm);
  ObxEntryPin(e, doc, inIndirect, number);
  QK_TRY
    uint32_t generation;
    QKStmPutULong(w.stm, numberInFile(w, obj, &generation));
    QKStmPutSpace(w.stm);
    QKStmPutULong(w.stm, generation);
    QKStmPutString(w.stm, " obj");
    lineBreak(w);
    writeBody(w, obj, true);
    lineBreak(w);
    QKStmPutString(w.stm, "endobj");
    lineBreak(w);
  QK_CATCH
    ObxEntryUnpin(ObxDocEntry(doc, number, inIndirect), doc, inIndirect, number);
    QK_RERAISE();
  QK_END_TRY
  e = ObxDocEntry(doc, number, inIndirect);
  ObxEntryUnpin(e, doc, inIndirect, number);
  if (start >= 0) e->written = start | (isTemp(w) ? kObxTempPositionBit : 0);
}

void writeValue(Writer& w, ObxObj value) {
  // An indirect value is never written as a body here, only as a reference or as null.
  if (ObxObjIsIndirect(value)) {
    if (!ObxObjNamesObject(value)) {
      // A reference to a free or stale entry reads as null: write it so. (Its entry tells; its
      // contents are not read.)
      QKStmPutString(w.stm, "null ");
      return;
    }
    uint32_t generation;
    uint32_t number = numberInFile(w, value, &generation);
    // Zero: the renumbered file leaves this object out.
    if (number == 0) {
      QKStmPutString(w.stm, "null ");
      return;
    }
    QKStmPutULong(w.stm, number);
    QKStmPutSpace(w.stm);
    QKStmPutULong(w.stm, generation);
    QKStmPutString(w.stm, " R ");
    return;
  }
  writeObject(w, value);
}

Writer writerFor(ObxObj obj, QKStm* stm) {
  // A direct scalar gets no document, so strings are not enciphered and nothing is renumbered or
  // written raw.
  ObxDoc* doc = ObxObjIsDirectScalar(obj) ? nullptr : ObxObjGetDoc(obj);
  return Writer{stm, doc, tellOf(stm)};
}

struct DataFields {
  ObxObj dict;
  ObxObj encodeParms;
  QKStm* source;
  bool needsEncoding;
  int32_t sourceLength;
};

DataFields dataOf(ObxObj stream) {
  auto* c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
  return {c->dict, c->encodeParms, c->source, c->needsEncoding != 0, c->sourceLength};
}


// Copies count bytes (negative: all) from in to out; the bytes copied and the last one.
int32_t copyBytes(QKStm* in, QKStm* out, int32_t count, bool mayEndEarly, int32_t* lastByte) {
  uint8_t buffer[kCopyBuffer];
  int32_t total = 0;
  while (count < 0 || total < count) {
    int32_t want = kCopyBuffer;
    if (count >= 0 && count - total < want) want = count - total;
    int32_t n = QKStmRead(buffer, 1, want, in);
    if (n == 0) {
      // A source that ends before count bytes raises, unless the caller allows it to end early.
      if (count >= 0 && !mayEndEarly) QKRaise(obxErrStreamTooShort);
      break;
    }
    QKStmPutBytes(out, buffer, n);
    *lastByte = buffer[n - 1];
    total += n;
  }
  if (in->error) QKRaise(obxErrReadError);
  return total;
}

// Finishes and closes the encoders above the target; false when one of them failed, having taken
// bytes it never wrote (a predictor it could not make, a zlib that refused to start).
bool closeEncoders(QKStm* top, QKStm* target) {
  QKStmFinishChain(top, target, false);
  bool failed = false;
  // The error flags of every stream reached from top through QKStmUnder are gathered before the
  // chain is closed.
  for (QKStm* s = top; s != nullptr; s = QKStmUnder(s)) failed = failed || s->error;
  QKStmClose(top);
  return !failed;
}

// Writes the data to the target, then a CR where the data needs one to end its line; returns
// the bytes of data written (-1 when the target cannot tell) and whether a filter was stacked.
// The keys of the stream's data as it lies in its source and as the target takes it; whether
// the data must be deciphered or enciphered on the way.
struct DataKeys {
  uint8_t in[kObxObjectKeyRoom];
  uint8_t out[kObxObjectKeyRoom];
  int32_t inLength;
  int32_t outLength;
  void wipe() {
    QKWipe(in, sizeof in);
    QKWipe(out, sizeof out);
  }
  bool differ() const { return inLength != outLength || memcmp(in, out, static_cast<size_t>(inLength)) != 0; }
};

// The result is the byte count written; outFiltered is set when the bytes went through an
// encipherer or encoders rather than being copied as they lay.
int32_t copyData(ObxObj stream, QKStm* target, bool* outFiltered) {
  DataFields f = dataOf(stream);
  *outFiltered = false;
  int32_t length = ObxStreamDictLength(f.dict);
  // No source or a Length of zero writes nothing, returns 0 and adds no CR.
  if (f.source == nullptr || length == 0) return 0;
  // Encoding happens only for data still waiting to be encoded whose dictionary names a filter.
  bool encode = f.needsEncoding && ObxDictKnown(f.dict, kQKAtomFilter);
  int32_t count = f.needsEncoding ? f.sourceLength : length;
  ObxDoc* doc = ObxObjGetDoc(stream);
  DataKeys keys{};
  // An input key exists only for data lying in the document's own file; the output key depends on
  // the target.
  keys.inLength = f.source == doc->source ? ObxObjCryptKey(doc, stream, f.source, false, keys.in) : 0;
  keys.outLength = ObxObjCryptKey(doc, stream, target, true, keys.out);
  // With neither encoding nor a key change, the stored bytes are copied verbatim.
  bool recode = encode || keys.differ();
  // Starts as a line end, so when no byte is copied no CR is added for it.
  int32_t last = '\n';
  QKStm* volatile in = nullptr;
  QKStm* volatile out = target;
  volatile int32_t written = 0;
  QK_TRY
    // Mode 1 deciphers what lies enciphered in the document's file; other sources are plain.
    in = ObxStreamOpenStm(stream, recode ? 1 : 0);
    if (recode) {
      if (keys.outLength > 0) out = ObxEncryptStmOpen(target, keys.out, keys.outLength);
      if (encode) {
        ObxObj parms = ObxObjGetType(f.encodeParms) != ObxTypeNull ? f.encodeParms
                                                                    : ObxDictGet(f.dict, kQKAtomEncodeParms);
        QKStm* encoders = ObxStreamOpenFilters(f.dict, parms, false, out);
        if (encoders == nullptr) QKRaise(obxErrBadFilterName);
        out = encoders;
      }
    }
    if (out != target) {
      int32_t before = tellOf(target);
      copyBytes(in, out, count, f.sourceLength < 0, &last);
      bool encoded = closeEncoders(out, target);
      out = target;
      if (!encoded || target->error) QKRaise(obxErrWriteError);
      // Encoded output differs in size from count, so the bytes written are measured from the
      // target's position instead; -1 when it cannot tell.
      written = before >= 0 ? tellOf(target) - before : -1;
      *outFiltered = true;
    } else {
      written = copyBytes(in, target, count, f.sourceLength < 0, &last);
    }
    QKStmClose(in);
    in = nullptr;
  QK_CATCH
    keys.wipe();
    if (out != target) QKStmCloseUpTo(out, target);
    if (in) QKStmClose(in);
    QK_RERAISE();
  QK_END_TRY
  keys.wipe();
  // Filtered data always gets a CR; copied data gets one only when its last byte is not already CR
  // or LF.
  if (*outFiltered || (written > 0 && last != '\r' && last != '\n')) QKStmPutCR(target);
  return written;
}

void setLength(ObxObj stream, int32_t count) {
  ObxObj dict = ObxStreamDict(stream);
  QKAtom key = kQKAtomLength;
  ObxObj length = ObxDictGet(dict, key);
  // An indirect integer Length is changed in place so every reference to it sees the new count; a
  // direct one is replaced only when it differs.
  if (ObxObjIsIndirect(length) && ObxObjGetType(length) == ObxTypeInteger) ObxIntegerSetValue(length, count);
  else if (ObxStreamDictLength(dict) != count) ObxDictPut(dict, key, ObxNewInteger(ObxObjGetDoc(stream), 0, count));
}

void writePostScript(ObxObj obj, QKStm* stm, int32_t level, bool raw, int32_t depth);

struct PostScriptPairs {
  QKStm* stm;
  int32_t level;
  bool raw;
  int32_t depth;
  bool first;
};

QKBool writePostScriptPair(ObxObj key, ObxObj value, void* data) {
  auto* p = static_cast<PostScriptPairs*>(data);
  if (!p->first) QKStmPutNewline(p->stm);
  p->first = false;
  if (ObxObjGetType(key) == ObxTypeName) QKStmPutName(p->stm, ObxNameValue(key), p->raw, false);
  else writePostScript(key, p->stm, p->level, p->raw, p->depth);
  writePostScript(value, p->stm, p->level, p->raw, p->depth);
  return 1;
}

// The decoded data as ASCII text in pieces of at most 4096 bytes.
void writePostScriptData(ObxObj stream, QKStm* stm, int32_t level) {
  // Below language level 2 the data is hex text opened with " <", otherwise ASCII85 opened with "
  // <~".
  QKStmPutString(stm, level < 2 ? " <" : " <~");
  QKStmPutNewline(stm);
  QKStm* volatile in = nullptr;
  QKStm* volatile out = nullptr;
  QK_TRY
    in = ObxStreamOpenStm(stream, 2);
    out = level < 2 ? QKAHxEncodeOpen(stm) : QKA85EncodeOpen(stm);
    uint8_t buffer[kCopyBuffer];
    for (int32_t n; (n = QKStmRead(buffer, 1, kCopyBuffer, in)) > 0;) QKStmPutBytes(out, buffer, n);
    // out is cleared before closing, so a failure while closing does not make the handler close
    // the chain a second time.
    QKStm* done = out;
    out = nullptr;
    QKStmCloseUpTo(done, stm);
    QKStmClose(in);
    in = nullptr;
  QK_CATCH
    if (out) QKStmCloseUpTo(out, stm);
    if (in) QKStmClose(in);
    QK_RERAISE();
  QK_END_TRY
}

void writePostScript(ObxObj obj, QKStm* stm, int32_t level, bool raw, int32_t depth) {
  // Depth counts only indirect values along the path; the 65th nested one raises obxErrBadSyntax.
  if (ObxObjIsIndirect(obj) && ++depth > kMaxPostScriptDepth) QKRaise(obxErrBadSyntax);
  switch (ObxObjGetType(obj)) {
    case ObxTypeNull: QKStmPutString(stm, "null "); break;
    case ObxTypeInteger: QKStmPutLongSpace(stm, ObxIntegerValue(obj)); break;
    case ObxTypeFixed: QKStmPutFixed(stm, ObxFixedValue(obj)); break;
    case ObxTypeBoolean: QKStmPutString(stm, ObxBooleanValue(obj) ? "true " : "false "); break;
    case ObxTypeName: QKStmPutName(stm, ObxNameValue(obj), raw, false); break;
    case ObxTypeString: {
      int32_t n = 0;
      const uint8_t* bytes = ObxStringValue(obj, &n);
      QKStmPutLiteralString(stm, bytes, n, raw, kStringColumns);
      break;
    }
    case ObxTypeDict: {
      QKStmPutString(stm, "<<");
      PostScriptPairs p{stm, level, raw, depth, true};
      ObxObjEnum(obj, writePostScriptPair, &p);
      QKStmPutString(stm, ">> ");
      break;
    }
    case ObxTypeArray: {
      QKStmPutChar(stm, '[');
      int32_t n = ObxArrayLength(obj);
      for (int32_t i = 0; i < n; i++) {
        if (i > 0) QKStmPutNewline(stm);
        writePostScript(ObxArrayGet(obj, i), stm, level, raw, depth);
      }
      QKStmPutChar(stm, ']');
      break;
    }
    case ObxTypeStream: writePostScriptData(obj, stm, level); break;
    default: QKRaise(obxErrBadSyntax);
  }
}

}  // namespace

void ObxObjWrite(ObxObj obj, QKStm* stm, int32_t languageLevel, bool raw) {
  writePostScript(obj, stm, languageLevel, raw, 0);
}

// Writes an indirect object's whole body, whereas ObxObjSerializeValue writes only a reference for
// it.
void ObxObjSerialize(ObxObj obj, QKStm* stm) {
  Writer w = writerFor(obj, stm);
  writeObject(w, obj);
}

void ObxObjSerializeValue(ObxObj value, QKStm* stm) {
  Writer w = writerFor(value, stm);
  writeValue(w, value);
}

void ObxStreamSerializeData(ObxObj stream, QKStm* target) {
  bool filtered;
  // written is -1 when the target cannot tell its position, and then Length is left alone.
  int32_t written = copyData(stream, target, &filtered);
  ObxDoc* doc = ObxObjGetDoc(stream);
  // A stream made with an open length learns it when its data first lands in the temporary file.
  if (filtered && doc && target == doc->tempWrite && written >= 0 && written != ObxStreamDictLength(ObxStreamDict(stream)))
    setLength(stream, written);
}

void ObxStreamSpillData(ObxObj stream) {
  DataFields f = dataOf(stream);
  ObxDoc* doc = ObxObjGetDoc(stream);
  // Nothing moves when there is no data, or when it is already encoded and lies in the document's
  // file or its temporary file.
  if (f.source == nullptr || (!f.needsEncoding && (f.source == doc->source || f.source == doc->tempRead))) return;
  QKStm* out = doc->tempWrite;
  // Seeks to the end (whence 2), so the data is appended after what the temporary file already
  // holds.
  QKStmSeek(out, 0, 2);
  int32_t start = QKStmTell(out);
  bool filtered;
  int32_t count = copyData(stream, out, &filtered);
  QKStmFlush(out);
  if (out->error || count < 0) QKRaise(obxErrWriteError);
  // The stream now reads count plain bytes from the temporary file at start, with nothing left
  // waiting to be encoded.
  ObxStreamReplaceData(stream, doc->tempRead, start, 0, ObxNewNull(), ObxNewNull(), count);
  setLength(stream, count);
}

void ObxObjMakeName(ObxObj obj, char* buffer, bool slash) {
  // The buffer must hold 32 bytes; indirect number 12 with slash gives "/N12", and a direct object
  // uses "D".
  snprintf(buffer, 32, "%s%s%lu", slash ? "/" : "", ObxObjIsIndirect(obj) ? "N" : "D",
           static_cast<unsigned long>(obj.b & kNumberMask));
}
