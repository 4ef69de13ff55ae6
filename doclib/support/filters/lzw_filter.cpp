/*
 * Runs LZW coding as a stacked stream filter. Decoding reads MSB-first codes of 9 to 12 bits from
 * the stream below and spells their strings into the filter buffer. Encoding turns each full
 * buffer into codes written below. Both directions keep a string table in an LZWRecord that each
 * Clear code resets, and both call widen at matching points so that they agree on every code's
 * width. A predictor, when one is asked for, runs on each decoded buffer after LZW and on each
 * held buffer before encoding.
 */
#include "doclib/support/filters/lzw_filter.h"

#include <string.h>

#include "doclib/support/filters/filter_stream_private.h"
#include "doclib/support/filters/predictor_private.h"
#include "doclib/support/core/atom_names.h"

namespace {

// Bytes in the filter buffer in both directions; the same size is given to the predictor to bound
// one encoding run.
constexpr int32_t kLZWBuffer = 2048;
constexpr int32_t kClear = 256;
constexpr int32_t kEndCode = 257;
constexpr int32_t kFirstFree = 258;
// One slot per code from 0 to 4096. Entries are made only below index 4096, so a pending area of
// this size holds the longest string.
constexpr int32_t kTableSize = 4097;
// An open-addressed hash from a (prefix, byte) pair to an entry number. A slot holding 0 is empty,
// and no real entry has that number because entries start at 258.
constexpr int32_t kHashSize = 8191;
constexpr int32_t kMaxWidth = 12;

// A table entry is the code of its string without the last byte, plus that byte. Codes below 258
// stand for single bytes and have no entry.
struct Code {
  uint16_t prefix;
  uint16_t byte;
};

struct LZWRecord {
  QKStm* below;
  QKStm stm;
  int32_t earlyChange;
  QKPredictor* predictor;
  bool predictorFailed;
  int32_t width;
  int32_t next;
  int32_t previous;  // -1 right after a Clear
  uint32_t bits;
  int32_t bitCount;
  bool ended;
  bool failed;
  Code* codes;
  uint16_t* hash;  // encoding
  bool sharedTables;
  int32_t pendingStart;  // decoding: the rest of a string that did not fit the buffer
  // Filled backwards from its end by spell; it is empty when pendingStart equals kTableSize.
  uint8_t pending[kTableSize];
};

struct SharedTables {
  Code* codes;
  uint16_t* hash;
  bool taken;
};
// Lent to one stream at a time through taken, and kept allocated between streams until
// QKLZWFreeTables.
SharedTables gShared;

// Returns to 9-bit codes with no entries. The hash is cleared because old slots would point at
// entries about to be overwritten; decoders have no hash.
void resetTable(LZWRecord* r) {
  r->width = 9;
  r->next = kFirstFree;
  r->previous = -1;
  if (r->hash) memset(r->hash, 0, sizeof(uint16_t) * kHashSize);
}

// Widens the code when the number reaches 2 to the width minus EarlyChange: the encoder passes
// each entry it adds; the decoder, one entry behind it, the number after the entry it adds.
void widen(LZWRecord* r, int32_t number) {
  if (number == (1 << r->width) - r->earlyChange && r->width < kMaxWidth) r->width++;
}

// --- decoding

int32_t readCode(LZWRecord* r) {
  // At most width + 7 bits are held, which fits the 32-bit accumulator. If the stream ends in the
  // middle of a code the result is -1.
  while (r->bitCount < r->width) {
    int32_t c = QKStmGetByte(r->below);
    if (c < 0) return -1;
    r->bits = r->bits << 8 | static_cast<uint32_t>(c);
    r->bitCount += 8;
  }
  r->bitCount -= r->width;
  return static_cast<int32_t>((r->bits >> r->bitCount) & ((1u << r->width) - 1));
}

// Spells the code's string at the end of the pending area; returns its first byte.
int32_t spell(LZWRecord* r, int32_t code) {
  // Follows the prefixes from the last byte back to the first, writing the string backwards so
  // that it ends at kTableSize. For example, entry 300 = (258,'c') with 258 = ('a','b') puts "abc"
  // at pending[4094..4096].
  int32_t at = kTableSize;
  while (code >= kFirstFree) {
    r->pending[--at] = static_cast<uint8_t>(r->codes[code].byte);
    code = r->codes[code].prefix;
  }
  r->pending[--at] = static_cast<uint8_t>(code);
  r->pendingStart = at;
  return code;
}

int32_t firstByte(const LZWRecord* r, int32_t code) {
  while (code >= kFirstFree) code = r->codes[code].prefix;
  return code;
}

// Decodes into the buffer; the count.
int32_t decodeSome(LZWRecord* r, int32_t room) {
  uint8_t* out = r->stm.buffer;
  int32_t n = 0;
  while (n < room) {
    // The previous string's bytes go out first. A new code is spelled only once the pending area
    // is empty, because spell overwrites it.
    if (r->pendingStart < kTableSize) {
      int32_t k = kTableSize - r->pendingStart;
      if (k > room - n) k = room - n;
      memcpy(out + n, r->pending + r->pendingStart, k);
      r->pendingStart += k;
      n += k;
      continue;
    }
    if (r->ended) break;
    int32_t code = readCode(r);
    if (code < 0) {
      r->ended = r->failed = true;  // no end code
      break;
    }
    if (code == kClear) {
      resetTable(r);
      continue;
    }
    if (code == kEndCode) {
      r->ended = true;
      break;
    }
    // A code may name at most next, the entry about to be made. Right after a Clear there is no
    // previous string, so next is out of reach as well.
    if (code > r->next || (code == r->next && r->previous < 0)) {
      r->ended = r->failed = true;
      break;
    }
    // Makes the entry the encoder added one code earlier: the previous string plus this string's
    // first byte. When code equals next, that first byte is the previous string's own first byte.
    if (r->previous >= 0 && r->next < kTableSize - 1) {
      int32_t first = code < r->next ? firstByte(r, code) : firstByte(r, r->previous);
      r->codes[r->next].prefix = static_cast<uint16_t>(r->previous);
      r->codes[r->next].byte = static_cast<uint16_t>(first);
      r->next++;
      widen(r, r->next);
    }
    spell(r, code);
    r->previous = code;
  }
  return n;
}

int32_t lzwFill(QKStm* stm) {
  auto* r = QKFilterRecord<LZWRecord>(stm);
  if (r->predictorFailed) return QKFilterEnd(stm, true);
  for (;;) {
    int32_t room = stm->bufferSize;
    int32_t n = decodeSome(r, room);
    if (n == 0) return QKFilterEnd(stm, r->failed);
    uint8_t* data = stm->buffer;
    // PNG decoding drops each row's tag byte, so n can shrink to 0; the loop then decodes more
    // rather than deliver an empty buffer. After a bad tag, the good bytes are still delivered and
    // the next fill ends with the error.
    if (!QKPredictorRun(&data, &n, r->predictor)) {
      r->predictorFailed = true;
      r->ended = r->failed = true;
    }
    if (n > 0) return QKFilterDeliver(stm, n);
  }
}

// --- encoding

void putCode(LZWRecord* r, int32_t code) {
  // Leftover bits, fewer than 8, stay in bits for the next code or for the final pad.
  r->bits = r->bits << r->width | static_cast<uint32_t>(code);
  r->bitCount += r->width;
  while (r->bitCount >= 8) {
    r->bitCount -= 8;
    QKStmPutByte(static_cast<int32_t>(r->bits >> r->bitCount) & 0xFF, r->below);
  }
}

void encodeBytes(LZWRecord* r, const uint8_t* data, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    int32_t b = data[i];
    int32_t p = r->previous;
    if (p < 0) {
      r->previous = b;
      continue;
    }
    // Hashes into 0..8190 and probes in steps of prefix + 1. For example, p 65 and b 66 give slot
    // 66*32 + 65 + 1 = 2178.
    int32_t slot = (b << 5) + p + 1;
    while (slot >= kHashSize) slot -= kHashSize;
    bool found = false;
    while (r->hash[slot] != 0) {
      const Code& c = r->codes[r->hash[slot]];
      if (c.prefix == p && c.byte == b) {
        found = true;
        break;
      }
      slot += p + 1;
      while (slot >= kHashSize) slot -= kHashSize;
    }
    if (found) {
      r->previous = r->hash[slot];
      continue;
    }
    // Writes the longest known string. Near a full table, a Clear goes out at the current width
    // before resetTable drops the width to 9; otherwise the string plus b becomes entry next.
    putCode(r, p);
    if (r->next > 4092) {
      putCode(r, kClear);
      resetTable(r);
    } else {
      r->hash[slot] = static_cast<uint16_t>(r->next);
      r->codes[r->next].prefix = static_cast<uint16_t>(p);
      r->codes[r->next].byte = static_cast<uint16_t>(b);
      widen(r, r->next);
      r->next++;
    }
    r->previous = b;
  }
}

// PNG encoding moves the bytes into the predictor's own area and adds tag bytes. Returns false on
// a predictor refusal or a write error below.
bool encodeHeld(LZWRecord* r) {
  uint8_t* data = r->stm.buffer;
  int32_t n = QKFilterHeld(&r->stm);
  if (!QKPredictorRun(&data, &n, r->predictor)) return false;
  encodeBytes(r, data, n);
  return !r->below->error;
}

// Called with the byte that did not fit: codes the full buffer, then restarts it holding only that
// byte.
int32_t lzwFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<LZWRecord>(stm);
  if (stm->eof || stm->error || r->predictorFailed || !encodeHeld(r)) return QKFilterFail(stm);
  return QKFilterRestart(stm, 0, byte);
}

int32_t lzwFinish(QKStm* stm) {
  auto* r = QKFilterRecord<LZWRecord>(stm);
  if (stm->eof || stm->error || r->predictorFailed || !encodeHeld(r)) return QKFilterFail(stm);
  // The string still being extended has not been written yet. With no input at all, only the end
  // code follows the opening Clear.
  if (r->previous >= 0) {
    putCode(r, r->previous);
    widen(r, r->next);  // the entry a decoder adds after the last code
  }
  putCode(r, kEndCode);
  if (r->bitCount > 0) QKStmPutByte(static_cast<int32_t>(r->bits << (8 - r->bitCount)) & 0xFF, r->below);
  r->bitCount = 0;
  return QKFilterFinished(stm, r->below->error);
}

void lzwClose(QKStm* stm) {
  auto* r = QKFilterRecord<LZWRecord>(stm);
  if (r->sharedTables) {
    gShared.taken = false;
  } else {
    QKfree(r->codes);
    QKfree(r->hash);
  }
  QKPredictorFree(r->predictor);
  QKFilterDefaultClose(stm);
}

const QKStmProcs kLZWDecodeProcs = {nullptr, lzwFill, nullptr, lzwClose, nullptr, nullptr};
const QKStmProcs kLZWEncodeProcs = {lzwFlush, nullptr, lzwFinish, lzwClose, nullptr, nullptr};

// The shared tables when free (made on first need), else tables of the stream's own.
void takeTables(LZWRecord* r, bool encode) {
  // Shared tables are not cleared on taking: resetTable clears the hash, and entries are read only
  // after they have been written since the last reset.
  if (!gShared.taken) {
    if (gShared.codes == nullptr) gShared.codes = static_cast<Code*>(QKcalloc(kTableSize, sizeof(Code)));
    if (encode && gShared.hash == nullptr) gShared.hash = static_cast<uint16_t*>(QKcalloc(kHashSize, sizeof(uint16_t)));
    if (gShared.codes && (!encode || gShared.hash)) {
      gShared.taken = true;
      r->sharedTables = true;
      r->codes = gShared.codes;
      r->hash = encode ? gShared.hash : nullptr;
      return;
    }
  }
  // If either allocation fails, neither table is kept and the call raises; newRecord then frees
  // the record and the predictor.
  r->codes = static_cast<Code*>(QKcalloc(kTableSize, sizeof(Code)));
  if (encode) r->hash = static_cast<uint16_t*>(QKcalloc(kHashSize, sizeof(uint16_t)));
  if (r->codes == nullptr || (encode && r->hash == nullptr)) {
    QKfree(r->codes);
    QKfree(r->hash);
    r->codes = nullptr;
    r->hash = nullptr;
    QKRaise(genErrNoMemory);
  }
}

// The record with its tables, taking the predictor; on failure the predictor is freed.
LZWRecord* newRecord(QKStm* below, bool encode, QKPredictor* predictor) {
  LZWRecord* volatile r = nullptr;
  QK_TRY
    r = QKFilterNew<LZWRecord>(below, encode ? &kLZWEncodeProcs : &kLZWDecodeProcs, kLZWBuffer);
    takeTables(r, encode);
  QK_CATCH
    QKPredictorFree(predictor);
    QKfree(r);
    QK_RERAISE();
  QK_END_TRY
  r->predictor = predictor;
  return r;
}

QKStm* lzwOpen(QKStm* below, ObxObj params, bool encode) {
  // EarlyChange defaults to 1, and any nonzero value counts as 1.
  int32_t earlyChange = 1;
  if (ObxObjGetType(params) == ObxTypeDict) {
    ObxObj v = ObxDictGet(params, kQKAtomEarlyChange);
    if (ObxObjGetType(v) != ObxTypeNull) earlyChange = ObxIntegerValue(v) == 0 ? 0 : 1;
  }
  // An unsupported predictor still opens the stream. QKPredictorNew then gives null, and
  // predictorFailed makes the first fill or flush fail.
  bool unsupported = QKPredictorUnsupported(params);
  LZWRecord* r = newRecord(below, encode, QKPredictorNew(params, !encode, kLZWBuffer));
  r->earlyChange = earlyChange;
  r->predictorFailed = unsupported;
  r->pendingStart = kTableSize;
  // The reset comes first so that the opening Clear goes out at 9 bits.
  resetTable(r);
  if (encode) putCode(r, kClear);
  return &r->stm;
}

}  // namespace

QKStm* QKLZWDecodeOpen(QKStm* below, ObxObj params) { return lzwOpen(below, params, false); }
QKStm* QKLZWEncodeOpen(QKStm* below, ObxObj params) { return lzwOpen(below, params, true); }

void QKLZWFreeTables(void) {
  QKfree(gShared.codes);
  QKfree(gShared.hash);
  gShared = SharedTables{};
}
