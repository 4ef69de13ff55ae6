#include <string.h>

#include "doclib/fonts/encodings/font_encodings.h"
#include "doclib/fonts/metrics/font_metrics.h"
#include "doclib/fonts/widths/width_tables.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/resources/font_data.h"

namespace {

// The resource's head and entries, as the font-metrics build step writes them: entries from
// this offset on, of (name hash, width) or (name hash, width, name length, name padded to even).
constexpr int32_t kEntriesAt = 104;
constexpr int32_t kFixedPitch = 0x1;

int16_t S16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The width of entry `index` in resource order; -1 past the entries.
int32_t EntryWidth(const PDStdFontData* data, int32_t index) {
  if (index < 0 || index >= data->count) return -1;
  int32_t at = kEntriesAt;
  if (data->format == 0) return S16(data->data + at + 4 * index + 2);
  for (int32_t i = 0; i < index; i++) {
    int32_t n = U16(data->data + at + 4);
    at += 6 + n + (n & 1);
  }
  return S16(data->data + at + 2);
}

// The symbol fonts' resources list their glyphs in their own order: without an encoding record
// their codes are those of the font's built-in encoding.
const char* const* BuiltInNames(const PDStdFontData* data) {
  const char* name = reinterpret_cast<const char*>(data->data);
  if (strncmp(name, "Symbol", 64) == 0) return kPDSymbolEncoding;
  if (strncmp(name, "ZapfDingbats", 64) == 0) return kPDDingbatsEncoding;
  return nullptr;
}

struct Filled {
  PDWidthTable* table;
  PDStdFontData* data;
  PDFontEncoding* encoding;
};

void Fill(PDFont font, Filled* f) {
  PDStdFontData* data = f->data;
  PDWidthTable* t = f->table;
  PDFontMetrics metrics;
  PDStdFontDataMetrics(data, &metrics);
  t->first = uint16_t(data->firstCode < 0 ? 0 : data->firstCode > 255 ? 255 : data->firstCode);
  t->last = 255;
  int32_t widths[256];
  if (metrics.flags & kFixedPitch) {
    int32_t one = EntryWidth(data, 0);
    for (int32_t& w : widths) w = one < 0 ? 0 : one;
  } else {
    int32_t missing = data->firstCode <= 32 ? EntryWidth(data, 32 - data->firstCode) : 0;
    if (missing < 0) missing = 0;
    font->missingWidth = int16_t(missing);
    const char* const* names = f->encoding != nullptr ? f->encoding->glyphNames : BuiltInNames(data);
    for (int32_t c = 0; c < 256; c++) {
      int32_t w = -1;
      if (names != nullptr && names[c] != nullptr) w = PDStdFontDataWidth(data, names[c]);
      else if (c >= data->firstCode) w = EntryWidth(data, c - data->firstCode);
      if (w < 0 && names != nullptr && names[c] != nullptr && c > 32) w = widths[32];
      widths[c] = w < 0 ? missing : w;
    }
  }
  for (int32_t c = 0; c < 256; c++) t->advances[c] = Fixed(int64_t(widths[c]) * 65536 / 1000);
  font->box = FixedRect{metrics.left / 1000, metrics.top / 1000, metrics.right / 1000, metrics.bottom / 1000};
}

}  // namespace

bool PDStandardWidthTable(PDFont font, PDWidthTable* table) {
  int32_t resource = PDFontFindStdResource(QKAtomGetString(font->name));
  if (resource < 0) return false;
  Filled volatile f = {table, PDStdFontDataLoad(resource), nullptr};
  QK_TRY
    f.encoding = PDFontAcquireEncoding(font);
    Filled copy = {f.table, f.data, f.encoding};
    Fill(font, &copy);
  QK_CATCH
    PDFontEncodingRecordRelease(f.encoding);
    PDStdFontDataFree(f.data);
    QK_RERAISE();
  QK_END_TRY
  PDFontEncodingRecordRelease(f.encoding);
  PDStdFontDataFree(f.data);
  return true;
}
