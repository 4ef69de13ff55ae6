// The decoder's segment reader: marker segments from SOI to a scan or to EOI, the frame and
// scan setup, and the buffers and tables the scans decode with.

#include <string.h>

#include <algorithm>

#include "doclib/support/filters/jpeg_tables.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/jpeg/jpeg_coefficient_store.h"
#include "editor/images/jpeg/jpeg_decoder.h"
#include "editor/images/jpeg/jpeg_vector.h"
#include "editor/images/jpeg/jpeg_markers.h"

namespace {

// The bytes of one marker segment; reading past its length reports it too short.
struct TSegment {
    JpegCodecContext* context;
    int32_t marker;
    int32_t left;

    // A value above 255 from JpegNextByte means the input has run out, and that is reported as the
    // source ending. Running past the declared length is reported before any byte is taken.
    int32_t Byte() {
        if (left <= 0)
            JpegReportError(context, 0, kJpegSegmentTooShort, marker);
        left--;
        const int32_t b = JpegNextByte(context);
        if (b > 255)
            JpegSourceEnded(context);
        return b;
    }
    // Big-endian, high byte first: bytes 0x01 0x2C give 300. The high byte is read into its own
    // variable so the two reads happen in order, which would not be guaranteed inside a single
    // expression.
    int32_t Word() {
        const int32_t high = Byte();
        return high << 8 | Byte();
    }
    // Advances inputPos over whole buffered runs and refills when the buffer is empty. It leaves
    // left unchanged, so each caller adjusts left itself: SkipRest zeroes it, and ReadApp14
    // subtracts by hand.
    void Skip(int32_t count) {
        while (count > 0) {
            if (context->inputPos == context->inputEnd && !JpegRefill(context))
                JpegSourceEnded(context);
            const int32_t n = std::min(count, context->inputEnd - context->inputPos);
            context->inputPos += n;
            count -= n;
        }
    }
    void SkipRest() {
        Skip(left);
        left = 0;
    }
};

TSegment OpenSegment(JpegCodecContext* context, int32_t marker) {
    // left starts at 2 so the length word itself can be read. The length counts its own two bytes,
    // so a length of 67 leaves 65 payload bytes and a length of 2 leaves none.
    TSegment segment{context, marker, 2};
    const int32_t length = segment.Word();
    if (length < 2)
        JpegReportError(context, 0, kJpegSegmentTooShort, marker);
    segment.left = length - 2;
    return segment;
}

// Turns the counts per code length into canonical codes. From them it builds maxCode and
// valueOffset for each length, with a symbol's index being valueOffset plus its code. It also
// builds a 128-entry lookahead over seven bits, in which each code of up to seven bits fills every
// entry it prefixes.
void BuildDecodingTable(JpegHuffmanTable* table) {
    uint16_t codes[256];
    uint8_t lengths[256];
    const int32_t count = JpegCanonicalCodes(table->counts, codes, lengths);
    for (int i = 0; i < 128; i++)
        table->lookahead[i] = 8;
    int32_t k = 0;
    for (int length = 1; length <= 16; length++) {
        const int32_t n = table->counts[length - 1];
        // -1 marks a length with no codes. A table with all counts zero therefore gets -1 at every
        // length and its default lookahead entries only.
        table->maxCode[length] = n ? codes[k + n - 1] : -1;
        table->valueOffset[length] = n ? k - codes[k] : 0;
        if (length <= 7) {
            for (int32_t i = k; i < k + n; i++) {
                const int shift = 7 - length;
                for (int32_t fill = 0; fill < 1 << shift; fill++)
                    table->lookahead[(codes[i] << shift) | fill] =
                        uint16_t(0x8000 | length << 8 | table->symbols[i]);
            }
        }
        k += n;
    }
    // No code value can exceed this, so length 17 never lies above its maximum.
    table->maxCode[17] = 0x7FFFFFFF;
    table->symbolCount = count;
}

// Every table decodes nothing until a DHT defines it.
void ClearDecodingTables(JpegCodecContext* context) {
    // Four DC and four AC tables are each zeroed and then built from their all-zero counts.
    for (JpegHuffmanTable* table : {context->dc, context->ac}) {
        for (int i = 0; i < 4; i++) {
            memset(&table[i], 0, sizeof table[i]);
            BuildDecodingTable(&table[i]);
        }
    }
}

// One DHT segment may carry several tables, so tables are read until the payload is used up. The
// high nibble of the first byte picks DC (0) or AC (1). Numbers 2 and 3 are refused in a baseline
// frame.
void ReadHuffmanTables(JpegCodecContext* context, TSegment& segment) {
    if (context->state == kJpegDecodeNew)
        JpegReportError(context, 0, kJpegNoSoi);
    const int32_t length = segment.left + 2;
    while (segment.left > 0) {
        const int32_t classAndNumber = segment.Byte();
        const int32_t tableClass = classAndNumber >> 4;
        const int32_t number = classAndNumber & 15;
        if (tableClass > 1 || number > 3 || (number > 1 && context->process == 0))
            JpegReportError(context, 0, kJpegBadHuffTableNumber);
        JpegHuffmanTable* table = tableClass ? &context->ac[number] : &context->dc[number];
        uint8_t counts[16];
        // free counts the codes still open at the current length: two at length 1, less those
        // used, doubled for the next length. With counts 1 then 1, free goes 2→1→2→1. Reaching
        // zero, so that a length uses every open code, is refused.
        int32_t free = 2;
        int32_t total = 0;
        for (int i = 0; i < 16; i++) {
            counts[i] = uint8_t(segment.Byte());
            free -= counts[i];
            if (free <= 0)
                JpegReportError(context, 0, kJpegOverCommitted);
            free *= 2;
            total += counts[i];
        }
        // DC tables may hold at most 12 symbols and AC tables at most 176.
        const int32_t limit = tableClass ? 176 : 12;
        if (total > limit)
            JpegReportError(context, 0, kJpegTooManySymbols, limit);
        uint8_t symbols[256];
        for (int32_t i = 0; i < total; i++) {
            const int32_t symbol = segment.Byte();
            if (tableClass == 0 && symbol > 11)
                JpegReportError(context, 0, kJpegBadDcSymbol, symbol);
            const int32_t size = symbol & 15;
            // An AC symbol's size nibble may not exceed 10. Outside a progressive frame, size 0 is
            // allowed only in 0x00 and 0xF0.
            if (tableClass == 1 &&
                (size > 10 || (!context->progressive && size == 0 && symbol != 0x00 && symbol != 0xF0)))
                JpegReportError(context, 0, kJpegBadAcSymbol, symbol);
            symbols[i] = uint8_t(symbol);
        }
        // The table is written only after all of its counts and symbols have been read and
        // checked.
        memcpy(table->counts, counts, sizeof counts);
        memcpy(table->symbols, symbols, size_t(total));
        BuildDecodingTable(table);
    }
    // Holds the payload length. An empty DHT leaves it 0, so ReadScan still reports tables
    // missing.
    context->dhtSeen = length - 2;
}

// Quantization tables may not change in a progressive picture once a scan has been read. The high
// nibble selects 16-bit words over bytes for the table's 64 entries.
void ReadQuantTables(JpegCodecContext* context, TSegment& segment) {
    if (context->progressive && context->scansRead > 0)
        JpegReportError(context, 0, kJpegLateDqt);
    if (context->state == kJpegDecodeNew)
        JpegReportError(context, 0, kJpegNoSoi);
    const int32_t length = segment.left + 2;
    while (segment.left > 0) {
        const int32_t precisionAndNumber = segment.Byte();
        const int32_t number = precisionAndNumber & 15;
        if (number > 3)
            JpegReportError(context, 0, kJpegBadQuantTableNumber);
        // Holds one more than the highest table number seen so far.
        context->quantTablesDefined = std::max(context->quantTablesDefined, number + 1);
        for (int k = 0; k < 64; k++) {
            const int32_t value = precisionAndNumber >> 4 ? segment.Word() : segment.Byte();
            if (value == 0)
                JpegReportError(context, 0, kJpegQuantizerZero);
            context->quant[number][k] = uint16_t(value);
        }
    }
    context->dqtSeen = length - 2;
}

// The automatic or stored colour transform made to fit the number of components.
void ResolveColorTransform(JpegCodecContext* context) {
    // Automatic gives 1 for three components and 0 otherwise. A stored 1 becomes 2 with four
    // components and 0 with fewer than three. Any remaining pairing other than 0, 1 with three
    // components, or 2 with four is refused; for example, 2 with three components is an error.
    int32_t& transform = context->colorTransform;
    const int32_t n = context->componentCount;
    if (transform == kJpegAutomaticTransform)
        transform = n == 3 ? 1 : 0;
    else if (transform == 1 && n == 4)
        transform = 2;
    else if (transform == 1 && n < 3)
        transform = 0;
    else if (transform != 0 && !(transform == 1 && n == 3) && !(transform == 2 && n == 4))
        JpegReportError(context, 0, kJpegBadColorTransform, transform);
}

void ReadFrame(JpegCodecContext* context, TSegment& segment) {
    if (context->frameSeen)
        JpegReportError(context, 0, kJpegSecondSoiOrSof);
    // SOF0, SOF1 and SOF2 give process 0, 1 and 2. Only 0 counts as baseline, and only 2 as
    // progressive.
    context->process = segment.marker - kSOF0;
    context->nonBaseline = context->process != 0;
    context->progressive = context->process == 2;
    if (segment.Byte() != 8)
        JpegReportError(context, 0, kJpegBadPrecision);
    context->height = segment.Word();
    context->width = segment.Word();
    if (context->width == 0)
        JpegReportError(context, 0, kJpegWidthZero);
    if (context->height == 0)
        JpegReportError(context, 0, kJpegHeightZero);
    const int32_t n = segment.Byte();
    if (n < 1 || n > 4)
        JpegReportError(context, 0, kJpegBadComponentCount);
    context->componentCount = n;
    // The total of h×v over all components is the blocks in one MCU, which may not exceed 10 in a
    // baseline frame.
    int32_t blocksPerMcu = 0;
    for (int i = 0; i < n; i++) {
        JpegComponent& component = context->components[i];
        component.id = segment.Byte();
        const int32_t sampling = segment.Byte();
        component.h = sampling >> 4;
        component.v = sampling & 15;
        component.quantTable = segment.Byte();
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
            JpegReportError(context, 0, kJpegBadSampling);
        // Only four tables exist; every component is transformed in a progressive picture.
        if (component.quantTable > 3)
            JpegReportError(context, 0, kJpegUndefinedQuantTable);
        context->maxH = std::max(context->maxH, component.h);
        context->maxV = std::max(context->maxV, component.v);
        blocksPerMcu += component.h * component.v;
    }
    if (blocksPerMcu > 10 && context->process == 0)
        JpegReportError(context, 0, kJpegTooManyBlocks);
    // Resolved here against the component count. ReadScan resolves again in case an APP14 changed
    // the stored transform afterwards.
    ResolveColorTransform(context);
    context->frameSeen = 1;
    if (n == 1) {
        // The only component's own blocks make the MCUs.
        JpegComponent& component = context->components[0];
        component.h = component.v = context->maxH = context->maxV = 1;
        // With one component an MCU is a single 8×8 block: a width of 100 gives 13 MCUs.
        context->mcusWide = JpegCeilDiv(context->width, 8);
        context->mcusHigh = JpegCeilDiv(context->height, 8);
    } else {
        // A width of 100 with maxH 2 gives ceil(100/16) = 7 MCUs across.
        context->mcusWide = JpegCeilDiv(context->width, 8 * context->maxH);
        context->mcusHigh = JpegCeilDiv(context->height, 8 * context->maxV);
    }
    for (int i = 0; i < n; i++) {
        JpegComponent& component = context->components[i];
        // Rounded up to whole MCUs. In that 7-MCU frame, a component with h 1 is 7 blocks wide
        // with a rowLength of 56 samples.
        component.blocksWide = context->mcusWide * component.h;
        component.blocksHigh = context->mcusHigh * component.v;
        component.rowLength = component.blocksWide * 8;
    }
}

// Every block costs the coded data at least one bit: a frame of more blocks than the rest of the
// input could code is refused before its buffers are made.
void CheckDataCoversFrame(JpegCodecContext* context) {
    // If the position or the end cannot be found, the check is skipped. Otherwise the stream seeks
    // to its end and back, and the buffered bytes not yet used are added to the count.
    TStream* stream = context->stream;
    const int32_t position = stream->GetPosition();
    const int32_t end = position < 0 ? -1 : stream->Seek(0, 2);
    if (end < 0)
        return;
    stream->Seek(position, 0);
    const int64_t remaining = int64_t(end - position) + (context->inputEnd - context->inputPos);
    int64_t blocks = 0;
    for (int i = 0; i < context->componentCount; i++) {
        const JpegComponent& component = context->components[i];
        blocks += int64_t(JpegOwnBlocksWide(context, component)) * JpegOwnBlocksHigh(context, component);
    }
    // Allows eight blocks per remaining byte plus 64: 100 remaining bytes permit 864 blocks.
    if (blocks > remaining * 8 + 64)
        JpegSourceEnded(context);
}

// Checks the input size first, so an oversized frame is refused before any allocation. The decode
// tables and the expanded rows come from a single allocation, and one row pointer is copied for
// each component present.
void AllocateBuffers(JpegCodecContext* context) {
    CheckDataCoversFrame(context);
    uint8_t* expanded[4];
    context->decode = static_cast<JpegDecodeTables*>(JpegAllocateBuffers(
        context, sizeof(JpegDecodeTables), int64_t(context->width) * 4, context->width, expanded));
    for (int i = 0; i < context->componentCount; i++)
        context->decode->expanded[i] = expanded[i];
    context->decode->vectorCode = JpegVectorCodeOn();
}

// The fast entries of an AC table: each bit pattern whose code and value bits fit it, and each
// whose code fits it.
void BuildFastAc(const JpegHuffmanTable& table, int32_t* fastAc, uint16_t* symbols) {
    // For each kBits-bit pattern, lengths are tried shortest first, and the first whose prefix
    // lies at or below maxCode is taken. symbols records that length and symbol whenever the code
    // fits. fastAc stays zero for EOB or ZRL symbols (size 0) and when code plus value bits exceed
    // kBits.
    constexpr int32_t kBits = kJpegFastAcBits;
    for (int32_t pattern = 0; pattern < 1 << kBits; pattern++) {
        fastAc[pattern] = 0;
        symbols[pattern] = 0;
        for (int32_t length = 1; length <= kBits; length++) {
            const int32_t code = pattern >> (kBits - length);
            if (code > table.maxCode[length])
                continue;
            // & 255 keeps the index inside the 256-entry symbol array.
            const int32_t symbol = table.symbols[(table.valueOffset[length] + code) & 255];
            symbols[pattern] = uint16_t(length << 8 | symbol);
            const int32_t run = symbol >> 4;
            const int32_t size = symbol & 15;
            if (size == 0 || length + size > kBits)
                break;
            int32_t value = (pattern >> (kBits - length - size)) & ((1 << size) - 1);
            // Values in the lower half of their range are negative. With size 3, bits 010 give 2,
            // which is below 4, so the result is 2 + 1 − 8 = −5.
            if (value < 1 << (size - 1))
                value += 1 - (1 << size);
            // Packs the signed value in the high 16 bits, the run in bits 8 to 15, and the total
            // bits consumed in the low byte.
            fastAc[pattern] = int32_t(uint32_t(value) << 16) | run << 8 | (length + size);
            break;
        }
    }
}

// Each defined quantization table is multiplied by the scale at its zigzag position. Fast AC
// entries are rebuilt for all four AC tables, including those no DHT defined.
void BuildDecodeTables(JpegCodecContext* context) {
    JpegDecodeTables* tables = context->decode;
    for (int t = 0; t < context->quantTablesDefined; t++) {
        for (int k = 0; k < 64; k++)
            tables->dequant[t][k] = int32_t(context->quant[t][k]) * kJpegAanScales[kJpegZigzag[k]];
    }
    for (int t = 0; t < 4; t++)
        BuildFastAc(context->ac[t], tables->fastAc[t], tables->acSymbols[t]);
}

// A scan must bring every coefficient it covers bits that no scan before brought: a first scan
// a coefficient not yet coded, a refinement bits below those coded, a sequential scan a
// component not yet coded. That bounds the scans by what the components and bands can use
// (twelve per coefficient of a component at most), so a small file cannot make the decoder
// walk the picture without end.
void TakeScanBits(JpegCodecContext* context) {
    // A progressive scan covers the band from ss to se and marks each coefficient with al+1. A
    // sequential scan covers coefficient 0 only and marks it 1. Example: a first scan with al 2
    // marks 3; a refinement with al 1 gives 2, which is below 3 and accepted; repeating it gives 2
    // against 2 and is refused.
    const int32_t first = context->progressive ? context->ss : 0;
    const int32_t last = context->progressive ? context->se : 0;
    const int32_t from = context->progressive ? context->al + 1 : 1;
    for (int i = 0; i < context->scanCount; i++) {
        const uint8_t* coded = context->scan[i].component->codedFrom;
        for (int32_t k = first; k <= last; k++) {
            const bool usable = context->progressive && context->ah != 0 ? coded[k] == 0 || from < coded[k]
                                                                         : coded[k] == 0;
            if (!usable)
                JpegReportError(context, 0, kJpegBadScanParameters);
        }
    }
    // Marks are written only after every component has passed, so a refused scan marks nothing.
    for (int i = 0; i < context->scanCount; i++)
        memset(context->scan[i].component->codedFrom + first, from, size_t(last - first + 1));
}

void ReadScan(JpegCodecContext* context, TSegment& segment) {
    if (context->state == kJpegDecodeNew)
        JpegReportError(context, 0, kJpegNoSoi);
    if (!context->frameSeen || !context->dqtSeen || !context->dhtSeen)
        JpegReportError(context, 0, kJpegMissingTables);
    const int32_t n = segment.Byte();
    if (n == 0 || n > context->componentCount)
        JpegReportError(context, 0, kJpegBadScanComponentCount);
    int32_t next = 0;
    for (int i = 0; i < n; i++) {
        const int32_t id = segment.Byte();
        const int32_t tables = segment.Byte();
        // next only moves forward, so scan components must appear in frame order and each at most
        // once. With frame ids 1, 2, 3, a scan listing 3 then 1 fails on 1.
        while (next < context->componentCount && context->components[next].id != id)
            next++;
        if (next == context->componentCount)
            JpegReportError(context, 0, kJpegUnknownScanComponent);
        JpegComponent* component = &context->components[next++];
        if (component->quantTable >= context->quantTablesDefined)
            JpegReportError(context, 0, kJpegUndefinedQuantTable);
        // A table number no DHT can define.
        if (tables >> 4 > 3 || (tables & 15) > 3)
            JpegReportError(context, 0, kJpegMissingTables);
        // The high nibble names the DC table and the low nibble the AC table.
        context->scan[i] = JpegScanComponent{component, tables >> 4, tables & 15, 0};
    }
    context->scanCount = n;
    context->ss = segment.Byte();
    context->se = segment.Byte();
    const int32_t approximation = segment.Byte();
    context->ah = approximation >> 4;
    context->al = approximation & 15;
    if (context->progressive) {
        // DC scans must have ss and se both 0. AC bands must stay within 1 to 63, with se not
        // below ss. A refinement's al must be below its ah, and al may not exceed 11.
        if (context->se >= 64 || context->se < context->ss || (context->ss == 0 && context->se != 0) ||
            (context->ah != 0 && context->al >= context->ah) || context->al > 11)
            JpegReportError(context, 0, kJpegBadScanParameters);
        if (context->ss != 0 && n > 1)
            JpegReportError(context, 0, kJpegAcScanComponents);
    }
    // The remaining header bytes are skipped so that the input sits at the start of the coded
    // data.
    segment.SkipRest();
    TakeScanBits(context);

    // On the first scan, the transform is resolved again, since an APP14 read after the frame can
    // have replaced it, and then the buffers are made.
    if (context->buffers == nullptr) {
        ResolveColorTransform(context);
        AllocateBuffers(context);
    }
    // A sequential file may bring new tables for each of its scans.
    BuildDecodeTables(context);
    context->outputComponents = context->progressive ? context->componentCount : n;
    // Set only when pixels are delivered and the output covers all of a frame's one or three
    // components.
    context->pixelRows = context->deliverPixels && context->outputComponents == context->componentCount &&
                         (context->componentCount == 1 || context->componentCount == 3);
    // Clears the per-scan state: DC predictors, the bit buffer, the end-of-band run, the MCU row,
    // and the restart countdown, which is set to the interval plus one.
    auto start = [context] {
        for (JpegScanComponent& component : context->scan)
            component.predictor = 0;
        context->restartCountdown = context->restartInterval + 1;
        context->blocksDecoded = 0;
        context->eobRun = 0;
        context->mcuRow = 0;
        context->bits = 0;
        context->bitCount = 0;
    };
    start();
    // A progressive scan is decoded completely here and counted, and its state is cleared again. A
    // sequential scan is left ready for decoding.
    if (context->progressive) {
        JpegDecodeProgressiveScan(context);
        context->scansRead++;
        start();
    }
    context->state = kJpegScanReady;
}

// Reached only with more than 11 payload bytes, the 5 id bytes plus the 7 that follow. A different
// id returns early, and the caller skips the rest of the segment. The stored transform replaces
// any colour transform set before.
void ReadApp14(JpegCodecContext* context, TSegment& segment) {
    uint8_t id[5];
    for (uint8_t& b : id)
        b = uint8_t(segment.Byte());
    if (memcmp(id, kJpegAdobeId, 5) != 0)
        return;
    if (context->state != kJpegBetweenScans)
        JpegReportError(context, 0, kJpegNoSoi);
    context->app14Version = segment.Word();
    context->app14Flags = uint32_t(segment.Word()) << 16;
    context->app14Flags |= uint32_t(segment.Word());
    context->app14Transform = segment.Byte();
    context->colorTransform = context->app14Transform;
    // Tags below 3 are single bytes. Every other tag carries a 2-byte length and that many payload
    // bytes, which Skip or the reads consume while left is reduced by hand.
    while (segment.left >= 4) {
        const int32_t tag = segment.Byte();
        if (tag < 3)
            continue;
        const int32_t length = segment.Word();
        if (length > segment.left)
            JpegReportError(context, 0, kJpegBadApp14);
        if (tag == 3) {
            if (length < 5)
                JpegReportError(context, 0, kJpegBadApp14);
            const int32_t count = segment.Byte();
            if (count > 32)
                JpegReportError(context, 0, kJpegDirectoryTooLong);
            // Each entry takes one scan byte and a 4-byte offset, plus one count byte: a count of
            // 2 needs a length of at least 11.
            if (count * 5 + 1 > length)
                JpegReportError(context, 0, kJpegBadApp14);
            context->directoryCount = count;
            for (int32_t i = 0; i < count; i++)
                context->directoryScans[i] = uint8_t(segment.Byte());
            for (int32_t i = 0; i < count; i++) {
                const uint32_t high = uint32_t(segment.Word());
                context->directoryOffsets[i] = high << 16 | uint32_t(segment.Word());
            }
            segment.Skip(length - (count * 5 + 1));
            segment.left -= length - (count * 5 + 1);
        } else if (tag == 4) {
            if (length > 32767)
                JpegReportError(context, 0, kJpegCaptionTooLong);
            // A later caption replaces an earlier one. The new buffer has room for one byte beyond
            // the caption's length.
            free(context->caption);
            context->caption = nullptr;
            context->caption = static_cast<char*>(JpegAllocate(context, length + 1));
            for (int32_t i = 0; i < length; i++)
                context->caption[i] = char(segment.Byte());
            context->captionLength = length;
        } else {
            segment.Skip(length);
            segment.left -= length;
        }
    }
}

}  // namespace

// A read shorter than the buffer sets atEnd, so no further reads follow. A negative result counts
// as zero bytes. Returns whether any bytes arrived.
bool JpegRefill(JpegCodecContext* context) {
    if (context->atEnd)
        return false;
    TInputStream* stream = static_cast<TInputStream*>(context->stream);
    const int got = stream->Read(reinterpret_cast<char*>(context->input), int(sizeof context->input));
    context->inputPos = 0;
    context->inputEnd = std::max(got, 0);
    if (got < int(sizeof context->input))
        context->atEnd = 1;
    return context->inputEnd > 0;
}

void JpegSourceEnded(JpegCodecContext* context) {
    JpegReportError(context, 0, kJpegSourceEnd, context->scansRead, context->blocksDecoded);
}

int32_t JpegNextMarker(JpegCodecContext* context) {
    // A stored marker is returned once and then cleared.
    if (context->pendingMarker) {
        const int32_t marker = context->pendingMarker;
        context->pendingMarker = 0;
        return marker;
    }
    // Skips bytes up to a 0xFF, then any run of 0xFF fill bytes. The byte that follows is the
    // marker code.
    int32_t b = JpegNextByte(context);
    while (b != 0xFF && b <= 255)
        b = JpegNextByte(context);
    while (b == 0xFF)
        b = JpegNextByte(context);
    if (b > 255)
        JpegSourceEnded(context);
    return b;
}

// Reads segments until an SOS, which leaves a scan ready, or an EOI. Tables are cleared only on
// the first call of a new decode.
void JpegReadSegments(JpegCodecContext* context) {
    if (context->state == kJpegDecodeNew)
        ClearDecodingTables(context);
    for (;;) {
        const int32_t marker = JpegNextMarker(context);
        if (marker == kSOI) {
            if (context->state != kJpegDecodeNew)
                JpegReportError(context, 0, kJpegSecondSoiOrSof);
            context->state = kJpegBetweenScans;
            context->restartInterval = 0;
            context->nextRestart = 0;
            continue;
        }
        if (marker == kEOI) {
            if (context->state == kJpegDecodeNew)
                JpegReportError(context, 0, kJpegNoSoi);
            context->endOfImage = 1;
            context->state = kJpegFinished;
            return;
        }
        if (marker >= kRST0 && marker <= kRST7) {
            // A restart marker outside a scan only sets the next expected number: RST7 gives 0.
            context->nextRestart = (marker - kRST0 + 1) & 7;
            continue;
        }
        // Lossless, differential and arithmetic-coded frames, extension markers and unknown
        // markers are all refused before their segment is opened.
        if (marker == kSOF3)
            JpegReportError(context, 0, kJpegLossless);
        if (marker >= kSOF5 && marker <= kSOF7)
            JpegReportError(context, 0, kJpegDifferential);
        if (marker >= kSOF9 && marker <= kSOF15)
            JpegReportError(context, 0, kJpegArithmetic);
        if (marker >= kJPG0 && marker <= kJPG13)
            JpegReportError(context, 0, kJpegExtensionMarker, marker);
        const bool known = (marker >= kSOF0 && marker <= kSOF2) || marker == kDHT || marker == kDQT ||
                           marker == kDRI || marker == kSOS || (marker >= kAPP0 && marker <= kAPP15) ||
                           marker == kCOM;
        if (!known)
            JpegReportError(context, 0, kJpegUnknownMarker, marker);
        TSegment segment = OpenSegment(context, marker);
        if (marker >= kSOF0 && marker <= kSOF2) {
            ReadFrame(context, segment);
        } else if (marker == kDHT) {
            ReadHuffmanTables(context, segment);
        } else if (marker == kDQT) {
            ReadQuantTables(context, segment);
        } else if (marker == kDRI) {
            // The countdown is set to the interval plus one, matching the value each scan starts
            // with.
            context->restartInterval = segment.Word();
            context->nextRestart = 0;
            context->restartCountdown = context->restartInterval + 1;
        } else if (marker == kSOS) {
            ReadScan(context, segment);
            return;
        } else if (marker == kAPP14 && segment.left > 11) {
            ReadApp14(context, segment);
        }
        // Unread bytes are consumed here, including all of any APP or COM segment not handled
        // above. SOS returns earlier, since ReadScan has already skipped them.
        segment.SkipRest();
    }
}
