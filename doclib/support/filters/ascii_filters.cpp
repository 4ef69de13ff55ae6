/*
 * Hex and base-85 text filters that wrap a stream below. Each decoder's fill proc reads characters
 * from below and decodes them into stm->buffer, setting ended, and also failed on a bad character.
 * Each encoder holds written bytes in stm->buffer; when it is full, the flush proc turns them into
 * text for the stream below, and the finish proc writes whatever remains plus the end mark.
 * Encoders insert CR LF once the output reaches 64 columns.
 */
#include "doclib/support/filters/ascii_filters.h"

#include <initializer_list>

#include "doclib/support/filters/filter_stream_private.h"

namespace {

constexpr int32_t kHexBuffer = 64;
constexpr int32_t kA85Buffer = 2048;
constexpr int32_t kLineColumns = 64;

struct HexDecoder {
  QKStm* below;
  QKStm stm;
  bool ended;
  bool failed;
};

struct HexEncoder {
  QKStm* below;
  QKStm stm;
  int32_t column;
  bool mark;
};

struct A85Decoder {
  QKStm* below;
  QKStm stm;
  bool ended;
  bool failed;
};

struct A85Encoder {
  QKStm* below;
  QKStm stm;
  int16_t column;
};

int32_t hexDigit(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 16;
}

bool hexSkipped(int32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Decodes at most 64 bytes per fill, high digit first, and skips whitespace. The end of input or
// '>' stops decoding. A lone last digit gets a zero low nibble, so "A>" yields 0xA0.
int32_t hexFill(QKStm* stm) {
  auto* r = QKFilterRecord<HexDecoder>(stm);
  if (r->ended) return QKFilterEnd(stm, r->failed);
  int32_t n = 0;
  int32_t pending = -1;
  while (n < kHexBuffer) {
    int32_t c = QKStmGetByte(r->below);
    if (c < 0 || c == '>') {
      r->ended = true;
      if (pending >= 0) stm->buffer[n++] = static_cast<uint8_t>(pending << 4);
      break;
    }
    if (hexSkipped(c)) continue;
    int32_t d = hexDigit(c);
    // Bytes decoded before the bad character are still delivered; the failure is reported by the
    // next fill.
    if (d == 16) {
      r->ended = r->failed = true;
      break;
    }
    if (pending < 0) {
      pending = d;
    } else {
      stm->buffer[n++] = static_cast<uint8_t>(pending << 4 | d);
      pending = -1;
    }
  }
  if (n == 0) return QKFilterEnd(stm, r->failed);
  return QKFilterDeliver(stm, n);
}

// Writes the held bytes as digits; false when the stream below failed.
bool hexEncode(QKStm* stm) {
  static const char kDigits[] = "0123456789ABCDEF";
  auto* r = QKFilterRecord<HexEncoder>(stm);
  int32_t held = QKFilterHeld(stm);
  for (int32_t i = 0; i < held; i++) {
    // Uppercase digits.
    QKStmPutByte(kDigits[stm->buffer[i] >> 4], r->below);
    QKStmPutByte(kDigits[stm->buffer[i] & 15], r->below);
    r->column += 2;
    // Every 32 bytes (64 digits) end a line.
    if (r->column >= kLineColumns) {
      QKStmPutByte('\r', r->below);
      QKStmPutByte('\n', r->below);
      r->column = 0;
    }
  }
  return !r->below->error;
}

int32_t hexFlush(int32_t byte, QKStm* stm) {
  // Everything held is written, so the restart keeps no bytes ahead of the byte that did not fit.
  if (stm->eof || stm->error || !hexEncode(stm)) return QKFilterFail(stm);
  return QKFilterRestart(stm, 0, byte);
}

int32_t hexFinish(QKStm* stm) {
  auto* r = QKFilterRecord<HexEncoder>(stm);
  if (stm->eof || stm->error || !hexEncode(stm)) return QKFilterFail(stm);
  // Only the marked variant ends with '>'.
  if (r->mark) QKStmPutByte('>', r->below);
  return QKFilterFinished(stm, r->below->error);
}

const QKStmProcs kHexDecodeProcs = {nullptr, hexFill, nullptr, nullptr, nullptr, nullptr};
const QKStmProcs kHexEncodeProcs = {hexFlush, nullptr, hexFinish, nullptr, nullptr, nullptr};

// --- base 85

enum : uint8_t { kA85Skip = 85, kA85Mark = 86, kA85Invalid = 87 };

struct A85Table {
  uint8_t classOf[256];
  constexpr A85Table() : classOf() {
    for (int32_t c = 0; c < 256; c++) classOf[c] = kA85Invalid;
    for (int32_t c = '!'; c <= 'u'; c++) classOf[c] = static_cast<uint8_t>(c - '!');
    // Digits '!' to 'u' map to 0 to 84, the listed control codes and space are skipped, 'z' and
    // '~' are marks, and everything else is invalid.
    for (int32_t c : {8, 9, 10, 11, 12, 13, 32}) classOf[c] = kA85Skip;
    for (int32_t c : {'z', '~'}) classOf[c] = kA85Mark;
  }
};
constexpr A85Table kA85;

void putWord(uint8_t* out, uint32_t v, int32_t bytes) {
  // Writes the top bytes of v, most significant first.
  for (int32_t i = 0; i < bytes; i++) out[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

int32_t a85Fill(QKStm* stm) {
  auto* r = QKFilterRecord<A85Decoder>(stm);
  if (r->ended) return QKFilterEnd(stm, r->failed);
  int32_t n = 0;
  // Each pass needs four free bytes, so a group always fits in the 2048-byte buffer.
  while (n + 4 <= kA85Buffer && !r->ended) {
    uint32_t value = 0;
    int32_t digits = 0;
    while (digits < 5) {
      int32_t c = QKStmGetByte(r->below);
      // An end of input without "~>" counts as a failure only if the stream below reports an
      // error.
      if (c < 0) {
        r->ended = true;
        r->failed = r->below->error != 0;
        break;
      }
      uint8_t k = kA85.classOf[c];
      if (k == kA85Skip) continue;
      if (k < 85) {
        value = value * 85 + k;
        digits++;
      } else if (c == 'z' && digits == 0) {
        digits = -1;
        break;
      } else if (c == '~' && QKStmGetByte(r->below) == '>') {
        r->ended = true;
        break;
      } else {
        r->ended = r->failed = true;
        break;
      }
    }
    if (digits == -1) {
      putWord(stm->buffer + n, 0, 4);
      n += 4;
    } else if (digits == 5) {
      putWord(stm->buffer + n, value, 4);
      n += 4;
    } else if (digits > 0 && !r->failed) {
      // A final partial group stands for itself completed with the highest digit.
      for (int32_t i = digits; i < 5; i++) value = value * 85 + 84;
      int32_t bytes = digits == 1 ? 1 : digits - 1;
      putWord(stm->buffer + n, value, bytes);
      n += bytes;
    }
  }
  if (n == 0) return QKFilterEnd(stm, r->failed);
  return QKFilterDeliver(stm, n);
}

// Writes one group of four bytes of which the first `bytes` count (the rest are zeros).
void a85Group(A85Encoder* r, const uint8_t* in, int32_t bytes, bool lineBreak) {
  // The break comes before a group, so a line can run a few columns past 64.
  if (lineBreak && r->column >= kLineColumns) {
    QKStmPutByte('\r', r->below);
    QKStmPutByte('\n', r->below);
    r->column = 0;
  }
  uint32_t v = 0;
  for (int32_t i = 0; i < 4; i++) v = v << 8 | (i < bytes ? in[i] : 0);
  // Only a whole group of zeros becomes 'z'; a partial group of zeros is written as digits.
  if (v == 0 && bytes == 4) {
    QKStmPutByte('z', r->below);
    r->column++;
    return;
  }
  char digits[5];
  // Digits are produced least significant last. A group of n bytes writes its first n + 1 digits,
  // so 2 bytes become 3 characters.
  for (int32_t i = 4; i >= 0; i--) {
    digits[i] = static_cast<char>('!' + v % 85);
    v /= 85;
  }
  QKStmWrite(digits, 1, bytes + 1, r->below);
  r->column = static_cast<int16_t>(r->column + bytes + 1);
}

// Encodes the whole groups held; returns the bytes left over.
int32_t a85Encode(QKStm* stm) {
  auto* r = QKFilterRecord<A85Encoder>(stm);
  int32_t held = QKFilterHeld(stm);
  // Rounds down to a multiple of four. Example: 10 held bytes encode 8, and the last 2 move to the
  // front.
  int32_t whole = held & ~3;
  for (int32_t i = 0; i < whole; i += 4) a85Group(r, stm->buffer + i, 4, true);
  for (int32_t i = whole; i < held; i++) stm->buffer[i - whole] = stm->buffer[i];
  return held - whole;
}

int32_t a85Flush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<A85Encoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  int32_t left = a85Encode(stm);
  if (r->below->error) return QKFilterFail(stm);
  return QKFilterRestart(stm, left, byte);
}

int32_t a85Finish(QKStm* stm) {
  auto* r = QKFilterRecord<A85Encoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  int32_t left = a85Encode(stm);
  // The leftover one to three bytes are zero-filled into a partial group before "~>" is written.
  if (left > 0) a85Group(r, stm->buffer, left, true);
  QKStmPutByte('~', r->below);
  QKStmPutByte('>', r->below);
  return QKFilterFinished(stm, r->below->error);
}

const QKStmProcs kA85DecodeProcs = {nullptr, a85Fill, nullptr, nullptr, nullptr, nullptr};
const QKStmProcs kA85EncodeProcs = {a85Flush, nullptr, a85Finish, nullptr, nullptr, nullptr};

QKStm* hexEncodeOpen(QKStm* below, bool mark) {
  auto* r = QKFilterNew<HexEncoder>(below, &kHexEncodeProcs, kHexBuffer);
  r->mark = mark;
  return &r->stm;
}

}  // namespace

QKStm* QKAHxDecodeOpen(QKStm* below) { return &QKFilterNew<HexDecoder>(below, &kHexDecodeProcs, kHexBuffer)->stm; }
QKStm* QKAHxEncodeOpen(QKStm* below) { return hexEncodeOpen(below, true); }
QKStm* QKAHxEncodeOpenNoMark(QKStm* below) { return hexEncodeOpen(below, false); }
// Unlike the hex filters' 64-byte buffer, base-85 streams use a 2048-byte buffer.
QKStm* QKA85DecodeOpen(QKStm* below) { return &QKFilterNew<A85Decoder>(below, &kA85DecodeProcs, kA85Buffer)->stm; }
QKStm* QKA85EncodeOpen(QKStm* below) { return &QKFilterNew<A85Encoder>(below, &kA85EncodeProcs, kA85Buffer)->stm; }
