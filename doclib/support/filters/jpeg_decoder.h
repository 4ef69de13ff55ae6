#pragma once
// The baseline JPEG decoder: sequential DCT with Huffman coding, 8-bit samples, one to four
// components with sampling factors 1 to 4, restart intervals and the APP14 colour transform.
// It pulls compressed bytes from a reader and yields the image one row at a time, one MCU row
// of memory at a time.

#include "doclib/support/filters/jpeg_codec.h"

// Gives the next bytes of the data: points *data at them and returns their count; 0 at the end.
// The bytes stay valid until the next call.
typedef int32_t (*JpegReadProc)(void* context, const uint8_t** data);

struct JpegDecoder;

enum JpegDecodeResult : int32_t {
  kJpegRow = 0,    // *row holds the next row
  kJpegEnd = 1,    // EOI: no more rows
  kJpegFailed = 2  // JpegDecoderText says why; every later call fails as well
};

// Null when the memory gives none. The decoder owns nothing of the reader's.
JpegDecoder* JpegDecoderNew(JpegReadProc read, void* readContext, const JpegMemory* memory);
void JpegDecoderFree(JpegDecoder* d);

// The next row of the current scan: width x scan components bytes, the components interleaved
// per pixel in scan order and colour-converted as the data asks. The row belongs to the decoder
// and stays valid until the next call.
JpegDecodeResult JpegDecoderNextRow(JpegDecoder* d, const uint8_t** row, int32_t* size);
// The condition of the failure, or an empty text.
const char* JpegDecoderText(const JpegDecoder* d);

// What the frame and the current scan declare (0 before the first scan header).
struct JpegImageInfo {
  int32_t width, height, frameComponents, scanComponents;
  int32_t colourTransform;  // 0 none, 1 YCbCr to RGB, 2 YCCK to CMYK
};
JpegImageInfo JpegDecoderInfo(const JpegDecoder* d);
