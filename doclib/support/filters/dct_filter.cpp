/*
 * Exposes the library's JPEG codec as a pair of stream filters. Decoding hands the codec the
 * buffered bytes of the stream below through readBelow, takes back one decoded row at a time, and
 * lets dctFill point the stream's buffer straight into that row in pieces. Encoding gathers bytes
 * in a buffer of about one row, and each dctFlush passes them to the codec, which writes what it
 * makes to the stream below through writeBelow. Both directions allocate through the library's
 * allocator, and both free the codec before the default close frees the record.
 */
#include "doclib/support/filters/dct_filter.h"

#include "doclib/support/filters/filter_stream_private.h"
#include "doclib/support/filters/jpeg_decoder.h"
#include "doclib/support/filters/jpeg_encoder.h"
#include "doclib/support/core/atom_names.h"

namespace {

// The largest piece of a row one fill hands out (a stream's count is 16 bits).
constexpr int32_t kMaxPiece = 32767;

// The codec's allocation hooks ignore their context pointer and call the library allocator and
// free directly.
void* codecAlloc(void*, size_t size) { return QKmalloc(size); }
void codecRelease(void*, void* block) { QKfree(block); }
const JpegMemory kCodecMemory = {codecAlloc, codecRelease, nullptr};

// row and rowSize hold the row the codec last returned, and rowAt holds how much of it has been
// served so far. ended latches the end so that every later fill repeats it, and failed records
// whether bad data caused that end.
struct DCTDecoder {
  QKStm* below;
  QKStm stm;
  JpegDecoder* codec;
  const uint8_t* row;
  int32_t rowSize;
  int32_t rowAt;
  bool ended;
  bool failed;
};

// Hands the codec the buffered bytes of the stream below, all of them.
int32_t readBelow(void* context, const uint8_t** data) {
  QKStm* below = static_cast<QKStm*>(context);
  // An empty buffer is refilled by reading one byte and pushing it back. A failed read or
  // push-back returns 0 to the codec.
  if (below->count <= 0) {
    int32_t c = QKStmGetByte(below);
    if (c < 0 || QKStmUnget(c, below) < 0) return 0;
  }
  *data = below->current;
  int32_t n = below->count;
  // The bytes are marked consumed before the codec reads them, so the pointer stays valid only
  // until the stream below fills again.
  below->current += n;
  below->count = 0;
  return n;
}

int32_t dctFill(QKStm* stm) {
  auto* r = QKFilterRecord<DCTDecoder>(stm);
  // After the end, each later fill returns -1 again and sets the same error flag.
  if (r->ended) return QKFilterEnd(stm, r->failed);
  if (r->rowAt >= r->rowSize) {
    JpegDecodeResult result = JpegDecoderNextRow(r->codec, &r->row, &r->rowSize);
    r->rowAt = 0;
    // Any result other than a row ends the stream. Only kJpegFailed counts as bad data, so any
    // other result ends it cleanly.
    if (result != kJpegRow) {
      r->ended = true;
      r->failed = result == kJpegFailed;
      // The end and error flags are set before the raise, so a caller that catches the raise finds
      // the stream already ended.
      QKFilterEnd(stm, r->failed);
      if (r->failed) QKRaise(obxErrDCTError);
      return -1;
    }
  }
  // A row longer than a stream count allows is served in several fills. For example, a 40000-byte
  // row gives 32767 bytes and then 7233 bytes.
  int32_t n = r->rowSize - r->rowAt < kMaxPiece ? r->rowSize - r->rowAt : kMaxPiece;
  // The decoder record has no buffer of its own. The buffer pointer moves into the codec's row,
  // and no bytes are copied.
  stm->buffer = const_cast<uint8_t*>(r->row) + r->rowAt;
  r->rowAt += n;
  return QKFilterDeliver(stm, n);
}

void dctDecodeClose(QKStm* stm) {
  JpegDecoderFree(QKFilterRecord<DCTDecoder>(stm)->codec);
  QKFilterDefaultClose(stm);
}

const QKStmProcs kDCTDecodeProcs = {nullptr, dctFill, nullptr, dctDecodeClose, nullptr, nullptr};

// --- encoding

struct DCTEncoder {
  QKStm* below;
  QKStm stm;
  JpegEncoder* codec;
  bool overflow;  // the byte in the buffer came after the image's last row
};

// Returns 0 when every byte was written, 1 on an error below, and 2 when the stream below is at
// its end or took fewer bytes than it was given.
int32_t writeBelow(void* context, const uint8_t* data, int32_t count) {
  QKStm* below = static_cast<QKStm*>(context);
  if (below->error) return 1;
  if (below->eof) return 2;
  int32_t n = QKStmWrite(data, 1, count, below);
  if (below->error || n < 0) return 1;
  return n < count ? 2 : 0;
}

int32_t dctFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<DCTEncoder>(stm);
  if (stm->error) return QKFilterFail(stm);
  int32_t held = QKFilterHeld(stm);
  // Held bytes are refused once the image is complete. An empty buffer is still allowed through.
  if (held > 0 && (r->overflow || JpegEncoderComplete(r->codec))) return QKFilterFail(stm);
  int32_t taken = JpegEncoderWrite(r->codec, stm->buffer, held);
  if (taken < 0) {
    // The byte is taken all the same; the next write fails.
    stm->error = 1;
    return QKFilterRestart(stm, 0, byte);
  }
  // A partial take fails the stream outright. The untaken bytes are not kept.
  if (taken < held) return QKFilterFail(stm);
  // Once the image is complete the byte stays in the buffer: a real one fails the next flush,
  // while the one that closing passes is taken back.
  r->overflow = JpegEncoderComplete(r->codec);
  return QKFilterRestart(stm, 0, byte);
}

void dctEncodeClose(QKStm* stm) {
  JpegEncoderFree(QKFilterRecord<DCTEncoder>(stm)->codec);
  QKFilterDefaultClose(stm);
}

// The encoder has no finish procedure, so the image ends only when the codec has taken its last
// row.
const QKStmProcs kDCTEncodeProcs = {dctFlush, nullptr, nullptr, dctEncodeClose, nullptr, nullptr};

// The sampling factors of an array; the count given, so that more than 4 can be refused.
int32_t samplesParam(ObxObj params, QKAtom key, int32_t* factors) {
  ObxObj a = ObxDictGet(params, key);
  if (ObxObjGetType(a) != ObxTypeArray) return 0;
  int32_t n = ObxArrayLength(a);
  // Only the first four factors are stored, but the full length is returned to the caller.
  for (int32_t i = 0; i < n && i < 4; i++) factors[i] = ObxIntegerValue(ObxArrayGet(a, i));
  return n;
}

JpegEncodeSettings readSettings(ObxObj params) {
  JpegEncodeSettings s = JpegEncodeDefaults(QKFilterIntParam(params, kQKAtomColumns, 0),
                                            QKFilterIntParam(params, kQKAtomRows, 0),
                                            QKFilterIntParam(params, kQKAtomColors, 0));
  // Parameters that are not a dictionary give only the defaults built from Columns, Rows and
  // Colors. Each of those is 0 when absent.
  if (ObxObjGetType(params) != ObxTypeDict) return s;
  ObxObj q = ObxDictGet(params, kQKAtomQFactor);
  if (ObxObjGetType(q) == ObxTypeInteger) {
    int32_t whole = ObxIntegerValue(q);
    // An integer QFactor is clamped to 0..2 and turned into 16.16 fixed point. For example, 1
    // gives 65536, 5 gives 131072 and -3 gives 0. A fixed value is used unclamped.
    s.quality = whole > 2 ? 2 << 16 : whole < 0 ? 0 : whole << 16;
  } else if (ObxObjGetType(q) == ObxTypeFixed) {
    s.quality = ObxFixedValue(q);
  }
  s.sampleCounts[0] = samplesParam(params, kQKAtomHSamples, s.h);
  s.sampleCounts[1] = samplesParam(params, kQKAtomVSamples, s.v);
  s.colourTransform = QKFilterIntParam(params, kQKAtomColorTransform, s.colourTransform);
  return s;
}

}  // namespace

QKStm* QKDCTDecodeOpen(QKStm* below, ObxObj) {
  auto* r = QKFilterNew<DCTDecoder>(below, &kDCTDecodeProcs, 0);
  r->codec = JpegDecoderNew(readBelow, below, &kCodecMemory);
  // No stream exists yet, so the record is freed directly before the raise.
  if (r->codec == nullptr) {
    QKfree(r);
    QKRaise(genErrNoMemory);
  }
  return &r->stm;
}

QKStm* QKDCTEncodeOpen(QKStm* below, ObxObj params) {
  JpegEncodeSettings settings = readSettings(params);
  // The product is taken in 64 bits so that a large width times the component count cannot
  // overflow.
  int64_t rowBytes = static_cast<int64_t>(settings.width) * settings.components;
  // For example, 1000 columns of 3 colours give a 3000-byte buffer, 20000 columns of 3 give 32767,
  // and 0 gives 1.
  int32_t bufferSize = rowBytes > kMaxPiece ? kMaxPiece : rowBytes < 1 ? 1 : static_cast<int32_t>(rowBytes);
  auto* r = QKFilterNew<DCTEncoder>(below, &kDCTEncodeProcs, bufferSize);
  char text[sizeof(JpegFailure::text)];
  r->codec = JpegEncoderNew(&settings, writeBelow, below, &kCodecMemory, text);
  // A null codec means the settings were refused. The record is freed and the DCT error is raised.
  if (r->codec == nullptr) {
    QKfree(r);
    QKRaise(obxErrDCTError);
  }
  return &r->stm;
}
