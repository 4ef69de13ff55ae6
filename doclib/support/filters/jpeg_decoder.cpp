/*
 * Decodes sequential Huffman-coded JPEG with 8-bit precision into rows of interleaved 8-bit
 * samples, one row per call. JpegDecoderNextRow drives a small state machine. readMarkers parses
 * segments into the decoder's tables until SOS. startScan then makes one allocation for the scan's
 * MCU-row buffers, the output row and the chroma terms. decodeMcuRow fills an MCU row of samples
 * through fillBits, decodeSymbol, decodeBlock and inverseDct, and buildRow upsamples and
 * colour-converts one output row from it per call. After a scan's last row the state goes back to
 * reading markers, and any fail longjmps to JpegDecoderNextRow, which marks the decoder failed for
 * good and frees the scan buffers.
 */
#include "doclib/support/filters/jpeg_decoder.h"

#include <string.h>

namespace {

// Lookahead width: look and fastAc have 2^9 = 512 entries each.
constexpr int32_t kLookBits = 9;
constexpr int32_t kEndOfData = 0x100;  // the marker reader's code for the end of the data
// The value of marker while no marker is pending.
constexpr int32_t kNoMarker = -1;

// The states of nextRow: kDecodeRow decodes one MCU row, and kDeliver gives out its output rows
// one per call.
enum State : int32_t { kNotStarted = 0, kMarkers = 1, kFinished = 2, kDecodeRow = 4, kDeliver = 5 };

// One Huffman table in decoding form. look answers codes of up to 9 bits with one index, maxCode
// and valueOffset answer the longer ones, and fastAc gives a whole AC coefficient when its code
// and value bits fit in 9 bits.
struct HuffTable {
  bool defined;
  // Codes of up to kLookBits bits: (length << 8) | symbol; 0 for a longer code.
  uint16_t look[1 << kLookBits];
  // AC codes whose value bits fit the lookahead too: (value << 16) | (run << 8) | bits in all.
  int32_t fastAc[1 << kLookBits];
  int32_t maxCode[17];  // the largest code of each length, -1 when none
  // Added to a code of this length, gives that code's index in symbols; for the length's first
  // code k this is k - codes[k] + codes[k] = k.
  int32_t valueOffset[17];
  uint8_t symbols[256];
};

// A frame component; the table and buffer fields are set by startScan, and only for components in
// the current scan.
struct Component {
  int32_t id, h, v, quant;
  int32_t dcTable, acTable;
  // The running DC value: zeroed at each scan start and restart marker, and wrapped to 16 bits
  // signed on each update.
  int32_t dcPredictor;
  uint8_t* rows;   // one MCU row: v x 8 rows of `stride` samples
  int32_t stride;  // blocks across x 8
  int32_t blocksAcross;
  uint8_t* expanded;  // a full-width row, for factors the conversion loops do not take
};

// Failure texts that JpegHuffmanCodes uses when decode tables are built.
const JpegHuffmanTexts kDecodeTexts = {
    "Over-committed Huffman spec.",
    "Code table over %ld entries",
    "DC HuffTable unusable mag. category >= %ld",
    "AC HuffTable unusable value %ld",
};

}  // namespace

// All decoder state, in one block from memory.alloc. JpegDecoderNew zeroes it, so every field not
// set there starts at zero or false.
struct JpegDecoder {
  JpegReadProc read;
  void* readContext;
  JpegMemory memory;
  JpegFailure failure;
  int32_t state;
  bool failed;

  // The unread part of the block the read proc last gave; both pointers are null once the source
  // has ended.
  const uint8_t* p;
  const uint8_t* end;
  bool sourceEnded;

  uint64_t bits;  // from the most significant end
  // The count of valid bits in bits, 0 to 64; fillBits leaves more than 56.
  int32_t bitCount;
  int32_t padBits;  // zero bits at the tail of `bits` put in after a marker or the end
  int32_t marker;   // met inside entropy-coded data and not yet read

  bool sawSoi, sawSof;
  int32_t width, height, frameCount;
  Component frame[4];
  int32_t hmax, vmax;

  int32_t scanCount;
  Component* scan[4];
  int32_t mcusAcross;
  int32_t blocksInMcu;

  uint16_t quant[4][64];  // zigzag order, as read
  int32_t quantCount;
  int32_t scaled[4][64];  // natural order, times the transform's scale factors
  bool smallQuant[4];     // no scaled quantiser of the table above kSmallQuantLimit
  HuffTable dc[4], ac[4];

  int32_t restartInterval, restartLeft, nextRst;
  int32_t transform;  // -1 until the data decides
  int32_t adobeVersion;
  uint32_t adobeFlags;

  // Blocks decoded so far, for the failure texts.
  long blocks;
  // Output rows of the current scan given out; rowInMcuRow is the next row within the MCU row, and
  // mcuRowHeight is 8 x vmax.
  int32_t rowsDelivered;
  int32_t rowInMcuRow;
  int32_t mcuRowHeight;

  // The one allocation behind chromaTerms, out, and each scan component's rows and expanded;
  // freeScan releases it.
  uint8_t* scanMemory;
  // One output row of width x scanCount bytes, with the components interleaved per pixel.
  uint8_t* out;
  int32_t outSize;
  // Indexed by a Cb or Cr sample. crR and cbB hold rounded whole terms; crG and cbG keep 16
  // fraction bits so that their sum is rounded once.
  int32_t crR[256], cbB[256], crG[256], cbG[256];
  uint8_t limit[256 + 256 + 256];  // clamps a luma plus a chroma term: index + 256
  int32_t coef[64];                 // the block being decoded
  // The colour terms of a subsampled chroma row, kept for the output rows that share it.
  int32_t* chromaTerms;
  // The cb row that chromaTerms were built from; null when they must be rebuilt.
  const uint8_t* chromaRow;
};

namespace {

[[noreturn]] void fail(JpegDecoder* d, const char* text, long value = 0) { JpegFail(&d->failure, text, value); }

void release(JpegDecoder* d, void* block) {
  if (block) d->memory.release(d->memory.context, block);
}

// --- bytes and markers

int32_t refill(JpegDecoder* d) {
  // Once the source has ended, read is not called again.
  if (d->sourceEnded) return -1;
  // The read proc points p at its next block and returns its size; a size of zero or less ends the
  // source.
  int32_t n = d->read(d->readContext, &d->p);
  if (n <= 0) {
    d->sourceEnded = true;
    d->p = d->end = nullptr;
    return -1;
  }
  d->end = d->p + n;
  // Hands back the block's first byte already consumed, just as nextByte would.
  return *d->p++;
}

inline int32_t nextByte(JpegDecoder* d) {
  if (d->p < d->end) return *d->p++;
  return refill(d);
}

// For bytes inside a marker segment, where running out of data is a failure rather than a value.
int32_t segmentByte(JpegDecoder* d) {
  int32_t c = nextByte(d);
  if (c < 0) fail(d, "Source EOF during marker");
  return c;
}

int32_t segmentWord(JpegDecoder* d) {
  // Read in its own statement so that the high byte comes first; the operands of | have no fixed
  // order of evaluation.
  int32_t hi = segmentByte(d);
  return hi << 8 | segmentByte(d);
}

void skipBytes(JpegDecoder* d, int32_t n) {
  while (n > 0) {
    // refill consumes the block's first byte; stepping back puts that byte into the count taken
    // below.
    if (d->p >= d->end && refill(d) >= 0) d->p--;
    if (d->p >= d->end) fail(d, "Source EOF during marker");
    int32_t take = static_cast<int32_t>(d->end - d->p) < n ? static_cast<int32_t>(d->end - d->p) : n;
    d->p += take;
    n -= take;
  }
}

// The next marker code: the partial bits are dropped, then bytes up to 0xFF and fill bytes.
int32_t readMarker(JpegDecoder* d) {
  // Markers start on byte boundaries, so any bits left from the entropy-coded data are thrown
  // away.
  d->bits = 0;
  d->bitCount = d->padBits = 0;
  // A marker that fillBits met while decoding is returned first, before any byte is read.
  if (d->marker != kNoMarker) {
    int32_t m = d->marker;
    d->marker = kNoMarker;
    if (m == kEndOfData) fail(d, "Source EOF before marker");
    return m;
  }
  int32_t c;
  // Skips any bytes before the next 0xFF, then the 0xFF fill bytes, leaving c as the marker code.
  do {
    c = nextByte(d);
  } while (c >= 0 && c != 0xFF);
  while (c == 0xFF) c = nextByte(d);
  if (c < 0) fail(d, "Source EOF before marker");
  return c;
}

// --- entropy-coded data

[[noreturn]] void failAtMarker(JpegDecoder* d) {
  // Called when the bits run out at a marker; the text tells the end of the data, a restart marker
  // and any other marker apart.
  if (d->marker == kEndOfData) fail(d, "Source EOF in 8x8 block no. %ld", d->blocks);
  if (d->marker >= 0xD0 && d->marker <= 0xD7) fail(d, "Unexpected JPEG RST%d marker in MCU", d->marker - 0xD0);
  fail(d, "Illegal JPEG marker 0x%2X in MCU", d->marker);
}

// Tops the bit buffer up to more than 56 bits. Past a marker or the end the bits are zeros,
// as long as real bits are left.
void fillBits(JpegDecoder* d) {
  // Pad bits sit at the tail: what was taken came from the real bits first.
  if (d->padBits > d->bitCount) d->padBits = d->bitCount;
  // Bytes in hand up to the next 0xFF go in without the checks.
  if (d->marker == kNoMarker && d->end - d->p >= 8) {
    // With at least 8 bytes in hand, the 8 bytes at most taken here cannot pass end. Stopping at
    // 0xFF leaves stuffed bytes and markers to the loop below.
    while (d->bitCount <= 56 && *d->p != 0xFF) {
      d->bits |= static_cast<uint64_t>(*d->p++) << (56 - d->bitCount);
      d->bitCount += 8;
    }
  }
  // Each byte goes in at bit 56 - bitCount from the top, so bitCount must be at most 56; the loop
  // ends with 57 to 64 bits.
  while (d->bitCount <= 56) {
    uint64_t c;
    if (d->marker != kNoMarker) {
      // When every bit left is padding, the decoder is about to read past the marker, and that
      // fails. Otherwise zero bytes stand in, so the real bits can still be decoded.
      if (d->bitCount <= d->padBits) failAtMarker(d);
      c = 0;
      d->padBits += 8;
    } else {
      int32_t b = nextByte(d);
      // 0xFF 0x00 is a stuffed 0xFF data byte, and further 0xFF bytes are fill. 0xFF followed by
      // any other code is a marker: it adds no bits and is kept for readMarker.
      if (b == 0xFF) {
        do {
          b = nextByte(d);
        } while (b == 0xFF);
        if (b != 0) {
          d->marker = b < 0 ? kEndOfData : b;
          continue;
        }
        b = 0xFF;
      } else if (b < 0) {
        d->marker = kEndOfData;
        continue;
      }
      c = static_cast<uint64_t>(b);
    }
    d->bits |= c << (56 - d->bitCount);
    d->bitCount += 8;
  }
}

inline void dropBits(JpegDecoder* d, int32_t n) {
  d->bits <<= n;
  d->bitCount -= n;
}

inline int32_t decodeSymbol(JpegDecoder* d, const HuffTable* t) {
  // The top 9 bits index the lookahead. decodeBlock calls this with at least 32 bits in hand, real
  // or padding.
  uint32_t look = static_cast<uint32_t>(d->bits >> (64 - kLookBits));
  int32_t e = t->look[look];
  // A code of up to 9 bits: the entry's high byte is its length and its low byte the symbol.
  if (e) {
    dropBits(d, e >> 8);
    return e & 0xFF;
  }
  // Longer codes. Because the codes are canonical, the first length whose top bits are no more
  // than that length's maxCode is the code's length.
  for (int32_t length = kLookBits + 1; length <= 16; length++) {
    int32_t code = static_cast<int32_t>(d->bits >> (64 - length));
    if (code <= t->maxCode[length]) {
      dropBits(d, length);
      return t->symbols[t->valueOffset[length] + code];
    }
  }
  fail(d, "Bad Huffcodes in 8x8 block no. %ld", d->blocks);
}

// The next s bits as a signed value (ISO/IEC 10918-1 F.2.2.1).
inline int32_t receiveExtend(JpegDecoder* d, int32_t s) {
  if (s == 0) return 0;
  int32_t v = static_cast<int32_t>(d->bits >> (64 - s));
  dropBits(d, s);
  // A value whose top bit is 0 is negative: for s = 3, bits 010 give 2 - 8 + 1 = -5, while bits
  // 110 give 6.
  return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
}

// --- the inverse transform

constexpr int32_t k1_414 = 362, k1_847 = 473, k1_082 = 277, k2_613 = 669;  // times 2^8

// Fixed-point product with a constant held times 2^8; for example mul(1000, k1_414) = 362000 >> 8
// = 1414.
inline int32_t mul(int32_t x, int32_t c) { return static_cast<int32_t>((static_cast<int64_t>(x) * c) >> 8); }

// Samples from the transform's output, by table: the held coefficients keep every output
// within -384 .. 639, which the low 10 bits tell apart.
struct SampleLimit {
  uint8_t at[1024];
  // Entries 0 to 255 are the sample itself, and 256 to 639 clamp to 255. Entries 640 to 1023 stand
  // for -384 to -1 and clamp to 0; for example, (x >> 5) = -10 masks to 1014 and gives 0.
  constexpr SampleLimit() : at() {
    for (int32_t i = 0; i < 1024; i++) at[i] = static_cast<uint8_t>(i < 256 ? i : i < 640 ? 255 : 0);
  }
};
constexpr SampleLimit kSampleLimit;

// Drops the transform's 5 low bits and clamps, in one table read.
inline uint8_t descale(int32_t x) { return kSampleLimit.at[(x >> 5) & 1023]; }

// The level shift, added to the DC term.
constexpr int32_t kIdctBias = 128 << 5;

// Dequantised coefficients (natural order, two fraction bits) to samples.
void inverseDct(const int32_t* in, uint8_t* out, int32_t stride) {
  // The column pass writes here, and the row pass reads it back one row at a time.
  int32_t ws[64];
  for (int32_t c = 0; c < 8; c++) {
    const int32_t* col = in + c;
    int32_t* w = ws + c;
    // A column holding only its DC term gives that term in all 8 rows, so the butterflies are
    // skipped.
    if ((col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56]) == 0) {
      for (int32_t r = 0; r < 8; r++) w[r * 8] = col[0];
      continue;
    }
    // Even part, from coefficients 0, 2, 4 and 6 of the column.
    int32_t t0 = col[0], t1 = col[16], t2 = col[32], t3 = col[48];
    int32_t t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3;
    int32_t t12 = mul(t1 - t3, k1_414) - t13;
    t0 = t10 + t13;
    t3 = t10 - t13;
    t1 = t11 + t12;
    t2 = t11 - t12;
    // Odd part, from coefficients 1, 3, 5 and 7. Its results t4 to t7 are added to the even
    // outputs and taken from them.
    int32_t t4 = col[8], t5 = col[24], t6 = col[40], t7 = col[56];
    int32_t z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
    t7 = z11 + z13;
    t11 = mul(z11 - z13, k1_414);
    int32_t z5 = mul(z10 + z12, k1_847);
    t10 = mul(z12, k1_082) - z5;
    t12 = mul(z10, -k2_613) + z5;
    t6 = t12 - t7;
    t5 = t11 - t6;
    t4 = t10 + t5;
    w[0] = t0 + t7;
    w[56] = t0 - t7;
    w[8] = t1 + t6;
    w[48] = t1 - t6;
    w[16] = t2 + t5;
    w[40] = t2 - t5;
    w[32] = t3 + t4;
    w[24] = t3 - t4;
  }
  for (int32_t r = 0; r < 8; r++, out += stride) {
    const int32_t* w = ws + r * 8;
    // A row holding only its first term yields one sample, spread over all 8 bytes by multiplying
    // it with 0x0101010101010101.
    if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
      uint64_t v = descale(w[0] + kIdctBias) * 0x0101010101010101ull;
      memcpy(out, &v, 8);
      continue;
    }
    // Adding the bias to the DC term reaches every output, because z0 enters t0 to t3 with weight
    // one.
    int32_t z0 = w[0] + kIdctBias;
    int32_t t10 = z0 + w[4], t11 = z0 - w[4], t13 = w[2] + w[6];
    int32_t t12 = mul(w[2] - w[6], k1_414) - t13;
    int32_t t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
    int32_t z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
    int32_t t7 = z11 + z13;
    t11 = mul(z11 - z13, k1_414);
    int32_t z5 = mul(z10 + z12, k1_847);
    t10 = mul(z12, k1_082) - z5;
    t12 = mul(z10, -k2_613) + z5;
    int32_t t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
    out[0] = descale(t0 + t7);
    out[7] = descale(t0 - t7);
    out[1] = descale(t1 + t6);
    out[6] = descale(t1 - t6);
    out[2] = descale(t2 + t5);
    out[5] = descale(t2 - t5);
    out[4] = descale(t3 + t4);
    out[3] = descale(t3 - t4);
  }
}

// Garbage can declare coefficients no encoder makes; held here, the transform stays in range.
constexpr int32_t kCoefficientLimit = 1 << 16;

// Multiplies in 64 bits and clamps to plus or minus kCoefficientLimit, so any 32-bit value times a
// 16-bit quantiser stays in range.
inline int32_t dequantise(int32_t v, int32_t q) {
  int64_t x = static_cast<int64_t>(v) * q;
  return static_cast<int32_t>(x > kCoefficientLimit ? kCoefficientLimit : x < -kCoefficientLimit ? -kCoefficientLimit : x);
}

// AC values have at most 10 bits; with the quantisers of 8-bit tables (at most 1962 once
// scaled) their products stay small enough for the transform as they are, unheld.
constexpr int32_t kSmallQuantLimit = 2048;
inline int32_t dequantiseAc(int32_t v, int32_t q, bool small) { return small ? v * q : dequantise(v, q); }

// Decodes one block's DC difference and AC run/size codes into d->coef, then transforms it and
// writes the 8x8 samples at out. d->coef must be all zero on entry and is left that way.
void decodeBlock(JpegDecoder* d, Component* c, uint8_t* out, int32_t stride) {
  int32_t* coef = d->coef;  // all 0 between blocks
  // The natural positions set in this block, so that only those need clearing afterwards; there
  // are at most 63, since k rises on each pass.
  uint8_t written[64];
  int32_t count = 0;
  const int32_t* q = d->scaled[c->quant];
  const bool small = d->smallQuant[c->quant];
  const HuffTable* ac = &d->ac[c->acTable];
  if (d->bitCount < 32) fillBits(d);
  int32_t s = decodeSymbol(d, &d->dc[c->dcTable]);
  // The predictor wraps as a 16-bit signed value: 32767 + 1 becomes -32768.
  c->dcPredictor = static_cast<int16_t>(c->dcPredictor + receiveExtend(d, s));
  coef[0] = dequantise(c->dcPredictor, q[0]);
  for (int32_t k = 1; k < 64; k++) {
    // 32 bits hold an AC code of at most 16 bits together with its at most 15 value bits.
    if (d->bitCount < 32) fillBits(d);
    // A fast entry holds the whole coefficient: the value in the high half, the run in bits 8 to
    // 11, and code plus value bits in the low byte. It is never 0, so 0 sends the symbol to the
    // slow path, as EOB and ZRL always are.
    int32_t fast = ac->fastAc[d->bits >> (64 - kLookBits)];
    if (fast) {
      k += (fast >> 8) & 15;
      dropBits(d, fast & 0xFF);
      // A run that goes past position 63 ends the block, and its coefficient is dropped.
      if (k > 63) break;
      int32_t n = kJpegZigzag[k];
      coef[n] = dequantiseAc(fast >> 16, q[n], small);
      written[count++] = static_cast<uint8_t>(n);
      continue;
    }
    int32_t rs = decodeSymbol(d, ac);
    int32_t run = rs >> 4;
    s = rs & 15;
    // Size 0 with run 15 is ZRL, 16 zeros (15 here plus the loop's step); size 0 with any other
    // run is EOB.
    if (s == 0) {
      if (run != 15) break;
      k += 15;
      continue;
    }
    k += run;
    int32_t v = receiveExtend(d, s);
    if (k > 63) break;  // past the block's end: dropped
    int32_t n = kJpegZigzag[k];
    coef[n] = dequantiseAc(v, q[n], small);
    written[count++] = static_cast<uint8_t>(n);
  }
  d->blocks++;
  if (count == 0) {
    // DC alone: the transform gives one value.
    uint64_t v = descale(coef[0] + kIdctBias) * 0x0101010101010101ull;
    for (int32_t r = 0; r < 8; r++) memcpy(out + r * stride, &v, 8);
  } else {
    inverseDct(coef, out, stride);
    // Clears only the positions that were set, keeping coef all zero for the next block.
    for (int32_t i = 0; i < count; i++) coef[written[i]] = 0;
  }
  // coef[0] is set in both cases and is not listed in written.
  coef[0] = 0;
}

// --- marker segments

void buildHuffTable(JpegDecoder* d, HuffTable* t, const JpegHuffmanSpec* spec, bool isAc) {
  uint16_t codes[256];
  uint8_t lengths[256];
  // JpegHuffmanCodes fails through d->failure on a bad spec before the memset, so a rejected spec
  // leaves the old table as it was.
  int32_t n = JpegHuffmanCodes(spec, isAc, &kDecodeTexts, &d->failure, codes, lengths);
  memset(t, 0, sizeof *t);
  memcpy(t->symbols, spec->symbols, static_cast<size_t>(n));
  int32_t k = 0;
  for (int32_t length = 1; length <= 16; length++) {
    t->maxCode[length] = -1;
    int32_t count = spec->counts[length - 1];
    if (count) {
      // Codes of one length are consecutive, so one offset serves them all.
      t->valueOffset[length] = k - codes[k];
      t->maxCode[length] = codes[k + count - 1];
    }
    for (int32_t i = 0; i < count; i++, k++) {
      // Codes longer than 9 bits leave their look entries at 0, so they go to the slow path.
      if (length > kLookBits) continue;
      int32_t shift = kLookBits - length;
      // A code of length L fills 2^(9-L) entries, one for each value of the bits after it: the
      // 2-bit code 01 fills the 128 entries 010000000 to 011111111.
      for (int32_t fill = 0; fill < (1 << shift); fill++)
        t->look[codes[k] << shift | fill] = static_cast<uint16_t>(length << 8 | spec->symbols[k]);
    }
  }
  // In AC tables, an entry whose run/size symbol has a nonzero size, and whose code and value bits
  // fit in 9 bits together, gets its value decoded in advance, as receiveExtend would.
  if (isAc) {
    for (int32_t look = 0; look < (1 << kLookBits); look++) {
      int32_t e = t->look[look];
      int32_t length = e >> 8, run = (e >> 4) & 15, size = e & 15;
      if (e == 0 || size == 0 || length + size > kLookBits) continue;
      // The value bits follow the code: with length 3 and size 2, bits 01 after the code give 1,
      // which extends to 1 + 1 - 4 = -2.
      int32_t v = (look >> (kLookBits - length - size)) & ((1 << size) - 1);
      if (v < (1 << (size - 1))) v += 1 - (1 << size);
      t->fastAc[look] = static_cast<int32_t>(static_cast<uint32_t>(v) << 16) | run << 8 | (length + size);
    }
  }
  t->defined = true;
}

// A DHT segment can hold several tables, each a class-and-number byte, 16 counts and the symbols;
// the loop runs until the declared length is used up.
void readDht(JpegDecoder* d, int32_t length) {
  while (length > 0) {
    int32_t which = segmentByte(d);
    JpegHuffmanSpec spec;
    int32_t total = 0;
    for (int32_t i = 0; i < 16; i++) total += spec.counts[i] = static_cast<uint8_t>(segmentByte(d));
    length -= 17;
    // Valid numbers are 0 to 3 for DC and 16 to 19 for AC; the low two bits pick the slot.
    if (which > 19 || (which > 3 && which < 16)) fail(d, "Bad DHT segment table no.");
    // length has already lost the 17 header bytes, and total is never negative, so a segment too
    // short even for those fails here as well.
    if (total > 256 || total > length) fail(d, "%ld marker segment length is too short", 0xC4);
    for (int32_t i = 0; i < total; i++) spec.symbols[i] = static_cast<uint8_t>(segmentByte(d));
    length -= total;
    bool isAc = which >= 16;
    buildHuffTable(d, isAc ? &d->ac[which & 3] : &d->dc[which & 3], &spec, isAc);
  }
}

// A DQT segment can hold several tables. A nonzero high nibble means 16-bit entries, 128 bytes
// instead of 64.
void readDqt(JpegDecoder* d, int32_t length) {
  while (length > 0) {
    int32_t pq = segmentByte(d);
    int32_t precision = pq >> 4, number = pq & 15;
    length -= 1 + 64 * (precision ? 2 : 1);
    if (length < 0) fail(d, "%ld marker segment length is too short", 0xDB);
    if (number > 3) fail(d, "DQT segment QTable no. >= 4");
    for (int32_t k = 0; k < 64; k++) {
      int32_t v = precision ? segmentWord(d) : segmentByte(d);
      if (v == 0) fail(d, "DQT seg. ill. quantizer 0");
      d->quant[number][k] = static_cast<uint16_t>(v);
    }
    // One more than the highest table number read, whatever order the tables come in.
    if (number + 1 > d->quantCount) d->quantCount = number + 1;
  }
}

// Reads the frame header: 8-bit precision, 16-bit height and width, then 1 to 4 components, each
// an id, a sampling byte and a quantiser table number. The sampling factors are checked at the
// scan.
void readSof(JpegDecoder* d, int32_t length) {
  if (d->sawSof) fail(d, "Second SOF marker not allowed");
  if (length < 6) fail(d, "%ld marker segment length is too short", 0xC0);
  if (segmentByte(d) != 8) fail(d, "Frame spec precision not 8");
  d->height = segmentWord(d);
  d->width = segmentWord(d);
  d->frameCount = segmentByte(d);
  if (d->height == 0) fail(d, "0 length image (DNL markers not supported)");
  if (d->width == 0) fail(d, "0 width image");
  if (d->frameCount < 1 || d->frameCount > 4) fail(d, "Frame no. colors==%ld not [1..4]", d->frameCount);
  if (length < 6 + 3 * d->frameCount) fail(d, "%ld marker segment length is too short", 0xC0);
  for (int32_t i = 0; i < d->frameCount; i++) {
    Component* c = &d->frame[i];
    c->id = segmentByte(d);
    int32_t hv = segmentByte(d);
    // The high nibble is H and the low nibble V.
    c->h = hv >> 4;
    c->v = hv & 15;
    c->quant = segmentByte(d);
  }
  skipBytes(d, length - 6 - 3 * d->frameCount);
  d->sawSof = true;
}

void readApp14(JpegDecoder* d, int32_t length) {
  // Only segments of at least 12 bytes are read: 5 identifier bytes plus 7 bytes of version, flags
  // and transform.
  if (length < 12) {
    skipBytes(d, length);
    return;
  }
  uint8_t id[5];
  for (uint8_t& b : id) b = static_cast<uint8_t>(segmentByte(d));
  length -= 5;
  // An identifier other than kJpegAdobeId leaves transform as it was.
  if (memcmp(id, kJpegAdobeId, 5) == 0) {
    d->adobeVersion = segmentWord(d);
    d->adobeFlags = static_cast<uint32_t>(segmentWord(d)) << 16;
    d->adobeFlags |= static_cast<uint32_t>(segmentWord(d));
    d->transform = segmentByte(d);
    length -= 7;
  }
  skipBytes(d, length);
}

void buildColourTables(JpegDecoder* d) {
  // limit holds i - 256 clamped, so lim = limit + 256 takes indexes -256 to 511. For Cr = 255, x =
  // 127 and crR = (91881 x 127 + 32768) >> 16 = 178.
  for (int32_t i = 0; i < 768; i++) d->limit[i] = JpegClamp(i - 256);
  for (int32_t i = 0; i < 256; i++) {
    int32_t x = i - 128;
    constexpr int32_t half = 1 << (kJpegColourBits - 1);
    d->crR[i] = (JpegFix(1.40200) * x + half) >> kJpegColourBits;
    d->cbB[i] = (JpegFix(1.77200) * x + half) >> kJpegColourBits;
    d->crG[i] = -JpegFix(0.71414) * x;
    // The half is added to cbG only, so (cbG + crG) >> 16 rounds the sum of both terms once.
    d->cbG[i] = -JpegFix(0.34414) * x + half;
  }
}

// Can run any number of times: release skips null, and the pointers are cleared.
void freeScan(JpegDecoder* d) {
  release(d, d->scanMemory);
  d->scanMemory = nullptr;
  d->out = nullptr;
}

// Reads the SOS header, settles the colour transform, and sets up the buffers, scaled quantisers
// and bit reader that decodeMcuRow needs.
void startScan(JpegDecoder* d, int32_t length) {
  if (!d->sawSof || d->quantCount == 0) fail(d, "JPEG SOFn, DQT, or DHT marker missing before SOS");
  int32_t n = segmentByte(d);
  if (n == 0) fail(d, "No. scan components=0");
  if (n > d->frameCount) fail(d, "No. scan components > no. frame comp.");
  if (length < 4 + 2 * n) fail(d, "%ld marker segment length is too short", 0xDA);
  int32_t from = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t id = segmentByte(d);
    int32_t tables = segmentByte(d);
    while (from < d->frameCount && d->frame[from].id != id) from++;
    if (from == d->frameCount) fail(d, "No frame comp. ID equal to a scan component ID");
    Component* c = &d->frame[from++];
    if (c->quant >= d->quantCount) fail(d, "SOF specified a QTable >= no. QTables");
    c->dcTable = (tables >> 4) & 3;
    c->acTable = tables & 3;
    if (!d->dc[c->dcTable].defined || !d->ac[c->acTable].defined)
      fail(d, "JPEG SOFn, DQT, or DHT marker missing before SOS");
    d->scan[i] = c;
  }
  skipBytes(d, length - 1 - 2 * n);  // Ss, Se, Ah and Al are not used
  d->scanCount = n;

  // hmax and vmax come from all frame components, not only the scan's, so a one-component scan
  // still maps rows by the frame's factors.
  d->hmax = d->vmax = 1;
  for (int32_t i = 0; i < d->frameCount; i++) {
    Component* c = &d->frame[i];
    if (c->h < 1 || c->h > 4 || c->v < 1 || c->v > 4) fail(d, "Sampling not [1..4]");
    if (c->h > d->hmax) d->hmax = c->h;
    if (c->v > d->vmax) d->vmax = c->v;
  }
  // With no Adobe segment, a 3-component frame scanned all at once is taken as YCbCr (1), and
  // anything else as is (0). Adobe transform 1 becomes 2 with 4 components and 0 with fewer than
  // 3.
  if (d->transform < 0) d->transform = d->frameCount == 3 && n == 3 ? 1 : 0;
  if (d->transform == 1 && n == 4) d->transform = 2;
  if (d->transform == 1 && n < 3) d->transform = 0;
  if (d->transform != 0 && d->transform != 1 && !(d->transform == 2 && n == 4))
    fail(d, "Unusable ColorTransform=%ld", d->transform);

  freeScan(d);
  // For example, width 100 with hmax 2 gives (100 + 15) / 16 = 7.
  d->mcusAcross = (d->width + 8 * d->hmax - 1) / (8 * d->hmax);
  int64_t total = static_cast<int64_t>(d->width) * n;
  d->blocksInMcu = 0;
  for (int32_t i = 0; i < n; i++) {
    Component* c = d->scan[i];
    if (n == 1) {
      // A one-component scan codes only the component's own blocks, not padded to whole MCUs:
      // width 100 with h 1 and hmax 2 gives 50 samples, so 7 blocks.
      int32_t samples = (d->width * c->h + d->hmax - 1) / d->hmax;
      c->blocksAcross = (samples + 7) / 8;
    } else {
      c->blocksAcross = d->mcusAcross * c->h;
    }
    c->stride = c->blocksAcross * 8;
    // v block rows of stride samples, plus a full-width row for expanded.
    total += static_cast<int64_t>(c->stride) * c->v * 8 + d->width;
    d->blocksInMcu += c->h * c->v;
  }
  int64_t termsBytes = 3 * sizeof(int32_t) * static_cast<int64_t>((d->width + 1) / 2);
  total += termsBytes;
  // For example, width 100 with Y at 2x2 and Cb, Cr at 1x1 needs out 300, Y 1792 + 100, each
  // chroma 448 + 100, and terms 600: 3888 bytes in all.
  if (total > kJpegMaxScanBuffers) fail(d, "Cannot allocate %ld bytes", static_cast<long>(total));
  d->scanMemory = static_cast<uint8_t*>(d->memory.alloc(d->memory.context, static_cast<size_t>(total)));
  if (d->scanMemory == nullptr) fail(d, "Cannot allocate %ld bytes", static_cast<long>(total));
  // The terms first: their alignment is the allocation's.
  uint8_t* at = d->scanMemory;
  d->chromaTerms = reinterpret_cast<int32_t*>(at);
  d->chromaRow = nullptr;
  at += termsBytes;
  d->out = at;
  d->outSize = d->width * n;
  at += d->outSize;
  for (int32_t i = 0; i < n; i++) {
    Component* c = d->scan[i];
    c->rows = at;
    at += c->stride * c->v * 8;
    c->expanded = at;
    at += d->width;
    c->dcPredictor = 0;
  }
  for (int32_t t = 0; t < d->quantCount; t++) {
    d->smallQuant[t] = true;
    for (int32_t k = 0; k < 64; k++) {
      int32_t natural = kJpegZigzag[k];
      // Moved into natural order, times the transform's factor, rounded by >> 12.
      d->scaled[t][natural] = static_cast<int32_t>((static_cast<int64_t>(d->quant[t][k]) * kJpegAanScales[natural] + (1 << 11)) >> 12);
      if (d->scaled[t][natural] > kSmallQuantLimit) d->smallQuant[t] = false;
    }
  }
  // The tables are needed only when a colour transform will run.
  if (d->transform) buildColourTables(d);
  d->rowsDelivered = 0;
  d->mcuRowHeight = 8 * d->vmax;
  // The entropy-coded data starts with an empty bit buffer and a full restart count.
  d->bits = 0;
  d->bitCount = d->padBits = 0;
  d->restartLeft = d->restartInterval;
  d->nextRst = 0;
  d->state = kDecodeRow;
}

// Reads markers until a scan starts or the image ends.
void readMarkers(JpegDecoder* d) {
  for (;;) {
    int32_t m = readMarker(d);
    // SOI starts an image again, so any restart interval set before it no longer applies.
    if (m == 0xD8) {
      d->sawSoi = true;
      d->restartInterval = 0;
      d->nextRst = 0;
      continue;
    }
    // These need an SOI first; other markers may come before it.
    bool needsSoi = m == 0xDA || m == 0xC4 || m == 0xDB || m == 0xD9;
    if (needsSoi && !d->sawSoi) fail(d, "SOS, DHT, DQT, or EOI marker before SOI marker");
    if (m == 0xD9) {
      d->state = kFinished;
      return;
    }
    // Only SOF0, SOF1, DHT, DQT, DRI, SOS, APPn and COM are taken; any other marker fails.
    bool known = m == 0xC0 || m == 0xC1 || m == 0xC4 || m == 0xDB || m == 0xDD || m == 0xDA ||
                 (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
    if (!known) fail(d, "Non-baseline or invalid marker code = %ld", m);
    // The length word counts its own two bytes.
    int32_t length = segmentWord(d) - 2;
    if (length < 0) fail(d, "%ld marker segment length is too short", m);
    switch (m) {
      case 0xC0:
      case 0xC1:
        readSof(d, length);
        break;
      case 0xC4:
        readDht(d, length);
        break;
      case 0xDB:
        readDqt(d, length);
        break;
      case 0xDD:
        if (length < 2) fail(d, "%ld marker segment length is too short", m);
        d->restartInterval = segmentWord(d);
        skipBytes(d, length - 2);
        break;
      case 0xDA:
        startScan(d, length);
        // The scan's rows come next, so the marker loop stops.
        return;
      case 0xEE:
        readApp14(d, length);
        break;
      default:
        skipBytes(d, length);
    }
  }
}

// --- MCU rows and output rows

void restartIfDue(JpegDecoder* d) {
  // Called once per MCU. A restart marker comes every restartInterval MCUs, and 0 means none.
  if (d->restartInterval == 0) return;
  if (d->restartLeft == 0) {
    // readMarker takes the marker that fillBits already found and drops any leftover bits; DC
    // prediction then starts over.
    readMarker(d);  // its number is not tested
    for (int32_t i = 0; i < d->scanCount; i++) d->scan[i]->dcPredictor = 0;
    d->nextRst = (d->nextRst + 1) & 7;
    d->restartLeft = d->restartInterval;
  }
  d->restartLeft--;
}

void decodeMcuRow(JpegDecoder* d) {
  // Decodes the next MCU row of the scan into each component's rows.
  d->chromaRow = nullptr;  // its samples are about to change
  if (d->scanCount == 1) {
    // The last MCU row may hold fewer block rows than V: the data has only the component's own.
    Component* c = d->scan[0];
    // The component's total count of block rows. Height 20 with v 2 and vmax 2 gives 3, so the
    // second MCU row, with first = 2, decodes only one.
    int32_t blockRows = ((d->height * c->v + d->vmax - 1) / d->vmax + 7) / 8;
    int32_t first = d->rowsDelivered / (8 * d->vmax) * c->v;
    for (int32_t by = 0; by < c->v && first + by < blockRows; by++) {
      uint8_t* row = c->rows + static_cast<size_t>(by) * 8 * c->stride;
      for (int32_t bx = 0; bx < c->blocksAcross; bx++) {
        // In a one-component scan each block is an MCU, so restarts count blocks.
        restartIfDue(d);
        decodeBlock(d, c, row + bx * 8, c->stride);
      }
    }
    return;
  }
  // An interleaved MCU holds each component's v rows of h blocks, in scan order.
  for (int32_t m = 0; m < d->mcusAcross; m++) {
    restartIfDue(d);
    for (int32_t i = 0; i < d->scanCount; i++) {
      Component* c = d->scan[i];
      uint8_t* base = c->rows + m * c->h * 8;
      for (int32_t by = 0; by < c->v; by++)
        for (int32_t bx = 0; bx < c->h; bx++) decodeBlock(d, c, base + by * 8 * c->stride + bx * 8, c->stride);
    }
  }
}

// The component row that output row a x Vmax + b of an MCU row takes.
int32_t sourceRow(int32_t v, int32_t vmax, int32_t outRow) {
  // outRow runs from 0 to 8 x vmax - 1 within the MCU row; a and b split it by vmax.
  int32_t a = outRow / vmax, b = outRow % vmax;
  if (v == vmax) return a * v + b;
  if (v == 1) return a;
  // Rows for the remaining ratios, by vmax, v and b. With vmax 4 and v 3, output row 7 has a = 1
  // and b = 3, so it takes row 3 + 2 = 5. Every v from 2 to vmax - 1 has an entry here.
  static const int8_t kOffsets[5][4][4] = {
      {}, {}, {}, {{}, {}, {0, 0, 1}}, {{}, {}, {0, 0, 1, 1}, {0, 1, 1, 2}},
  };
  return a * v + kOffsets[vmax][v][b];
}

// A component's samples of one output row, with a step: 0 for full width, 1 when each sample
// serves two outputs; other factors are spread into the component's full-width row.
const uint8_t* componentRow(JpegDecoder* d, Component* c, int32_t outRow, int32_t* shift) {
  const uint8_t* src = c->rows + static_cast<size_t>(sourceRow(c->v, d->vmax, outRow)) * c->stride;
  *shift = 0;
  // A full-width component needs no step; one at half of hmax steps each sample over two outputs.
  if (c->h == d->hmax) return src;
  if (c->h * 2 == d->hmax) {
    *shift = 1;
    return src;
  }
  uint8_t* dst = c->expanded;
  int32_t w = d->width;
  // Three outputs for every two samples, the middle one their rounded mean.
  if (d->hmax == 3 && c->h == 2) {
    for (int32_t x = 0, s = 0; x < w; x += 3, s += 2) {
      dst[x] = src[s];
      if (x + 1 < w) dst[x + 1] = static_cast<uint8_t>((src[s] + src[s + 1] + 1) / 2);
      if (x + 2 < w) dst[x + 2] = src[s + 1];
    }
  } else {
    // Other ratios take the sample at or left of the position: hmax 4, h 3, x 5 takes sample 15 /
    // 4 = 3.
    for (int32_t x = 0; x < w; x++) dst[x] = src[x * c->h / d->hmax];
  }
  return dst;
}

// Fills d->out with output row outRow of the current MCU row, upsampling and colour-converting as
// the scan needs.
void buildRow(JpegDecoder* d, int32_t outRow) {
  int32_t n = d->scanCount, w = d->width;
  const uint8_t* src[4];
  int32_t shift[4];
  for (int32_t i = 0; i < n; i++) src[i] = componentRow(d, d->scan[i], outRow, &shift[i]);
  uint8_t* out = d->out;
  // One component: the samples themselves.
  if (n == 1) {
    memcpy(out, src[0], static_cast<size_t>(w));
    return;
  }
  // No transform: the components are interleaved as they are, each stepped by its shift.
  if (d->transform == 0) {
    for (int32_t x = 0; x < w; x++)
      for (int32_t i = 0; i < n; i++) *out++ = src[i][x >> shift[i]];
    return;
  }
  const uint8_t *y = src[0], *cb = src[1], *cr = src[2];
  int32_t sc = shift[1], sr = shift[2];
  const uint8_t* lim = d->limit + 256;
  // 2:1 horizontal chroma with full luma: each chroma sample's terms are worked out once and
  // shared by the two pixels over it. The next output row reuses them too, while it takes the same
  // cb row.
  if (n == 3 && sc == 1 && sr == 1 && shift[0] == 0) {
    int32_t* terms = d->chromaTerms;
    int32_t half = (w + 1) / 2;
    if (d->chromaRow != cb) {
      for (int32_t i = 0; i < half; i++) {
        int32_t b = cb[i], r = cr[i];
        terms[i] = d->crR[r];
        terms[half + i] = (d->cbG[b] + d->crG[r]) >> kJpegColourBits;
        terms[2 * half + i] = d->cbB[b];
      }
      d->chromaRow = cb;
    }
    // Pixels go in pairs that share one set of terms.
    for (int32_t x = 0; x + 1 < w; x += 2) {
      int32_t i = x >> 1;
      int32_t dr = terms[i], dg = terms[half + i], db = terms[2 * half + i];
      int32_t l = y[x];
      out[0] = lim[l + dr];
      out[1] = lim[l + dg];
      out[2] = lim[l + db];
      l = y[x + 1];
      out[3] = lim[l + dr];
      out[4] = lim[l + dg];
      out[5] = lim[l + db];
      out += 6;
    }
    // An odd width leaves one last pixel, whose terms are worked out directly.
    if (w & 1) {
      int32_t x = w - 1, b = cb[x >> 1], r = cr[x >> 1], l = y[x];
      out[0] = JpegClamp(l + d->crR[r]);
      out[1] = JpegClamp(l + ((d->cbG[b] + d->crG[r]) >> kJpegColourBits));
      out[2] = JpegClamp(l + d->cbB[b]);
    }
    return;
  }
  int32_t sy = shift[0];
  bool cmyk = d->transform == 2;
  // Chroma at full width: each pixel converts from its own samples.
  if (n == 3 && (sy | sc | sr) == 0) {
    for (int32_t x = 0; x < w; x++, out += 3) {
      int32_t l = y[x], b = cb[x], r = cr[x];
      out[0] = lim[l + d->crR[r]];
      out[1] = lim[l + ((d->cbG[b] + d->crG[r]) >> kJpegColourBits)];
      out[2] = lim[l + d->cbB[b]];
    }
    return;
  }
  // Any other mix of steps, and transform 2: RGB is made from Y, Cb and Cr, inverted to 255 minus
  // the value, and the fourth component is passed through.
  for (int32_t x = 0; x < w; x++) {
    int32_t l = y[x >> sy], b = cb[x >> sc], r = cr[x >> sr];
    int32_t rr = lim[l + d->crR[r]];
    int32_t gg = lim[l + ((d->cbG[b] + d->crG[r]) >> kJpegColourBits)];
    int32_t bb = lim[l + d->cbB[b]];
    if (cmyk) {
      out[0] = static_cast<uint8_t>(255 - rr);
      out[1] = static_cast<uint8_t>(255 - gg);
      out[2] = static_cast<uint8_t>(255 - bb);
      out[3] = src[3][x >> shift[3]];
      out += 4;
    } else {
      out[0] = static_cast<uint8_t>(rr);
      out[1] = static_cast<uint8_t>(gg);
      out[2] = static_cast<uint8_t>(bb);
      out += 3;
    }
  }
}

// Advances the state machine until one output row is in d->out, or the image has ended.
void nextRow(JpegDecoder* d) {
  for (;;) {
    switch (d->state) {
      case kNotStarted:
        d->state = kMarkers;
        [[fallthrough]];
      case kMarkers:
        readMarkers(d);
        break;
      case kFinished:
        return;
      case kDecodeRow:
        decodeMcuRow(d);
        d->rowInMcuRow = 0;
        d->state = kDeliver;
        [[fallthrough]];
      case kDeliver:
        buildRow(d, d->rowInMcuRow++);
        // After the scan's last row, the next call reads markers, for EOI or another scan. After 8
        // x vmax rows, the next MCU row is decoded.
        if (++d->rowsDelivered == d->height) {
          d->state = kMarkers;
        } else if (d->rowInMcuRow == d->mcuRowHeight) {
          d->state = kDecodeRow;
        }
        return;
    }
  }
}

}  // namespace

JpegDecoder* JpegDecoderNew(JpegReadProc read, void* readContext, const JpegMemory* memory) {
  // Returns null when memory.alloc fails. marker and transform are given their none values, which
  // are not zero.
  auto* d = static_cast<JpegDecoder*>(memory->alloc(memory->context, sizeof(JpegDecoder)));
  if (d == nullptr) return nullptr;
  memset(d, 0, sizeof *d);
  d->read = read;
  d->readContext = readContext;
  d->memory = *memory;
  d->marker = kNoMarker;
  d->transform = -1;
  return d;
}

void JpegDecoderFree(JpegDecoder* d) {
  // Takes null. Releases the scan buffers, then the decoder itself through the hooks it holds.
  if (d == nullptr) return;
  freeScan(d);
  d->memory.release(d->memory.context, d);
}

// Gives one output row of width x components bytes per call, kJpegEnd after EOI, or kJpegFailed.
// The row holds only until the next call, which rebuilds or frees it.
JpegDecodeResult JpegDecoderNextRow(JpegDecoder* d, const uint8_t** row, int32_t* size) {
  // A failed decoder stays failed and does not read the source again.
  if (d->failed) return kJpegFailed;
  // Every fail below lands here.
  if (setjmp(d->failure.jump)) {
    d->failed = true;
    freeScan(d);
    return kJpegFailed;
  }
  // A finished scan's buffers are released before the markers are read; startScan allocates its
  // own.
  if (d->state == kMarkers) freeScan(d);
  nextRow(d);
  if (d->state == kFinished) {
    freeScan(d);
    return kJpegEnd;
  }
  *row = d->out;
  *size = d->outSize;
  return kJpegRow;
}

// The failure text is returned only after a failure.
const char* JpegDecoderText(const JpegDecoder* d) { return d->failed ? d->failure.text : ""; }

JpegImageInfo JpegDecoderInfo(const JpegDecoder* d) {
  // transform is reported as 0 until startScan or APP14 sets it; scanCount is 0 before the first
  // scan.
  return JpegImageInfo{d->width, d->height, d->frameCount, d->scanCount, d->transform < 0 ? 0 : d->transform};
}
