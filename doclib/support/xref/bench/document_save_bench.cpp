// Walking and saving a document far larger than the object layer's memory budget, with the
// library's own memory counted, beside libqpdf's rewrite of the same file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "doclib/support/objects/obx_document.h"
#include "doclib/tests/counted_memory.h"
#include "doclib/tests/qpdf_oracle.h"
#include "obx_purge.h"
#include "obx_save.h"
#include "qk_atoms.h"
#include "testing/corpus.h"
#include "testing/scratch_folder.h"

using counted_memory::gHeld;
using counted_memory::gPeak;
using counted_memory::Library;

namespace {

constexpr int kCopies = 4;

// Separate classic copies of the corpus's largest file joined into one (qpdf shares what
// comes from one file, so each copy is a file of its own).
const std::string& HugeFile(int copies = kCopies) {
  static std::map<int, std::string> paths;
  if (paths.count(copies)) return paths[copies];
  std::string& path = paths[copies];
  path = [copies] {
    std::string in = CorpusPath("pdf-sample-files/009-pdflatex-geotopo/GeoTopo-komprimiert.pdf");
    if (!qpdf_oracle::HaveQpdf() || !std::filesystem::exists(in)) return std::string();
    static ScratchFolder scratch;
    const std::string& dir = scratch.Path();
    std::string pages;
    for (int i = 0; i < copies; i++) {
      std::string copy = dir + "/copy" + std::to_string(i) + ".pdf";
      if (!qpdf_oracle::MakeClassic(in, copy)) return std::string();
      pages += " " + copy;
    }
    std::string out = dir + "/huge" + std::to_string(copies) + ".pdf";
    int status;
    Capture("qpdf --empty --object-streams=disable --pages" + pages + " -- " + out + " 2>&1", &status);
    return std::filesystem::exists(out) ? out : std::string();
  }();
  return path;
}

std::string OutputPath(const char* name) { return std::filesystem::path(HugeFile()).parent_path() / name; }

ObxDoc* OpenHuge(int copies = kCopies) {
  ObxDocOpenParams p = {sizeof p, 0, nullptr, const_cast<char*>(HugeFile(copies).c_str()), nullptr};
  return ObxDocOpenWithParams(&p);
}

void SaveFull(ObxDoc* doc, const std::string& out) {
  ObxDocSaveToPath(doc, nullptr, const_cast<char*>(out.c_str()), kObxSaveFull, nullptr);
}

// Opens, reads every object, saves in full; peak is the most library memory held at any time,
// beside what the open document holds at rest. With a first argument of 1 each object read
// (its type is learnt from its text) is let go again at once; with 0 only the budget check keeps
// the document within its memory. The second argument is the number of joined copies: the peak
// should not grow with the file.
void BM_DorrickWalkAndSave(benchmark::State& state) {
  const bool purgeEach = state.range(0) != 0;
  const int copies = static_cast<int>(state.range(1));
  if (HugeFile(copies).empty()) return state.SkipWithError("qpdf or the corpus is missing");
  Library library;
  std::string out = OutputPath("dorrick-walk.pdf");
  int64_t objects = 0;
  size_t atRest = 0;
  for (auto _ : state) {
    gPeak = gHeld;
    size_t before = gHeld;
    ObxDoc* doc = OpenHuge(copies);
    atRest = gHeld - before;
    objects = 0;
    for (int32_t n = 1; n < ObxDocObjectCount(doc); n++) {
      ObxObj v = ObxDocGetIndirect(doc, n);
      if (ObxObjGetType(v) == ObxTypeNull) continue;
      objects++;
      if (purgeEach) ObxObjPurge(v);
    }
    SaveFull(doc, out);
    ObxDocClose(doc);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["peakLibraryBytes"] = static_cast<double>(gPeak);
  state.counters["openDocumentBytes"] = static_cast<double>(atRest);
  state.counters["fileBytes"] = static_cast<double>(std::filesystem::file_size(HugeFile(copies)));
}
BENCHMARK(BM_DorrickWalkAndSave)->Args({1, kCopies})->Args({0, kCopies})->Args({0, 3 * kCopies})->Unit(benchmark::kMillisecond);

void BM_DorrickFullSave(benchmark::State& state) {
  if (HugeFile().empty()) return state.SkipWithError("qpdf or the corpus is missing");
  Library library;
  std::string out = OutputPath("dorrick-full.pdf");
  for (auto _ : state) {
    ObxDoc* doc = OpenHuge();
    SaveFull(doc, out);
    ObxDocClose(doc);
  }
}
BENCHMARK(BM_DorrickFullSave)->Unit(benchmark::kMillisecond);

// The same rewrite through libqpdf: streams kept as they are, no object streams.
void BM_QpdfRewrite(benchmark::State& state) {
  if (HugeFile().empty()) return state.SkipWithError("qpdf or the corpus is missing");
  std::string out = OutputPath("qpdf-full.pdf");
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(HugeFile().c_str());
    QPDFWriter w(pdf, out.c_str());
    w.setStreamDataMode(qpdf_s_preserve);
    w.setObjectStreamMode(qpdf_o_disable);
    w.write();
  }
}
BENCHMARK(BM_QpdfRewrite)->Unit(benchmark::kMillisecond);

}  // namespace
