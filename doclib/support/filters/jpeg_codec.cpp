/*
 * Holds the JPEG codec's shared failure path and its Huffman table check. Both check and failure
 * use JpegFail, which formats a message and jumps back to the caller's recovery point.
 */
#include "doclib/support/filters/jpeg_codec.h"

#include <stdio.h>

// The message is truncated to fit text. The longjmp means this function never returns, so jump
// must already be set.
void JpegFail(JpegFailure* failure, const char* format, long value) {
  snprintf(failure->text, sizeof failure->text, format, value);
  longjmp(failure->jump, 1);
}

int32_t JpegHuffmanCodes(const JpegHuffmanSpec* spec, bool ac, const JpegHuffmanTexts* texts,
                         JpegFailure* failure, uint16_t codes[256], uint8_t lengths[256]) {
  // free starts at 2, the number of length-1 codes. For example, counts[0]=1 leaves
  // free=(2-1)*2=2, while counts[0]=2 fails because no code would be left free.
  int32_t total = 0;
  int32_t free = 2;
  for (int32_t length = 1; length <= 16; length++) {
    int32_t n = spec->counts[length - 1];
    // The all-ones code of every length must stay free.
    if (n >= free) JpegFail(failure, texts->overCommitted);
    free = (free - n) * 2;
    total += n;
  }
  // DC and AC tables are checked against different symbol-count limits.
  int32_t limit = ac ? 162 : 12;
  if (total > limit) JpegFail(failure, texts->tooMany, limit);
  for (int32_t i = 0; i < total; i++) {
    int32_t s = spec->symbols[i];
    if (!ac && s > 11) JpegFail(failure, texts->badDc, 11);
    if (ac && ((s & 15) > 10 || ((s & 15) == 0 && s != 0 && s != 0xF0))) JpegFail(failure, texts->badAc, s);
  }
  return JpegCanonicalCodes(spec->counts, codes, lengths);
}
