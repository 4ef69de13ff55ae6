#pragma once
// What the encoder's passes and segments share with its block and entropy coding: the tables
// derived at the start, the bit and byte output, and the coding of blocks and scans.

#include <stdint.h>

#include "editor/images/jpeg/jpeg_codec_context.h"

// Huffman tables by number: DC 0-3, then AC 0-3.
constexpr int kJpegAcTables = 4;

struct JpegEncodeTables {
    // Per quantisation table, in zigzag order: the quantiser times 2^18 × s(u) × s(v) of the
    // position's row u and column v, which divides the forward transform's outputs.
    int32_t divisors[2][64];
    // Per R, G and B the contributions to Y, Cb and Cr in 16-bit fixed point, with the
    // rounding and the offset of Cb and Cr folded in.
    int32_t color[3][3][256];
    // Optimising: the symbol counts of every table, the reserved symbol 256 counted once.
    int64_t counts[8][257];
    int32_t counting;  // the first progressive pass counts symbols instead of writing them
    // Progressive AC scans: the EOB run and the correction bits it carries.
    int32_t eobRun;
    int32_t correctionCount;
    uint8_t corrections[256];
    // Output not yet handed to the stream.
    uint8_t pending[4096];
    int32_t pendingCount;
};

// Output: bytes go through a window to the stream; bits are stuffed after 0xFF.
void JpegPutByte(JpegCodecContext* context, int32_t byte);
void JpegPutBits(JpegCodecContext* context, uint32_t bits, int32_t count);
// Completes the partial byte with 1 bits, as before every marker.
void JpegFlushBits(JpegCodecContext* context);
// Hands the window to the stream.
void JpegFlushOutput(JpegCodecContext* context);

// The colour tables of the JFIF conversion.
void JpegBuildColorTables(JpegEncodeTables* tables);
// Converts the row buffer into row row (0-7) of the component sample buffers.
void JpegTakeRow(JpegCodecContext* context, int32_t row);
// Fills rows from first to 7 of the sample buffers from the last row taken.
void JpegPadRows(JpegCodecContext* context, int32_t first);

// Codes the MCU row in the sample buffers: sequential images at once, progressive ones into
// their coefficient stores at MCU row mcuRow.
void JpegCodeMcuRow(JpegCodecContext* context, int32_t mcuRow);
// Codes (or counts) the progressive scan set up in the context from the stores.
void JpegCodeScan(JpegCodecContext* context);
// Builds the optimised table of the counts (T.81 Annex K.2) into the table's code-length counts
// and symbols, and derives its codes.
void JpegOptimiseTable(JpegCodecContext* context, const int64_t counts[257], JpegHuffmanTable* table);
// Derives the codes of a table's counts and symbols.
void JpegBuildEncodingTable(JpegHuffmanTable* table);
