#pragma once
// What the decoder's segment reader and its scan and row decoding share: the bytes of the
// input, markers, the tables derived at the first scan, and the Huffman decoding tables.

#include <stdint.h>

#include "editor/images/jpeg/jpeg_codec_context.h"

// Inverse transform inputs carry this many fraction bits beyond the transform's own scale.
constexpr int kJpegIdctFractionBits = 9;

// AC codes and the value bits after them decode at once when both lie in this many bits.
constexpr int kJpegFastAcBits = 10;

struct JpegDecodeTables {
    // Per quantisation table, in zigzag order: the quantiser times the position's scale factors
    // (2^14 scale).
    int32_t dequant[4][64];
    // Per AC table, by the next kJpegFastAcBits bits: (value << 16) | (run << 8) | bits of code
    // and value together, or 0 where they do not fit.
    int32_t fastAc[4][1 << kJpegFastAcBits];
    // Per AC table, by the next kJpegFastAcBits bits: (length << 8) | symbol of the code they
    // begin with, or 0 where the code is longer.
    uint16_t acSymbols[4][1 << kJpegFastAcBits];
    // Full-width rows of the components sampled below the maximum horizontal factor.
    uint8_t* expanded[4];
    // The coefficients of the block being decoded, natural order; zero between blocks.
    alignas(32) int32_t block[64];
    // The vector code runs (jpeg_vector.h), as it was set when the image began.
    bool vectorCode;
};

// The blocks a scan of the component alone walks: those of its own width and height.
inline int32_t JpegOwnBlocksWide(const JpegCodecContext* context, const JpegComponent& component) {
    return JpegCeilDiv(JpegCeilDiv(context->width * component.h, context->maxH), 8);
}

inline int32_t JpegOwnBlocksHigh(const JpegCodecContext* context, const JpegComponent& component) {
    return JpegCeilDiv(JpegCeilDiv(context->height * component.v, context->maxV), 8);
}

// Loads the next window of the stream; false at its end.
bool JpegRefill(JpegCodecContext* context);

// The next byte of the input, 256 at its end.
inline int32_t JpegNextByte(JpegCodecContext* context) {
    if (context->inputPos == context->inputEnd && !JpegRefill(context))
        return 256;
    return context->input[context->inputPos++];
}

// The code of the next marker: bytes up to 0xFF and fill bytes are skipped; a marker met in
// coded data is answered first. The end of the input reports message 13.
int32_t JpegNextMarker(JpegCodecContext* context);

// Reads segments up to a scan (state 4) or the end of the image (state 2).
void JpegReadSegments(JpegCodecContext* context);

// Decodes a whole progressive scan into the coefficient stores.
void JpegDecodeProgressiveScan(JpegCodecContext* context);

// Reports message 13 with the scan and block.
[[noreturn]] void JpegSourceEnded(JpegCodecContext* context);
