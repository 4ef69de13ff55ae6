// Parses the input as the text of one indirect object, label first, and reads it as a font
// dictionary: its record, then every code's advance through its width iterator and its widths
// of the one-byte codes.

#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/records/font_caches.h"
#include "doclib/fonts/records/font_services.h"
#include "doclib/fonts/widths/width_cache.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace font_widths_fuzz {

void ReadAsFont(ObxObj obj) {
  // A font table of no document: problems are repaired without a document to tell.
  PDFontCache* volatile table = nullptr;
  PDWidthEntry* volatile widths = nullptr;
  QK_TRY
    table = PDFontCacheNew(nullptr);
    PDFont font = PDFontCacheGetFont(table, PDFontFromObxObj(table, obj, nullptr));
    widths = PDFontAcquireWidthIterator(font);
    uint8_t codes[512];
    for (int32_t i = 0; i < 512; i++) codes[i] = uint8_t(i * 7 + i / 256);
    const uint8_t* cursor = codes;
    int32_t remaining = sizeof codes;
    FixedPoint origin;
    while (remaining > 0) widths->widths->advanceAndOrigin(widths, &cursor, &remaining, &origin);
  QK_CATCH
  QK_END_TRY
  if (widths != nullptr) PDWidthIteratorRelease(widths);
  PDFontCacheDestroy(table);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    if (!PDFontEncodingsInit()) return;
    dorrick_fuzz::WithObject(data, size, false, ReadAsFont);
    PDFontEncodingsTerm();
    PDCMapCacheTerm();
  });
}

FUZZ_ENTRY("font_widths", FuzzCorpus::kPdfObjects);

}  // namespace font_widths_fuzz
