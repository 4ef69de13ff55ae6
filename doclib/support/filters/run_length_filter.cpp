/*
 * Codes the run-length format in both directions. The decoder reads a length byte, then either a
 * literal or one byte to repeat, filling a 256-byte buffer with whole runs until the end-of-data
 * byte 128. The encoder passes each full buffer through rlEncode, which keeps a pending run of
 * equal bytes and a literal of up to 128 bytes. rlFinish writes whatever is pending, then the byte
 * 128.
 */
#include "doclib/support/filters/run_length_filter.h"

#include "doclib/support/filters/filter_stream_private.h"

namespace {

constexpr int32_t kRLBuffer = 256;
constexpr int32_t kMaxRun = 128;
constexpr int32_t kEndOfData = 128;

struct RLDecoder {
  QKStm* below;
  QKStm stm;
  bool ended;
  bool failed;
};

struct RLEncoder {
  QKStm* below;
  QKStm stm;
  // 0 means no records; otherwise this is the number of input bytes per record, and recordLeft
  // counts down to the next boundary.
  int32_t recordLength;
  int32_t recordLeft;
  int32_t literalLength;
  int32_t runByte;
  int32_t runLength;  // equal bytes pending after the literal
  uint8_t literal[kMaxRun];
};

int32_t rlFill(QKStm* stm) {
  auto* r = QKFilterRecord<RLDecoder>(stm);
  if (r->ended) return QKFilterEnd(stm, r->failed);
  int32_t n = 0;
  while (n < kRLBuffer) {
    int32_t length = QKStmGetByte(r->below);
    // An end below without the byte 128 is an error only if the stream below reports one.
    if (length < 0 || length == kEndOfData) {
      r->ended = true;
      r->failed = length < 0 && r->below->error;
      break;
    }
    // Lengths 0 to 127 give a literal of length + 1 bytes, and 129 to 255 a repeat of 257 -
    // length. For example, 254 repeats the next byte 3 times.
    int32_t run = length < 128 ? length + 1 : 257 - length;
    if (n + run > kRLBuffer) {
      // The run goes whole into the next buffer.
      if (QKStmUnget(length, r->below) < 0) r->ended = r->failed = true;
      break;
    }
    if (length < 128) {
      // A short literal delivers the bytes that came, then ends with the error flag.
      int32_t got = QKStmRead(stm->buffer + n, 1, run, r->below);
      n += got;
      if (got < run) r->ended = r->failed = true;
    } else {
      int32_t byte = QKStmGetByte(r->below);
      if (byte < 0) {
        r->ended = r->failed = true;
        break;
      }
      for (int32_t i = 0; i < run; i++) stm->buffer[n++] = static_cast<uint8_t>(byte);
    }
    if (r->ended) break;
  }
  if (n == 0) return QKFilterEnd(stm, r->failed);
  return QKFilterDeliver(stm, n);
}

void writeLiteral(RLEncoder* r) {
  if (r->literalLength == 0) return;
  // The length byte is the count minus one.
  QKStmPutByte(r->literalLength - 1, r->below);
  QKStmWrite(r->literal, 1, r->literalLength, r->below);
  r->literalLength = 0;
}

void addLiteral(RLEncoder* r, int32_t byte) {
  if (r->literalLength == kMaxRun) writeLiteral(r);
  r->literal[r->literalLength++] = static_cast<uint8_t>(byte);
}

// Ends the pending run: two or more equal bytes become a repeat run, a single one joins the literal.
void endRun(RLEncoder* r) {
  // A run of n bytes is written as 257 - n and the byte, so a run of 128 writes 129. Any pending
  // literal goes first to keep the bytes in order.
  if (r->runLength >= 2) {
    writeLiteral(r);
    QKStmPutByte(257 - r->runLength, r->below);
    QKStmPutByte(r->runByte, r->below);
  } else if (r->runLength == 1) {
    addLiteral(r, r->runByte);
  }
  r->runLength = 0;
}

void writePending(RLEncoder* r) {
  endRun(r);
  writeLiteral(r);
}

void rlEncode(QKStm* stm) {
  auto* r = QKFilterRecord<RLEncoder>(stm);
  int32_t held = QKFilterHeld(stm);
  for (int32_t i = 0; i < held; i++) {
    int32_t b = stm->buffer[i];
    if (r->runLength > 0 && b == r->runByte) {
      // Writes the run once it reaches 128, the most one repeat can hold.
      if (++r->runLength == kMaxRun) endRun(r);
    } else {
      endRun(r);
      r->runByte = b;
      r->runLength = 1;
    }
    // At each record boundary everything pending is written, so no run or literal crosses it.
    if (r->recordLength > 0 && --r->recordLeft == 0) {
      writePending(r);
      r->recordLeft = r->recordLength;
    }
  }
}

int32_t rlFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<RLEncoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  rlEncode(stm);
  if (r->below->error) return QKFilterFail(stm);
  return QKFilterRestart(stm, 0, byte);
}

int32_t rlFinish(QKStm* stm) {
  auto* r = QKFilterRecord<RLEncoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  rlEncode(stm);
  // Writes the pending run and literal before the end-of-data byte.
  writePending(r);
  QKStmPutByte(kEndOfData, r->below);
  return QKFilterFinished(stm, r->below->error);
}

const QKStmProcs kRLDecodeProcs = {nullptr, rlFill, nullptr, nullptr, nullptr, nullptr};
const QKStmProcs kRLEncodeProcs = {rlFlush, nullptr, rlFinish, nullptr, nullptr, nullptr};

}  // namespace

QKStm* QKRLDecodeOpen(QKStm* below) { return &QKFilterNew<RLDecoder>(below, &kRLDecodeProcs, kRLBuffer)->stm; }

QKStm* QKRLEncodeOpen(QKStm* below, ObxObj params) {
  int32_t type = ObxObjGetType(params);
  // Any parameter other than null or an integer gives no stream. A zero or negative record length
  // means no records.
  if (type != ObxTypeNull && type != ObxTypeInteger) return nullptr;
  int32_t recordLength = type == ObxTypeInteger ? ObxIntegerValue(params) : 0;
  auto* r = QKFilterNew<RLEncoder>(below, &kRLEncodeProcs, kRLBuffer);
  r->recordLength = recordLength > 0 ? recordLength : 0;
  r->recordLeft = r->recordLength;
  return &r->stm;
}
