// The words of every page of a large document (Debian's libtasn1 manual four times over, 144
// pages), beside pdftotext -bbox over the same file, with the library's memory at the first page
// and after the last.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "doclib/support/io/file_system.h"
#include "doclib/tests/counted_memory.h"
#include "pd_doc.h"
#include "pd_page.h"
#include "pd_word_finder.h"
#include "qk_exceptions.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

using counted_memory::gHeld;
using counted_memory::gPeak;
using counted_memory::Library;

namespace {

// The source file that LargeFile joins four times over into a single file.
const char* kSource = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";

// The large file, made once with qpdf in a classic cross-reference table.
const std::string& LargeFile() {
  // Both are static, so the file is built once per process and shared by both benchmarks. An empty
  // path means the build failed, and the next call tries again.
  static ScratchFolder folder;
  static std::string path;
  if (path.empty()) {
    std::string out = folder.Path() + "/large.pdf";
    std::string src = Quote(kSource);
    int status = 0;
    Capture("qpdf --empty --object-streams=disable --pages " + src + " " + src + " " + src + " " + src + " -- " +
                Quote(out) + " 2>/dev/null",
            &status);
    // qpdf exits with 3 when it succeeds with warnings, so that status is accepted too.
    if (status == 0 || status == 3) path = out;
  }
  return path;
}

void BM_WordFinderAllPages(benchmark::State& state) {
  if (!std::filesystem::exists(kSource) || LargeFile().empty()) {
    state.SkipWithError("no libtasn1 manual or qpdf");
    return;
  }
  Library library;
  int64_t words = 0;
  size_t firstPagePeak = 0;
  for (auto _ : state) {
    QKPathName p = QKPathFromPlatformPath(LargeFile().c_str());
    PDDoc doc = PDDocOpen(p, nullptr, nullptr, 1);
    QKFileSysReleasePathName(nullptr, p);
    PDWordFinder wf = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 0, 0, nullptr);
    int32_t pages = PDDocGetNumPages(doc);
    // Resets the peak to the memory held once the document is open, so both peak counters measure
    // from that point.
    gPeak = gHeld;
    for (int32_t i = 0; i < pages; i++) {
      PDWord first;
      int32_t count = 0;
      PDWordFinderAcquireWordList(wf, i, &first, nullptr, nullptr, &count);
      for (int32_t k = 0; k < count; k++) {
        char text[300];
        // DoNotOptimize keeps the string extraction from being removed, since its result is never
        // used.
        benchmark::DoNotOptimize(PDWordGetString(PDWordFinderGetNthWord(wf, k), text, sizeof text));
      }
      words += count;
      PDWordFinderReleaseWordList(wf, i);
      // The peak reached after the first page. gPeak keeps rising through the later pages and is
      // reported as the all-pages figure.
      if (i == 0) firstPagePeak = gPeak;
    }
    PDWordFinderDestroy(wf);
    PDDocClose(doc);
  }
  // kAvgIterations divides the total by the number of iterations, which gives the words found in
  // one run.
  state.counters["words"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kAvgIterations);
  state.counters["peak_kb_first_page"] = static_cast<double>(firstPagePeak) / 1024;
  state.counters["peak_kb_all_pages"] = static_cast<double>(gPeak) / 1024;
}
BENCHMARK(BM_WordFinderAllPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftotextAllPages(benchmark::State& state) {
  if (!std::filesystem::exists(kSource) || LargeFile().empty()) {
    state.SkipWithError("no libtasn1 manual or qpdf");
    return;
  }
  for (auto _ : state) {
    int status = 0;
    // The output goes to /dev/null, so only the command's run time is measured.
    benchmark::DoNotOptimize(Capture("pdftotext -bbox " + Quote(LargeFile()) + " /dev/null", &status));
    if (status != 0) state.SkipWithError("pdftotext failed");
  }
}
BENCHMARK(BM_PdftotextAllPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
