#pragma once
// The decoder's inverse DCT: the scaled factorisation of Arai, Agui and Nakajima over the
// dequantised coefficients of one block, pruned to the rows and columns that hold any.

#include <stdint.h>

// block: 64 coefficients in natural order, scaled by the factorisation's factors and
// 2^kJpegIdctFractionBits (jpeg_decoder.h); only the first rows rows and columns columns may be
// nonzero. Writes 8 x 8 samples, level-shifted and clamped, stride bytes apart. The block is
// used as the transform's workspace. With vector, the vector code transforms (jpeg_vector.h):
// the same samples.
void JpegInverseTransform(int32_t* block, int rows, int columns, uint8_t* out, int32_t stride, bool vector);
