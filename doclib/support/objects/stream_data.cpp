/*
 * Gives readers over a stream object's stored bytes and replaces those bytes. A slice reader reads
 * a bounded run of a shared source. When it has a position, it seeks there before each fill and
 * seeks back after, so several slices can take turns on one source. ObxStreamOpenStm picks an
 * external file, an empty slice, the bare source or a slice. Then, by mode, it adds decryption and
 * decoding filters, and closes what it opened below if a later layer raises. ObxStreamReadBytes
 * reads decoded bytes this way, and ObxStreamReplaceData swaps a stream's contents under a pin,
 * putting the old contents back if any step raises.
 */
#include "doclib/support/objects/stream_data.h"

#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/filters/rc4_filter.h"
#include "doclib/support/filters/filter_chain.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/core/atom_names.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

// Largest slice buffer. A slice of fewer bytes gets a buffer of exactly its count, so count 100
// gives 100 bytes, while count 0 or a negative count gets 4096.
constexpr int32_t kSliceBuffer = 4096;
// Buffer size tried once more when the first allocation fails. A request already at or below this
// size raises genErrNoMemory at once.
constexpr int32_t kSliceFallback = 512;

// One allocation holds this struct and, right after it, the read buffer. calloc leaves every field
// zero until ObxSliceStmOpen sets the rest.
struct SliceStm {
  QKStm* below;  // always null: the source is never closed with the slice
  QKStm stm;
  // Read through on every fill; closing the slice leaves it open.
  QKStm* source;
  // Offset in the source where the next fill starts. A negative value means reading from wherever
  // the source stands, with no seeking.
  int32_t position;
  // Bytes still to read. A negative value means no limit, and zero means the slice is at its end.
  int32_t remaining;
  // Bytes taken from the source so far, the base of sliceTell.
  int32_t total;
};

// Returns the first byte read and leaves the rest in the buffer, with count excluding the byte
// returned. With count 10000 and a 4096-byte buffer, the fills read 4096, 4096 and 1808 bytes,
// leaving remaining at 5904, 1808 and 0, and the next call reports the end.
int32_t sliceFill(QKStm* stm) {
  auto* r = static_cast<SliceStm*>(stm->priv);
  // Once the slice is at its end or in error, every later fill reports the end without touching
  // the source.
  if (r->remaining == 0 || stm->error) {
    stm->count = 0;
    stm->eof = 1;
    return -1;
  }
  int32_t saved = 0;
  // The source's own position is saved here and restored after the read, so other readers of the
  // source find it where they left it.
  if (r->position >= 0) {
    saved = QKStmTell(r->source);
    QKStmSeek(r->source, r->position, 0);
  }
  int32_t want = stm->bufferSize;
  if (r->remaining > 0 && r->remaining < want) want = r->remaining;
  int32_t n = QKStmRead(stm->buffer, 1, want, r->source);
  if (r->remaining > 0) r->remaining -= n;
  r->total += n;
  // A read that returns nothing ends the slice for good, even one with no limit.
  if (n == 0) r->remaining = 0;
  if (r->position >= 0) {
    r->position = QKStmTell(r->source);
    QKStmSeek(r->source, saved, 0);
  }
  if (n == 0) {
    stm->count = 0;
    stm->eof = 1;
    return -1;
  }
  stm->current = stm->buffer + 1;
  stm->count = static_cast<int16_t>(n - 1);
  return stm->buffer[0];
}

// Bytes taken from the source less those still waiting in the buffer. After a first fill of 4096
// bytes, total 4096 and count 4095 give 1, which is the byte just returned.
int32_t sliceTell(QKStm* stm) { return static_cast<SliceStm*>(stm->priv)->total - stm->count; }

// Only the fill and tell slots are set; the other slots stay null.
const QKStmProcs kSliceProcs = {nullptr, sliceFill, nullptr, nullptr, nullptr, sliceTell};

struct StreamFields {
  ObxObj dict;
  QKStm* source;
  int32_t offset;
  bool needsEncoding;
  int32_t sourceLength;
};

// Raises obxErrExpectedStream for any other type, then copies out the fields that the openers
// need.
StreamFields fieldsOf(ObxObj stream) {
  if (ObxObjGetType(stream) != ObxTypeStream) QKRaise(obxErrExpectedStream);
  auto* c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
  return {c->dict, c->source, c->sourceOffset, c->needsEncoding != 0, c->sourceLength};
}


// Data in an external file, named by the dictionary's F entry.
QKStm* openExternal(ObxObj dict, int32_t mode) {
  QKFileSys* fileSys = nullptr;
  QKPathName path = nullptr;
  gObx->externalPathProc(ObxDictGet(dict, kQKAtomF), &fileSys, &path);
  // A null path means externalPathProc found no file for the F entry.
  if (path == nullptr) QKRaise(fileErrFNF);
  QKFile* file = nullptr;
  QKErrorCode code = QKFileSysOpenFile(fileSys, path, kQKFileRead, &file);
  // The path name is released before the open's result is checked, so it is released on failure
  // too.
  QKFileSysReleasePathName(fileSys, path);
  if (code != 0) QKRaise(code);
  QKStm* volatile base = nullptr;
  QK_TRY
    base = QKFileStmRdOpenOwning(file, 0);
  QK_CATCH
    QKFileClose(file);
    QK_RERAISE();
  QK_END_TRY
  if (mode != 2) return base;
  QKStm* top = nullptr;
  QK_TRY
    top = ObxStreamOpenFileFilters(dict, ObxNewNull(), true, base);
  QK_CATCH
    QKStmClose(base);
    QK_RERAISE();
  QK_END_TRY
  return top;
}

}  // namespace

QKStm* ObxSliceStmOpen(int32_t count, QKStm* source, int32_t position) {
  int32_t size = count > 0 && count < kSliceBuffer ? count : kSliceBuffer;
  auto* r = static_cast<SliceStm*>(QKcalloc(1, sizeof(SliceStm) + size));
  if (r == nullptr && size > kSliceFallback) {
    size = kSliceFallback;
    r = static_cast<SliceStm*>(QKcalloc(1, sizeof(SliceStm) + size));
  }
  if (r == nullptr) QKRaise(genErrNoMemory);
  r->stm.priv = r;
  r->stm.procs = &kSliceProcs;
  r->stm.bufferSize = static_cast<uint16_t>(size);
  r->stm.buffer = r->stm.current = reinterpret_cast<uint8_t*>(r + 1);
  r->source = source;
  r->position = position;
  r->remaining = count;
  return &r->stm;
}

// Kind 0 gives the stored bytes. Any other kind also decrypts data from an encrypted document's
// own file, and kind 2 also decodes. The caller closes the result.
QKStm* ObxStreamOpenStm(ObxObj stream, int32_t mode) {
  StreamFields f = fieldsOf(stream);
  const bool external = (mode & ObxStmExternalData) != 0;
  // Read again after the frames below: a value kept across them is set once.
  const int32_t kind = mode & ~ObxStmExternalData;
  if (ObxDictKnown(f.dict, kQKAtomF)) {
    // Without the document layer nothing finds another file; without the caller's leave
    // nothing reads one, and the decoded data is not the stored bytes.
    if (gObx->externalPathProc == nullptr) QKRaise(fileErrFNF);
    if (external) return openExternal(f.dict, kind);
    // For kinds 0 and 1 without the external flag, a stream with an F entry falls through to its
    // embedded bytes.
    if (kind == 2) QKRaise(fileErrPerm);
  }
  // Data that still needs encoding is sourceLength bytes long. Otherwise the dictionary's Length
  // bounds the read, and -1 (no Length) lets the slice run to the source's end.
  int32_t count = f.needsEncoding ? f.sourceLength : ObxStreamDictLength(f.dict);
  if (f.source == nullptr) return ObxSliceStmOpen(0, nullptr, -1);  // no data: at its end at once
  // The data is always read through a slice: it keeps the shared source's position, and no
  // decoder reads past the stream's own bytes.
  QKStm* volatile base =
      f.offset < 0 && f.sourceLength < 0 && kind != 2 ? f.source : ObxSliceStmOpen(count, f.source, f.offset);
  ObxDoc* doc = ObxObjGetDoc(stream);
  // Needs a nonzero kind, data in the document's own file and a key block. A returned key length
  // of zero leaves base undecrypted.
  if (kind != 0 && f.source == doc->source && doc->keyBlockLength > 0) {
    uint8_t key[kObxObjectKeyRoom];
    QK_TRY
      int32_t n = ObxObjCryptKey(doc, stream, f.source, false, key);
      if (n > 0) base = ObxDecryptStmOpen(base, count, key, n);
    QK_CATCH
      QKWipe(key, sizeof key);
      if (base != f.source) QKStmClose(base);
      QK_RERAISE();
    QK_END_TRY
    QKWipe(key, sizeof key);
  }
  // With no decoding to do, base is the result as it stands.
  if (kind != 2 || f.needsEncoding || !ObxDictKnown(f.dict, kQKAtomFilter)) return base;
  QKStm* top = nullptr;
  QK_TRY
    top = ObxStreamOpenFilters(f.dict, ObxNewNull(), true, base);
    // A null result from ObxStreamOpenFilters is treated as an unknown filter name.
    if (top == nullptr) QKRaise(obxErrBadFilterName);
  QK_CATCH
    if (base != f.source) QKStmClose(base);
    QK_RERAISE();
  QK_END_TRY
  return top;
}

// Reads up to count decoded bytes from the start of the data and returns how many came, which can
// be fewer. The reader is closed on both paths.
int32_t ObxStreamReadBytes(ObxObj stream, void* buffer, int32_t count) {
  QKStm* stm = ObxStreamOpenStm(stream, 2);
  volatile int32_t n = 0;
  QK_TRY
    n = QKStmRead(buffer, 1, count, stm);
  QK_CATCH
    QKStmClose(stm);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(stm);
  return n;
}

void ObxStreamReplaceData(ObxObj stream, QKStm* source, int32_t offset, QKBool sourceNeedsEncoding, ObxObj dict,
                          ObxObj encodeParms, int32_t sourceLength) {
  int32_t dictType = ObxObjGetType(dict);
  // A null dict keeps the current dictionary. Any other non-dictionary raises before anything
  // changes.
  if (dictType != ObxTypeNull && dictType != ObxTypeDict) QKRaise(obxErrExpectedDict);
  ObxEntry* entry;
  auto* c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, &entry));
  // An entry that is already pinned is refused. This call holds its own pin until it either
  // returns or reraises.
  if (entry->flags & kObxEntryPinned) QKRaise(obxErrInvalidObj);
  ObxDoc* doc = ObxObjGetDoc(stream);
  uint32_t number = ObxObjGetNumber(stream);
  bool inIndirect = (stream.b & kIndirectTableBit) != 0;
  ObxEntryPin(entry, doc, inIndirect, number);
  // A whole copy of the contents, which the handler writes back.
  const ObxStreamContents old = *c;
  volatile bool swapped = false;
  QK_TRY
    if (dictType == ObxTypeDict) {
      // The new dictionary is linked before the old one is unlinked. swapped tells the handler
      // that this link has to be undone.
      ObxLinkValue(stream, dict, true);
      swapped = true;
      // The contents are looked up again after each link call rather than reached through the
      // earlier pointer.
      c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
      c->dict = dict;
      ObxUnlinkValue(old.dict);
    }
    c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
    c->source = source;
    c->sourceOffset = offset;
    c->needsEncoding = sourceNeedsEncoding ? 1 : 0;
    c->sourceLength = sourceLength;
    c->encodeParms = encodeParms;
    ObxObjMarkChanged(stream);
  QK_CATCH
    auto* back = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
    if (swapped) {
      ObxUnlinkValue(dict);
      ObxLinkValue(stream, old.dict, false);
    }
    *back = old;
    ObxEntryUnpin(ObxObjEntry(stream), doc, inIndirect, number);
    QK_RERAISE();
  QK_END_TRY
  ObxEntryUnpin(ObxObjEntry(stream), doc, inIndirect, number);
}

// Any other type of Length, or a missing one, gives -1. ObxStreamOpenStm then reads the stored
// data to the source's end.
int32_t ObxStreamDictLength(ObxObj dict) {
  ObxObj v = ObxDictGet(dict, kQKAtomLength);
  int32_t t = ObxObjGetType(v);
  return t == ObxTypeInteger || t == ObxTypeFixed ? ObxIntegerValue(v) : -1;
}
