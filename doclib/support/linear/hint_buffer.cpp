/*
 * Keeps hint-stream bytes in a chain of fixed 2,048-byte chunks that grows only at its end, so
 * appending never moves bytes already written. Writers append big-endian words and bit-packed
 * arrays. ObxHintBufferPatch later overwrites the start of the first chunk. ObxHintStreamRead
 * hands the chunks out in order through the reading cursor, which is set when the first chunk is
 * made. The readers take the same formats back from any stream: they check array sizes before
 * unpacking and raise obxSynErrBadLinearized on short input.
 */
#include "doclib/support/linear/hint_buffer.h"

#include <string.h>

#include "qk_exceptions.h"
#include "qk_memory.h"

// filled counts the used bytes of data. The value 2,048 fits the 16-bit field, and a chunk is full
// when filled equals it.
struct ObxHintChunk {
  ObxHintChunk* next;
  uint16_t filled;
  uint8_t data[2048];
};

namespace {

// The memory is zeroed, so next starts null and filled starts at zero.
ObxHintChunk* newChunk() {
  auto* chunk = static_cast<ObxHintChunk*>(QKcalloc(1, sizeof(ObxHintChunk)));
  if (chunk == nullptr) QKRaise(genErrNoMemory);
  return chunk;
}

void readExactly(QKStm* stm, void* out, int32_t count) {
  if (QKStmRead(out, 1, count, stm) != count) QKRaise(obxSynErrBadLinearized);
}

}  // namespace

// The buffer is zeroed, so it has no chunks, no reading cursor and a length of 0 until the first
// put.
ObxHintBuffer* ObxHintBufferNew(void) {
  auto* buffer = static_cast<ObxHintBuffer*>(QKcalloc(1, sizeof(ObxHintBuffer)));
  if (buffer == nullptr) QKRaise(genErrNoMemory);
  return buffer;
}

void ObxHintBufferFree(ObxHintBuffer* buffer) {
  if (buffer == nullptr) return;
  for (ObxHintChunk* c = buffer->first; c;) {
    ObxHintChunk* next = c->next;
    QKfree(c);
    c = next;
  }
  QKfree(buffer);
}

// Copies into the last chunk's free room and chains a new chunk whenever that one is full. For
// example, 3,000 bytes put into an empty buffer fill one chunk and leave 952 bytes in a second.
// The first chunk made also becomes the reading cursor.
void ObxHintPutBytes(ObxHintBuffer* buffer, const void* bytes, int32_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    if (buffer->last == nullptr || buffer->last->filled == sizeof buffer->last->data) {
      ObxHintChunk* chunk = newChunk();
      if (buffer->last) buffer->last->next = chunk;
      else buffer->first = buffer->reading = chunk;
      buffer->last = chunk;
    }
    ObxHintChunk* c = buffer->last;
    int32_t room = int32_t(sizeof c->data) - c->filled;
    int32_t n = count < room ? count : room;
    memcpy(c->data + c->filled, from, size_t(n));
    c->filled = uint16_t(c->filled + n);
    buffer->length += n;
    from += n;
    count -= n;
  }
}

// Most significant byte first, so 0x01020304 goes out as 01 02 03 04.
void ObxHintPut32(ObxHintBuffer* buffer, uint32_t value) {
  uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  ObxHintPutBytes(buffer, b, 4);
}

void ObxHintPut16(ObxHintBuffer* buffer, uint16_t value) {
  uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
  ObxHintPutBytes(buffer, b, 2);
}

// Each value's low `bits` bits are shifted in from the top bit down, crossing byte boundaries.
// With bits 3 and values {5, 2}, the six bits 101010 are shifted left by two to give the single
// byte 0xA8. Zero bytes then pad the output up to byteCount. A width of 0 or less writes no
// values. The return is byteCount even if the packed bits took more bytes.
int32_t ObxHintPutBits(ObxHintBuffer* buffer, int32_t bits, int32_t byteCount, int32_t entryCount,
                       const uint32_t* values) {
  uint8_t pending = 0;
  int32_t pendingBits = 0;
  int32_t written = 0;
  for (int32_t i = 0; i < entryCount && bits > 0; i++) {
    for (int32_t b = bits - 1; b >= 0; b--) {
      pending = uint8_t(pending << 1 | ((values[i] >> b) & 1));
      if (++pendingBits == 8) {
        ObxHintPutBytes(buffer, &pending, 1);
        written++;
        pending = 0;
        pendingBits = 0;
      }
    }
  }
  if (pendingBits > 0) {
    pending = uint8_t(pending << (8 - pendingBits));
    ObxHintPutBytes(buffer, &pending, 1);
    written++;
  }
  for (const uint8_t zero = 0; written < byteCount; written++) ObxHintPutBytes(buffer, &zero, 1);
  return byteCount;
}

// Writes at the very start of the buffer, so it lands on a header only when that header was the
// first thing appended. The copy is cut to what both first chunks hold, and length is left
// unchanged.
void ObxHintBufferPatch(ObxHintBuffer* buffer, const ObxHintBuffer* source, int32_t byteCount) {
  // Patches are headers: they lie within the first chunk.
  if (buffer->first == nullptr || source->first == nullptr) return;
  if (byteCount > buffer->first->filled) byteCount = buffer->first->filled;
  if (byteCount > source->first->filled) byteCount = source->first->filled;
  memcpy(buffer->first->data, source->first->data, size_t(byteCount));
}

int32_t ObxHintBufferLength(const ObxHintBuffer* buffer) { return buffer->length; }

// Copies at most size bytes of the current chunk and moves the cursor on to the next chunk.
// Returns 0 once the chain is used up.
int32_t ObxHintStreamRead(void* destination, int32_t size, void* clientData) {
  auto* buffer = static_cast<ObxHintBuffer*>(clientData);
  ObxHintChunk* c = buffer->reading;
  if (c == nullptr) return 0;
  int32_t n = c->filled < size ? c->filled : size;
  memcpy(destination, c->data, size_t(n));
  buffer->reading = c->next;
  return n;
}

// Counts right shifts until the value is zero; for example, 5 (binary 101) gives 3.
int32_t ObxHintBitCount(uint32_t value) {
  int32_t bits = 0;
  while (value) {
    bits++;
    value >>= 1;
  }
  return bits;
}

// Rounds up, so 13 bits need 2 bytes. The 64-bit input lets callers pass width times count without
// overflow.
int32_t ObxHintBytesForBits(int64_t bits) { return int32_t((bits + 7) / 8); }

uint32_t ObxHintRead32(QKStm* stm) {
  uint8_t b[4];
  readExactly(stm, b, 4);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint16_t ObxHintRead16(QKStm* stm) {
  uint8_t b[2];
  readExactly(stm, b, 2);
  return uint16_t(b[0] << 8 | b[1]);
}

// byteCount must equal the rounded-up size of entryCount values of `bits` bits each, so unpacking
// never reads past the array. Bytes are fetched in blocks of up to 256. bit starts at 8, so the
// first call loads a byte. Each value is built from its top bit down, the mirror of
// ObxHintPutBits: the byte 0xA8 with bits 3 and two entries gives 5 and 2.
void ObxHintReadBits(QKStm* stm, int32_t bits, int32_t byteCount, int32_t entryCount, uint32_t* out) {
  if (bits < 0 || bits > 32 || entryCount < 0 || byteCount != ObxHintBytesForBits(int64_t(bits) * entryCount))
    QKRaise(obxSynErrBadLinearized);
  uint8_t block[256];
  int32_t inBlock = 0, used = 0, left = byteCount, bit = 8;
  auto nextBit = [&]() -> uint32_t {
    if (bit == 8) {
      if (used == inBlock) {
        inBlock = left < int32_t(sizeof block) ? left : int32_t(sizeof block);
        readExactly(stm, block, inBlock);
        left -= inBlock;
        used = 0;
      }
      used++;
      bit = 0;
    }
    return block[used - 1] >> (7 - bit++) & 1;
  };
  for (int32_t i = 0; i < entryCount; i++) {
    uint32_t v = 0;
    for (int32_t b = 0; b < bits; b++) v = v << 1 | nextBit();
    out[i] = v;
  }
}
