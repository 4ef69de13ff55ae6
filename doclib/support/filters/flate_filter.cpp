/*
 * Wraps zlib's inflate and deflate as stream filters, with a predictor stage between zlib and the
 * buffer. On decoding, flateFill calls inflateSome, which feeds zlib directly from the buffer of
 * the stream below into the record's 4096-byte buffer. The predictor then runs over the result
 * before the bytes are delivered. On encoding, bytes gather in that buffer, and each flush runs
 * the predictor and deflates the held bytes through out to the stream below. finish does the same
 * with Z_FINISH. openRecord and start build the record, and active records whether zlib's state
 * still needs ending.
 */
#include "doclib/support/filters/flate_filter.h"

#include <zlib.h>

#include "doclib/support/filters/filter_stream_private.h"
#include "doclib/support/filters/predictor_private.h"
#include "doclib/support/core/atom_names.h"

namespace {

constexpr int32_t kFlateBuffer = 4096;
constexpr int32_t kDeflateOut = 1024;

// finished is set when inflate reaches its end mark, and predictorFailed latches a predictor
// failure. active is nonzero while zlib's state is initialised and not yet ended. out stages
// deflate's output before it is written below.
struct FlateRecord {
  QKStm* below;
  int16_t finished;
  int16_t predictorFailed;
  QKStm stm;
  z_stream z;
  QKPredictor* predictor;
  int16_t active;
  uint8_t held;  // decoding: a byte the stream below handed over outside its buffer
  uint8_t out[kDeflateOut];
};

// zlib allocates through the library; a failure comes back to zlib as Z_MEM_ERROR, since a
// raise must not jump through zlib's own frames.
voidpf zAlloc(voidpf, uInt items, uInt size) { return QKcalloc(items, size); }
void zFree(voidpf, voidpf block) { QKfree(block); }

// The hooks must be set before inflateInit or deflateInit2, since zlib reads them when it
// initialises.
void prepare(FlateRecord* r) {
  r->z.zalloc = zAlloc;
  r->z.zfree = zFree;
  r->z.opaque = r;
}

int32_t effortOf(ObxObj params) {
  // Absent Effort, or parameters that are not a dictionary, give -1, which zlib takes as its
  // default level.
  if (ObxObjGetType(params) != ObxTypeDict) return -1;
  ObxObj v = ObxDictGet(params, kQKAtomEffort);
  return ObxObjGetType(v) == ObxTypeNull ? -1 : ObxIntegerValue(v);
}

// One inflate run into the buffer; the bytes produced.
int32_t inflateSome(FlateRecord* r) {
  QKStm* below = r->below;
  r->z.next_out = r->stm.buffer;
  r->z.avail_out = kFlateBuffer;
  // The loop runs until the 4096-byte buffer is full, or until the input ends, zlib ends, or an
  // error breaks out.
  while (r->z.avail_out > 0) {
    bool usingHeld = false;
    if (below->count > 0) {
      r->z.next_in = below->current;
      r->z.avail_in = static_cast<uInt>(below->count);
    } else {
      // fill is called only on a stream below that is neither failed nor ended. It returns the
      // first byte and steps past it.
      int32_t c = below->error || below->eof ? -1 : below->procs->fill(below);
      if (c < 0) {
        r->stm.error = 1;  // the data ended before its end mark
        break;
      }
      // When the byte just returned still sits before current in the buffer below, stepping back
      // lets zlib take it together with the rest of that buffer.
      if (below->current > below->buffer && below->current[-1] == c) {
        below->current--;
        below->count++;
        r->z.next_in = below->current;
        r->z.avail_in = static_cast<uInt>(below->count);
      } else {
        // Otherwise the byte lives outside the buffer below, so it is copied into the record and
        // offered to zlib alone.
        r->held = static_cast<uint8_t>(c);
        r->z.next_in = &r->held;
        r->z.avail_in = 1;
        usingHeld = true;
      }
    }
    uInt offered = r->z.avail_in;
    int rc = inflate(&r->z, Z_NO_FLUSH);
    if (usingHeld) {
      // A held byte that zlib did not take is pushed back into the stream below, so it is not
      // lost.
      if (r->z.avail_in == 1) QKStmUnget(r->held, below);
    } else {
      int32_t used = static_cast<int32_t>(offered - r->z.avail_in);
      below->current += used;
      below->count = static_cast<int16_t>(below->count - used);
    }
    // Clearing avail_in keeps zlib from holding a pointer into a buffer that the next fill may
    // reuse.
    r->z.avail_in = 0;
    // Any return other than Z_OK or Z_STREAM_END, including Z_BUF_ERROR, is treated as an error.
    if (rc != Z_OK) {
      if (rc == Z_STREAM_END) r->finished = 1;
      else r->stm.error = 1;
      if (inflateEnd(&r->z) != Z_OK) r->stm.error = 1;
      // Clearing active keeps the close procedure from ending zlib a second time.
      r->active = 0;
      break;
    }
  }
  // The result is the number of bytes written into the buffer. It falls short of 4096 only when
  // the loop broke early.
  return kFlateBuffer - static_cast<int32_t>(r->z.avail_out);
}

int32_t flateFill(QKStm* stm) {
  auto* r = QKFilterRecord<FlateRecord>(stm);
  for (;;) {
    // Errors are checked before the finished mark, so data that ended after an error still reports
    // the error.
    if (stm->error || r->predictorFailed) return QKFilterEnd(stm, true);
    if (r->finished) return QKFilterEnd(stm, false);
    int32_t n = inflateSome(r);
    uint8_t* data = stm->buffer;
    // The predictor may shrink n, for example when the buffer holds only PNG tag bytes. After a
    // predictor failure, the bytes of this round are still delivered, and the next fill ends with
    // the error flag.
    if (!QKPredictorRun(&data, &n, r->predictor)) r->predictorFailed = 1;
    if (n > 0) return QKFilterDeliver(stm, n);
    // A buffer of nothing but PNG tags produced no byte yet: go on.
  }
}

void flateDecodeClose(QKStm* stm) {
  auto* r = QKFilterRecord<FlateRecord>(stm);
  // zlib is ended here only if inflateSome has not already ended it.
  if (r->active) inflateEnd(&r->z);
  QKPredictorFree(r->predictor);
  QKFilterDefaultClose(stm);
}

// Compresses the held bytes into the stream below; false on failure.
bool deflateHeld(FlateRecord* r, int flush) {
  uint8_t* data = r->stm.buffer;
  int32_t n = QKFilterHeld(&r->stm);
  // The predictor may point data at another buffer and change n, so zlib is fed from whatever it
  // returns.
  if (!QKPredictorRun(&data, &n, r->predictor)) return false;
  r->z.next_in = data;
  r->z.avail_in = static_cast<uInt>(n);
  for (;;) {
    r->z.next_out = r->out;
    r->z.avail_out = kDeflateOut;
    int rc = deflate(&r->z, flush);
    // Z_BUF_ERROR only means no progress was possible this round, so it is not treated as a
    // failure.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
    int32_t produced = kDeflateOut - static_cast<int32_t>(r->z.avail_out);
    if (produced > 0 && QKStmWrite(r->out, 1, produced, r->below) != produced) return false;
    // With Z_FINISH the loop runs until the stream end. Otherwise it stops once every input byte
    // is taken and the output has room left. For example, 3000 bytes that compress to 1500 fill
    // out with 1024 on the first round, which leaves avail_out at 0 and forces a second round.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (r->z.avail_in == 0 && r->z.avail_out > 0)) return true;
  }
}

int32_t flateFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<FlateRecord>(stm);
  // A flush fails after finish, after an error, while zlib is inactive, or after a predictor or
  // deflate failure.
  if (stm->eof || stm->error || !r->active || r->predictorFailed || !deflateHeld(r, Z_NO_FLUSH))
    return QKFilterFail(stm);
  return QKFilterRestart(stm, 0, byte);
}

int32_t flateFinish(QKStm* stm) {
  auto* r = QKFilterRecord<FlateRecord>(stm);
  // A second finish returns -1 without touching zlib.
  if (stm->eof) return -1;
  bool ok = !stm->error && r->active && !r->predictorFailed && deflateHeld(r, Z_FINISH);
  // deflateEnd runs even after a failed finish, so close never ends zlib again.
  if (r->active) deflateEnd(&r->z);
  r->active = 0;
  // An error already set on the stream below also fails the finish.
  return QKFilterFinished(stm, !ok || r->below->error);
}

void flateEncodeClose(QKStm* stm) {
  auto* r = QKFilterRecord<FlateRecord>(stm);
  if (r->active) deflateEnd(&r->z);
  QKPredictorFree(r->predictor);
  QKFilterDefaultClose(stm);
}

const QKStmProcs kFlateDecodeProcs = {nullptr, flateFill, nullptr, flateDecodeClose, nullptr, nullptr};
const QKStmProcs kFlateEncodeProcs = {flateFlush, nullptr, flateFinish, flateEncodeClose, nullptr, nullptr};

// The predictor, or the failure mark when the parameters ask for one that cannot be made.
FlateRecord* openRecord(QKStm* below, ObxObj params, const QKStmProcs* procs, bool decode) {
  // Support is judged from the parameters before the predictor is made, so an unsupported
  // predictor makes the first fill or flush fail.
  bool unsupported = QKPredictorUnsupported(params);
  QKPredictor* predictor = QKPredictorNew(params, decode, kFlateBuffer);
  FlateRecord* r;
  // If allocating the record raises, the predictor made just before it is freed and the raise is
  // passed on.
  QK_TRY
    r = QKFilterNew<FlateRecord>(below, procs, kFlateBuffer);
  QK_CATCH
    QKPredictorFree(predictor);
    QK_RERAISE();
  QK_END_TRY
  r->predictor = predictor;
  r->predictorFailed = unsupported;
  prepare(r);
  return r;
}

// zlib's answer to its start. Refused memory is the library's out of memory, raised once zlib
// has returned; any other refusal leaves a stream that reports the error on first use.
void start(FlateRecord* r, int rc) {
  if (rc == Z_MEM_ERROR) {
    QKPredictorFree(r->predictor);
    QKfree(r);
    QKRaise(genErrNoMemory);
  }
  // Any other refusal marks the stream as both ended and failed.
  if (rc == Z_OK) r->active = 1;
  else r->stm.eof = r->stm.error = 1;
}

}  // namespace

void QKFlateEffortSettings(int32_t effort, int32_t* outLevel, int32_t* outWindowBits, int32_t* outMemLevel) {
  // For example, an effort of -1 uses table entry 0, giving 12 and 5, and an effort of 9 uses
  // entry 10, giving 15 and 8. The level is always the clamped effort itself.
  if (effort < -1) effort = -1;
  if (effort > 9) effort = 9;
  // Per effort from -1 to 9.
  static const struct {
    int8_t windowBits;
    int8_t memLevel;
  } kSettings[11] = {{12, 5}, {10, 3}, {10, 3}, {10, 3}, {10, 3}, {10, 3},
                     {11, 4}, {12, 5}, {13, 6}, {14, 7}, {15, 8}};
  *outLevel = effort;
  *outWindowBits = kSettings[effort + 1].windowBits;
  *outMemLevel = kSettings[effort + 1].memLevel;
}

QKStm* QKFlateDecodeOpen(QKStm* below, ObxObj params) {
  FlateRecord* r = openRecord(below, params, &kFlateDecodeProcs, true);
  start(r, inflateInit(&r->z));
  return &r->stm;
}

QKStm* QKFlateEncodeOpen(QKStm* below, ObxObj params) {
  // Effort is read before the record exists, so a non-integer Effort raises before anything needs
  // freeing.
  int32_t effort = effortOf(params);
  FlateRecord* r = openRecord(below, params, &kFlateEncodeProcs, false);
  int32_t level, windowBits, memLevel;
  QKFlateEffortSettings(effort, &level, &windowBits, &memLevel);
  start(r, deflateInit2(&r->z, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY));
  return &r->stm;
}
