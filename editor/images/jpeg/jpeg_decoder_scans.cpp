// The decoder's scans and rows: Huffman decoding of sequential and progressive scans with their
// restart intervals, dequantisation and the pruned inverse transform, and the delivery of one
// upsampled, colour-converted row per call.

#include <string.h>

#include <algorithm>

#include "doclib/support/filters/jpeg_tables.h"
#include "editor/images/jpeg/jpeg_coefficient_store.h"
#include "editor/images/jpeg/jpeg_color.h"
#include "editor/images/jpeg/jpeg_decoder.h"
#include "editor/images/jpeg/jpeg_idct.h"
#include "editor/images/jpeg/jpeg_pixel_rows.h"
#include "editor/images/jpeg/jpeg_markers.h"

namespace {

// ---- the bit stream

[[noreturn]] void OutOfBits(JpegCodecContext* context) {
    const int32_t marker = context->pendingMarker;
    if (marker >= kRST0 && marker <= kRST0 + 7)
        JpegReportError(context, 0, kJpegRestartInData, marker - kRST0, context->scansRead,
                        context->blocksDecoded);
    if (marker)
        JpegReportError(context, 0, kJpegMarkerInData, marker, context->scansRead, context->blocksDecoded);
    JpegSourceEnded(context);
}

// The bit stream of one block, held in registers while it decodes; the context keeps it
// between blocks.
class TBitReader {
public:
    explicit TBitReader(JpegCodecContext* inContext)
        : context(inContext), bits(inContext->bits), count(inContext->bitCount) {}
    ~TBitReader() {
        context->bits = bits;
        context->bitCount = count;
    }
    TBitReader(const TBitReader&) = delete;
    TBitReader& operator=(const TBitReader&) = delete;

    // The next n bits (up to 16).
    int32_t Get(int32_t n) {
        if (n == 0)
            return 0;
        if (count < n)
            Fill();
        const int32_t value = int32_t(bits >> (64 - n));
        Drop(n);
        return value;
    }
    // The next s bits as a signed value.
    int32_t Extend(int32_t s) {
        const int32_t value = Get(s);
        return s && value < 1 << (s - 1) ? value - (1 << s) + 1 : value;
    }
    int32_t Decode(const JpegHuffmanTable* table) {
        if (count < 16)
            Fill();
        const uint32_t entry = table->lookahead[bits >> 57];
        if (entry & 0x8000) {
            Drop((entry >> 8) & 15);
            return entry & 255;
        }
        const int32_t next16 = int32_t(bits >> 48);
        for (int32_t length = int32_t(entry); length <= 16; length++) {
            const int32_t code = next16 >> (16 - length);
            if (code <= table->maxCode[length]) {
                Drop(length);
                return table->symbols[(table->valueOffset[length] + code) & 255];
            }
        }
        JpegReportError(context, 0, kJpegBadCode, context->scansRead, context->blocksDecoded);
    }
    // The fast entry of the next bits (0 for none); Skip takes its bits once it is used.
    int32_t FastAc(const int32_t* fastAc) {
        if (count < 16)
            Fill();
        return fastAc[bits >> (64 - kJpegFastAcBits)];
    }
    // The same for a table of kJpegFastAcBits, after FastAc has filled the bits.
    int32_t Peek(const uint16_t* table) const { return table[bits >> (64 - kJpegFastAcBits)]; }
    void Skip(int32_t n) { Drop(n); }

private:
    // Tops the accumulator up to more than 56 bits; past a marker or the end it stays short,
    // so that the zeros read there are refused once a code needs them.
    void Fill() {
        // Bytes other than 0xFF come straight from the window: eight at once where they can.
        const uint8_t* at = context->input + context->inputPos;
        const uint8_t* end = context->input + context->inputEnd;
        if (end - at >= 8 && !context->pendingMarker && count <= 56) {
            uint64_t word;
            memcpy(&word, at, 8);
            word = __builtin_bswap64(word);
            // A byte of all ones shows as a zero byte of the complement.
            const uint64_t complement = ~word;
            if (((complement - 0x0101010101010101ull) & ~complement & 0x8080808080808080ull) == 0) {
                const int32_t taken = (64 - count) >> 3;
                const uint64_t kept = taken == 8 ? word : word & ~(~0ull >> (8 * taken));
                bits |= kept >> count;
                count += 8 * taken;
                context->inputPos += taken;
                return;
            }
        }
        while (count <= 56 && at < end && *at != 0xFF && !context->pendingMarker) {
            bits |= uint64_t(*at++) << (56 - count);
            count += 8;
        }
        context->inputPos = int32_t(at - context->input);
        while (count <= 56 && !context->pendingMarker) {
            int32_t b = context->inputPos < context->inputEnd ? context->input[context->inputPos++]
                                                              : JpegNextByte(context);
            if (b > 255)
                return;
            if (b == 0xFF) {
                int32_t next = JpegNextByte(context);
                while (next == 0xFF)
                    next = JpegNextByte(context);
                if (next > 255)
                    return;
                if (next != 0) {
                    context->pendingMarker = next;
                    return;
                }
            }
            bits |= uint64_t(b) << (56 - count);
            count += 8;
        }
    }
    void Drop(int32_t n) {
        if (n > count)
            OutOfBits(context);
        bits <<= n;
        count -= n;
    }

    JpegCodecContext* context;
    uint64_t bits;
    int32_t count;
};

// Before each MCU of a scan with a restart interval: at the interval's end the predictors and
// bits start afresh after the marker, whatever its number.
void RestartIfDue(JpegCodecContext* context) {
    if (context->restartInterval == 0 || --context->restartCountdown > 0)
        return;
    context->restartCountdown = context->restartInterval;
    for (JpegScanComponent& component : context->scan)
        component.predictor = 0;
    context->bits = 0;
    context->bitCount = 0;
    context->eobRun = 0;
    JpegNextMarker(context);
    context->nextRestart = (context->nextRestart + 1) & 7;
}

// ---- sequential blocks

// A coefficient times its dequantisation entry, in the inverse transform's input scale; data no
// encoder makes is held where the transform cannot overflow.
inline int32_t Dequantise(int32_t value, int32_t dequant) {
    constexpr int64_t kLimit = int64_t(1) << 23;
    const int64_t scaled = (int64_t(value) * dequant) >> (14 - kJpegIdctFractionBits);
    return int32_t(std::clamp(scaled, -kLimit, kLimit));
}

struct TBlockTarget {
    uint8_t* samples;
    int32_t stride;
};

void DecodeSequentialBlock(JpegCodecContext* context, JpegScanComponent& scanComponent,
                           const int32_t* dequant, TBlockTarget target) {
    // Zero but for the rows the last block left, cleared after its transform.
    int32_t* block = context->decode->block;
    TBitReader reader(context);
    const int32_t dcSize = reader.Decode(&context->dc[scanComponent.dcTable]);
    // The predictor wraps as 16 bits do: no real difference leaves that range.
    scanComponent.predictor = int16_t(uint16_t(scanComponent.predictor + reader.Extend(dcSize)));
    block[0] = Dequantise(scanComponent.predictor, dequant[0]);
    uint64_t held = 1;  // a bit for each natural position that holds a coefficient
    const JpegHuffmanTable* ac = &context->ac[scanComponent.acTable];
    const int32_t* fastAc = context->decode->fastAc[scanComponent.acTable];
    const uint16_t* acSymbols = context->decode->acSymbols[scanComponent.acTable];
    for (int32_t k = 1; k < 64;) {
        const int32_t fast = reader.FastAc(fastAc);
        int32_t run = 0;
        int32_t value = 0;
        bool coded = true;  // a coefficient, not a run of zeros or the block's end
        if (fast) {
            reader.Skip(fast & 0xFF);
            run = (fast >> 8) & 15;
            value = fast >> 16;
        } else {
            const int32_t entry = reader.Peek(acSymbols);
            int32_t symbol = entry & 255;
            if (entry)
                reader.Skip(entry >> 8);
            else
                symbol = reader.Decode(ac);
            run = symbol >> 4;
            coded = (symbol & 15) != 0;
            if (coded)
                value = reader.Extend(symbol & 15);
        }
        if (coded) {
            k += run;
            const int32_t natural = kJpegZigzag[k];
            block[natural] = Dequantise(value, dequant[std::min(k, 63)]);
            held |= uint64_t(1) << natural;
            if (k > 63)
                held = ~uint64_t(0);
            k++;
        } else if (run == 15) {
            k += 16;
        } else {
            break;
        }
    }
    context->blocksDecoded++;
    const int usedRows = (63 - __builtin_clzll(held)) / 8 + 1;
    uint64_t columns = held | held >> 32;
    columns |= columns >> 16;
    columns |= columns >> 8;
    JpegInverseTransform(block, usedRows, 32 - __builtin_clz(uint32_t(columns & 0xFF)), target.samples,
                         target.stride, context->decode->vectorCode);
    for (int r = 0; r < usedRows; r++)
        memset(block + 8 * r, 0, sizeof(int32_t) * 8);
}

// ---- progressive scans

void DecodeDcFirst(JpegCodecContext* context, JpegScanComponent& scanComponent, TStoredBlock block) {
    TBitReader reader(context);
    const int32_t size = reader.Decode(&context->dc[scanComponent.dcTable]);
    scanComponent.predictor = int16_t(uint16_t(scanComponent.predictor + reader.Extend(size)));
    block.Set(0, scanComponent.predictor * (1 << context->al));
}

void DecodeDcRefinement(JpegCodecContext* context, TStoredBlock block) {
    if (TBitReader(context).Get(1))
        block.Set(0, block.Get(0) + (1 << context->al));
}

void DecodeAcFirst(JpegCodecContext* context, const JpegHuffmanTable* table, TStoredBlock block,
                   uint64_t& nonzero) {
    if (context->eobRun > 0) {
        context->eobRun--;
        return;
    }
    TBitReader reader(context);
    for (int32_t k = context->ss; k <= context->se; k++) {
        const int32_t symbol = reader.Decode(table);
        const int32_t run = symbol >> 4;
        const int32_t size = symbol & 15;
        if (size) {
            k += run;
            const int32_t value = reader.Extend(size) * (1 << context->al);
            // A run past the band ends the damaged block.
            if (k > context->se)
                break;
            block.Set(k, value);
            block.Reach(k);
            nonzero |= uint64_t(1) << k;
        } else if (run == 15) {
            k += 15;
        } else {
            context->eobRun = (1 << run) - 1 + reader.Get(run);
            break;
        }
    }
}

void DecodeAcRefinement(JpegCodecContext* context, const JpegHuffmanTable* table, TStoredBlock block,
                        uint64_t& nonzero) {
    const int32_t plus = 1 << context->al;
    const int32_t minus = -plus;
    TBitReader reader(context);
    // A correction bit for a coefficient that was already nonzero.
    auto correct = [&](int32_t k, int32_t coefficient) {
        if (reader.Get(1) && (coefficient & plus) == 0)
            block.Set(k, coefficient + (coefficient >= 0 ? plus : minus));
    };
    int32_t k = context->ss;
    if (context->eobRun == 0) {
        for (; k <= context->se; k++) {
            const int32_t symbol = reader.Decode(table);
            int32_t run = symbol >> 4;
            int32_t value = 0;
            if (symbol & 15) {
                value = reader.Get(1) ? plus : minus;
            } else if (run != 15) {
                context->eobRun = (1 << run) + reader.Get(run);
                break;
            }
            for (; k <= context->se; k++) {
                const int32_t coefficient = block.Get(k);
                if (coefficient != 0)
                    correct(k, coefficient);
                else if (--run < 0)
                    break;
            }
            if (value) {
                if (k > context->se)
                    JpegReportError(context, 0, kJpegMissingEob, context->scansRead, context->blocksDecoded);
                block.Set(k, value);
                block.Reach(k);
                nonzero |= uint64_t(1) << k;
            }
        }
    }
    if (context->eobRun > 0) {
        for (; k <= context->se; k++) {
            const int32_t coefficient = block.Get(k);
            if (coefficient != 0)
                correct(k, coefficient);
        }
        context->eobRun--;
    }
}

void DecodeProgressiveBlock(JpegCodecContext* context, JpegScanComponent& scanComponent, int32_t row,
                            int32_t column) {
    TStoredBlock block(*scanComponent.component, row, column);
    if (context->ss == 0) {
        if (context->ah == 0)
            DecodeDcFirst(context, scanComponent, block);
        else
            DecodeDcRefinement(context, block);
    } else {
        const JpegHuffmanTable* table = &context->ac[scanComponent.acTable];
        uint64_t& nonzero = scanComponent.component->nonzeroPositions;
        if (context->ah == 0)
            DecodeAcFirst(context, table, block, nonzero);
        else
            DecodeAcRefinement(context, table, block, nonzero);
    }
    context->blocksDecoded++;
}

// ---- MCU rows

// The blocks of a progressive AC scan's EOB run that need no visit, up to left of them, taken
// at once: those of a first scan, and those of a refinement whose band holds no nonzero
// coefficient in any block (so that no correction bit is due). They take no restart either.
int32_t SkipEobRun(JpegCodecContext* context, const JpegComponent& component, int32_t left) {
    if (!context->progressive || context->ss == 0 || context->eobRun == 0)
        return 0;
    const uint64_t band = (~uint64_t(0) >> (63 - context->se)) & (~uint64_t(0) << context->ss);
    if (context->ah != 0 && (component.nonzeroPositions & band) != 0)
        return 0;
    int32_t n = std::min(context->eobRun, left);
    if (context->restartInterval)
        n = std::min(n, context->restartCountdown - 1);
    if (n <= 0)
        return 0;
    context->eobRun -= n;
    context->blocksDecoded += n;
    if (context->restartInterval)
        context->restartCountdown -= n;
    return n;
}

// Walks the blocks of the current MCU row as the scan codes them: a lone component's own blocks
// (the rows of the MCU row that lie in the component), else whole MCUs.
template <typename Visit>
void WalkMcuRow(JpegCodecContext* context, Visit visit) {
    if (context->scanCount == 1) {
        JpegScanComponent& scanComponent = context->scan[0];
        const JpegComponent& component = *scanComponent.component;
        const int32_t wide = JpegOwnBlocksWide(context, component);
        const int32_t high = JpegOwnBlocksHigh(context, component);
        for (int32_t y = 0; y < component.v; y++) {
            const int32_t row = context->mcuRow * component.v + y;
            if (row >= high)
                break;
            for (int32_t x = 0; x < wide;) {
                const int32_t skipped = SkipEobRun(context, component, wide - x);
                if (skipped) {
                    x += skipped;
                    continue;
                }
                RestartIfDue(context);
                visit(scanComponent, row, x, y);
                x++;
            }
        }
        return;
    }
    for (int32_t mcu = 0; mcu < context->mcusWide; mcu++) {
        RestartIfDue(context);
        for (int i = 0; i < context->scanCount; i++) {
            JpegScanComponent& scanComponent = context->scan[i];
            const JpegComponent& component = *scanComponent.component;
            for (int32_t y = 0; y < component.v; y++) {
                for (int32_t x = 0; x < component.h; x++)
                    visit(scanComponent, context->mcuRow * component.v + y, mcu * component.h + x, y);
            }
        }
    }
}

TBlockTarget TargetOf(const JpegComponent& component, int32_t rowInMcuRow, int32_t column) {
    return TBlockTarget{component.samples + (int64_t(rowInMcuRow) * 8 * component.rowLength + column * 8),
                        component.rowLength};
}

// Transforms every stored block of the MCU row of every component into its sample buffer.
void TransformStoredRow(JpegCodecContext* context) {
    for (int i = 0; i < context->componentCount; i++) {
        const JpegComponent& component = context->components[i];
        const int32_t* dequant = context->decode->dequant[component.quantTable];
        for (int32_t y = 0; y < component.v; y++) {
            const int32_t row = context->mcuRow * component.v + y;
            for (int32_t x = 0; x < component.blocksWide; x++) {
                TStoredBlock stored(component, row, x);
                int32_t block[64];
                memset(block, 0, sizeof block);
                int32_t rows = 1;
                int32_t columns = 1;
                for (int32_t k = std::clamp(stored.Highest(), 0, 63); k >= 0; k--) {
                    const int32_t value = stored.Get(k);
                    if (value == 0)
                        continue;
                    const int32_t natural = kJpegZigzag[k];
                    block[natural] = Dequantise(value, dequant[k]);
                    rows |= 1 << (natural >> 3);
                    columns |= 1 << (natural & 7);
                }
                const TBlockTarget target = TargetOf(component, y, x);
                JpegInverseTransform(block, 32 - __builtin_clz(rows), 32 - __builtin_clz(columns),
                                     target.samples, target.stride, context->decode->vectorCode);
            }
        }
    }
}

void DecodeMcuRow(JpegCodecContext* context) {
    if (context->progressive) {
        TransformStoredRow(context);
    } else {
        WalkMcuRow(context, [context](JpegScanComponent& scanComponent, int32_t, int32_t column, int32_t y) {
            const JpegComponent& component = *scanComponent.component;
            DecodeSequentialBlock(context, scanComponent, context->decode->dequant[component.quantTable],
                                  TargetOf(component, y, column));
        });
    }
    context->mcuRow++;
}

// ---- rows

// The row of a component of vertical factor v that output row b of group a takes.
int32_t ComponentRow(int32_t v, int32_t maxV, int32_t a, int32_t b) {
    if (v == maxV)
        return v * a + b;
    if (v == 1)
        return a;
    if (maxV == 4 && v == 3)
        return 3 * a + ((b + 1) >> 1);
    return 2 * a + (b >> 1);
}

// Interleaves (and converts) the components' rows; component i's sample x >> shifts[i] covers
// output column x.
template <bool ycc>
void InterleaveRow(JpegCodecContext* context, const uint8_t* const* rows, const int32_t* shifts) {
    const int32_t n = context->outputComponents;
    const int32_t width = context->width;
    uint8_t* out = context->rowBuffer;
    if (!ycc) {
        if (n == 1 && shifts[0] == 0) {
            memcpy(out, rows[0], size_t(width));
            return;
        }
        for (int32_t x = 0; x < width; x++) {
            for (int i = 0; i < n; i++)
                *out++ = rows[i][x >> shifts[i]];
        }
        return;
    }
    const JpegColorTables& tables = JpegYccTables();
    const uint8_t invert = n == 4 ? 255 : 0;
    const uint8_t* luma = rows[0];
    const uint8_t* blue = rows[1];
    const uint8_t* red = rows[2];
    const int32_t lumaShift = shifts[0];
    const int32_t blueShift = shifts[1];
    const int32_t redShift = shifts[2];
    int32_t x = 0;
    if (n == 3 && lumaShift == 0 && blueShift == 0 && redShift == 0) {
        for (; x < width; x++, out += 3)
            JpegYccToRgb(tables, luma[x], blue[x], red[x], 0, out);
        return;
    }
    if (n == 3 && lumaShift == 0 && blueShift == 1 && redShift == 1) {
        // Chroma at half the width: its contributions serve two pixels.
        const uint8_t* limit = tables.limit + 256;
        for (; x + 1 < width; x += 2) {
            const int32_t cb = blue[x >> 1];
            const int32_t cr = red[x >> 1];
            const int32_t toRed = tables.crRed[cr];
            const int32_t toGreen = (tables.cbGreen[cb] + tables.crGreen[cr]) >> 16;
            const int32_t toBlue = tables.cbBlue[cb];
            for (int i = 0; i < 2; i++) {
                const int32_t y = luma[x + i];
                out[0] = limit[y + toRed];
                out[1] = limit[y + toGreen];
                out[2] = limit[y + toBlue];
                out += 3;
            }
        }
    }
    for (; x < width; x++) {
        JpegYccToRgb(tables, luma[x >> lumaShift], blue[x >> blueShift], red[x >> redShift], invert, out);
        if (n == 4)
            out[3] = rows[3][x >> shifts[3]];
        out += n;
    }
}

void DeliverRow(JpegCodecContext* context) {
    const int32_t n = context->outputComponents;
    const uint8_t* rows[4];
    int32_t shifts[4];
    for (int i = 0; i < n; i++) {
        const JpegComponent& component =
            context->progressive ? context->components[i] : *context->scan[i].component;
        const int32_t row = ComponentRow(component.v, context->maxV, context->group, context->groupRow);
        rows[i] = component.samples + int64_t(row) * component.rowLength;
        shifts[i] = 0;
        // Each sample covers maxH / h output columns: by a shift for 1, 2 or 4, else spread out.
        const int32_t ratio = context->maxH / component.h;
        if (ratio * component.h == context->maxH && (ratio & (ratio - 1)) == 0) {
            shifts[i] = __builtin_ctz(uint32_t(ratio));
            continue;
        }
        uint8_t* expanded = context->decode->expanded[i];
        for (int32_t x = 0; x < context->width; x++)
            expanded[x] = rows[i][x * component.h / context->maxH];
        rows[i] = expanded;
    }
    if (context->pixelRows) {
        TJpegComponentRows from;
        for (int i = 0; i < n; i++) {
            from.rows[i] = rows[i];
            from.shifts[i] = shifts[i];
        }
        JpegPixelRow(from, n, n == 3 && context->colorTransform == 1, context->width,
                     context->rowTarget ? context->rowTarget : context->rowBuffer, context->decode->vectorCode);
        return;
    }
    if ((n == 3 && context->colorTransform == 1) || (n == 4 && context->colorTransform == 2))
        InterleaveRow<true>(context, rows, shifts);
    else
        InterleaveRow<false>(context, rows, shifts);
}

}  // namespace

void JpegDecodeProgressiveScan(JpegCodecContext* context) {
    for (context->mcuRow = 0; context->mcuRow < context->mcusHigh; context->mcuRow++) {
        WalkMcuRow(context,
                   [context](JpegScanComponent& scanComponent, int32_t row, int32_t column, int32_t) {
                       DecodeProgressiveBlock(context, scanComponent, row, column);
                   });
    }
}

namespace {

// Reads segments up to the next picture to deliver: with lastPictureOnly, a progressive
// frame's scans go into the coefficient stores up to the end of the image, and its picture is
// then delivered once.
void ReadToPicture(JpegCodecContext* context) {
    JpegReadSegments(context);
    if (!context->lastPictureOnly || !context->progressive)
        return;
    while (context->state == kJpegScanReady) {
        context->state = kJpegBetweenScans;
        JpegReadSegments(context);
    }
    if (context->state == kJpegFinished && context->scansRead > context->picturesDelivered) {
        context->mcuRow = 0;
        context->state = kJpegScanReady;
    }
}

}  // namespace

int32_t JpegReadRow(JpegCodecContext* context) {
    if (context->state == kJpegDecodeNew || context->state == kJpegBetweenScans)
        ReadToPicture(context);
    if (context->state == kJpegFinished) {
        JpegReleaseBuffers(context);
        return 1;
    }
    if (context->state == kJpegScanReady) {
        DecodeMcuRow(context);
        context->state = kJpegDelivering;
        context->group = 0;
        context->groupRow = 0;
    }
    DeliverRow(context);
    if (++context->groupRow == context->maxV) {
        context->groupRow = 0;
        if (++context->group == 8) {
            context->group = 0;
            context->state = kJpegScanReady;
        }
    }
    if (++context->rows == context->height) {
        if (!context->progressive)
            context->scansRead++;
        context->picturesDelivered = context->scansRead;
        context->rows = 0;
        context->state = context->endOfImage ? kJpegFinished : kJpegBetweenScans;
    }
    return 0;
}
