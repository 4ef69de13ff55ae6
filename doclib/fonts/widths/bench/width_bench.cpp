// Decoding and measuring every shown string of a large text-heavy document (the Valgrind
// manual, 397 pages of standard fonts) through the font records and the width cache, beside
// pdftotext reading the same file in the same run. Counters: glyphs a second and the width
// cache's hit rate.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/records/pd_font.h"
#include "doclib/fonts/widths/width_cache.h"
#include "doclib/support/objects/lexer.h"
#include "pd_doc.h"
#include "obx_stream_data.h"
#include "pd_page.h"
#include "qk_atoms.h"
#include "qk_exceptions.h"
#include "qk_files.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"
#include "xpk_init.h"

namespace {

const std::string& SourceFile() {
  static ScratchFolder folder;
  static const std::string path = [] {
    std::string packed = folder.Path() + "/manual.pdf", classic = folder.Path() + "/classic.pdf";
    Capture("zcat /usr/share/doc/valgrind/valgrind_manual.pdf.gz > " + Quote(packed));
    int status = 0;
    Capture("qpdf --object-streams=disable " + Quote(packed) + " " + Quote(classic), &status);
    return status == 0 || status == 3 ? classic : packed;
  }();
  return path;
}

// Glyphs of one reading of the file, counted by the first benchmark for the peer's rate.
int64_t gGlyphsPerRun;

struct Totals {
  int64_t glyphs = 0;
  double advance = 0;
};

// Measures the strings of one content stream: each Tf selects a font of the page's resources,
// and every string of Tj, ', " and TJ is read code by code through the font's width iterator.
void MeasureStream(PDFontCache* table, ObxObj fonts, ObxObj stream, Totals* totals) {
  ObxDoc* obx = ObxObjGetDoc(stream);
  QKStm* volatile stm = ObxStreamOpenStm(stream, 2);
  PDWidthEntry* volatile widths = nullptr;
  // Outside the frame: a raise jumps past the frame's locals, never past these.
  std::string lastName;
  std::vector<std::string> strings;
  QK_TRY
    ObxToken t;
    t.accumulated = nullptr;
    for (;;) {
      ObxReadTokenQuiet(obx, stm, true, &t, nullptr);
      if (t.kind == kTokenEnd) break;
      if (t.kind == kTokenString) {
        if (t.accumulated != nullptr)
          strings.emplace_back(reinterpret_cast<const char*>(t.accumulated->bytes), t.accumulated->length);
        ObxTokenFreeString(obx, &t);
        continue;
      }
      if (t.kind != kTokenName) continue;
      if (t.text[0] == '/') {
        lastName = t.text + 1;
        continue;
      }
      if (ObxTokenIs(&t, "Tf")) {
        if (widths != nullptr) PDWidthIteratorRelease(widths);
        widths = nullptr;
        ObxObj font = ObxDictGet(fonts, QKAtomFromString(lastName.c_str()));
        PDFont record = PDFontCacheGetFont(table, PDFontFromObxObj(table, font, nullptr));
        widths = PDFontAcquireWidthIterator(record);
      } else if (widths != nullptr && (ObxTokenIs(&t, "Tj") || ObxTokenIs(&t, "TJ") || ObxTokenIs(&t, "'") ||
                                       ObxTokenIs(&t, "\""))) {
        for (const std::string& s : strings) {
          const uint8_t* cursor = reinterpret_cast<const uint8_t*>(s.data());
          int32_t remaining = int32_t(s.size());
          while (remaining > 0) {
            totals->advance += widths->widths->advance(widths, &cursor, &remaining);
            totals->glyphs++;
          }
        }
      }
      if (!ObxTokenIs(&t, "[") && !ObxTokenIs(&t, "]")) strings.clear();
    }
  QK_CATCH
  QK_END_TRY
  if (widths != nullptr) PDWidthIteratorRelease(widths);
  QKStmClose(stm);
}

Totals MeasureDocument(const std::string& path) {
  Totals totals;
  QKPathName p = QKPathFromPlatformPath(path.c_str());
  PDDoc doc = PDDocOpen(p, nullptr, nullptr, 1);
  QKFileSysReleasePathName(nullptr, p);
  auto* table = static_cast<PDFontCache*>(doc->fontCache);
  for (int32_t n = 0; n < PDDocGetNumPages(doc); n++) {
    PDPage page = PDDocAcquirePage(doc, n);
    ObxObj fonts = ObxDictGet(PDPageGetObxResources(page), QKAtomFromString("Font"));
    ObxObj contents = ObxDictGet(PDPageGetObxObj(page), QKAtomFromString("Contents"));
    if (ObxObjGetType(contents) == ObxTypeStream) MeasureStream(table, fonts, contents, &totals);
    for (int32_t i = 0; ObxObjGetType(contents) == ObxTypeArray && i < ObxArrayLength(contents); i++)
      MeasureStream(table, fonts, ObxArrayGet(contents, i), &totals);
    PDPageRelease(page);
  }
  PDDocClose(doc);
  return totals;
}

void BM_DecodeAndMeasureStrings(benchmark::State& state) {
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  if (XPKInit(&record) != 0) {
    state.SkipWithError("the library did not start");
    return;
  }
  const std::string& path = SourceFile();
  PDWidthCacheStats before = PDWidthCacheGetStats();
  int64_t glyphs = 0;
  for (auto _ : state) {
    Totals totals = MeasureDocument(path);
    benchmark::DoNotOptimize(totals.advance);
    glyphs += totals.glyphs;
  }
  PDWidthCacheStats after = PDWidthCacheGetStats();
  XPKTerm();
  state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
  state.counters["glyphs_per_run"] = double(glyphs) / double(state.iterations());
  gGlyphsPerRun = glyphs / int64_t(state.iterations());
  state.counters["cache_hit_rate"] =
      after.lookups > before.lookups ? double(after.hits - before.hits) / double(after.lookups - before.lookups) : 0;
}
BENCHMARK(BM_DecodeAndMeasureStrings)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: pdftotext decodes and lays out every glyph of the same file; its rate in the same
// glyphs as ours.
void BM_PdftotextPeer(benchmark::State& state) {
  const std::string& path = SourceFile();
  for (auto _ : state) {
    int status = 0;
    Capture("pdftotext -q " + Quote(path) + " /dev/null", &status);
    if (status != 0) state.SkipWithError("pdftotext failed");
  }
  state.counters["glyphs"] = benchmark::Counter(double(gGlyphsPerRun) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time on both sides: the peer runs as a process of its own.
BENCHMARK(BM_PdftotextPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
