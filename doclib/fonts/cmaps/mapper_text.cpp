/*
 * Turns code strings into byte strings using a mapper's decode results. ResultBytes gives the
 * bytes of one result, and PDMapperToBytes joins them, returning the needed total as a negative
 * number when the destination is too small. PDMapperXlate chains two mappers and grows its middle
 * buffer to the size the first pass reports. PDMapperReencode converts a run of codes that share
 * one descendant font, optionally through a second mapper, and copies the per-code records that go
 * with them.
 */
#include "doclib/fonts/cmaps/mapper_text.h"

#include <string.h>

#include "doclib/include/qk_memory.h"

namespace {

// Middle buffer of PDMapperXlate that lives on the stack; larger middle results are allocated.
constexpr int32_t kScratchSize = 256;

// The bytes a decode result stands for; their count.
int32_t ResultBytes(const PDDecodeResult& r, uint8_t out[kDecodeMaxBytes]) {
  if (r.kind == kDecodeCID || r.kind == kDecodeNotdefCID) {
    // Only the low 16 bits are kept, high byte first: CID 0x1234 gives 12 34.
    out[0] = uint8_t(r.destination >> 8);
    out[1] = uint8_t(r.destination);
    return 2;
  }
  if (r.kind == kDecodeBytes) {
    int32_t n = r.destinationLength < uint32_t(kDecodeMaxBytes) ? int32_t(r.destinationLength) : kDecodeMaxBytes;
    memcpy(out, r.bytes, size_t(n));
    return n;
  }
  // Other kinds give back the code's own bytes: code 0x8140 of length 2 gives 81 40.
  for (int32_t i = 0; i < r.sourceLength; i++) out[i] = uint8_t(r.sourceCode >> (8 * (r.sourceLength - 1 - i)));
  return r.sourceLength;
}

}  // namespace

int32_t PDMapperToBytes(PDCodeMapper* mapper, const uint8_t* source, int32_t length, uint8_t* destination,
                        int32_t capacity) {
  int32_t total = 0;
  const uint8_t* cursor = source;
  int32_t remaining = length;
  PDDecodeResult r;
  uint8_t bytes[kDecodeMaxBytes];
  while (remaining > 0) {
    // A code that does not decode fails the whole string with 0, even after bytes were written.
    if (!PDMapperDecode(mapper, &cursor, &remaining, &r)) return 0;
    int32_t n = ResultBytes(r, bytes);
    // Only results that fit whole are written, but counting goes on, so with capacity 4 and three
    // 2-byte results the first two are written and -6 is returned.
    if (destination != nullptr && total + n <= capacity) memcpy(destination + total, bytes, size_t(n));
    if (total > INT32_MAX - n) return 0;
    total += n;
  }
  // With a null destination the call only measures the output and returns the positive total.
  return destination != nullptr && total > capacity ? -total : total;
}

int32_t PDMapperXlate(PDCodeMapper* first, PDCodeMapper* second, const uint8_t* source, int32_t length,
                      uint8_t* destination, int32_t capacity) {
  uint8_t scratch[kScratchSize];
  uint8_t* middle = scratch;
  int32_t got = PDMapperToBytes(first, source, length, scratch, kScratchSize);
  if (got < 0) {
    // Sized to the total the first pass reported, and then the decode is done again; a failed
    // allocation gives 0.
    middle = static_cast<uint8_t*>(QKmalloc(size_t(-got)));
    if (middle == nullptr) return 0;
    got = PDMapperToBytes(first, source, length, middle, -got);
  }
  // A failed or empty first pass gives 0; a negative result of the second pass is passed through.
  int32_t result = got > 0 ? PDMapperToBytes(second, middle, got, destination, capacity) : 0;
  if (middle != scratch) QKfree(middle);
  return result;
}

bool PDMapperReencode(PDCodeMapper* source, PDCodeMapper* second, const uint8_t** cursor, int32_t* remaining,
                      PDReencodeRun* run) {
  run->written = 0;
  run->counted = 0;
  bool first = true;
  int32_t codeIndex = 0;
  while (*remaining > 0) {
    const uint8_t* at = *cursor;
    int32_t left = *remaining;
    PDDecodeResult r;
    // A run ends without error when a code does not decode or names another font; the cursor stays
    // before that code for the next call.
    if (!PDMapperDecode(source, &at, &left, &r)) return true;
    if (first) {
      run->font = r.fontNumber;
      first = false;
    } else if (r.fontNumber != run->font) {
      return true;
    }
    uint8_t bytes[kDecodeMaxBytes];
    int32_t n = ResultBytes(r, bytes);
    if (second != nullptr) {
      uint8_t through[kDecodeMaxBytes];
      int32_t m = PDMapperToBytes(second, bytes, n, through, kDecodeMaxBytes);
      // A code the second mapper cannot convert, or that overflows, adds no bytes but is still
      // counted.
      if (m < 0) m = 0;
      memcpy(bytes, through, size_t(m));
      n = m;
    }
    // The last 4 bytes of capacity are never filled; false is returned only when the output is
    // full.
    if (run->written + n > run->capacity - 4) return false;
    memcpy(run->destination + run->written, bytes, size_t(n));
    if (run->recordsIn != nullptr && run->recordsOut != nullptr) {
      const uint8_t* record = run->recordsIn + size_t(codeIndex) * kReencodeRecordSize;
      // Input records are one per code; with recordPerByte each output byte gets a copy at its
      // byte offset, otherwise each code gets one copy at its code index.
      int32_t copies = run->recordPerByte ? n : 1;
      int32_t outIndex = run->recordPerByte ? run->written : codeIndex;
      for (int32_t i = 0; i < copies; i++)
        memcpy(run->recordsOut + size_t(outIndex + i) * kReencodeRecordSize, record, kReencodeRecordSize);
    }
    run->written += n;
    // The cursor moves only after a code is fully written, so a code that stops the run is read
    // again by the next call.
    run->counted += run->countBytes ? n : 1;
    codeIndex++;
    *cursor = at;
    *remaining = left;
  }
  return true;
}
