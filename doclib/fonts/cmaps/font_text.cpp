/*
 * Turns a font's strings into UTF-16 or host bytes. Simple fonts go straight through their
 * encoding record. Composite fonts go through CompositeXlate, which chains the encoding's CMap
 * with a CMap named after the font's collection using PDMapperXlate. The encoding record and the
 * acquired CMap are released on both the normal path and the error path.
 */
#include "doclib/fonts/cmaps/font_text.h"

#include <stdio.h>
#include <string.h>

#include "doclib/fonts/cmaps/mapper_text.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"

namespace {

int32_t CompositeXlate(PDFont font, bool unicode, const uint8_t* source, int32_t length, uint8_t* destination,
                       int32_t size) {
  PDFontEncoding* volatile encoding = PDFontAcquireEncoding(font);
  if (encoding == nullptr) return 0;
  PDCodeMapper* volatile target = nullptr;
  volatile int32_t result = 0;
  QK_TRY
    target = PDFontAcquireXlateCMap(font, "Default", unicode);
    auto* mapper = static_cast<PDCodeMapper*>(encoding->codeMapper);
    if (mapper == nullptr) QKRaise(pdErrBadCMap);
    int32_t n = PDMapperXlate(mapper, target, source, length, destination, size);
    // A negative count means the text did not fit; needing 10 bytes with size 8 gives -10,
    // reported as 8.
    result = n < 0 ? size : n;
  QK_CATCH
    PDMapperDestroy(target);
    PDFontEncodingRecordRelease(encoding);
    QK_RERAISE();
  QK_END_TRY
  PDMapperDestroy(target);
  PDFontEncodingRecordRelease(encoding);
  return result;
}

}  // namespace

PDCodeMapper* PDFontAcquireXlateCMap(PDFont font, const char* collection, bool unicode) {
  if (!PDFontIsComposite(font)) return nullptr;
  // With collection "Adobe-Japan1", unicode gives "Adobe-Japan1-UCS2"; snprintf cuts longer names
  // at 255 characters.
  const char* base = strcmp(collection, "Default") == 0 ? QKAtomGetString(font->collection) : collection;
  char name[256];
  snprintf(name, sizeof name, "%s-%s", base, unicode ? "UCS2" : "Host");
  return PDCMapAcquire(name);
}

int32_t PDFontXlateToUCS(PDFont font, const uint8_t* source, int32_t length, uint8_t* destination, int32_t size) {
  if (PDFontIsComposite(font)) return CompositeXlate(font, true, source, length, destination, size);
  PDFontEncoding* encoding = PDFontAcquireEncoding(font);
  if (encoding == nullptr) return 0;
  int32_t n = PDFontEncodingXlateToUCS(encoding, source, length, destination, size);
  PDFontEncodingRecordRelease(encoding);
  return n;
}

int32_t PDFontXlateToHost(PDFont font, const uint8_t* source, int32_t length, uint8_t* destination, int32_t size) {
  if (PDFontIsComposite(font)) return CompositeXlate(font, false, source, length, destination, size);
  PDFontEncoding* encoding = PDFontAcquireEncoding(font);
  if (encoding == nullptr) return 0;
  // Byte for byte, cut to the destination's size; the return is the same whether or not the string
  // was cut.
  int32_t n = length < size ? length : size;
  PDFontEncodingXlateString(encoding, source, destination, n);
  PDFontEncodingRecordRelease(encoding);
  return n;
}
