// Parses the input as the text of one indirect object, label first, and reads it as a font's
// Encoding (matched, filled over each base, cached) and as its FontDescriptor (metrics read and
// repaired, with its FD table).

#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/metrics/font_metrics.h"
#include "doclib/fonts/records/font_services.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace font_dicts_fuzz {

void ReadAsFont(ObxObj obj) {
  PDDocEncodings* volatile encodings = nullptr;
  PDFontMetricsHolder* volatile metrics = nullptr;
  QK_TRY
    encodings = PDDocEncodingsNew();
    for (int16_t charSet = kPDCharSetSymbolic; charSet <= kPDCharSetExpert; charSet++) {
      for (bool composite : {false, true}) {
        int32_t index = PDFontMatchEncoding(encodings, obj, charSet == kPDCharSetStandardLatin, composite);
        const char* name = charSet == kPDCharSetSymbolic ? "Symbol" : "F";
        PDFontEncodingSource font{ObxNewNull(), obj, name, charSet, composite, index >= 0};
        uint16_t use = index >= 0 ? static_cast<uint16_t>(index) : kPDEncFirstDocument;
        PDFontEncodingRecordRelease(PDDocEncodingsAcquire(encodings, use, font));
      }
    }
    uint32_t reports = 0;
    metrics = PDFontMetricsHolderFromDescriptor(obj, true, &reports);
    PDFontMetricsHolderFree(metrics);
    metrics = nullptr;
    metrics = PDFontMetricsHolderBuild(obj, "Arial,Bold", false, &reports);
  QK_CATCH
  QK_END_TRY
  PDFontMetricsHolderFree(metrics);
  PDDocEncodingsDestroy(encodings);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    if (!PDFontEncodingsInit()) return;
    dorrick_fuzz::WithObject(data, size, false, ReadAsFont);
    PDFontEncodingsTerm();
  });
}

FUZZ_ENTRY("font_dicts", FuzzCorpus::kPdfObjects);

}  // namespace font_dicts_fuzz
