// The encoder's parameters, tables, passes and marker segments: quantisation tables from
// QFactor, the fixed Huffman tables of sequential images, the progressive scan script with its
// optimised tables, and the APP14 segment with its scan directory.

#include <string.h>

#include <algorithm>

#include "doclib/support/filters/jpeg_tables.h"
#include "editor/foundation/text/stream.h"
#include "editor/images/jpeg/jpeg_encoder.h"
#include "editor/images/jpeg/jpeg_markers.h"

namespace {

// Base quantisation tables, zigzag order.
const uint8_t kBaseTables[2][64] = {
    {16, 11, 11, 11, 12, 11, 16, 12, 12, 16, 23,  15,  13,  15,  23,  27,  20,  16,  16,  20, 27, 31,
     25, 25, 27, 25, 25, 31, 40, 31, 35, 34, 34,  35,  31,  40,  40,  47,  49,  52,  49,  47, 40, 63,
     63, 68, 68, 63, 63, 92, 90, 90, 90, 92, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
    {17,  18,  18,  32,  29,  32,  60,  40,  40,  60,  88,  70,  58,  70,  88,  103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
};

// The Huffman tables of sequential images: code-length counts, then symbols in code order.
struct TFixedTable {
    // Numbers of codes of lengths 1 to 16; the symbols fill those codes in canonical order.
    uint8_t counts[16];
    // Room for 162 symbols, the total of each AC table's counts; the DC tables use 12.
    uint8_t symbols[162];
};

// DC table 0 serves the first component and table 1 the other two, as JpegStartEncoding assigns
// them.
const TFixedTable kDcTables[2] = {
    {{0, 0, 7, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 5, 3, 2, 6, 1, 0, 7, 8, 9, 10, 11}},
    {{0, 2, 2, 3, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};

// Only sequential images use these AC tables. Progressive images build four optimised AC tables of
// their own.
const TFixedTable kAcTables[2] = {
    {{0, 2, 1, 3, 3, 2, 4, 2, 6, 7, 3, 4, 2, 6, 2, 115},
     {0x01, 0x02, 0x03, 0x11, 0x04, 0x00, 0x05, 0x21, 0x12, 0x31, 0x41, 0x51, 0x06, 0x13, 0x61, 0x22, 0x71,
      0x81, 0x14, 0x32, 0x91, 0xA1, 0x07, 0x15, 0xB1, 0x42, 0x23, 0xC1, 0x52, 0xD1, 0xE1, 0x33, 0x16, 0x62,
      0xF0, 0x24, 0x72, 0x82, 0xF1, 0x25, 0x43, 0x34, 0x53, 0x92, 0xA2, 0xB2, 0x63, 0x73, 0xC2, 0x35, 0x44,
      0x27, 0x93, 0xA3, 0xB3, 0x36, 0x17, 0x54, 0x64, 0x74, 0xC3, 0xD2, 0xE2, 0x08, 0x26, 0x83, 0x09, 0x0A,
      0x18, 0x19, 0x84, 0x94, 0x45, 0x46, 0xA4, 0xB4, 0x56, 0xD3, 0x55, 0x28, 0x1A, 0xF2, 0xE3, 0xF3, 0xC4,
      0xD4, 0xE4, 0xF4, 0x65, 0x75, 0x85, 0x95, 0xA5, 0xB5, 0xC5, 0xD5, 0xE5, 0xF5, 0x66, 0x76, 0x86, 0x96,
      0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x37, 0x47, 0x57, 0x67, 0x77, 0x87, 0x97, 0xA7, 0xB7, 0xC7, 0xD7,
      0xE7, 0xF7, 0x38, 0x48, 0x58, 0x68, 0x78, 0x88, 0x98, 0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x29, 0x39,
      0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9, 0xC9, 0xD9, 0xE9, 0xF9, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A,
      0x7A, 0x8A, 0x9A, 0xAA, 0xBA, 0xCA, 0xDA, 0xEA, 0xFA}},
    {{0, 2, 2, 1, 2, 3, 5, 5, 4, 5, 6, 4, 8, 3, 3, 109},
     {0x01, 0x00, 0x02, 0x11, 0x03, 0x04, 0x21, 0x12, 0x31, 0x41, 0x05, 0x51, 0x13, 0x61, 0x22, 0x06, 0x71,
      0x81, 0x91, 0x32, 0xA1, 0xB1, 0xF0, 0x14, 0xC1, 0xD1, 0xE1, 0x23, 0x42, 0x15, 0x52, 0x62, 0x72, 0xF1,
      0x33, 0x24, 0x34, 0x43, 0x82, 0x16, 0x92, 0x53, 0x25, 0xA2, 0x63, 0xB2, 0xC2, 0x07, 0x73, 0xD2, 0x35,
      0xE2, 0x44, 0x83, 0x17, 0x54, 0x93, 0x08, 0x09, 0x0A, 0x18, 0x19, 0x26, 0x36, 0x45, 0x1A, 0x27, 0x64,
      0x74, 0x55, 0x37, 0xF2, 0xA3, 0xB3, 0xC3, 0x28, 0x29, 0xD3, 0xE3, 0xF3, 0x84, 0x94, 0xA4, 0xB4, 0xC4,
      0xD4, 0xE4, 0xF4, 0x65, 0x75, 0x85, 0x95, 0xA5, 0xB5, 0xC5, 0xD5, 0xE5, 0xF5, 0x46, 0x56, 0x66, 0x76,
      0x86, 0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x47, 0x57, 0x67, 0x77, 0x87, 0x97, 0xA7, 0xB7, 0xC7,
      0xD7, 0xE7, 0xF7, 0x38, 0x48, 0x58, 0x68, 0x78, 0x88, 0x98, 0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x39,
      0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9, 0xC9, 0xD9, 0xE9, 0xF9, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A,
      0x7A, 0x8A, 0x9A, 0xAA, 0xBA, 0xCA, 0xDA, 0xEA, 0xFA}},
};

// A scan of a progressive script as one word: Ss, Se, Ah, Al, component count, first component,
// whether the scan directory records its end, and its AC table.
constexpr uint32_t Scan(uint32_t ss, uint32_t se, uint32_t ah, uint32_t al, uint32_t count, uint32_t first,
                        uint32_t marked, uint32_t acTable) {
    // Bits 0-7 hold Ss, 8-15 Se, 16-18 Ah, 19-21 Al, 22-25 the count, 26-28 the first component,
    // 29 the mark and 30-31 the AC table. SetUpScan reads these widths back; acTable 2, for
    // example, sets only bit 31.
    return ss | se << 8 | ah << 16 | al << 19 | count << 22 | first << 26 | marked << 29 | acTable << 30;
}

// Script 3, for three components.
constexpr uint32_t kScript3[] = {
    Scan(0, 0, 0, 1, 3, 0, 0, 0),  Scan(1, 5, 0, 2, 1, 0, 0, 0),  Scan(1, 5, 0, 2, 1, 1, 0, 0),
    Scan(1, 5, 0, 2, 1, 2, 1, 0),  Scan(6, 63, 0, 2, 1, 1, 0, 2), Scan(6, 63, 0, 2, 1, 2, 0, 2),
    Scan(6, 63, 0, 2, 1, 0, 1, 1), Scan(1, 63, 2, 1, 1, 0, 0, 3), Scan(1, 63, 2, 1, 1, 1, 0, 3),
    Scan(1, 63, 2, 1, 1, 2, 0, 3), Scan(0, 0, 1, 0, 3, 0, 1, 0),  Scan(1, 63, 1, 0, 1, 0, 0, 3),
    Scan(1, 63, 1, 0, 1, 1, 0, 3), Scan(1, 63, 1, 0, 1, 2, 1, 3),
};
constexpr int kScript3Scans = int(sizeof kScript3 / sizeof kScript3[0]);

bool IsMarked(uint32_t scan) { return scan >> 29 & 1; }

// High byte first, the order of segment lengths and dimensions.
void PutWord(JpegCodecContext* context, int32_t word) {
    JpegPutByte(context, word >> 8 & 0xFF);
    JpegPutByte(context, word & 0xFF);
}

// Flushing first pads the entropy-coded bits to a byte with 1s, so each marker starts on a byte
// boundary.
void PutMarker(JpegCodecContext* context, int32_t marker) {
    JpegFlushBits(context);
    JpegPutByte(context, 0xFF);
    JpegPutByte(context, marker);
}

// The quantiser of base value q: QFactor scales it, except that a DC quantiser grows at half the
// rate above a QFactor of 1; within 1 and the largest quantiser.
int32_t Quantiser(const JpegCodecContext* context, int32_t q, int32_t position) {
    // With QFactor 2, the DC base 16 becomes 16 + 8 = 24 and an AC base of 11 becomes 22. At
    // QFactor 0.5 the DC rule doesn't apply, so 16 gives 8.
    const double factor = context->qFactor;
    const int32_t scaled =
        position == 0 && factor > 1 ? q + int32_t((factor - 1) * q * 0.5 + 0.5) : int32_t(factor * q + 0.5);
    // A largestQuantizer outside 1-255 means 255, so each entry fits the single byte DQT writes
    // for it.
    const int32_t largest =
        context->largestQuantizer >= 1 && context->largestQuantizer <= 255 ? context->largestQuantizer : 255;
    return std::clamp(scaled, 1, largest);
}

void UseFixedTable(JpegHuffmanTable* table, const TFixedTable& fixed) {
    memcpy(table->counts, fixed.counts, sizeof table->counts);
    // The whole 162-byte symbol array is copied. JpegBuildEncodingTable then sets symbolCount from
    // the counts, so DHT writes only the used symbols.
    memcpy(table->symbols, fixed.symbols, sizeof fixed.symbols);
    JpegBuildEncodingTable(table);
}

// The directory is written only for progressive images with at least two marked scans. Script 3
// marks four: scans 3, 6, 10 and 13.
int32_t DirectoryEntries(const JpegCodecContext* context) {
    if (!context->progressive)
        return 0;
    const int32_t marked = int32_t(std::count_if(kScript3, kScript3 + kScript3Scans, IsMarked));
    return marked >= 2 ? marked : 0;
}

void WriteApp14(JpegCodecContext* context) {
    const int32_t entries = DirectoryEntries(context);
    PutMarker(context, kAPP14);
    // The length counts itself. The directory adds 4 bytes (the byte 3, its length word and its
    // entry count) plus a scan index and a 4-byte offset per entry, e.g. 14 + 4 + 20 = 38 for four
    // entries.
    PutWord(context, 14 + (entries ? 4 + 5 * entries : 0));
    for (uint8_t b : kJpegAdobeId)
        JpegPutByte(context, b);
    PutWord(context, context->app14Version);
    PutWord(context, int32_t(context->app14Flags >> 16));
    PutWord(context, int32_t(context->app14Flags & 0xFFFF));
    JpegPutByte(context, context->colorTransform);
    if (entries == 0)
        return;
    JpegPutByte(context, 3);
    // The inner length counts the entry count byte and five bytes per entry, but not itself.
    PutWord(context, 5 * entries + 1);
    JpegPutByte(context, entries);
    // The indices of the marked scans in script order, the order in which RecordScanEnd fills the
    // offsets.
    for (int i = 0; i < kScript3Scans; i++) {
        if (IsMarked(kScript3[i]))
            JpegPutByte(context, i);
    }
    // The offsets are known after the last scan.
    context->directoryPosition = int32_t(context->directoryPosition + context->outputBytes);
    for (int i = 0; i < 4 * entries; i++)
        JpegPutByte(context, 0);
}

void WriteHuffmanTables(JpegCodecContext* context, int32_t dcTables, int32_t acTables) {
    // The length counts itself and, per table, a class-and-number byte, 16 counts and the symbols.
    // The sequential tables give 2 + 2 × 29 + 2 × 179 = 418.
    int32_t length = 2;
    for (int i = 0; i < dcTables; i++)
        length += 17 + context->dc[i].symbolCount;
    for (int i = 0; i < acTables; i++)
        length += 17 + context->ac[i].symbolCount;
    PutMarker(context, kDHT);
    PutWord(context, length);
    for (int tableClass = 0; tableClass < 2; tableClass++) {
        for (int i = 0; i < (tableClass ? acTables : dcTables); i++) {
            const JpegHuffmanTable& table = tableClass ? context->ac[i] : context->dc[i];
            // The class goes in the high nibble (0 for DC, 1 for AC) and the table number in the
            // low one.
            JpegPutByte(context, tableClass << 4 | i);
            for (uint8_t count : table.counts)
                JpegPutByte(context, count);
            for (int32_t s = 0; s < table.symbolCount; s++)
                JpegPutByte(context, table.symbols[s]);
        }
    }
}

void WriteScanHeader(JpegCodecContext* context) {
    PutMarker(context, kSOS);
    // Length 6 plus 2 per component: each component gives its id and one byte with its DC and AC
    // table numbers.
    PutWord(context, 6 + 2 * context->scanCount);
    JpegPutByte(context, context->scanCount);
    for (int i = 0; i < context->scanCount; i++) {
        const JpegScanComponent& component = context->scan[i];
        JpegPutByte(context, component.component->id);
        // An AC scan of a progressive image names DC table 0.
        const int32_t dcTable = context->progressive && context->ss != 0 ? 0 : component.dcTable;
        // Likewise, a progressive DC scan names AC table 0, since it codes no AC coefficients.
        JpegPutByte(context,
                    dcTable << 4 | (context->progressive && context->ss == 0 ? 0 : component.acTable));
    }
    JpegPutByte(context, context->ss);
    JpegPutByte(context, context->se);
    JpegPutByte(context, context->ah << 4 | context->al);
}

void WriteHeaders(JpegCodecContext* context) {
    // Recorded before any byte is put, as the base of the directory's position.
    context->directoryPosition = static_cast<TOutputStream*>(context->stream)->GetPosition();
    PutMarker(context, kSOI);
    if (context->app14Version)
        WriteApp14(context);
    PutMarker(context, kDQT);
    // One DQT holds both tables, each as a number byte and 64 one-byte entries in zigzag order: 2
    // + 2 × 65 bytes.
    PutWord(context, 2 + 65 * 2);
    for (int t = 0; t < 2; t++) {
        JpegPutByte(context, t);
        for (int k = 0; k < 64; k++)
            JpegPutByte(context, context->quant[t][k]);
    }
    PutMarker(context, context->progressive ? kSOF2 : kSOF0);
    // Length 8 plus 3 per component: the precision, height and width, then each component's id,
    // sampling factors and quantisation table.
    PutWord(context, 8 + 3 * context->componentCount);
    JpegPutByte(context, 8);
    PutWord(context, context->height);
    PutWord(context, context->width);
    JpegPutByte(context, context->componentCount);
    for (int i = 0; i < context->componentCount; i++) {
        const JpegComponent& component = context->components[i];
        JpegPutByte(context, component.id);
        JpegPutByte(context, component.h << 4 | component.v);
        JpegPutByte(context, component.quantTable);
    }
    context->state = kJpegHeadersWritten;
    // Sequential rows are coded as they arrive, so their tables and scan header must come before
    // the first MCU row. Progressive tables wait for the counting pass.
    if (!context->progressive) {
        WriteHuffmanTables(context, 2, 2);
        WriteScanHeader(context);
    }
}

void SetUpScan(JpegCodecContext* context, uint32_t scan) {
    // Unpacks the fields that Scan packs, using the same bit widths.
    context->ss = int32_t(scan & 0xFF);
    context->se = int32_t(scan >> 8 & 0xFF);
    context->ah = int32_t(scan >> 16 & 7);
    context->al = int32_t(scan >> 19 & 7);
    context->scanCount = int32_t(scan >> 22 & 15);
    const int32_t first = int32_t(scan >> 26 & 7);
    for (int i = 0; i < context->scanCount; i++) {
        const int32_t c = first + i;
        // Components of a scan are consecutive from first: DC table 0 for component 0, 1 for the
        // others, and the script's AC table. Each scan gets new scan components, so nothing
        // carries over from the previous one.
        context->scan[i] = JpegScanComponent{&context->components[c], c == 0 ? 0 : 1, int32_t(scan >> 30), 0};
    }
}

void CheckOutput(JpegCodecContext* context) {
    // The window is flushed first, so the state reflects every byte put.
    JpegFlushOutput(context);
    if (context->stream->state != kStreamGood)
        JpegReportError(context, 0, kJpegOutputFailed);
}

// Writes the recorded offsets over the directory's zeros.
void FillDirectory(JpegCodecContext* context) {
    // All bytes must reach the stream before it seeks back.
    JpegFlushOutput(context);
    TOutputStream* stream = static_cast<TOutputStream*>(context->stream);
    const int32_t end = stream->GetPosition();
    // If seeking back fails, the stream's state is reset to good and the directory keeps its zero
    // offsets.
    if (stream->Seek(context->directoryPosition, 0) != context->directoryPosition) {
        stream->SetState(kStreamGood);
        return;
    }
    // Each recorded offset is written as 4 big-endian bytes, in the order the scans ended.
    for (int32_t i = 0; i < context->directoryCount; i++)
        stream->WriteBigEndian(context->directoryOffsets[i], 4);
    // A stream that cannot move forward again would write the rest over the scans.
    if (stream->Seek(end, 0) != end || stream->GetPosition() != end)
        JpegReportError(context, 0, kJpegRepositionFailed);
}

void RecordScanEnd(JpegCodecContext* context, int32_t scan) {
    // Only marked scans are recorded, and only when the directory was written.
    if (!IsMarked(kScript3[scan]) || DirectoryEntries(context) == 0)
        return;
    context->directoryScans[context->directoryCount] = uint8_t(scan);
    // At this point outputBytes includes the scan's padded last byte but not the next marker, so
    // it marks where the scan's data ends.
    context->directoryOffsets[context->directoryCount++] = uint32_t(context->outputBytes);
}

void WriteProgressiveScans(JpegCodecContext* context) {
    JpegEncodeTables* tables = context->encode;
    // Counting pass: coding each scan from the stores only counts symbols and writes nothing. This
    // lets all six tables be optimised before the single DHT that precedes the first scan.
    tables->counting = 1;
    for (uint32_t scan : kScript3) {
        SetUpScan(context, scan);
        JpegCodeScan(context);
    }
    tables->counting = 0;
    // Count rows 0-1 feed the DC tables and rows 4-7 the AC tables, matching TableOf's numbering.
    for (int t = 0; t < 2; t++)
        JpegOptimiseTable(context, tables->counts[t], &context->dc[t]);
    for (int t = 0; t < kJpegAcTables; t++)
        JpegOptimiseTable(context, tables->counts[kJpegAcTables + t], &context->ac[t]);
    WriteHuffmanTables(context, 2, kJpegAcTables);
    for (int i = 0; i < kScript3Scans; i++) {
        // A scan's end is recorded after its bits are flushed and before the next SOS, so the
        // offset excludes the next scan's header.
        JpegFlushBits(context);
        if (i > 0)
            RecordScanEnd(context, i - 1);
        SetUpScan(context, kScript3[i]);
        WriteScanHeader(context);
        JpegCodeScan(context);
        // After each scan the window is flushed and a failed stream is reported.
        CheckOutput(context);
    }
    JpegFlushBits(context);
    RecordScanEnd(context, kScript3Scans - 1);
    FillDirectory(context);
}

}  // namespace

// Optimisation is turned on only for process 2; other processes leave the flag as it is.
void JpegSetOptimisation(JpegCodecContext* context) {
    if (context->process == 2)
        context->optimise = 1;
}

void JpegStartEncoding(JpegCodecContext* context) {
    if (context->componentCount != 3)
        JpegReportError(context, 0, kJpegBadComponentCount);
    // Height and width go into 16-bit fields of SOF, hence the 65535 limit.
    if (context->width <= 0 || context->height <= 0 || context->width > 0xFFFF || context->height > 0xFFFF)
        JpegReportError(context, 0, context->width <= 0 ? kJpegWidthZero : kJpegHeightZero);
    // Progressive images are written by script 3 with optimised tables only.
    if (context->process != 0 && !(context->process == 2 && context->script == 3 && context->optimise))
        JpegReportError(context, 0, kJpegBadMethod);
    // Only process 0 (sequential) and process 2 (progressive) get past the check above.
    context->progressive = context->process == 2;
    if (context->colorTransform == kJpegAutomaticTransform)
        context->colorTransform = 1;
    // With 1 × 1 sampling an MCU is one block per component, so width 13 gives 2 MCUs across and a
    // row length of 16.
    context->mcusWide = JpegCeilDiv(context->width, 8);
    context->mcusHigh = JpegCeilDiv(context->height, 8);
    context->maxH = context->maxV = 1;
    for (int c = 0; c < 3; c++) {
        JpegComponent& component = context->components[c];
        if (component.h != 1 || component.v != 1)
            JpegReportError(context, 0, kJpegBadSampling);
        component.id = c + 1;
        component.quantTable = c == 0 ? 0 : 1;
        component.blocksWide = context->mcusWide;
        component.blocksHigh = context->mcusHigh;
        component.rowLength = component.blocksWide * 8;
        // The sequential scan uses each component's quantisation table number for its DC and AC
        // Huffman tables too.
        context->scan[c] = JpegScanComponent{&component, component.quantTable, component.quantTable, 0};
    }
    context->scanCount = 3;
    context->se = 63;
    for (int t = 0; t < 2; t++) {
        for (int k = 0; k < 64; k++)
            context->quant[t][k] = uint16_t(Quantiser(context, kBaseTables[t][k], k));
    }
    context->quantTablesDefined = 2;

    // One allocation holds JpegEncodeTables and width × 3 bytes, one RGB triple per pixel, for
    // JpegTakeRow to read.
    context->encode = static_cast<JpegEncodeTables*>(
        JpegAllocateBuffers(context, sizeof(JpegEncodeTables), int64_t(context->width) * 3, 0, nullptr));
    JpegEncodeTables* tables = context->encode;
    for (int t = 0; t < 2; t++) {
        for (int k = 0; k < 64; k++)
            tables->divisors[t][k] = int32_t(context->quant[t][k]) * kJpegAanScales[kJpegZigzag[k]] * 16;
    }
    JpegBuildColorTables(tables);
    if (context->progressive) {
        // Each table's reserved symbol 256 starts with a count of 1.
        for (int64_t* counts : tables->counts)
            counts[256] = 1;
    } else {
        for (int t = 0; t < 2; t++) {
            UseFixedTable(&context->dc[t], kDcTables[t]);
            UseFixedTable(&context->ac[t], kAcTables[t]);
        }
    }
}

int32_t JpegWriteRow(JpegCodecContext* context) {
    // Returns -1 once all rows are taken, and 0 while more rows are wanted.
    if (context->state == kJpegRowsTaken)
        return -1;
    if (context->state == kJpegEncodeNew)
        WriteHeaders(context);
    context->state = kJpegTakingRows;
    // Rows fill the sample buffers in turn; row 7, or the image's last row, completes an MCU row.
    const int32_t row = context->rows % 8;
    JpegTakeRow(context, row);
    context->rows++;
    const bool last = context->rows == context->height;
    if (row < 7 && !last)
        return 0;
    // A last MCU row of fewer than 8 rows is padded by repeating its last row.
    if (row < 7)
        JpegPadRows(context, row + 1);
    // (rows - 1) / 8 is the MCU row just completed, e.g. 13 rows complete MCU row 1.
    JpegCodeMcuRow(context, (context->rows - 1) / 8);
    if (!context->progressive)
        CheckOutput(context);
    if (!last)
        return 0;
    // After the last row the progressive scans are coded from the stores, and the EOI marker ends
    // either kind of image.
    if (context->progressive)
        WriteProgressiveScans(context);
    PutMarker(context, kEOI);
    CheckOutput(context);
    context->state = kJpegRowsTaken;
    return -1;
}
