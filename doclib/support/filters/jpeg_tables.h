#pragma once
// The constant parts of baseline and progressive JPEG that every codec of the system uses alike:
// the zigzag order, the Arai-Agui-Nakajima scale factors, the APP14 identifier and the canonical
// Huffman codes of a table's code-length counts. Plain data and arithmetic with no failure path,
// so that the document library's DCT filters and the editor's JPEG codec share them.

#include <stdint.h>

// Natural (row-major) position of each zigzag position, with 16 extra entries of 63 so that a
// run past the end of a block reads a harmless position.
extern const uint8_t kJpegZigzag[64 + 16];

// The Arai-Agui-Nakajima scale factors times 2^14, in natural order: the inverse transform
// multiplies them into the quantisers, the forward one divides them out.
extern const uint16_t kJpegAanScales[64];

// The APP14 identifier of the published DCT convention.
extern const uint8_t kJpegAdobeId[5];

// The canonical codes (ISO/IEC 10918-1 Annex C) of the counts of codes of each length 1 to 16:
// the code and its length per code in order. The counts must already be checked for
// over-commitment; returns the count of codes (at most 256 fit the arrays).
int32_t JpegCanonicalCodes(const uint8_t counts[16], uint16_t codes[256], uint8_t lengths[256]);
