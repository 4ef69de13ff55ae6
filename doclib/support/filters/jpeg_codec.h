#pragma once
// What the baseline JPEG decoder and encoder share: the zigzag order, the scale factors of the
// Arai-Agui-Nakajima transforms, Huffman table definitions and their checks, the colour
// conversion constants, and the memory and failure hooks. Nothing here knows about documents or
// streams, so image readers can use the codec as well as the DCT filters.

#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>

#include "doclib/support/filters/jpeg_tables.h"

// Where the codec takes and gives back memory; alloc returns null when there is none.
struct JpegMemory {
  void* (*alloc)(void* context, size_t size);
  void (*release)(void* context, void* block);
  void* context;
};

// A codec's failure: the jump back to the call that entered the codec, and the condition's text.
struct JpegFailure {
  jmp_buf jump;
  char text[96];
};

// Formats the condition's text (one %ld or %d or %2X argument at most) and jumps back.
[[noreturn]] void JpegFail(JpegFailure* failure, const char* format, long value = 0);

// A table as DHT carries it: the count of codes of each length 1 to 16, then the symbols.
struct JpegHuffmanSpec {
  uint8_t counts[16];
  uint8_t symbols[256];
};

// Canonical codes of a table definition (ISO/IEC 10918-1 Annex C): the code and its length per
// code in order. Returns the count of codes, or fails with the checks both directions share:
// over-committed lengths, too many symbols, unusable symbols. The texts differ per direction.
struct JpegHuffmanTexts {
  const char* overCommitted;
  const char* tooMany;
  const char* badDc;
  const char* badAc;
};
int32_t JpegHuffmanCodes(const JpegHuffmanSpec* spec, bool ac, const JpegHuffmanTexts* texts,
                         JpegFailure* failure, uint16_t codes[256], uint8_t lengths[256]);

// The JFIF colour conversion in 16-bit fixed point.
constexpr int32_t kJpegColourBits = 16;
constexpr int32_t JpegFix(double x) { return static_cast<int32_t>(x * (1 << kJpegColourBits) + 0.5); }

inline uint8_t JpegClamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The largest image a codec takes: 16-bit sizes, and at most this many bytes of buffers for
// one MCU row (far above what any real image needs).
constexpr int64_t kJpegMaxScanBuffers = int64_t{64} << 20;
