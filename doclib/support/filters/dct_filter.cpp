#include "doclib/support/filters/dct_filter.h"

#include "doclib/support/filters/filter_stream_private.h"
#include "doclib/support/filters/jpeg_decoder.h"

namespace {

// The largest piece of a row one fill hands out (a stream's count is 16 bits).
constexpr int32_t kMaxPiece = 32767;

void* codecAlloc(void*, size_t size) { return QKmalloc(size); }
void codecRelease(void*, void* block) { QKfree(block); }
const JpegMemory kCodecMemory = {codecAlloc, codecRelease, nullptr};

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
  if (below->count <= 0) {
    int32_t c = QKStmGetByte(below);
    if (c < 0 || QKStmUnget(c, below) < 0) return 0;
  }
  *data = below->current;
  int32_t n = below->count;
  below->current += n;
  below->count = 0;
  return n;
}

int32_t dctFill(QKStm* stm) {
  auto* r = QKFilterRecord<DCTDecoder>(stm);
  if (r->ended) return QKFilterEnd(stm, r->failed);
  if (r->rowAt >= r->rowSize) {
    JpegDecodeResult result = JpegDecoderNextRow(r->codec, &r->row, &r->rowSize);
    r->rowAt = 0;
    if (result != kJpegRow) {
      r->ended = true;
      r->failed = result == kJpegFailed;
      QKFilterEnd(stm, r->failed);
      if (r->failed) QKRaise(obxErrDCTError);
      return -1;
    }
  }
  int32_t n = r->rowSize - r->rowAt < kMaxPiece ? r->rowSize - r->rowAt : kMaxPiece;
  stm->buffer = const_cast<uint8_t*>(r->row) + r->rowAt;
  r->rowAt += n;
  return QKFilterDeliver(stm, n);
}

void dctDecodeClose(QKStm* stm) {
  JpegDecoderFree(QKFilterRecord<DCTDecoder>(stm)->codec);
  QKFilterDefaultClose(stm);
}

const QKStmProcs kDCTDecodeProcs = {nullptr, dctFill, nullptr, dctDecodeClose, nullptr, nullptr};

}  // namespace

QKStm* QKDCTDecodeOpen(QKStm* below, ObxObj) {
  auto* r = QKFilterNew<DCTDecoder>(below, &kDCTDecodeProcs, 0);
  r->codec = JpegDecoderNew(readBelow, below, &kCodecMemory);
  if (r->codec == nullptr) {
    QKfree(r);
    QKRaise(genErrNoMemory);
  }
  return &r->stm;
}
