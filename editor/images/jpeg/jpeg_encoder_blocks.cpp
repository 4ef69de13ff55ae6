// The encoder's block and entropy coding: colour conversion into the component buffers, the
// forward transform and quantisation, the Huffman coding of sequential blocks and progressive
// scans, the bit output with byte stuffing, and optimised Huffman tables.

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "doclib/support/filters/jpeg_tables.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/jpeg/jpeg_coefficient_store.h"
#include "editor/images/jpeg/jpeg_encoder.h"

namespace {

// ---- the forward transform

// The factorisation's multipliers in 16.16 fixed point.
constexpr int32_t Fix16(double x) { return int32_t(x * 65536 + 0.5); }
// Each multiplier is rounded to the nearest 16.16 value: 0.707106781 × 65536 + 0.5 = 46341.4, so
// k0_707 is 46341.
constexpr int32_t k0_707 = Fix16(0.707106781);
constexpr int32_t k0_382 = Fix16(0.382683433);
constexpr int32_t k0_541 = Fix16(0.541196100);
constexpr int32_t k1_306 = Fix16(1.306562965);

// The product goes through 64 bits because values of the column pass exceed 2^25 and k1_306 is
// about 2^17, too much for 32 bits together. The shift then drops the multiplier's 16 fraction
// bits.
inline int32_t Mul(int32_t x, int32_t c) { return int32_t((int64_t(x) * c) >> 16); }

// Samples enter with 15 fraction bits, so that the outputs are the coefficients times
// 2^18 × s(u) × s(v), the scale of the divisors.
constexpr int kSampleBits = 15;

// One-dimensional pass over the eight values at in, in + inStep, …, written to out with stride
// outStep. Step 1 walks a row of the 8 × 8 array and step 8 walks a column. Each output keeps its
// factor s(u), which the divisors remove. That is why the pass needs only five multiplications.
inline void Forward8(const int32_t* in, int32_t inStep, int32_t* out, int32_t outStep) {
    // Sums and differences of mirrored pairs: the sums feed only the even outputs 0, 2, 4 and 6,
    // and the differences only the odd ones.
    const int32_t t0 = in[0] + in[7 * inStep];
    const int32_t t7 = in[0] - in[7 * inStep];
    const int32_t t1 = in[inStep] + in[6 * inStep];
    const int32_t t6 = in[inStep] - in[6 * inStep];
    const int32_t t2 = in[2 * inStep] + in[5 * inStep];
    const int32_t t5 = in[2 * inStep] - in[5 * inStep];
    const int32_t t3 = in[3 * inStep] + in[4 * inStep];
    const int32_t t4 = in[3 * inStep] - in[4 * inStep];

    // Even part.
    const int32_t e10 = t0 + t3;
    const int32_t e13 = t0 - t3;
    const int32_t e11 = t1 + t2;
    const int32_t e12 = t1 - t2;
    out[0] = e10 + e11;
    out[4 * outStep] = e10 - e11;
    // z1 is the one rotation of the even part, shared by outputs 2 and 6 with opposite signs.
    const int32_t z1 = Mul(e12 + e13, k0_707);
    out[2 * outStep] = e13 + z1;
    out[6 * outStep] = e13 - z1;

    // Odd part.
    const int32_t o10 = t4 + t5;
    const int32_t o11 = t5 + t6;
    const int32_t o12 = t6 + t7;
    // z5 is the term common to z2 and z4, so rotating o10 and o12 costs three multiplications
    // instead of four.
    const int32_t z5 = Mul(o10 - o12, k0_382);
    const int32_t z2 = Mul(o10, k0_541) + z5;
    const int32_t z4 = Mul(o12, k1_306) + z5;
    const int32_t z3 = Mul(o11, k0_707);
    const int32_t z11 = t7 + z3;
    const int32_t z13 = t7 - z3;
    out[5 * outStep] = z13 + z2;
    out[3 * outStep] = z13 - z2;
    out[1 * outStep] = z11 + z4;
    out[7 * outStep] = z11 - z4;
}

// Transforms and quantises the 8 × 8 samples into coefficients in zigzag order; answers the
// highest position holding one.
int32_t TransformBlock(const uint8_t* samples, int32_t stride, const int32_t* divisors,
                       int16_t* coefficients) {
    // Row pass: each sample is level-shifted by 128 and given 15 fraction bits, so 200 becomes 72
    // × 32768 = 2359296. Its row's outputs go to the same row of work.
    int32_t work[64];
    for (int r = 0; r < 8; r++) {
        int32_t row[8];
        for (int i = 0; i < 8; i++)
            row[i] = (int32_t(samples[r * stride + i]) - 128) * (1 << kSampleBits);
        Forward8(row, 1, work + r * 8, 1);
    }
    int32_t out[64];
    // Column pass: reading work + c with step 8 transforms column c, and writing out with step 8
    // leaves out in natural row-major order.
    for (int c = 0; c < 8; c++)
        Forward8(work + c, 8, out + c, 8);
    int32_t highest = 0;
    // Walking the zigzag positions down from 63 makes the first nonzero quotient the highest.
    // highest stays 0 when only position 0 is nonzero, or none is, so callers code positions 1 to
    // highest and see no AC coefficient.
    for (int32_t k = 63; k >= 0; k--) {
        // kJpegZigzag maps zigzag position k to the natural index of out, so the coefficients come
        // out in zigzag order, the same order as the divisors.
        const int32_t value = out[kJpegZigzag[k]];
        const int32_t divisor = divisors[k];
        // Rounded to the nearest, halves away from zero.
        const int32_t quotient = (abs(value) + divisor / 2) / divisor;
        // With divisor 400, value 600 gives (600 + 200) / 400 = 2, and value -999 gives -(1199 /
        // 400) = -2. Rounding the magnitude makes the result symmetric about zero.
        coefficients[k] = int16_t(value < 0 ? -quotient : quotient);
        if (quotient && !highest)
            highest = k;
    }
    return highest;
}

// ---- symbols and values

// The number of bits of a magnitude.
inline int32_t BitsOf(int32_t magnitude) { return magnitude ? 32 - __builtin_clz(uint32_t(magnitude)) : 0; }

// Tables are numbered 0-3 for DC and 4-7 for AC, the same numbering as the rows of
// JpegEncodeTables::counts.
JpegHuffmanTable* TableOf(JpegCodecContext* context, int32_t index) {
    return index < kJpegAcTables ? &context->dc[index] : &context->ac[index - kJpegAcTables];
}

void PutSymbol(JpegCodecContext* context, int32_t table, int32_t symbol) {
    JpegEncodeTables* tables = context->encode;
    // In the counting pass nothing is written. Instead the symbol's count in the table's row is
    // raised, and JpegOptimiseTable later turns the counts into code lengths.
    if (tables->counting) {
        tables->counts[table][symbol]++;
        return;
    }
    const JpegHuffmanTable* huffman = TableOf(context, table);
    // A size of 0 marks a symbol without a code, because JpegBuildEncodingTable clears all sizes
    // before filling in those of the table's symbols.
    if (huffman->size[symbol] == 0)
        JpegReportError(context, 0, kJpegNoCode);
    JpegPutBits(context, huffman->code[symbol], huffman->size[symbol]);
}

// The symbol (run << 4 | size) of a value and its size's low bits (of value - 1 when negative).
void PutValue(JpegCodecContext* context, int32_t table, int32_t run, int32_t value) {
    // Example: value -5 has size 3, so the symbol is run << 4 | 3, followed by the three low bits
    // of -6, 010. Value +5 gives 101. Value 0 has size 0 and adds no bits.
    const int32_t size = BitsOf(abs(value));
    PutSymbol(context, table, run << 4 | size);
    if (size)
        JpegPutBits(context, uint32_t(value < 0 ? value - 1 : value), size);
}

void CodeSequentialBlock(JpegCodecContext* context, JpegScanComponent& scanComponent,
                         const int16_t* coefficients, int32_t highest) {
    // The DC is coded as the difference from the previous block of the same scan component, and
    // the predictor then takes this block's value.
    PutValue(context, scanComponent.dcTable, 0, coefficients[0] - scanComponent.predictor);
    scanComponent.predictor = coefficients[0];
    const int32_t ac = kJpegAcTables + scanComponent.acTable;
    int32_t run = 0;
    // Only positions up to highest are visited, so zeros after the last nonzero coefficient never
    // produce 0xF0. The end-of-block symbol covers them.
    for (int32_t k = 1; k <= highest; k++) {
        if (coefficients[k] == 0) {
            run++;
            continue;
        }
        // The symbol's four run bits hold at most 15, so each 0xF0 stands for 16 zeros. A run of
        // 20 gives one 0xF0, then run 4 with the value.
        for (; run > 15; run -= 16)
            PutSymbol(context, ac, 0xF0);
        PutValue(context, ac, run, coefficients[k]);
        run = 0;
    }
    // The end-of-block symbol 0x00 is left out when position 63 holds a coefficient, since the
    // block ends there anyway.
    if (highest < 63)
        PutSymbol(context, ac, 0x00);
}

// ---- progressive scans

// Writes the pending EOB run as the symbol of its bit count and its low bits, then the
// correction bits it carries.
void PutEobRun(JpegCodecContext* context, int32_t table) {
    JpegEncodeTables* tables = context->encode;
    // A run of n blocks is coded as the symbol k << 4, where k is n's bit count less one, followed
    // by the k low bits of n. For n = 5 that is symbol 0x20 and bits 01; for n = 1 it is 0x00 with
    // no bits.
    if (tables->eobRun > 0) {
        const int32_t bits = BitsOf(tables->eobRun) - 1;
        PutSymbol(context, table, bits << 4);
        if (bits)
            JpegPutBits(context, uint32_t(tables->eobRun), bits);
        tables->eobRun = 0;
    }
    // The correction bits buffered while the run grew go after the run's symbol. They are written
    // even when no run is pending, and the buffer is then emptied.
    for (int32_t i = 0; i < tables->correctionCount; i++)
        JpegPutBits(context, tables->corrections[i], 1);
    tables->correctionCount = 0;
}

// The longest run that symbol 0xE0 with its 14 low bits can express.
constexpr int32_t kLongestEobRun = 32767;

void CodeDcFirst(JpegCodecContext* context, JpegScanComponent& scanComponent, const TStoredBlock& block) {
    // The point transform shifts the DC right by Al. The predictor holds shifted values, so the
    // differences are those of the shifted coefficients.
    const int32_t value = block.Get(0) >> context->al;
    PutValue(context, scanComponent.dcTable, 0, value - scanComponent.predictor);
    scanComponent.predictor = value;
}

void CodeAcFirst(JpegCodecContext* context, int32_t table, const TStoredBlock& block) {
    JpegEncodeTables* tables = context->encode;
    int32_t run = 0;
    for (int32_t k = context->ss; k <= context->se; k++) {
        const int32_t value = block.Get(k);
        // The magnitude is shifted rather than the signed value, so the point transform truncates
        // toward zero for negative values too. The sign is restored when the value is coded.
        const int32_t magnitude = abs(value) >> context->al;
        if (magnitude == 0) {
            run++;
            continue;
        }
        // Blocks waiting in the EOB run must be coded before this block's first coefficient.
        PutEobRun(context, table);
        for (; run > 15; run -= 16)
            PutSymbol(context, table, 0xF0);
        PutValue(context, table, run, value < 0 ? -magnitude : magnitude);
        run = 0;
    }
    // Trailing zeros make the block join the EOB run instead of coding its own end of block. The
    // run is written when it reaches the longest codable length, at the next coded coefficient, or
    // at the scan's end.
    if (run > 0 && ++tables->eobRun == kLongestEobRun)
        PutEobRun(context, table);
}

void CodeAcRefinement(JpegCodecContext* context, int32_t table, const TStoredBlock& block) {
    JpegEncodeTables* tables = context->encode;
    int32_t magnitudes[64];
    int32_t lastNew = 0;  // the last newly significant position
    // First pass: the magnitudes at this scan's precision, and lastNew, the last position whose
    // magnitude is exactly 1 and so becomes nonzero in this refinement.
    for (int32_t k = context->ss; k <= context->se; k++) {
        magnitudes[k] = abs(block.Get(k)) >> context->al;
        if (magnitudes[k] == 1)
            lastNew = k;
    }
    // The block's correction bits follow those of the pending run.
    int32_t first = tables->correctionCount;
    int32_t count = 0;
    // Writes the correction bits gathered since this block's previous symbol. Both callers run
    // PutEobRun first, which empties the shared buffer, so first then moves to 0.
    auto putBlockCorrections = [&] {
        for (int32_t i = 0; i < count; i++)
            JpegPutBits(context, tables->corrections[first + i], 1);
        first = tables->correctionCount;
        count = 0;
    };
    int32_t run = 0;
    for (int32_t k = context->ss; k <= context->se; k++) {
        const int32_t magnitude = magnitudes[k];
        if (magnitude == 0) {
            run++;
            continue;
        }
        // A zero run longer than 15 is broken with 0xF0 only while a newly nonzero coefficient
        // still follows. Beyond lastNew the zeros, and the correction bits among them, are left to
        // the end of block.
        while (run > 15 && k <= lastNew) {
            PutEobRun(context, table);
            PutSymbol(context, table, 0xF0);
            run -= 16;
            putBlockCorrections();
        }
        // A coefficient that was already nonzero in earlier scans adds its bit at this precision
        // to the buffer. It does not end the zero run, which counts only coefficients that are
        // still zero.
        if (magnitude > 1) {
            tables->corrections[first + count++] = uint8_t(magnitude & 1);
            continue;
        }
        // A newly nonzero coefficient: first the pending EOB run, then the symbol with size 1, the
        // sign bit (1 for positive), and the correction bits gathered since the previous symbol.
        PutEobRun(context, table);
        PutSymbol(context, table, run << 4 | 1);
        JpegPutBits(context, block.Get(k) >= 0 ? 1 : 0, 1);
        putBlockCorrections();
        run = 0;
    }
    if (run > 0 || count > 0) {
        // The block joins the EOB run, and its correction bits stay buffered after those of the
        // earlier blocks. With a 256-byte buffer the run is written once more than 193 bits are
        // held, since the next block may add up to 63.
        tables->eobRun++;
        tables->correctionCount = first + count;
        // The next block's bits must still fit the buffer.
        if (tables->eobRun == kLongestEobRun ||
            tables->correctionCount > int32_t(sizeof tables->corrections) - 63)
            PutEobRun(context, table);
    }
}

void CodeStoredBlock(JpegCodecContext* context, JpegScanComponent& scanComponent, const TStoredBlock& block) {
    const int32_t ac = kJpegAcTables + scanComponent.acTable;
    // Ss 0 marks a DC scan. Its first pass codes the shifted DC with prediction, while a
    // refinement writes bit Al of the DC as it is. Otherwise Ah 0 selects the first AC pass and a
    // nonzero Ah a refinement.
    if (context->ss == 0) {
        if (context->ah == 0)
            CodeDcFirst(context, scanComponent, block);
        else
            JpegPutBits(context, uint32_t(block.Get(0) >> context->al) & 1, 1);
    } else if (context->ah == 0) {
        CodeAcFirst(context, ac, block);
    } else {
        CodeAcRefinement(context, ac, block);
    }
}

}  // namespace

// ---- output

void JpegFlushOutput(JpegCodecContext* context) {
    JpegEncodeTables* tables = context->encode;
    // Called when the window fills, and by the segment code before it checks the stream's state or
    // seeks, so the stream receives the bytes in the order they were put.
    static_cast<TOutputStream*>(context->stream)
        ->Write(reinterpret_cast<const char*>(tables->pending), tables->pendingCount);
    tables->pendingCount = 0;
}

void JpegPutByte(JpegCodecContext* context, int32_t byte) {
    JpegEncodeTables* tables = context->encode;
    tables->pending[tables->pendingCount++] = uint8_t(byte);
    // outputBytes counts every byte put, including stuffed zeros and bytes still in the window, so
    // it gives output positions before the bytes reach the stream.
    context->outputBytes++;
    if (tables->pendingCount == int32_t(sizeof tables->pending))
        JpegFlushOutput(context);
}

void JpegPutBits(JpegCodecContext* context, uint32_t bits, int32_t count) {
    // The counting pass produces no bits, so the accumulator and outputBytes stay untouched.
    if (context->encode->counting)
        return;
    // The mask keeps only the low count bits, which lets callers pass a negative value's two's
    // complement. New bits go below the held ones, most significant first.
    context->bits = context->bits << count | (bits & ((1u << count) - 1));
    context->bitCount += count;
    while (context->bitCount >= 8) {
        context->bitCount -= 8;
        const int32_t byte = int32_t(context->bits >> context->bitCount) & 0xFF;
        JpegPutByte(context, byte);
        // A 0xFF in entropy-coded data is followed by a stuffed 0, so that decoders don't take it
        // for a marker.
        if (byte == 0xFF)
            JpegPutByte(context, 0);
    }
    // Only the fewer than 8 bits not yet written are kept.
    context->bits &= (uint64_t(1) << context->bitCount) - 1;
}

void JpegFlushBits(JpegCodecContext* context) {
    // JpegPutBits cuts 0x7F down to the 1 to 7 bits needed: with 3 bits held, five 1 bits complete
    // the byte. On a byte boundary nothing is written.
    if (context->bitCount > 0)
        JpegPutBits(context, 0x7F, 8 - context->bitCount);
}

// ---- rows

void JpegBuildColorTables(JpegEncodeTables* tables) {
    constexpr double kWeights[3][3] = {
        {0.299, 0.587, 0.114},      // Y of R, G, B
        {-0.16874, -0.33126, 0.5},  // Cb
        {0.5, -0.41869, -0.08131},  // Cr
    };
    // Each entry is weight × i in 16.16 fixed point, so a pixel's three entries sum to the
    // component value times 65536.
    for (int source = 0; source < 3; source++) {
        for (int target = 0; target < 3; target++) {
            // The rounding and the offset ride on the red entry.
            const int32_t offset = source == 0 ? (target ? 128 << 16 : 0) + (1 << 15) : 0;
            for (int32_t i = 0; i < 256; i++)
                tables->color[source][target][i] =
                    int32_t(lround(kWeights[target][source] * i * 65536)) + offset;
        }
    }
}

void JpegTakeRow(JpegCodecContext* context, int32_t row) {
    const JpegEncodeTables* tables = context->encode;
    const uint8_t* rgb = context->rowBuffer;
    uint8_t* out[3];
    for (int c = 0; c < 3; c++)
        out[c] = context->components[c].samples + int64_t(row) * context->components[c].rowLength;
    for (int32_t x = 0; x < context->width; x++, rgb += 3) {
        for (int c = 0; c < 3; c++) {
            // The shift drops the fraction after the folded-in rounding, and sums outside 0-255
            // are clamped.
            const int32_t value =
                tables->color[0][c][rgb[0]] + tables->color[1][c][rgb[1]] + tables->color[2][c][rgb[2]];
            out[c][x] = uint8_t(std::clamp(value >> 16, 0, 255));
        }
    }
    // Columns up to the block boundary repeat the last one.
    for (int c = 0; c < 3; c++) {
        const int32_t length = context->components[c].rowLength;
        // rowLength is blocksWide × 8, so each row gets 0 to 7 padding bytes with the last pixel's
        // value. Width 13 pads positions 13-15.
        memset(out[c] + context->width, out[c][context->width - 1], size_t(length - context->width));
    }
}

void JpegPadRows(JpegCodecContext* context, int32_t first) {
    // Rows first to 7 copy row first - 1, so first must be at least 1. With height 13, the second
    // MCU row takes rows 0-4, and rows 5-7 repeat row 4.
    for (int c = 0; c < 3; c++) {
        const JpegComponent& component = context->components[c];
        for (int32_t row = first; row < 8; row++)
            memcpy(component.samples + int64_t(row) * component.rowLength,
                   component.samples + int64_t(first - 1) * component.rowLength, size_t(component.rowLength));
    }
}

void JpegCodeMcuRow(JpegCodecContext* context, int32_t mcuRow) {
    // The first component's block count serves all three, since JpegStartEncoding gives each
    // component 1 × 1 sampling. The blocks of one column x are handled in component order, the
    // interleaved order of the sequential scan.
    const int32_t blocks = context->components[0].blocksWide;
    for (int32_t x = 0; x < blocks; x++) {
        for (int c = 0; c < context->componentCount; c++) {
            JpegComponent& component = context->components[c];
            int16_t coefficients[64];
            const int32_t highest =
                TransformBlock(component.samples + x * 8, component.rowLength,
                               context->encode->divisors[component.quantTable], coefficients);
            // Sequential blocks are entropy-coded at once. Progressive blocks are stored instead,
            // because each scan needs all blocks and the tables come from a counting pass over all
            // scans.
            if (!context->progressive) {
                CodeSequentialBlock(context, context->scan[c], coefficients, highest);
                continue;
            }
            // Only positions up to highest are set, and slot 64 records highest itself.
            TStoredBlock block(component, mcuRow, x);
            for (int32_t k = 0; k <= highest; k++)
                block.Set(k, coefficients[k]);
            block.Set(64, highest);
        }
    }
}

void JpegCodeScan(JpegCodecContext* context) {
    JpegEncodeTables* tables = context->encode;
    // The EOB run and the correction buffer start empty for each scan, in the counting pass as
    // well.
    tables->eobRun = 0;
    tables->correctionCount = 0;
    const JpegComponent& first = *context->scan[0].component;
    // Blocks are visited row by row over the first scan component's grid, which all components
    // share. In the three-component DC scans, each position codes all three components in turn.
    for (int32_t y = 0; y < first.blocksHigh; y++) {
        for (int32_t x = 0; x < first.blocksWide; x++) {
            for (int i = 0; i < context->scanCount; i++)
                CodeStoredBlock(context, context->scan[i], TStoredBlock(*context->scan[i].component, y, x));
        }
    }
    // AC scans end by writing the still-pending EOB run and its correction bits, in the table of
    // the scan's one component. The 1-bit padding then ends the scan's data before the next
    // marker.
    if (context->ss != 0)
        PutEobRun(context, kJpegAcTables + context->scan[0].acTable);
    JpegFlushBits(context);
}

// ---- Huffman tables

void JpegBuildEncodingTable(JpegHuffmanTable* table) {
    uint16_t codes[256];
    uint8_t lengths[256];
    // JpegCanonicalCodes derives codes and lengths from the per-length counts, in the order of
    // table->symbols. They are stored by symbol value, where PutSymbol looks them up.
    const int32_t count = JpegCanonicalCodes(table->counts, codes, lengths);
    memset(table->size, 0, sizeof table->size);
    for (int32_t i = 0; i < count; i++) {
        table->code[table->symbols[i]] = codes[i];
        table->size[table->symbols[i]] = lengths[i];
    }
    table->symbolCount = count;
}

void JpegOptimiseTable(JpegCodecContext* context, const int64_t counts[257], JpegHuffmanTable* table) {
    int64_t frequency[257];
    int32_t sizes[257] = {};
    int32_t others[257];
    // frequency is a working copy that the merging consumes. others[i] links the symbols of a
    // merged tree into a chain that ends at -1.
    for (int i = 0; i < 257; i++) {
        frequency[i] = counts[i];
        others[i] = -1;
        if (frequency[i] > INT32_MAX)
            JpegReportError(context, 0, kJpegCountOverflow);
    }
    // The reserved symbol 256 counts 1 whatever was counted. Once it is removed from the longest
    // length, no real symbol is left with the all-ones code.
    frequency[256] = 1;
    for (;;) {
        // The two smallest counts, the higher symbol first among equals.
        int32_t c1 = -1;
        int32_t c2 = -1;
        // Symbols with count 0 never take part, so they get no code.
        for (int32_t i = 0; i < 257; i++) {
            if (frequency[i] && (c1 < 0 || frequency[i] <= frequency[c1]))
                c1 = i;
        }
        for (int32_t i = 0; i < 257; i++) {
            if (frequency[i] && i != c1 && (c2 < 0 || frequency[i] <= frequency[c2]))
                c2 = i;
        }
        // When fewer than two nonzero counts remain, everything is one tree and the loop ends.
        if (c2 < 0)
            break;
        // Merging adds c2's count to c1 and lengthens the codes of both trees by one bit, walking
        // each chain. c2's chain is then appended to c1's.
        frequency[c1] += frequency[c2];
        if (frequency[c1] > INT32_MAX)
            JpegReportError(context, 0, kJpegCountOverflow);
        frequency[c2] = 0;
        sizes[c1]++;
        while (others[c1] >= 0) {
            c1 = others[c1];
            sizes[c1]++;
        }
        others[c1] = c2;
        sizes[c2]++;
        while (others[c2] >= 0) {
            c2 = others[c2];
            sizes[c2]++;
        }
    }
    int32_t lengthCounts[64] = {};
    for (int32_t i = 0; i < 257; i++) {
        // Lengths above 63 are counted as 63; the loop below moves every length above 16 down.
        if (sizes[i])
            lengthCounts[std::min(sizes[i], 63)]++;
    }
    // Codes above 16 bits move up the tree (T.81 Figure K.3).
    for (int32_t i = 63; i > 16; i--) {
        while (lengthCounts[i] > 0) {
            // Two codes of length i become one at i - 1, and one code at the next shorter used
            // length j becomes two at j + 1. Two codes at 18 and three at 16 thus become three at
            // 17 and two at 16.
            int32_t j = i - 2;
            while (lengthCounts[j] == 0)
                j--;
            lengthCounts[i] -= 2;
            lengthCounts[i - 1]++;
            lengthCounts[j + 1] += 2;
            lengthCounts[j]--;
        }
    }
    // The reserved symbol leaves the longest length.
    int32_t longest = 16;
    while (longest > 0 && lengthCounts[longest] == 0)
        longest--;
    lengthCounts[longest]--;
    // counts[i] is the number of codes of length i + 1, the 16 counts of a DHT segment.
    for (int32_t i = 0; i < 16; i++)
        table->counts[i] = uint8_t(lengthCounts[i + 1]);
    int32_t n = 0;
    // Symbols are ordered by their length before adjustment, lowest symbol first among equals, and
    // symbol 256 is left out. The canonical codes then give the longest adjusted lengths to the
    // symbols that were longest.
    for (int32_t length = 1; length <= 63; length++) {
        for (int32_t symbol = 0; symbol < 256; symbol++) {
            if (sizes[symbol] == length)
                table->symbols[n++] = uint8_t(symbol);
        }
    }
    JpegBuildEncodingTable(table);
}
