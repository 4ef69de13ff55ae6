// Saving a 1,000-page document linearized, beside libqpdf linearizing the same file.
#include <benchmark/benchmark.h>

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "doclib/tests/counted_memory.h"
#include "doclib/tests/linear_files.h"
#include "pd_doc.h"
#include "pd_save.h"
#include "qk_files.h"
#include "testing/scratch_folder.h"

using counted_memory::Library;

namespace {

// Page count of the generated source file, reported by both benchmarks as their pages counter.
constexpr int kPages = 1000;

// One scratch folder for the whole process, made on first call, so both benchmarks write their
// outputs beside the shared source file.
ScratchFolder& Folder() {
  static ScratchFolder folder;
  return folder;
}

// The source is generated and written only once, on the first call, so both benchmarks read the
// same bytes.
const std::string& Source() {
  static const std::string path = [] {
    std::string p = Folder().Path("source.pdf");
    ScratchFolder::Put(p, linear_files::MakeFile({kPages}));
    return p;
  }();
  return path;
}

// Each iteration times a full open, a full linearized save of a copy to the same output path, and
// a close. The path names are made anew in every iteration, so they are also released in every
// iteration.
void BM_DorrickLinearSave(benchmark::State& state) {
  Library library;
  const std::string out = Folder().Path("dorrick-linear.pdf");
  for (auto _ : state) {
    QKPathName in = QKPathFromPlatformPath(Source().c_str());
    QKPathName target = QKPathFromPlatformPath(out.c_str());
    PDDoc doc = PDDocOpen(in, nullptr, nullptr, 0);
    PDDocSave(doc, PDSaveFull | PDSaveLinearized | PDSaveCopy, target, nullptr, nullptr, nullptr);
    PDDocClose(doc);
    QKFileSysReleasePathName(nullptr, in);
    QKFileSysReleasePathName(nullptr, target);
  }
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_DorrickLinearSave)->Unit(benchmark::kMillisecond);

// libqpdf's linearized write: streams kept as they are, no object streams.
void BM_QpdfLinearize(benchmark::State& state) {
  const std::string out = Folder().Path("qpdf-linear.pdf");
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(Source().c_str());
    QPDFWriter w(pdf, out.c_str());
    w.setStreamDataMode(qpdf_s_preserve);
    w.setObjectStreamMode(qpdf_o_disable);
    w.setLinearization(true);
    w.write();
  }
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_QpdfLinearize)->Unit(benchmark::kMillisecond);

}  // namespace
