/*
 * Turns each source byte into the glyph name at that index of a caller-supplied table, one byte
 * per code, through the procedure table every code mapper carries. The table pointer is kept as
 * given, not copied, and a looked-up name may be null.
 */
#include <string.h>

#include "doclib/fonts/cmaps/code_mapper.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"

namespace {

// The header comes first, so the PDCodeMapper pointer handed out casts back to this struct.
struct SingleByteMapper {
  PDCodeMapper header;
  const char* const* names;
};

bool SingleByteDecode(PDCodeMapper* mapper, const uint8_t** cursor, int32_t* remaining, int32_t, PDDecodeResult* r) {
  if (*remaining <= 0) return false;
  uint8_t byte = **cursor;
  // Any byte indexes the table, so it needs 256 entries; a null entry gives a null name and
  // destinationLength 0.
  const char* name = reinterpret_cast<SingleByteMapper*>(mapper)->names[byte];
  r->sourceCode = byte;
  r->sourceLength = 1;
  r->fontNumber = 0;
  r->kind = kDecodeGlyphName;
  r->glyphName = name;
  r->destination = 0;
  r->destinationLength = name != nullptr ? uint32_t(strlen(name)) : 0;
  ++*cursor;
  --*remaining;
  return true;
}

bool SingleBytePeek(PDCodeMapper*, const uint8_t* cursor, int32_t remaining, uint32_t* code, uint16_t* font) {
  if (remaining <= 0) return false;
  if (code != nullptr) *code = *cursor;
  if (font != nullptr) *font = 0;
  return true;
}

uint32_t SingleByteNext(PDCodeMapper*, const uint8_t** cursor, int32_t* remaining) {
  if (*remaining <= 0) return 0;
  --*remaining;
  return *(*cursor)++;
}

int32_t SingleByteLength(PDCodeMapper*, const uint8_t*, int32_t remaining) { return remaining > 0 ? 1 : 0; }

// Frees the struct only; the names table stays the caller's.
void SingleByteDestroy(PDCodeMapper* mapper) { QKfree(mapper); }

const PDCodeMapperProcs kSingleByteProcs = {SingleByteDecode, SingleBytePeek, SingleByteNext, SingleByteLength,
                                            SingleByteDestroy};

}  // namespace

PDCodeMapper* PDSingleByteMapperNew(const char* const* glyphNames) {
  if (glyphNames == nullptr) QKRaise(genErrBadParm);
  auto* m = static_cast<SingleByteMapper*>(QKcalloc(1, sizeof(SingleByteMapper)));
  if (m == nullptr) QKRaise(genErrNoMemory);
  m->header.procs = &kSingleByteProcs;
  // No atom name, so PDCMapForget returns at once for this mapper.
  m->header.name = QKAtomNone;
  m->names = glyphNames;
  return &m->header;
}
