/*
 * Encodes an image into a baseline JPEG stream as its bytes arrive. JpegEncoderNew checks the
 * settings and, in setUp, builds the quantisation tables, the Huffman codes and one memory block
 * that holds a pixel row plus each component's rows for one MCU row. JpegEncoderWrite gathers
 * bytes into whole rows and writes every header once the first row is complete. It then converts
 * each row and spreads it into the components' buffers, and codes an MCU row once 8 x Vmax rows,
 * or the last row, are in. Coded bits pass through putBits and the out buffer to the writer, and
 * any failure leaves through fail to the setjmp of whichever entry point is running.
 */
#include "doclib/support/filters/jpeg_encoder.h"

#include <string.h>

#include <initializer_list>

namespace {

// Built-in quantisation tables in zigzag order: a quality factor of 1.0 codes with these.
const uint8_t kLuminance[64] = {
    16, 11, 11, 11, 12, 11, 16, 12, 12, 16, 23, 15, 13, 15, 23, 27, 30, 32, 34, 37, 39, 41,
    43, 45, 47, 49, 51, 53, 55, 57, 58, 60, 62, 64, 66, 68, 70, 71, 73, 75, 77, 79, 80, 82,
    84, 86, 87, 89, 91, 93, 94, 96, 98, 100, 101, 103, 103, 103, 103, 103, 103, 103, 103, 103};
// The Large tables are chosen when the image is at least 1300 samples wide or high. The Full
// chroma tables are used when no component is subsampled (Hmax and Vmax both 1), and the
// Subsampled ones otherwise.
const uint8_t kLuminanceLarge[64] = {
    16, 11, 11, 17, 12, 17, 27, 16, 16, 27, 34, 26, 21, 26, 34, 42, 44, 46, 48, 50, 51, 53,
    55, 56, 58, 60, 61, 63, 64, 66, 67, 69, 70, 72, 73, 75, 76, 78, 79, 81, 82, 83, 85, 86,
    88, 89, 90, 92, 93, 95, 96, 97, 99, 100, 102, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t kChromaSubsampled[64] = {
    17, 15, 15, 17, 19, 17, 21, 18, 18, 21, 27, 22, 26, 22, 27, 34, 36, 39, 41, 43, 45, 47,
    48, 50, 52, 54, 56, 57, 59, 61, 63, 64, 66, 68, 69, 71, 73, 74, 76, 78, 79, 81, 82, 84,
    86, 87, 89, 90, 92, 94, 95, 97, 98, 100, 101, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t kChromaFull[64] = {
    17, 13, 13, 15, 16, 15, 19, 16, 16, 19, 25, 20, 23, 20, 25, 31, 34, 36, 38, 40, 42, 44,
    46, 48, 50, 52, 54, 55, 57, 59, 61, 63, 64, 66, 68, 70, 71, 73, 75, 76, 78, 80, 82, 83,
    85, 87, 88, 90, 92, 93, 95, 96, 98, 100, 101, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t kChromaSubsampledLarge[64] = {
    17, 15, 15, 21, 19, 21, 30, 24, 24, 30, 38, 31, 33, 31, 38, 47, 49, 51, 52, 54, 56, 57,
    59, 60, 62, 63, 65, 66, 67, 69, 70, 72, 73, 74, 76, 77, 78, 80, 81, 82, 84, 85, 86, 88,
    89, 90, 92, 93, 94, 95, 97, 98, 99, 100, 102, 103, 103, 103, 103, 103, 103, 103, 103, 103};
const uint8_t kChromaFullLarge[64] = {
    17, 13, 13, 19, 16, 19, 28, 22, 22, 28, 36, 29, 31, 29, 36, 45, 47, 49, 51, 52, 54, 56,
    57, 59, 60, 62, 63, 65, 66, 68, 69, 70, 72, 73, 75, 76, 77, 79, 80, 82, 83, 84, 86, 87,
    88, 90, 91, 92, 94, 95, 96, 98, 99, 100, 102, 103, 103, 103, 103, 103, 103, 103, 103, 103};
// Above its entry here a quantiser is coded as the larger of the entry and three quarters of it.
const uint8_t kLuminanceLimit[64] = {
    255, 120, 120, 112, 100, 112, 90, 80, 80, 90, 70, 62, 56, 62, 70, 50, 48, 47, 45, 44, 43, 42,
    40,  39,  38,  37,  35,  34,  33, 32, 31, 30, 28, 27, 26, 25, 24, 23, 22, 21, 20, 18, 17, 16,
    15,  14,  13,  12,  12,  12,  12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
// Limits for table set 1; kLuminanceLimit serves set 0.
const uint8_t kChromaLimit[64] = {
    255, 59, 59, 52, 48, 52, 44, 40, 40, 44, 36, 32, 30, 32, 36, 28, 27, 27, 26, 26, 25, 24,
    24,  23, 23, 22, 22, 21, 21, 20, 20, 19, 19, 18, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14,
    13,  13, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// The Huffman tables of ISO/IEC 10918-1 Annex K (luminance, chrominance), for every quality.
const JpegHuffmanSpec kDcSpecs[2] = {
    {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};
const JpegHuffmanSpec kAcSpecs[2] = {
    {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
     {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
      0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72,
      0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37,
      0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
      0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
      0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3,
      0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
      0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
      0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
    {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
     {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
      0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1,
      0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36,
      0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
      0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
      0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
      0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA,
      0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
      0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
};

// Failure texts handed to JpegHuffmanCodes when it builds codes from a spec.
const JpegHuffmanTexts kEncodeTexts = {
    "Over-committed Huffman spec.",
    "Code table over %ld entries",
    "Unusable DC codeword mag. cat. >= %ld in HuffTables",
    "Unusable AC codeword %ld in HuffTables",
};

constexpr int32_t kOne = 65536;  // 1.0 as 16.16
// Bytes gathered before the writer is called; flushOut also empties the buffer after each MCU row.
constexpr int32_t kOutBuffer = 4096;

// Codes indexed by symbol value, so the coder looks a symbol up directly; a symbol the spec lacks
// keeps length 0, and putSymbol fails on it.
struct HuffCodes {
  uint16_t code[256];
  uint8_t length[256];  // 0: the symbol has no code
};

// One component's sampling, its table set (0 or 1) and its buffers for one MCU row; dcPredictor is
// the previous block's quantised DC, reset at each restart marker.
struct EncoderComponent {
  int32_t h, v, set;
  int32_t width;         // real samples across
  int32_t stride;        // blocks across the padded width x 8
  int32_t blocksAcross;  // blocks coded per block row
  uint8_t* full;         // Vmax x 8 rows, reduced across
  uint8_t* rows;         // V x 8 rows, reduced both ways (the same as full when V is Vmax)
  int32_t dcPredictor;
};

}  // namespace

// The whole state of one encoding, zero-filled at creation so counters start at 0, flags at false
// and memoryBlock at null until setUp allocates it.
struct JpegEncoder {
  JpegWriteProc write;
  void* writeContext;
  JpegMemory memory;
  JpegFailure failure;
  bool failed;
  bool complete;

  // count is the component count; transform is 0, 1 (YCbCr) or 2 (YCCK) and is also written into
  // APP14.
  int32_t width, height, count, transform;
  int32_t hmax, vmax, mcusAcross;
  EncoderComponent comp[4];
  // 1, or 2 when any component uses set 1; it bounds every loop over coded, threshold, divisor, dc
  // and ac.
  int32_t tableCount;
  uint8_t coded[2][64];      // zigzag order, as DQT carries them
  int32_t threshold[2][64];  // natural order: twice a quantiser times its scale factor
  int32_t divisor[2][64];    // natural order: the coded quantiser times its scale factor
  // Always even; adding a table set to it picks that set's spec pair.
  int32_t huffIndex;
  HuffCodes dc[2], ac[2];
  // restartLeft counts the MCUs left before the next RST marker; nextRst cycles from 0 to 7.
  int32_t restartInterval, restartLeft, nextRst;

  uint8_t* row;  // one row, and room for the last pixel three times more
  // rowHeld counts the bytes of the current row gathered so far, which lets a row arrive split
  // across calls.
  int32_t rowBytes, rowHeld;
  // rowsTaken counts all image rows taken; groupRows counts those in the current MCU row and
  // returns to 0 after it is coded.
  int32_t rowsTaken, groupRows;

  // Pending bits, right-aligned; only the low bitCount of them, fewer than 8 between calls, are
  // still to be written.
  uint64_t bits;
  int32_t bitCount;
  uint8_t out[kOutBuffer];
  int32_t outCount;
  uint8_t* memoryBlock;
};

namespace {

// Never returns: JpegFail records the text and value in e->failure, and control resumes at the
// setjmp armed by JpegEncoderNew or JpegEncoderWrite.
[[noreturn]] void fail(JpegEncoder* e, const char* text, long value = 0) { JpegFail(&e->failure, text, value); }

// --- output

void flushOut(JpegEncoder* e) {
  // An empty buffer is not sent, so flushOut never hands the writer zero bytes.
  if (e->outCount == 0) return;
  int32_t status = e->write(e->writeContext, e->out, e->outCount);
  // The buffer is emptied before the status is checked, so a failed write leaves nothing queued to
  // send again.
  e->outCount = 0;
  if (status == 1) fail(e, "Target error prevents output");
  if (status == 2) fail(e, "Target EOF prevents output");
}

inline void putByte(JpegEncoder* e, int32_t b) {
  // A full buffer is sent first, so any putByte can fail through flushOut.
  if (e->outCount == kOutBuffer) flushOut(e);
  e->out[e->outCount++] = static_cast<uint8_t>(b);
}

void putWord(JpegEncoder* e, int32_t w) {
  putByte(e, w >> 8);
  putByte(e, w & 0xFF);
}

void putMarker(JpegEncoder* e, int32_t m) {
  putByte(e, 0xFF);
  putByte(e, m);
}

// Appends the low n bits of value, most significant first, and moves out each whole byte. Each
// 0xFF byte is followed by a stuffed 0 so a decoder does not take it for a marker. Example: with 5
// bits pending, n = 6 makes 11; the top 8 go out as bits >> 3 and 3 stay pending.
inline void putBits(JpegEncoder* e, uint32_t value, int32_t n) {
  e->bits = e->bits << n | (value & ((1u << n) - 1));
  e->bitCount += n;
  while (e->bitCount >= 8) {
    e->bitCount -= 8;
    int32_t b = static_cast<int32_t>(e->bits >> e->bitCount) & 0xFF;
    putByte(e, b);
    if (b == 0xFF) putByte(e, 0);
  }
}

// Fills the last byte with 1 bits before a marker.
void alignBits(JpegEncoder* e) {
  // Example: with 3 bits pending, 5 one bits complete the byte; with none pending, nothing is
  // written. Clearing bits afterwards drops the bits already sent out.
  if (e->bitCount > 0) putBits(e, 0x7F, 8 - e->bitCount);
  e->bits = 0;
  e->bitCount = 0;
}

// --- tables

void buildQuantTable(JpegEncoder* e, int32_t t, const uint8_t* base, const uint8_t* limit, int32_t q) {
  // Scales each base entry by q (16.16) into v, held to 1 .. 85, or 1 .. 93 when q is above 1.0. v
  // decides which AC coefficients are zeroed; the coded quantiser, lowered toward limit[k] where v
  // exceeds it, goes into DQT and divides. Example: base 16 at q 24904 gives (16 x 24904 + 32768)
  // / 65536 = 6.
  int32_t largest = q > kOne ? 93 : 85;
  for (int32_t k = 0; k < 64; k++) {
    int64_t v;
    // Above 1.0 the DC quantiser grows at half the rate of the others. Example: base 16 at q =
    // 98304 gives 16 + (16 x 32768 + 65536) / 131072 = 20, where the general formula would give
    // 24.
    if (k == 0 && q > kOne) {
      v = base[0] + (static_cast<int64_t>(base[0]) * (q - kOne) + kOne) / (2 * kOne);
    } else {
      v = (static_cast<int64_t>(base[k]) * q + kOne / 2) / kOne;
    }
    if (v < 1) v = 1;
    if (v > largest) v = largest;
    int32_t coded = static_cast<int32_t>(v);
    // Example: v = 100 over a limit of 62 gives less = 75, which is coded; over a limit of 80, 80
    // would be coded instead.
    if (coded > limit[k]) {
      int32_t less = (coded * 3 + 2) / 4;
      coded = less > limit[k] ? less : limit[k];
    }
    int32_t n = kJpegZigzag[k];
    e->coded[t][k] = static_cast<uint8_t>(coded);
    // The transform's output is 8 x the coefficient x the scale factor (2^14 here).
    e->threshold[t][n] = static_cast<int32_t>(v) * kJpegAanScales[n];
    // The threshold keeps the uncapped v, while the divisor uses the coded value. With v = 100
    // coded as 75, an AC coefficient of 45 is zeroed even though 45 / 75 would round to 1, while
    // 60 codes as 1.
    e->divisor[t][n] = coded * kJpegAanScales[n];
  }
}

// JpegHuffmanCodes returns n codes in the spec's symbol order, and each one is stored under its
// symbol. Zeroing first leaves every symbol the spec lacks at length 0.
void buildHuffCodes(JpegEncoder* e, HuffCodes* h, const JpegHuffmanSpec* spec, bool isAc) {
  uint16_t codes[256];
  uint8_t lengths[256];
  int32_t n = JpegHuffmanCodes(spec, isAc, &kEncodeTexts, &e->failure, codes, lengths);
  memset(h, 0, sizeof *h);
  for (int32_t i = 0; i < n; i++) {
    h->code[spec->symbols[i]] = codes[i];
    h->length[spec->symbols[i]] = lengths[i];
  }
}

// The table pair of the quality: index 2, 4 or 6 for table set 0, one more for set 1; every pair
// here is Annex K's.
const JpegHuffmanSpec* dcSpec(int32_t index) { return &kDcSpecs[index & 1]; }
const JpegHuffmanSpec* acSpec(int32_t index) { return &kAcSpecs[index & 1]; }

// Refuses bad settings through fail, then fixes the frame: sampling maxima, colour transform,
// table sets, the quality-scaled tables, the Huffman codes and the memory block. It must finish
// before any write, because write relies on every buffer pointer set here.
void setUp(JpegEncoder* e, const JpegEncodeSettings* s) {
  if (s->width <= 0) fail(e, "Columns==0");
  if (s->height <= 0) fail(e, "Rows==0");
  if (s->width > 0xFFFF || s->height > 0xFFFF) fail(e, "Image over 65535 samples wide or high");
  if (s->components < 1 || s->components > 4) fail(e, "Colors not [1..4]");
  // Only the counts are checked here; h and v are read for every component regardless.
  if (s->sampleCounts[0] > 4 || s->sampleCounts[1] > 4) fail(e, "Too many elements in samples array.");
  e->width = s->width;
  e->height = s->height;
  e->count = s->components;
  int32_t sum = 0;
  e->hmax = e->vmax = 1;
  for (int32_t i = 0; i < e->count; i++) {
    EncoderComponent* c = &e->comp[i];
    c->h = s->h[i];
    c->v = s->v[i];
    if (c->h < 1 || c->h > 4 || c->v < 1 || c->v > 4) fail(e, "Sampling not [1..4]");
    sum += c->h * c->v;
    if (c->h > e->hmax) e->hmax = c->h;
    if (c->v > e->vmax) e->vmax = c->v;
  }
  // The sum of H x V is the number of blocks in one MCU, which baseline JPEG caps at 10. Example:
  // 2x2 luma with two 1x1 chroma components gives 6.
  if (sum > 10) fail(e, "Sum(HSamples * VSamples) > 10 limit");
  // A requested transform applies only to 3 components (RGB to YCbCr, 1) or 4 (CMYK to YCCK, 2);
  // any other count gets none.
  e->transform = s->colourTransform == 1 ? (e->count == 4 ? 2 : e->count == 3 ? 1 : 0) : 0;

  // q is held to the range the settings comment gives; a negative quality counts as 0 and is then
  // raised to the floor.
  int32_t q = s->quality < 0 ? 0 : s->quality;
  if (q < 6334) q = 6334;
  if (q > 91750) q = 91750;
  bool large = e->width >= 1300 || e->height >= 1300;
  // The interval, counted in MCUs, is the number of 16-sample columns when the first component's H
  // is 2, and of 8-sample columns otherwise. Example: width 100 gives 7 or 13.
  e->restartInterval = e->comp[0].h == 2 ? (e->width + 15) / 16 : (e->width + 7) / 8;
  e->tableCount = 1;
  for (int32_t i = 0; i < e->count; i++) {
    EncoderComponent* c = &e->comp[i];
    // With a transform, the two chroma components (indexes 1 and 2) take set 1 and K stays on set
    // 0; without one, any component sampled below the maximum takes set 1.
    if (e->transform) c->set = i == 1 || i == 2;
    else c->set = c->h < e->hmax || c->v < e->vmax;
    if (c->set) e->tableCount = 2;
  }
  buildQuantTable(e, 0, large ? kLuminanceLarge : kLuminance, kLuminanceLimit, q);
  if (e->tableCount == 2) {
    bool full = e->hmax == 1 && e->vmax == 1;
    const uint8_t* base = large ? (full ? kChromaFullLarge : kChromaSubsampledLarge) : (full ? kChromaFull : kChromaSubsampled);
    buildQuantTable(e, 1, base, kChromaLimit, q);
  }
  // Only index & 1 selects a spec, so all three indexes give the same Annex K codes; table set t
  // uses pair huffIndex + t.
  e->huffIndex = q <= 8191 ? 6 : q <= 49151 ? 4 : 2;
  for (int32_t t = 0; t < e->tableCount; t++) {
    buildHuffCodes(e, &e->dc[t], dcSpec(e->huffIndex + t), false);
    buildHuffCodes(e, &e->ac[t], acSpec(e->huffIndex + t), true);
  }

  // Buffers: the row with three spare pixels, and per component its rows of one MCU row.
  e->mcusAcross = (e->width + 8 * e->hmax - 1) / (8 * e->hmax);
  e->rowBytes = e->width * e->count;
  int64_t total = e->rowBytes + 3 * e->count;
  for (int32_t i = 0; i < e->count; i++) {
    EncoderComponent* c = &e->comp[i];
    // Samples across after reduction, rounded up: width 100 with H 1 of Hmax 2 gives 50.
    c->width = (e->width * c->h + e->hmax - 1) / e->hmax;
    // A lone component is coded block by block without MCU padding, while interleaved ones cover
    // every MCU across. Example: 7 MCUs x H 1 gives 7 blocks and a stride of 56.
    c->blocksAcross = e->count == 1 ? (c->width + 7) / 8 : e->mcusAcross * c->h;
    c->stride = e->mcusAcross * c->h * 8;
    if (c->stride < c->blocksAcross * 8) c->stride = c->blocksAcross * 8;
    // Each component holds Vmax x 8 full rows, plus V x 8 reduced rows when V is below Vmax.
    total += static_cast<int64_t>(c->stride) * 8 * (e->vmax + (c->v < e->vmax ? c->v : 0));
  }
  // An oversized total and a failed allocation both fail with the byte count.
  if (total > kJpegMaxScanBuffers) fail(e, "Cannot allocate %ld bytes", static_cast<long>(total));
  e->memoryBlock = static_cast<uint8_t*>(e->memory.alloc(e->memory.context, static_cast<size_t>(total)));
  if (e->memoryBlock == nullptr) fail(e, "Cannot allocate %ld bytes", static_cast<long>(total));
  memset(e->memoryBlock, 0, static_cast<size_t>(total));
  // The block is carved in the order the total was counted: the row with three spare pixels, then
  // per component its full rows and, when V < Vmax, its reduced rows.
  uint8_t* at = e->memoryBlock;
  e->row = at;
  at += e->rowBytes + 3 * e->count;
  for (int32_t i = 0; i < e->count; i++) {
    EncoderComponent* c = &e->comp[i];
    c->full = at;
    at += static_cast<size_t>(c->stride) * 8 * e->vmax;
    c->rows = c->full;
    if (c->v < e->vmax) {
      c->rows = at;
      at += static_cast<size_t>(c->stride) * 8 * c->v;
    }
  }
}

// Writes every marker segment up to and including SOS, once, when the first row is complete; each
// length field counts its own 2 bytes plus the payload.
void writeHeaders(JpegEncoder* e) {
  putMarker(e, 0xD8);
  // APP14: 2 length + 5 identifier + 2 version + 2 + 2 flags + 1 transform = 14 bytes.
  putMarker(e, 0xEE);
  putWord(e, 14);
  for (uint8_t b : kJpegAdobeId) putByte(e, b);
  putWord(e, 100);
  putWord(e, 0x8000);
  putWord(e, 0);
  putByte(e, e->transform);
  putMarker(e, 0xDB);
  // DQT carries, per table, one index byte and 64 entries in zigzag order, so two tables give 2 +
  // 130 = 132.
  putWord(e, 2 + 65 * e->tableCount);
  for (int32_t t = 0; t < e->tableCount; t++) {
    putByte(e, t);
    for (int32_t k = 0; k < 64; k++) putByte(e, e->coded[t][k]);
  }
  putMarker(e, 0xC0);
  // SOF0: 2 length + 1 precision + 2 height + 2 width + 1 count = 8, plus 3 per component (id, H
  // << 4 | V, table set).
  putWord(e, 8 + 3 * e->count);
  putByte(e, 8);
  putWord(e, e->height);
  putWord(e, e->width);
  putByte(e, e->count);
  for (int32_t i = 0; i < e->count; i++) {
    putByte(e, i + 1);
    putByte(e, e->comp[i].h << 4 | e->comp[i].v);
    putByte(e, e->comp[i].set);
  }
  putMarker(e, 0xC4);
  // One DHT segment carries all the tables: 17 bytes per table (class and index plus 16 counts)
  // plus one byte per symbol, summed before any table byte is written.
  int32_t length = 2;
  for (int32_t t = 0; t < e->tableCount; t++) {
    for (const JpegHuffmanSpec* spec : {dcSpec(e->huffIndex + t), acSpec(e->huffIndex + t)}) {
      length += 17;
      for (uint8_t n : spec->counts) length += n;
    }
  }
  putWord(e, length);
  // All DC tables come first, then the AC ones; the class and index byte is isAc << 4 | t.
  for (int32_t isAc = 0; isAc < 2; isAc++) {
    for (int32_t t = 0; t < e->tableCount; t++) {
      const JpegHuffmanSpec* spec = isAc ? acSpec(e->huffIndex + t) : dcSpec(e->huffIndex + t);
      putByte(e, isAc << 4 | t);
      int32_t n = 0;
      for (uint8_t c : spec->counts) {
        putByte(e, c);
        n += c;
      }
      for (int32_t i = 0; i < n; i++) putByte(e, spec->symbols[i]);
    }
  }
  putMarker(e, 0xDD);
  putWord(e, 4);
  putWord(e, e->restartInterval);
  putMarker(e, 0xDA);
  // SOS: 6 + 2 bytes per component. Each component uses its set for both DC and AC, and Ss 0, Se
  // 63 and Ah/Al 0 make one sequential scan of every coefficient.
  putWord(e, 6 + 2 * e->count);
  putByte(e, e->count);
  for (int32_t i = 0; i < e->count; i++) {
    putByte(e, i + 1);
    putByte(e, e->comp[i].set << 4 | e->comp[i].set);
  }
  putByte(e, 0);
  putByte(e, 63);
  putByte(e, 0);
  // Starting the count here puts the first RST after a full interval.
  e->restartLeft = e->restartInterval;
  e->nextRst = 0;
}

// --- taking rows

// Positions k to 7 of a block row with k real samples, from the block's own samples.
void fillEdge(uint8_t* s, int32_t k, int32_t step) {
  // Every index in row k is below k, so a fill copies only real samples. Row 0 is never used
  // because callers pass k of at least 1, and k = 8 needs no fill. A step of 1 fills across; a
  // step of stride fills down a column.
  static const int8_t kPattern[8][7] = {
      {}, {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 1, 0}, {0, 0, 2, 1, 0}, {3, 2, 1, 0}, {2, 1, 0}, {1, 0}, {0},
  };
  for (int32_t i = k; i < 8; i++) s[i * step] = s[kPattern[k][i - k] * step];
}

// Reduces one converted full-width row across into the component's row `at` of the group.
void spreadRow(JpegEncoder* e, EncoderComponent* c, const uint8_t* src, int32_t step, uint8_t* dst) {
  // src walks one component of the interleaved row with a step equal to the component count. dst
  // receives c->width samples and then padding up to the stride.
  int32_t w = e->width, ratio = e->hmax;
  if (c->h == e->hmax) {
    for (int32_t x = 0; x < w; x++) dst[x] = src[x * step];
  } else if (ratio == 2) {
    for (int32_t x = 0, o = 0; x < w; x += 2, o++) dst[o] = static_cast<uint8_t>((src[x * step] + src[(x + 1) * step] + 1) / 2);
  } else {
    // Which pixels of each Hmax stand for the H samples.
    static const int8_t kPick[5][4][3] = {{}, {}, {}, {{}, {1}, {0, 2}}, {{}, {1}, {0, 2}, {0, 1, 3}}};
    // Reads up to Hmax - 1 pixels past the last group start, which the three spare pixels cover.
    // Each group writes H samples, so the last one may write past c->width; the edge filling below
    // overwrites those positions.
    for (int32_t x = 0, o = 0; x < w; x += ratio)
      for (int32_t j = 0; j < c->h; j++) dst[o++] = src[(x + kPick[ratio][c->h][j]) * step];
  }
  // Edge filling across: the last real block column, then whole blocks past it.
  int32_t last = (c->width - 1) / 8 * 8;
  int32_t k = c->width - last;
  if (k < 8) fillEdge(dst + last, k, 1);
  for (int32_t x = last + 8; x < c->stride; x++) dst[x] = dst[last + 7];
}

void convertRow(JpegEncoder* e, uint8_t* px) {
  // Works in place on the gathered row. The spare copies are made before converting, so they
  // convert too and match the last pixel.
  int32_t w = e->width;
  // The last pixel three times more, for the reductions across that read past the end.
  for (int32_t r = 1; r <= 3; r++) memcpy(px + (w - 1 + r) * e->count, px + (w - 1) * e->count, static_cast<size_t>(e->count));
  if (e->transform == 0) return;
  for (int32_t x = 0; x < w + 3; x++, px += e->count) {
    int32_t r = px[0], g = px[1], b = px[2];
    // YCCK: C, M and Y are inverted first and then converted as R, G and B; the fourth sample, K,
    // is left as it is.
    if (e->transform == 2) {
      r = 255 - r;
      g = 255 - g;
      b = 255 - b;
    }
    constexpr int32_t half = 1 << (kJpegColourBits - 1);
    // centre adds the 128 offset of Cb and Cr together with rounding just under one half.
    constexpr int32_t centre = (128 << kJpegColourBits) + half - 1;
    int32_t y = (JpegFix(0.29900) * r + JpegFix(0.58700) * g + JpegFix(0.11400) * b + half) >> kJpegColourBits;
    int32_t cb = (-JpegFix(0.16874) * r - JpegFix(0.33126) * g + JpegFix(0.50000) * b + centre) >> kJpegColourBits;
    int32_t cr = (JpegFix(0.50000) * r - JpegFix(0.41869) * g - JpegFix(0.08131) * b + centre) >> kJpegColourBits;
    px[0] = JpegClamp(y);
    px[1] = JpegClamp(cb);
    px[2] = JpegClamp(cr);
  }
}

// Converts the gathered row and spreads each component into row groupRows of its full buffer, then
// counts the row for the group and for the image.
void takeRow(JpegEncoder* e) {
  convertRow(e, e->row);
  for (int32_t i = 0; i < e->count; i++) {
    EncoderComponent* c = &e->comp[i];
    spreadRow(e, c, e->row + i, e->count, c->full + static_cast<size_t>(e->groupRows) * c->stride);
  }
  e->groupRows++;
  e->rowsTaken++;
}

// Reduces a component's group rows down and fills the rows below the image's last one.
void finishComponentRows(JpegEncoder* e, EncoderComponent* c, int32_t realRows) {
  // realRows must be at least 1, which it is after takeRow. Rows from realRows to 8 x Vmax - 1
  // repeat the last real row, so the vertical reduction reads defined samples.
  size_t stride = static_cast<size_t>(c->stride);
  int32_t fullRows = 8 * e->vmax;
  for (int32_t r = realRows; r < fullRows; r++) memcpy(c->full + r * stride, c->full + (realRows - 1) * stride, stride);
  int32_t vmax = e->vmax, v = c->v;
  // Each of the 8 groups turns Vmax full rows into V rows. 2 to 1 and 4 to 1 average the rows, and
  // 3 to 1 weights them 1-2-1. 3 to 2 weights them 3-1 and 1-3, and 4 to 2 averages pairs. 4 to 3
  // keeps the first and last rows and averages the middle two.
  if (v < vmax) {
    for (int32_t g = 0; g < 8; g++) {
      const uint8_t* r0 = c->full + g * vmax * stride;
      uint8_t* d = c->rows + g * v * stride;
      for (size_t x = 0; x < stride; x++) {
        int32_t a = r0[x], b = r0[x + stride];
        int32_t c2 = vmax > 2 ? r0[x + 2 * stride] : 0, c3 = vmax > 3 ? r0[x + 3 * stride] : 0;
        if (vmax == 2) {
          d[x] = static_cast<uint8_t>((a + b + 1) / 2);
        } else if (vmax == 3 && v == 1) {
          d[x] = static_cast<uint8_t>((a + 2 * b + c2 + 2) / 4);
        } else if (vmax == 3) {
          d[x] = static_cast<uint8_t>((3 * a + b + 2) / 4);
          d[x + stride] = static_cast<uint8_t>((b + 3 * c2 + 2) / 4);
        } else if (v == 1) {
          d[x] = static_cast<uint8_t>((a + b + c2 + c3 + 2) / 4);
        } else if (v == 2) {
          d[x] = static_cast<uint8_t>((a + b + 1) / 2);
          d[x + stride] = static_cast<uint8_t>((c2 + c3 + 1) / 2);
        } else {
          d[x] = static_cast<uint8_t>(a);
          d[x + stride] = static_cast<uint8_t>((b + c2 + 1) / 2);
          d[x + 2 * stride] = static_cast<uint8_t>(c3);
        }
      }
    }
  }
  // A full group needs no padding.
  if (realRows == fullRows) return;
  // The last image row's block row is filled from its own rows, the block rows below are 0.
  int32_t real = (realRows * v + vmax - 1) / vmax;
  int32_t lastBlockRow = (real - 1) / 8 * 8;
  if (real - lastBlockRow < 8) {
    for (size_t x = 0; x < stride; x++) fillEdge(c->rows + lastBlockRow * stride + x, real - lastBlockRow, c->stride);
  }
  for (int32_t r = lastBlockRow + 8; r < 8 * v; r++) memset(c->rows + r * stride, 0, stride);
}

// --- blocks

constexpr int32_t k0_382 = 98, k0_541 = 139, k0_707 = 181, k1_306 = 334;  // times 2^8

// The constants are scaled by 2^8, as in 181 / 256 for 0.707, so the product is shifted back down.
inline int32_t mulQ8(int32_t x, int32_t c) { return (x * c) >> 8; }

// The Arai-Agui-Nakajima forward transform: 8 x each coefficient x its scale factor.
void forwardDct(const uint8_t* in, int32_t stride, int32_t* out) {
  // Transforms the rows first, then the columns of the row results in place in out, with the same
  // butterfly in both passes. Example: a flat block of 128 gives o[0] = 1024 per row and 8192
  // after the columns, with every other output 0.
  for (int32_t r = 0; r < 8; r++, in += stride) {
    int32_t* o = out + r * 8;
    int32_t t0 = in[0] + in[7], t7 = in[0] - in[7], t1 = in[1] + in[6], t6 = in[1] - in[6];
    int32_t t2 = in[2] + in[5], t5 = in[2] - in[5], t3 = in[3] + in[4], t4 = in[3] - in[4];
    int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    o[0] = t10 + t11;
    o[4] = t10 - t11;
    int32_t z1 = mulQ8(t12 + t13, k0_707);
    o[2] = t13 + z1;
    o[6] = t13 - z1;
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    int32_t z5 = mulQ8(t10 - t12, k0_382), z2 = mulQ8(t10, k0_541) + z5, z4 = mulQ8(t12, k1_306) + z5;
    int32_t z3 = mulQ8(t11, k0_707), z11 = t7 + z3, z13 = t7 - z3;
    o[5] = z13 + z2;
    o[3] = z13 - z2;
    o[1] = z11 + z4;
    o[7] = z11 - z4;
  }
  for (int32_t c = 0; c < 8; c++) {
    int32_t* o = out + c;
    int32_t t0 = o[0] + o[56], t7 = o[0] - o[56], t1 = o[8] + o[48], t6 = o[8] - o[48];
    int32_t t2 = o[16] + o[40], t5 = o[16] - o[40], t3 = o[24] + o[32], t4 = o[24] - o[32];
    int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    o[0] = t10 + t11;
    o[32] = t10 - t11;
    int32_t z1 = mulQ8(t12 + t13, k0_707);
    o[16] = t13 + z1;
    o[48] = t13 - z1;
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    int32_t z5 = mulQ8(t10 - t12, k0_382), z2 = mulQ8(t10, k0_541) + z5, z4 = mulQ8(t12, k1_306) + z5;
    int32_t z3 = mulQ8(t11, k0_707), z11 = t7 + z3, z13 = t7 - z3;
    o[40] = z13 + z2;
    o[24] = z13 - z2;
    o[8] = z11 + z4;
    o[56] = z11 - z4;
  }
}

// x / (q x scale / 2^14 x 8), rounded half away from zero.
inline int32_t quantise(int32_t x, int32_t scaledQ) {
  // x is 8 x C x scale / 2^14 and scaledQ is q x scale, so |x| x 4096 / scaledQ equals 2C / q.
  // Adding 1 and halving rounds C / q half up, and the sign goes back on afterwards. Example: C
  // 40, q 16: 2C / q = 5, and (5 + 1) / 2 = 3.
  int64_t n = static_cast<int64_t>(x < 0 ? -x : x) * 2048 * 2 + scaledQ;
  int32_t v = static_cast<int32_t>(n / (2 * static_cast<int64_t>(scaledQ)));
  return x < 0 ? -v : v;
}

inline int32_t category(int32_t v) {
  // The bit length of |v|, which is the JPEG size category: -5 gives 3, and 0 gives 0.
  int32_t a = v < 0 ? -v : v;
  return a ? 32 - __builtin_clz(static_cast<uint32_t>(a)) : 0;
}

inline void putSymbol(JpegEncoder* e, const HuffCodes* h, int32_t symbol) {
  // A symbol with no code in the table (length 0) fails rather than writing nothing.
  if (h->length[symbol] == 0) fail(e, "Symbol with no code in its Huffman table");
  putBits(e, h->code[symbol], h->length[symbol]);
}

inline void putValue(JpegEncoder* e, int32_t v, int32_t size) {
  // A negative value is coded as v - 1 in size bits, the low bits of the one's complement: -5 in 3
  // bits is 010.
  if (size) putBits(e, static_cast<uint32_t>(v < 0 ? v - 1 : v), size);
}

void encodeBlock(JpegEncoder* e, EncoderComponent* c, const uint8_t* in, int32_t stride) {
  // Codes one 8x8 block at in with the given stride: DC as its difference from the component's
  // previous DC, then the AC coefficients in zigzag order as run/size symbols.
  int32_t coef[64];
  forwardDct(in, stride, coef);
  // Subtracting 128 x 64 shifts the level, so a flat block of 128 codes a DC of 0.
  coef[0] -= 128 * 64;
  int32_t set = c->set;
  int32_t dc = quantise(coef[0], e->divisor[set][0]);
  int32_t diff = dc - c->dcPredictor;
  c->dcPredictor = dc;
  int32_t size = category(diff);
  putSymbol(e, &e->dc[set], size);
  putValue(e, diff, size);
  int32_t values[64];
  int32_t lastNonZero = 0;
  // Coefficients below half the uncapped quantiser are zeroed by the threshold before quantising;
  // lastNonZero marks where the end-of-block symbol takes over.
  for (int32_t k = 1; k < 64; k++) {
    int32_t n = kJpegZigzag[k];
    int32_t x = coef[n];
    int64_t twice = static_cast<int64_t>(x < 0 ? -x : x) * 2048 * 2;
    values[k] = twice < e->threshold[set][n] ? 0 : quantise(x, e->divisor[set][n]);
    if (values[k]) lastNonZero = k;
  }
  const HuffCodes* ac = &e->ac[set];
  int32_t run = 0;
  for (int32_t k = 1; k <= lastNonZero; k++) {
    int32_t v = values[k];
    if (v == 0) {
      run++;
      continue;
    }
    // Each full run of 16 zeros goes out as one ZRL (0xF0).
    for (; run >= 16; run -= 16) putSymbol(e, ac, 0xF0);
    size = category(v);
    // A magnitude above category 10 is held to ±1023, which is category 10, the largest size a
    // baseline AC symbol carries.
    if (size > 10) {
      v = v < 0 ? -1023 : 1023;
      size = 10;
    }
    putSymbol(e, ac, run << 4 | size);
    putValue(e, v, size);
    run = 0;
  }
  // EOB is written only when zeros follow the last nonzero coefficient; a block whose AC values
  // are all zero codes just its DC and EOB.
  if (lastNonZero < 63) putSymbol(e, ac, 0x00);
}

void restartIfDue(JpegEncoder* e) {
  // Called before each MCU. When the interval is used up, it pads the bits, writes RST0 to RST7 in
  // turn and resets every DC predictor to match the decoder. Example: an interval of 13 lets MCUs
  // 0 to 12 through and writes RST0 before MCU 13.
  if (e->restartLeft == 0) {
    alignBits(e);
    putMarker(e, 0xD0 + e->nextRst);
    e->nextRst = (e->nextRst + 1) & 7;
    for (int32_t i = 0; i < e->count; i++) e->comp[i].dcPredictor = 0;
    e->restartLeft = e->restartInterval;
  }
  e->restartLeft--;
}

void encodeMcuRow(JpegEncoder* e) {
  // Pads and reduces each component's group first. A single component is then coded in raster
  // order, each block its own MCU; interleaved components are coded per MCU, with each component's
  // H x V blocks in component order.
  for (int32_t i = 0; i < e->count; i++) finishComponentRows(e, &e->comp[i], e->groupRows);
  if (e->count == 1) {
    // The last MCU row may hold fewer block rows than V: only the component's own are coded.
    EncoderComponent* c = &e->comp[0];
    // Example: height 20 with V = Vmax = 2 gives 3 block rows. The second group (rowsTaken 20)
    // starts at block row 2 and codes only by = 0.
    int32_t blockRows = ((e->height * c->v + e->vmax - 1) / e->vmax + 7) / 8;
    int32_t first = (e->rowsTaken - 1) / (8 * e->vmax) * c->v;
    for (int32_t by = 0; by < c->v && first + by < blockRows; by++) {
      for (int32_t bx = 0; bx < c->blocksAcross; bx++) {
        restartIfDue(e);
        encodeBlock(e, c, c->rows + static_cast<size_t>(by) * 8 * c->stride + bx * 8, c->stride);
      }
    }
  } else {
    for (int32_t m = 0; m < e->mcusAcross; m++) {
      restartIfDue(e);
      for (int32_t i = 0; i < e->count; i++) {
        EncoderComponent* c = &e->comp[i];
        const uint8_t* base = c->rows + m * c->h * 8;
        for (int32_t by = 0; by < c->v; by++)
          for (int32_t bx = 0; bx < c->h; bx++) encodeBlock(e, c, base + by * 8 * c->stride + bx * 8, c->stride);
      }
    }
  }
  e->groupRows = 0;
  // After the last row, EOI ends the stream, and write takes no more bytes.
  if (e->rowsTaken == e->height) {
    alignBits(e);
    putMarker(e, 0xD9);
    e->complete = true;
  }
  // Each MCU row's bytes reach the writer now; up to 7 pending bits wait until the next row or
  // EOI.
  flushOut(e);
}

// Gathers bytes into the row buffer across calls. Each complete row is taken, and an MCU row is
// coded after 8 x Vmax rows or after the last image row.
int32_t write(JpegEncoder* e, const uint8_t* data, int32_t count) {
  int32_t taken = 0;
  while (taken < count && !e->complete) {
    int32_t n = e->rowBytes - e->rowHeld;
    if (n > count - taken) n = count - taken;
    memcpy(e->row + e->rowHeld, data + taken, static_cast<size_t>(n));
    e->rowHeld += n;
    taken += n;
    if (e->rowHeld < e->rowBytes) break;
    e->rowHeld = 0;
    // Headers go out only once a whole first row has arrived, so an encoder given less than a row
    // writes nothing.
    if (e->rowsTaken == 0) writeHeaders(e);
    takeRow(e);
    if (e->groupRows == 8 * e->vmax || e->rowsTaken == e->height) encodeMcuRow(e);
  }
  return taken;
}

}  // namespace

JpegEncodeSettings JpegEncodeDefaults(int32_t width, int32_t height, int32_t components) {
  // Zero-initialised, so sampleCounts are 0 and pass the check in setUp.
  JpegEncodeSettings s{};
  s.width = width;
  s.height = height;
  s.components = components;
  // 24904 / 65536 is about 0.38.
  s.quality = 24904;
  for (int32_t i = 0; i < 4; i++) s.h[i] = s.v[i] = 1;
  s.colourTransform = components == 3 ? 1 : 0;
  return s;
}

JpegEncoder* JpegEncoderNew(const JpegEncodeSettings* settings, JpegWriteProc write, void* writeContext,
                            const JpegMemory* memory, char* text) {
  // Cleared first so the text is empty on success.
  text[0] = 0;
  auto* e = static_cast<JpegEncoder*>(memory->alloc(memory->context, sizeof(JpegEncoder)));
  if (e == nullptr) {
    strcpy(text, "Cannot allocate encoder");
    return nullptr;
  }
  // Zero-filling makes failed and complete false and memoryBlock null, which JpegEncoderFree
  // relies on when setUp fails before allocating.
  memset(e, 0, sizeof *e);
  e->write = write;
  e->writeContext = writeContext;
  e->memory = *memory;
  // A failure in setUp returns here with a nonzero setjmp result; the text is copied out before
  // the encoder holding it is freed.
  if (setjmp(e->failure.jump)) {
    memcpy(text, e->failure.text, sizeof e->failure.text);
    JpegEncoderFree(e);
    return nullptr;
  }
  setUp(e, settings);
  return e;
}

void JpegEncoderFree(JpegEncoder* e) {
  // Null is accepted; the buffer block is released before the encoder that points to it.
  if (e == nullptr) return;
  if (e->memoryBlock) e->memory.release(e->memory.context, e->memoryBlock);
  e->memory.release(e->memory.context, e);
}

int32_t JpegEncoderWrite(JpegEncoder* e, const uint8_t* data, int32_t count) {
  // Failure is sticky: once it is set, no write reaches the coder again.
  if (e->failed) return -1;
  // Armed on each call because the jump buffer set in JpegEncoderNew belongs to a frame that has
  // already returned; a failure anywhere below lands here.
  if (setjmp(e->failure.jump)) {
    e->failed = true;
    return -1;
  }
  return write(e, data, count);
}

bool JpegEncoderComplete(const JpegEncoder* e) { return e->complete; }

// Only failures during writing leave text here; a failure in JpegEncoderNew goes to its text
// argument and frees the encoder.
const char* JpegEncoderText(const JpegEncoder* e) { return e->failed ? e->failure.text : ""; }
