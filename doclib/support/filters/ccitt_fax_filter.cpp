/*
 * Decodes and encodes CCITT fax (T.4 and T.6) bitonal rows as stream filters over a stream below.
 * Both directions work on changing-element arrays: `ref` holds the previous row and `cur` the
 * current one, and the two swap after every row. The decoder reads bits through a 64-bit window
 * into 13-bit run tables and a 7-bit mode table, which are built once. It turns the codes into
 * changes and packs them into one row of bytes per fill. The encoder turns each full buffered row
 * into changes, codes it 1D and perhaps 2D into word lists, writes the chosen list bit by bit, and
 * ends the block at finish.
 */
#include "doclib/support/filters/ccitt_fax_filter.h"

#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/filters/filter_stream_private.h"

namespace {

// `bits` holds the code right-aligned in its low `length` bits, and the code is sent most
// significant bit first.
struct Code {
  uint16_t bits;
  uint8_t length;
};

// The run-length codes of T.4: terminating codes for runs 0 to 63, make-up codes for 64 to
// 1728 in steps of 64, and the make-up codes for 1792 to 2560 that both colours share.
const Code kWhiteTerminating[64] = {
    {0x35, 8}, {0x7, 6}, {0x7, 4}, {0x8, 4}, {0xB, 4}, {0xC, 4}, {0xE, 4}, {0xF, 4},
    {0x13, 5}, {0x14, 5}, {0x7, 5}, {0x8, 5}, {0x8, 6}, {0x3, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0xC, 7}, {0x8, 7}, {0x17, 7}, {0x3, 7}, {0x4, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x2, 8}, {0x3, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x4, 8}, {0x5, 8}, {0xA, 8},
    {0xB, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};
// Entry i is the make-up code for a run of 64 * (i + 1), as `buildTables` and `addRun` use it, so
// the 27 entries reach 1728.
const Code kWhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8},
    {0x68, 8}, {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9},
    {0xD6, 9}, {0xD7, 9}, {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9},
    {0x9A, 9}, {0x18, 6}, {0x9B, 9},
};
const Code kBlackTerminating[64] = {
    {0x37, 10}, {0x2, 3}, {0x3, 2}, {0x2, 2}, {0x3, 3}, {0x3, 4}, {0x2, 4}, {0x3, 5},
    {0x5, 6}, {0x4, 6}, {0x4, 7}, {0x5, 7}, {0x7, 7}, {0x4, 8}, {0x7, 8}, {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x8, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},
};
const Code kBlackMakeUp[27] = {
    {0xF, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12}, {0x6C, 13},
    {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13}, {0x73, 13}, {0x74, 13},
    {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13}, {0x54, 13}, {0x55, 13}, {0x5A, 13},
    {0x5B, 13}, {0x64, 13}, {0x65, 13},
};
// Entry i stands for a run of 1792 + 64 * i, so the last entry is 2560; both colours take codes
// from this one table.
const Code kExtendedMakeUp[13] = {
    {0x8, 11}, {0xC, 11}, {0xD, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12}, {0x16, 12},
    {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},
};

// A 12-bit value of 1: eleven 0 bits, then a 1 bit.
const Code kEol = {0x001, 12};
const Code kPass = {0x1, 4};
const Code kHorizontal = {0x1, 3};
// Vertical modes by a1 - b1 + 3: VL3, VL2, VL1, V0, VR1, VR2, VR3.
const Code kVertical[7] = {{0x02, 7}, {0x02, 6}, {0x2, 3}, {0x1, 1}, {0x3, 3}, {0x03, 6}, {0x03, 7}};
// The extensions that enter uncompressed mode.
const Code kUncompressed1D = {0x00F, 12};
const Code kUncompressed2D = {0x00F, 10};

constexpr int32_t kMaxColumns = 65535;
// 13 bits is the longest length in the run tables, so one peek of 13 bits always holds a whole run
// code.
constexpr int32_t kLookBits = 13;

// Decoding tables indexed by the next 13 bits: (length << 12) | run, 0 where no code starts.
struct RunTables {
  // A run is at most 2560 and a length at most 13, so both fit their fields. A real entry is never
  // 0, because every length is at least 1.
  uint16_t white[1 << kLookBits];
  uint16_t black[1 << kLookBits];
  // 7 bits is the longest mode code (VL3 and VR3).
  uint8_t mode[1 << 7];  // (length << 4) | mode, modes below
};
// Vertical modes run from 3 (VL3) through 6 (V0) to 9 (VR3), all within the entry's 4-bit field.
enum Mode : uint8_t { kModePass = 1, kModeHorizontal = 2, kModeVertical0 = 3 };  // vertical: 3 + d + 3

// Fills every index whose top `length` bits equal the code, which is 2^(13 - length) slots; a
// 4-bit code fills 512 of them.
void enter(uint16_t* table, Code c, int32_t run) {
  int32_t shift = kLookBits - c.length;
  for (int32_t i = 0; i < (1 << shift); i++) table[c.bits << shift | i] = static_cast<uint16_t>(c.length << 12 | run);
}

// The codes within each colour are prefix-free, so entering them in any order leaves no slot
// claimed by two codes.
RunTables buildTables() {
  RunTables t{};
  for (int32_t run = 0; run < 64; run++) {
    enter(t.white, kWhiteTerminating[run], run);
    enter(t.black, kBlackTerminating[run], run);
  }
  for (int32_t i = 0; i < 27; i++) {
    enter(t.white, kWhiteMakeUp[i], 64 * (i + 1));
    enter(t.black, kBlackMakeUp[i], 64 * (i + 1));
  }
  for (int32_t i = 0; i < 13; i++) {
    enter(t.white, kExtendedMakeUp[i], 1792 + 64 * i);
    enter(t.black, kExtendedMakeUp[i], 1792 + 64 * i);
  }
  // Fills the 7-bit mode table in the same way as `enter`, with a 4-bit length and a 4-bit mode.
  auto mode = [&](Code c, int32_t m) {
    for (int32_t i = 0; i < (1 << (7 - c.length)); i++) t.mode[c.bits << (7 - c.length) | i] = static_cast<uint8_t>(c.length << 4 | m);
  };
  mode(kPass, kModePass);
  mode(kHorizontal, kModeHorizontal);
  for (int32_t d = 0; d < 7; d++) mode(kVertical[d], kModeVertical0 + d);
  return t;
}

// A function-local static, so the tables are built once, on the first call.
const RunTables& tables() {
  static const RunTables t = buildTables();
  return t;
}

// The defaults used for any key that is absent, and for all keys when `params` is not a
// dictionary.
struct Params {
  bool uncompressed = false;
  int32_t k = 0;
  bool endOfLine = false;
  bool byteAlign = false;
  int32_t columns = 1728;
  int32_t rows = 0;
  bool endOfBlock = true;
  bool blackIs1 = false;
};

// A missing key or a value that is not a boolean gives the fallback.
bool boolParam(ObxObj params, QKAtom key, bool fallback) {
  ObxObj v = ObxDictGet(params, key);
  return ObxObjGetType(v) == ObxTypeBoolean ? ObxBooleanValue(v) != 0 : fallback;
}

// A Columns value past what any fax row holds is refused before its arrays are made.
Params readParams(ObxObj params) {
  Params p;
  if (ObxObjGetType(params) == ObxTypeDict) {
    p.uncompressed = boolParam(params, kQKAtomUncompressed, p.uncompressed);
    p.k = QKFilterIntParam(params, kQKAtomK, p.k);
    p.endOfLine = boolParam(params, kQKAtomEndOfLine, p.endOfLine);
    p.byteAlign = boolParam(params, kQKAtomEncodedByteAlign, p.byteAlign);
    p.columns = QKFilterIntParam(params, kQKAtomColumns, p.columns);
    p.rows = QKFilterIntParam(params, kQKAtomRows, p.rows);
    p.endOfBlock = boolParam(params, kQKAtomEndOfBlock, p.endOfBlock);
    p.blackIs1 = boolParam(params, kQKAtomBlackIs1, p.blackIs1);
  }
  // A negative Rows becomes 0, which `ccfFill` treats as no row limit.
  if (p.columns < 1 || p.columns > kMaxColumns) QKRaise(obxErrCCFError);
  if (p.rows < 0) p.rows = 0;
  return p;
}

// Changing elements: the positions where the colour changes, white first, closed by sentinels
// at Columns so that b1 and b2 always exist.
constexpr int32_t kSentinels = 4;

// `at` holds `count` changes followed by kSentinels copies of Columns. `openRecord` sizes each
// array to Columns + 10 + kSentinels.
struct Changes {
  int32_t* at;
  int32_t count;
};

// Writes past `count` without changing it, so later scans stop at the sentinels.
void closeChanges(Changes* c, int32_t columns) {
  for (int32_t i = 0; i < kSentinels; i++) c->at[c->count + i] = columns;
}

// b1: the first change of the reference row right of a0 whose colour is the opposite of a0's,
// searched from the previous index.
int32_t findB1(const Changes& ref, int32_t* index, int32_t a0, int32_t colour, int32_t columns) {
  // Steps back first because a pass can move a0 left of the cached index. The forward scan then
  // stops at a sentinel when no change lies right of a0.
  int32_t i = *index;
  while (i > 0 && ref.at[i - 1] > a0) i--;
  while (ref.at[i] <= a0 && ref.at[i] < columns) i++;
  // Even indices begin black runs and odd ones white runs. The parity of i must therefore equal
  // a0's colour for the change to lead to the opposite colour. For example, with ref [3, 7], a0 5
  // and colour 1, i = 1 and b1 = 7. The sentinels keep index + 1 readable as b2.
  if ((i & 1) != colour) i++;
  *index = i;
  return ref.at[i];
}

// Packs a row's bits from its changes (colour 0 white first), per BlackIs1.
void packRow(const Changes& c, int32_t columns, bool blackIs1, uint8_t* row) {
  // The row starts all white, and each span [at[i], at[i+1]) is flipped to black. An odd count
  // leaves a last span that runs to Columns. With Columns 10 and changes [2, 5], bits 2 to 4 flip.
  int32_t bytes = (columns + 7) / 8;
  uint8_t white = blackIs1 ? 0x00 : 0xFF;
  memset(row, white, static_cast<size_t>(bytes));
  for (int32_t i = 0; i + 1 <= c.count; i += 2) {
    int32_t from = c.at[i], to = i + 1 < c.count ? c.at[i + 1] : columns;
    if (to > columns) to = columns;
    for (int32_t x = from; x < to; x++) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] ^ (0x80 >> (x & 7)));
  }
  // Bits past Columns are 0.
  if (columns & 7) row[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - (columns & 7)));
}

// The changes of a row's bits, per BlackIs1; bits past Columns are ignored.
void findChanges(const uint8_t* row, int32_t columns, bool blackIs1, Changes* c) {
  // With BlackIs1 false a 0 bit is black. Bits 1 1 0 0 1 therefore give changes at 2 and 4, and a
  // row that starts black gives a change at 0.
  c->count = 0;
  int32_t colour = 0;  // white
  for (int32_t x = 0; x < columns; x++) {
    int32_t bit = row[x >> 3] >> (7 - (x & 7)) & 1;
    int32_t black = blackIs1 ? bit : !bit;
    if (black != colour) {
      c->at[c->count++] = x;
      colour = black;
    }
  }
  closeChanges(c, columns);
}

// --- decoding

struct CCFDecoder {
  // `bits` is left-aligned, with `bitCount` valid bits. `arrays` owns the block that `ref.at` and
  // `cur.at` point into.
  QKStm* below;
  QKStm stm;
  Params p;
  bool finished;
  bool failed;
  bool sawFirstEol;
  int32_t rowsDone;
  uint64_t bits;  // from the most significant end
  int32_t bitCount;
  int32_t padBits;  // zero bits past the end of the data, at the tail
  bool belowEnded;
  Changes ref, cur;
  int32_t* arrays;
};

// Each byte goes in just below the valid bits. Callers ask for at most 32 bits, so `bitCount`
// stays at or under 56 when the shift is taken. Past the end of data, zero bytes are fed and
// counted in `padBits`, so peeks keep working.
void fillBits(CCFDecoder* r, int32_t need) {
  while (r->bitCount < need) {
    int32_t c = r->belowEnded ? -1 : QKStmGetByte(r->below);
    if (c < 0) {
      r->belowEnded = true;
      c = 0;
      r->padBits += 8;
    }
    r->bits |= static_cast<uint64_t>(c) << (56 - r->bitCount);
    r->bitCount += 8;
  }
}

inline int32_t peekBits(CCFDecoder* r, int32_t n) {
  fillBits(r, n);
  return static_cast<int32_t>(r->bits >> (64 - n));
}

inline void dropBits(CCFDecoder* r, int32_t n) {
  r->bits <<= n;
  r->bitCount -= n;
  // The padding sits at the tail of the window. Once fewer bits than `padBits` remain, all of them
  // are padding.
  if (r->padBits > r->bitCount) r->padBits = r->bitCount;
}

int32_t realBits(const CCFDecoder* r) { return r->bitCount - r->padBits; }

// True when nothing but zero bits is left of the data.
bool dataEnded(CCFDecoder* r) {
  // Returns false while the stream below still has bytes. Otherwise it checks whether the
  // remaining real bits are all zero.
  fillBits(r, 32);
  if (!r->belowEnded) return false;
  int32_t real = realBits(r);
  return real <= 0 || (r->bits >> (64 - real)) == 0;
}

// Bytes enter the window 8 bits at a time, so the partial byte's leftover bits number `bitCount`
// mod 8; dropping them lands on an input byte boundary.
void alignToByte(CCFDecoder* r) { dropBits(r, r->bitCount & 7); }

// Takes an EOL when one comes next: eleven or more 0 bits and a 1 bit.
bool takeEol(CCFDecoder* r) {
  // The fast path is an EOL with no fill bits. Otherwise the first 11 bits must be zero, and any
  // further zeros are fill. Reaching the padding counts as no EOL.
  if (peekBits(r, 12) != 1) {
    if (peekBits(r, 11) != 0) return false;
    // Fill bits before the EOL.
    int32_t zeros = 0;
    while (peekBits(r, 1) == 0) {
      if (realBits(r) <= 0) return false;
      dropBits(r, 1);
      zeros++;
    }
    dropBits(r, 1);
    return zeros >= 11;
  }
  dropBits(r, 12);
  return true;
}

// A run of one colour: make-up codes then a terminating code; -1 for a code not in the table.
int32_t readRun(CCFDecoder* r, int32_t colour) {
  // Adds make-up values until a terminating code ends the run; terminating values are the only
  // ones below 64. A white 200 comes as make-up 192 and then terminating 8.
  const uint16_t* table = colour ? tables().black : tables().white;
  int32_t run = 0;
  for (;;) {
    int32_t e = table[peekBits(r, kLookBits)];
    if (e == 0) return -1;
    dropBits(r, e >> 12);
    int32_t n = e & 0xFFF;
    run += n;
    if (n < 64) return run;
  }
}

// Uncompressed mode: pixels coded literally until an exit code; appends them as changes from
// *position in *colour, and leaves the colour the exit code gives. False on a bad code.
bool readUncompressed(CCFDecoder* r, Changes* c, int32_t* position, int32_t* colour, int32_t columns) {
  // `put` records a change only when the pixel colour differs, which keeps the changes alternating
  // white and black. It fails once the position passes Columns.
  auto put = [&](int32_t pixelColour, int32_t n) {
    if (n == 0) return true;
    if (pixelColour != *colour) {
      c->at[c->count++] = *position;
      *colour = pixelColour;
    }
    *position += n;
    return *position <= columns;
  };
  for (;;) {
    int32_t zeros = 0;
    while (zeros < 11 && peekBits(r, 1) == 0) {
      dropBits(r, 1);
      zeros++;
    }
    if (zeros == 11) return false;
    dropBits(r, 1);
    // Up to four 0 bits and then a 1 code that many white pixels followed by one black pixel, so
    // "001" gives two white and one black.
    if (zeros <= 4) {
      if (!put(0, zeros) || !put(1, 1)) return false;
    } else if (zeros == 5) {
      if (!put(0, 5)) return false;
    } else {
      // Six to ten zeros and then a 1 form an exit with zeros - 6 white pixels. The next bit sets
      // the colour that coding resumes with.
      if (!put(0, zeros - 6)) return false;
      int32_t next = peekBits(r, 1);
      dropBits(r, 1);
      if (next != *colour) {
        c->at[c->count++] = *position;
        *colour = next;
      }
      return true;
    }
  }
}

bool decode1D(CCFDecoder* r, Changes* c) {
  // Runs alternate, starting white; a white run of 0 makes the row start black. A run that would
  // pass Columns fails the row.
  int32_t columns = r->p.columns, position = 0, colour = 0;
  c->count = 0;
  while (position < columns) {
    // The 12-bit uncompressed extension is accepted only when the Uncompressed parameter is true.
    if (peekBits(r, 12) == kUncompressed1D.bits) {
      if (!r->p.uncompressed) return false;
      dropBits(r, 12);
      if (!readUncompressed(r, c, &position, &colour, columns)) return false;
      continue;
    }
    int32_t run = readRun(r, colour);
    if (run < 0 || position + run > columns) return false;
    position += run;
    if (position < columns) {
      c->at[c->count++] = position;
      colour ^= 1;
    }
  }
  closeChanges(c, columns);
  return true;
}

bool decode2D(CCFDecoder* r, const Changes& ref, Changes* c) {
  // a0 starts at -1, left of the row, so `findB1` counts a change at 0 as right of it. `change`
  // drops positions at Columns, because reaching Columns ends the row rather than changing colour.
  int32_t columns = r->p.columns, a0 = -1, colour = 0, index = 0;
  c->count = 0;
  auto change = [&](int32_t at) {
    if (at < columns) c->at[c->count++] = at;
  };
  while (a0 < columns) {
    if (peekBits(r, 10) == kUncompressed2D.bits) {
      if (!r->p.uncompressed) return false;
      dropBits(r, 10);
      int32_t position = a0 < 0 ? 0 : a0;
      if (!readUncompressed(r, c, &position, &colour, columns)) return false;
      a0 = position;
      continue;
    }
    int32_t e = tables().mode[peekBits(r, 7)];
    if (e == 0) return false;
    dropBits(r, e >> 4);
    int32_t mode = e & 15;
    int32_t b1 = findB1(ref, &index, a0, colour, columns);
    if (mode == kModePass) {
      // Pass: a0 moves to b2 and the colour stays the same. When b2 is a sentinel, a0 becomes
      // Columns and the row ends.
      a0 = ref.at[index + 1];
    } else if (mode == kModeHorizontal) {
      // Horizontal: two runs from a0, clamped to 0. The first is in a0's colour and the second in
      // the other, so after both the colour is unchanged.
      int32_t start = a0 < 0 ? 0 : a0;
      int32_t run1 = readRun(r, colour);
      if (run1 < 0) return false;
      int32_t run2 = readRun(r, colour ^ 1);
      if (run2 < 0 || start + run1 + run2 > columns) return false;
      change(start + run1);
      change(start + run1 + run2);
      a0 = start + run1 + run2;
      if (a0 >= columns) break;
    } else {
      // a1 = b1 + d, where d is mode - 6. The check keeps a1 between a0 and Columns.
      int32_t a1 = b1 + mode - kModeVertical0 - 3;
      if (a1 < (a0 < 0 ? 0 : a0) || a1 > columns) return false;
      change(a1);
      a0 = a1;
      colour ^= 1;
    }
  }
  closeChanges(c, columns);
  return true;
}

// Whole bytes read ahead and not used go back to the stream below, as far as its buffer allows.
void giveBack(CCFDecoder* r) {
  QKStm* b = r->below;
  // Steps `current` back one byte for each whole unused real byte. The last 8 valid bits of the
  // window are the byte just before `current`. Zero padding is never given back.
  while (realBits(r) >= 8 && !r->belowEnded && b->current > b->buffer) {
    b->current--;
    b->count++;
    b->eof = 0;
    r->bitCount -= 8;
    // The ternary avoids shifting by 64 when `bitCount` reaches 0, since that shift is undefined.
    r->bits &= r->bitCount ? ~uint64_t{0} << (64 - r->bitCount) : 0;
  }
}

int32_t ccfFill(QKStm* stm) {
  auto* r = QKFilterRecord<CCFDecoder>(stm);
  // Once finished or failed, every later fill ends again with the same error state.
  if (r->finished || r->failed || stm->error) return QKFilterEnd(stm, r->failed);
  const Params& p = r->p;
  if (p.rows > 0 && r->rowsDone >= p.rows) {
    r->finished = true;
    return QKFilterEnd(stm, false);
  }
  bool ok = true;
  // Without EOLs, EncodedByteAlign starts each row at a byte boundary. With EOLs, the fill zeros
  // before an EOL are handled by `takeEol`.
  if (p.byteAlign && !p.endOfLine) alignToByte(r);
  int32_t eols = 0;
  int32_t tag = -1;
  // Takes the EOLs before a row. With K > 0 each EOL carries a 1-bit tag. Two EOLs in a row with K
  // < 0, or six with K >= 0, end the block.
  for (;;) {
    if (dataEnded(r)) {
      r->finished = true;
      break;
    }
    if (!takeEol(r)) break;
    eols++;
    if (p.k > 0) {
      tag = peekBits(r, 1);
      dropBits(r, 1);
    }
    if ((p.k < 0 && eols >= 2) || (p.k >= 0 && eols >= 6)) {
      r->finished = true;
      break;
    }
  }
  // With K >= 0, two to five EOLs in a row that do not end the block are an error.
  if (!r->finished && p.k >= 0 && eols >= 2) ok = false;
  if (r->finished || !ok) {
    r->failed = !ok || r->below->error;
    giveBack(r);
    return QKFilterEnd(stm, r->failed);
  }
  // With K > 0, a row that has no EOL still begins with its tag bit.
  if (p.k > 0 && tag < 0) {
    tag = peekBits(r, 1);
    dropBits(r, 1);
  }
  // K < 0 is always 2D and K = 0 always 1D. With K > 0, a tag of 0 means 2D.
  bool twoD = p.k < 0 || (p.k > 0 && tag == 0);
  ok = twoD ? decode2D(r, r->ref, &r->cur) : decode1D(r, &r->cur);
  // Hands unused whole bytes back after every row, so the stream below is left close to the
  // decoded bits.
  giveBack(r);
  if (!ok) {
    r->failed = true;
    return QKFilterEnd(stm, true);
  }
  // The filter buffer was made (Columns + 7) / 8 bytes long by `openRecord`. The swap makes the
  // row just decoded the reference without copying the arrays.
  packRow(r->cur, p.columns, p.blackIs1, stm->buffer);
  Changes swap = r->ref;
  r->ref = r->cur;
  r->cur = swap;
  r->rowsDone++;
  return QKFilterDeliver(stm, (p.columns + 7) / 8);
}

void ccfClose(QKStm* stm) {
  QKfree(QKFilterRecord<CCFDecoder>(stm)->arrays);
  QKFilterDefaultClose(stm);
}

// Wires `ccfFill` and `ccfClose` into the decoding stream.
const QKStmProcs kCCFDecodeProcs = {nullptr, ccfFill, nullptr, ccfClose, nullptr, nullptr};

// --- encoding

// A coded row before it is written: each entry a code's bits and its length.
struct Coded {
  // Code lengths are at most 13, so a length fits in the low 5 bits. `bitLength` lets `encodeRow`
  // compare the two codings.
  uint32_t* words;  // bits << 5 | length
  int32_t count;
  int32_t bitLength;
};

inline void add(Coded* c, Code code) {
  c->words[c->count++] = static_cast<uint32_t>(code.bits) << 5 | code.length;
  c->bitLength += code.length;
}

void addRun(Coded* c, int32_t run, int32_t colour) {
  const Code* terminating = colour ? kBlackTerminating : kWhiteTerminating;
  const Code* makeUp = colour ? kBlackMakeUp : kWhiteMakeUp;
  // Runs of 2624 and more take the 2560 code repeatedly. Make-up values are multiples of 64, so
  // `run %= 64` leaves the terminating part. 3000 gives 2560, then make-up 384, then 56; 2600
  // gives extended index 12 (2560) and then 40.
  for (; run >= 2560 + 64; run -= 2560) add(c, kExtendedMakeUp[12]);
  if (run >= 1792) {
    add(c, kExtendedMakeUp[(run - 1792) / 64]);
    run %= 64;
  } else if (run >= 64) {
    add(c, makeUp[run / 64 - 1]);
    run %= 64;
  }
  add(c, terminating[run]);
}

// The reserve of code words for one row, whichever way it is coded.
int32_t codedCapacity(int32_t columns) { return 5 * (columns + 10); }

struct CCFEncoder {
  QKStm* below;
  QKStm stm;
  Params p;
  // With K > 0, the number of 2D rows still allowed before a 1D row is required.
  int32_t twoDLeft;
  bool firstRow;
  // `bits` holds the partial output byte, and `bitCount` holds its 0 to 7 bits.
  uint32_t bits;
  int32_t bitCount;
  Changes ref, cur;
  Coded oneD, twoD;
  int32_t* arrays;
};

void putBits(CCFEncoder* r, uint32_t value, int32_t n) {
  for (int32_t i = n - 1; i >= 0; i--) {
    r->bits = r->bits << 1 | (value >> i & 1);
    if (++r->bitCount == 8) {
      QKStmPutByte(static_cast<int32_t>(r->bits & 0xFF), r->below);
      r->bitCount = 0;
      r->bits = 0;
    }
  }
}

void putCode(CCFEncoder* r, Code c) { putBits(r, c.bits, c.length); }

void alignForRow(CCFEncoder* r) {
  if (!r->p.byteAlign) return;
  // With EndOfLine, the padding makes the EOL's 12 bits end on a byte boundary. From 3 bits held,
  // (8 - 15 % 8) % 8 = 1 zero bit is added, and 3 + 1 + 12 = 16. Without EndOfLine, 3 held bits
  // get 5.
  int32_t to = r->p.endOfLine ? (8 - (r->bitCount + 12) % 8) % 8 : (8 - r->bitCount) % 8;
  putBits(r, 0, to);
}

void code1D(const Changes& c, int32_t columns, Coded* out) {
  out->count = out->bitLength = 0;
  int32_t position = 0;
  // Runs alternate white first, and the last one always extends to Columns. Changes [2, 5] with
  // Columns 10 give white 2, black 3, white 5.
  for (int32_t i = 0; i <= c.count; i++) {
    int32_t end = i < c.count ? c.at[i] : columns;
    addRun(out, end - position, i & 1);
    position = end;
    if (end >= columns) break;
  }
}

void code2D(const Changes& ref, const Changes& c, int32_t columns, Coded* out) {
  out->count = out->bitLength = 0;
  // Pass is chosen when b2 lies left of a1, vertical when a1 is within 3 of b1, and horizontal
  // otherwise. Sentinels supply Columns for a1, a2 and b2 once the changes run out. With ref [3]
  // and cur [4], a0 -1 gives VR1.
  int32_t a0 = -1, colour = 0, index = 0, ci = 0;
  while (a0 < columns) {
    while (c.at[ci] <= a0 && c.at[ci] < columns) ci++;
    int32_t a1 = c.at[ci];
    int32_t b1 = findB1(ref, &index, a0, colour, columns);
    int32_t b2 = ref.at[index + 1];
    if (b2 < a1) {
      add(out, kPass);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      add(out, kVertical[a1 - b1 + 3]);
      a0 = a1;
      colour ^= 1;
    } else {
      int32_t a2 = c.at[ci + 1];
      int32_t start = a0 < 0 ? 0 : a0;
      add(out, kHorizontal);
      addRun(out, a1 - start, colour);
      addRun(out, a2 - a1, colour ^ 1);
      a0 = a2;
    }
  }
}

void writeCoded(CCFEncoder* r, const Coded& c) {
  for (int32_t i = 0; i < c.count; i++) putBits(r, c.words[i] >> 5, static_cast<int32_t>(c.words[i] & 31));
}

void encodeRow(CCFEncoder* r) {
  const Params& p = r->p;
  findChanges(r->stm.buffer, p.columns, p.blackIs1, &r->cur);
  bool twoD;
  if (p.k < 0) {
    twoD = true;
    code2D(r->ref, r->cur, p.columns, &r->twoD);
  } else {
    code1D(r->cur, p.columns, &r->oneD);
    twoD = false;
    // 2D needs a previous row and some quota left. It is used only when strictly shorter than 1D.
    if (p.k > 0 && !r->firstRow && r->twoDLeft > 0) {
      code2D(r->ref, r->cur, p.columns, &r->twoD);
      twoD = r->twoD.bitLength < r->oneD.bitLength;
    }
  }
  alignForRow(r);
  if (p.endOfLine) putCode(r, kEol);
  // The tag is 1 for a 1D row and 0 for 2D, matching the decoder's test.
  if (p.k > 0) putBits(r, twoD ? 0 : 1, 1);
  writeCoded(r, twoD ? r->twoD : r->oneD);
  // After a 1D row, K - 1 more 2D rows are allowed. With K = 4, that is three.
  if (p.k > 0) r->twoDLeft = twoD ? r->twoDLeft - 1 : p.k - 1;
  r->firstRow = false;
  Changes swap = r->ref;
  r->ref = r->cur;
  r->cur = swap;
}

int32_t ccfFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<CCFEncoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  // Closing passes a byte with a partial row held; the row stays for finish to refuse.
  int32_t held = QKFilterHeld(stm);
  // A full buffer is one row. With fewer bytes held, they are kept as they are along with the
  // byte.
  if (held < stm->bufferSize) return QKFilterRestart(stm, held, byte);
  encodeRow(r);
  if (r->below->error) return QKFilterFail(stm);
  return QKFilterRestart(stm, 0, byte);
}

int32_t ccfFinish(QKStm* stm) {
  auto* r = QKFilterRecord<CCFEncoder>(stm);
  if (stm->eof || stm->error) return QKFilterFail(stm);
  int32_t held = QKFilterHeld(stm);
  // A full pending row is encoded; a partial row fails the finish.
  if (held == stm->bufferSize) encodeRow(r);
  else if (held > 0) return QKFilterFail(stm);
  const Params& p = r->p;
  alignForRow(r);
  if (p.endOfBlock) {
    // The end of block is two EOLs for K < 0 and six otherwise; with K > 0 each EOL is followed by
    // a tag of 1.
    for (int32_t i = 0; i < (p.k < 0 ? 2 : 6); i++) {
      putCode(r, kEol);
      if (p.k > 0) putBits(r, 1, 1);
    }
  }
  // Pads the last output byte with 0 bits.
  if (r->bitCount) putBits(r, 0, 8 - r->bitCount);
  return QKFilterFinished(stm, r->below->error);
}

void ccfEncodeClose(QKStm* stm) {
  QKfree(QKFilterRecord<CCFEncoder>(stm)->arrays);
  QKFilterDefaultClose(stm);
}

// Wires `ccfFlush`, `ccfFinish` and `ccfEncodeClose` into the encoding stream.
const QKStmProcs kCCFEncodeProcs = {ccfFlush, nullptr, ccfFinish, ccfEncodeClose, nullptr, nullptr};

// Two change arrays (and for encoding two code-word reserves) in one block; the reference row
// starts all white.
template <typename Record>
Record* openRecord(QKStm* below, ObxObj params, const QKStmProcs* procs, int32_t extraWords) {
  // `readParams` can raise before anything is allocated. The calloc block is zeroed.
  Params p = readParams(params);
  int32_t changes = p.columns + 10 + kSentinels;
  auto* arrays = static_cast<int32_t*>(QKcalloc(static_cast<size_t>(2 * changes + extraWords), sizeof(int32_t)));
  if (arrays == nullptr) QKRaise(genErrNoMemory);
  Record* volatile r = nullptr;
  // If making the filter raises, the block is freed before the error is passed on.
  QK_TRY
    r = QKFilterNew<Record>(below, procs, (p.columns + 7) / 8);
  QK_CATCH
    QKfree(arrays);
    QK_RERAISE();
  QK_END_TRY
  r->p = p;
  r->arrays = arrays;
  r->ref.at = arrays;
  r->cur.at = arrays + changes;
  closeChanges(&r->ref, p.columns);
  return r;
}

}  // namespace

QKStm* QKCCFDecodeOpen(QKStm* below, ObxObj params) {
  return &openRecord<CCFDecoder>(below, params, &kCCFDecodeProcs, 0)->stm;
}

QKStm* QKCCFEncodeOpen(QKStm* below, ObxObj params) {
  // The params are read here again to size the two code-word lists that follow the change arrays.
  int32_t columns = readParams(params).columns;
  auto* r = openRecord<CCFEncoder>(below, params, &kCCFEncodeProcs, 2 * codedCapacity(columns));
  // The words start after the two change arrays of Columns + 10 + kSentinels each, matching
  // `openRecord`'s layout.
  r->oneD.words = reinterpret_cast<uint32_t*>(r->arrays + 2 * (columns + 10 + kSentinels));
  r->twoD.words = r->oneD.words + codedCapacity(columns);
  // Makes the first row 1D whenever K >= 0.
  r->firstRow = true;
  return &r->stm;
}
