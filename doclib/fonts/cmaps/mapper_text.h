#pragma once
// Strings of codes run through code mappers: to the bytes they map to, from one mapper's
// results through a second mapper, and re-encoded run by run of one descendant font.

#include <stdint.h>

#include "doclib/fonts/cmaps/code_mapper.h"

// Decodes the whole source: a CID gives 2 bytes, high first; a mapped string its bytes; a glyph
// name its code. Bytes are written while they fit. The total, or minus the total when a
// destination was given and it did not fit; 0 when a code cannot be decoded.
int32_t PDMapperToBytes(PDCodeMapper* mapper, const uint8_t* source, int32_t length, uint8_t* destination,
                        int32_t capacity);
// The source through the first mapper, then those bytes through the second: what
// PDMapperToBytes answers for the second pass; 0 when out of memory.
int32_t PDMapperXlate(PDCodeMapper* first, PDCodeMapper* second, const uint8_t* source, int32_t length,
                      uint8_t* destination, int32_t capacity);

// Per-code records that travel with the codes through PDMapperReencode.
constexpr int32_t kReencodeRecordSize = 8;

struct PDReencodeRun {
  const uint8_t* recordsIn;  // one record a source code, or null
  uint8_t* recordsOut;       // the records of the output, or null
  bool recordPerByte;        // a record for every output byte rather than every code
  bool countBytes;           // count output bytes rather than codes
  uint8_t* destination;
  int32_t capacity;
  int32_t written;           // out: bytes written
  int32_t counted;           // out: codes or bytes, as asked
  uint16_t font;             // out: the descendant font of the run
};

// Re-encodes codes from the cursor on: each code's result (through the second mapper when one
// is given) as 2 bytes for a CID or its bytes otherwise. Stops before the first code of another
// font (the cursor left on it) or when the output would pass its capacity less 4. True when the
// source was used up or a font change stopped it.
bool PDMapperReencode(PDCodeMapper* source, PDCodeMapper* second, const uint8_t** cursor, int32_t* remaining,
                      PDReencodeRun* run);
