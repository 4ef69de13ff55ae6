// The code mappers and character-type procedures of font encoding records: one byte a code
// over the record's glyph names, or the CMap of a composite font's Encoding with the CHARTYPE
// table of its character collection.

#include <stdio.h>

#include "doclib/fonts/cmaps/char_types.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"

namespace {

// Destroys the character-type procedures and the mapper and clears both fields, so a second call
// does nothing.
void Release(PDFontEncoding* record) {
  if (record->charTypeProcs != nullptr) {
    auto* procs = static_cast<PDCharTypeProcs*>(record->charTypeProcs);
    procs->destroy(procs);
  }
  PDMapperDestroy(static_cast<PDCodeMapper*>(record->codeMapper));
  record->charTypeProcs = nullptr;
  record->codeMapper = nullptr;
}

// Whatever the record held is released first, so if the mapper cannot be made the record is left
// with neither.
void SingleByte(PDFontEncoding* record, int32_t wordBreak) {
  Release(record);
  record->codeMapper = PDSingleByteMapperNew(record->glyphNames);
  QK_TRY
    record->charTypeProcs = PDCharTypeProcsNew(uint16_t(wordBreak));
  // The mapper was already stored in the record, so Release frees it and the record keeps nothing
  // half made.
  QK_CATCH
    Release(record);
    QK_RERAISE();
  QK_END_TRY
}

// "Registry-Ordering" of the font's first descendant, or "Unknown".
void CollectionOf(ObxObj font, char* out, size_t size) {
  // Written first so that each early return leaves "Unknown".
  snprintf(out, size, "Unknown");
  ObxObj descendants = ObxObjGetType(font) == ObxTypeDict ? ObxDictGet(font, kQKAtomDescendantFonts) : ObxNewNull();
  if (ObxObjGetType(descendants) != ObxTypeArray || ObxArrayLength(descendants) < 1) return;
  ObxObj cid = ObxArrayGet(descendants, 0);
  ObxObj info = ObxObjGetType(cid) == ObxTypeDict ? ObxDictGet(cid, kQKAtomCIDSystemInfo) : ObxNewNull();
  if (ObxObjGetType(info) != ObxTypeDict) return;
  ObxObj r = ObxDictGet(info, kQKAtomRegistry), o = ObxDictGet(info, kQKAtomOrdering);
  if (ObxObjGetType(r) != ObxTypeString || ObxObjGetType(o) != ObxTypeString) return;
  int32_t rl = 0, ol = 0;
  const uint8_t* rb = ObxStringValue(r, &rl);
  const uint8_t* ob = ObxStringValue(o, &ol);
  // Lengths are given because the strings carry no terminator; Registry "Adobe" and Ordering
  // "Japan1" give "Adobe-Japan1", cut to size by snprintf.
  snprintf(out, size, "%.*s-%.*s", rl, reinterpret_cast<const char*>(rb), ol, reinterpret_cast<const char*>(ob));
}

void Composite(PDFontEncoding* record, ObxObj encoding, ObxObj font) {
  Release(record);
  PDCodeMapper* mapper = PDCMapFromEncoding(encoding);
  // The mapper is stored before the character-type procedures are made, so the handler's Release
  // frees it too.
  if (mapper == nullptr) QKRaise(pdErrBadCMap);
  record->codeMapper = mapper;
  char collection[300];
  CollectionOf(font, collection, sizeof collection);
  QK_TRY
    record->charTypeProcs = PDCJKCharTypeProcsForCollection(mapper, collection);
  QK_CATCH
    Release(record);
    QK_RERAISE();
  QK_END_TRY
}

}  // namespace

void PDEncodingMappersInstall() {
  // Static, so the table outlives the call that installs it.
  static const PDEncodingMapperProcs kProcs = {SingleByte, Composite, Release};
  PDFontEncodingSetMapperProcs(&kProcs);
}
