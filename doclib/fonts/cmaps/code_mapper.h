#pragma once
// Code mappers: procedure records that read one character code of a font's string at a time
// and say what it stands for (a glyph name, a CID or a byte string).

#include <stdint.h>

#include "doclib/include/qk_atoms.h"

enum : uint16_t {
  kDecodeBytes = 0,
  kDecodeCID = 1,
  kDecodeNotdefCID = 2,
  kDecodeGlyphName = 3,
  kDecodeCodespace = 4,  // only as the kind of a builder entry
};

// The bytes of a mapped string that a decode result carries; longer strings are cut here.
constexpr int32_t kDecodeMaxBytes = 64;

struct PDDecodeResult {
  uint32_t sourceCode;    // the code's bytes, big-endian
  uint16_t sourceLength;  // 1 to 4
  uint16_t fontNumber;    // the descendant the code selects; 0 for simple fonts
  uint32_t destination;   // the CID, or the value of a mapped string of 1 to 4 bytes
  uint32_t destinationLength;  // bytes of the mapped string, or the glyph name's length
  uint16_t kind;
  const char* glyphName;  // kind 3: the name, or null for an unnamed code
  uint8_t bytes[kDecodeMaxBytes];  // kind 0: the mapped string (its first kDecodeMaxBytes)
};

struct PDCodeMapper;

struct PDCodeMapperProcs {
  // Decodes the code at the cursor and moves past it; false when no whole code is left.
  bool (*decode)(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining, int32_t flags,
                 PDDecodeResult* result);
  // The first code and its font without moving; false when no whole code is left.
  bool (*peek)(PDCodeMapper* mapper, const uint8_t* cursor, int32_t remaining, uint32_t* code, uint16_t* font);
  // The value of the next code, moving past it; 0 when none is left.
  uint32_t (*next)(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining);
  // Bytes of the code that starts at the position (at least 1 while bytes remain, never more
  // than remain); 0 when nothing remains.
  int32_t (*length)(PDCodeMapper* mapper, const uint8_t* position, int32_t remaining);
  void (*destroy)(PDCodeMapper* mapper);
};

// Every mapper starts with this header. A named mapper is shared through the CMap cache.
struct PDCodeMapper {
  const PDCodeMapperProcs* procs;
  QKAtom name;       // the CMap's name when cached, else QKAtomNone
  int32_t useCount;  // users of a cached mapper
};

inline bool PDMapperDecode(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining, PDDecodeResult* result) {
  return mapper->procs->decode(mapper, cursor, remaining, 0, result);
}
inline int32_t PDMapperCodeLength(PDCodeMapper* mapper, const uint8_t* position, int32_t remaining) {
  return mapper->procs->length(mapper, position, remaining);
}
inline void PDMapperDestroy(PDCodeMapper* mapper) {
  if (mapper != nullptr) mapper->procs->destroy(mapper);
}

// The mapper of a simple font's encoding: one byte a code, named by the 256 glyph names (an
// entry may be null). The array must outlive the mapper. Raises genErrNoMemory.
PDCodeMapper* PDSingleByteMapperNew(const char* const* glyphNames);
