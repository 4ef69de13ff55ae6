#include "doclib/support/filters/jpeg_codec.h"

#include <stdio.h>

const uint8_t kJpegZigzag[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
};

const uint16_t kJpegAanScales[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247,
};

const uint8_t kJpegAdobeId[5] = {'A', 'd', 'o', 'b', 'e'};

void JpegFail(JpegFailure* failure, const char* format, long value) {
  snprintf(failure->text, sizeof failure->text, format, value);
  longjmp(failure->jump, 1);
}

int32_t JpegHuffmanCodes(const JpegHuffmanSpec* spec, bool ac, const JpegHuffmanTexts* texts,
                         JpegFailure* failure, uint16_t codes[256], uint8_t lengths[256]) {
  int32_t total = 0;
  int32_t free = 2;
  for (int32_t length = 1; length <= 16; length++) {
    int32_t n = spec->counts[length - 1];
    // The all-ones code of every length must stay free.
    if (n >= free) JpegFail(failure, texts->overCommitted);
    free = (free - n) * 2;
    total += n;
  }
  int32_t limit = ac ? 162 : 12;
  if (total > limit) JpegFail(failure, texts->tooMany, limit);
  for (int32_t i = 0; i < total; i++) {
    int32_t s = spec->symbols[i];
    if (!ac && s > 11) JpegFail(failure, texts->badDc, 11);
    if (ac && ((s & 15) > 10 || ((s & 15) == 0 && s != 0 && s != 0xF0))) JpegFail(failure, texts->badAc, s);
  }
  uint32_t code = 0;
  int32_t k = 0;
  for (int32_t length = 1; length <= 16; length++) {
    for (int32_t i = 0; i < spec->counts[length - 1]; i++) {
      codes[k] = static_cast<uint16_t>(code++);
      lengths[k++] = static_cast<uint8_t>(length);
    }
    code <<= 1;
  }
  return total;
}
