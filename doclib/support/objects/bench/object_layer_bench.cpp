// Opening a large classic cross-reference file and visiting every object, beside the same work
// through libqpdf.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/qpdf_oracle.h"
#include "qk_atoms.h"
#include "testing/corpus.h"
#include "testing/scratch_folder.h"
#include "xpk_init.h"

namespace {

// Three copies of the corpus's largest pdfTeX file joined by qpdf, with classic tables.
const std::string& LargeFile() {
  // Built once, on the first call; an empty path means qpdf, the input or one of the steps was
  // missing, and both benchmarks then skip.
  static std::string path = [] {
    std::string in = CorpusPath("pdf-sample-files/009-pdflatex-geotopo/GeoTopo-komprimiert.pdf");
    if (!qpdf_oracle::HaveQpdf() || !std::filesystem::exists(in)) return std::string();
    // Static, so the files outlive this lambda and stay available for later runs in the process.
    static ScratchFolder scratch;
    const std::string& dir = scratch.Path();
    std::string parts;
    for (int i = 0; i < 3; i++) {
      std::string copy = dir + "/part" + std::to_string(i) + ".pdf";
      if (!qpdf_oracle::MakeClassic(in, copy)) return std::string();
      parts += " " + copy;
    }
    std::string out = dir + "/large.pdf";
    int status;
    // qpdf's --empty with --pages joins the three copies, and disabling object streams keeps every
    // object in the classic table.
    Capture("qpdf --empty --object-streams=disable --pages" + parts + " -- " + out + " 2>&1", &status);
    return std::filesystem::exists(out) ? out : std::string();
  }();
  return path;
}

// Reads a value's scalar content without following references.
int64_t Touch(ObxObj v) {
  // References count 1 and are not resolved, so each value is read only where it lies.
  if (ObxObjIsIndirect(v)) return 1;
  switch (ObxObjGetType(v)) {
    case ObxTypeInteger: return ObxIntegerValue(v);
    case ObxTypeFixed: return ObxFixedValue(v);
    case ObxTypeName: return ObxNameValue(v);
    case ObxTypeString: {
      int32_t n;
      // Adds the first byte to the length.
      return ObxStringValue(v, &n)[0] + n;
    }
    default: return 0;
  }
}

// Sums Touch over a dictionary's values plus each key's name value, or over an array's items; a
// stream is visited through its dictionary by falling through to the dictionary case, and any
// other value is touched directly.
int64_t VisitChildren(ObxObj v) {
  int64_t sum = 0;
  switch (ObxObjGetType(v)) {
    case ObxTypeStream: v = ObxStreamDict(v); [[fallthrough]];
    case ObxTypeDict:
      ObxObjEnum(v, [](ObxObj key, ObxObj value, void* s) -> QKBool {
        *static_cast<int64_t*>(s) += ObxNameValue(key) + Touch(value);
        return 1;
      }, &sum);
      return sum;
    case ObxTypeArray:
      for (int32_t i = 0; i < ObxArrayLength(v); i++) sum += Touch(ObxArrayGet(v, i));
      return sum;
    default: return Touch(v);
  }
}

void BM_DorrickOpenAndVisit(benchmark::State& state) {
  const std::string& path = LargeFile();
  if (path.empty()) return state.SkipWithError("qpdf or the corpus is missing");
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  XPKInit(&record);
  int64_t objects = 0;
  for (auto _ : state) {
    ObxDocOpenParams p = {sizeof p, 0, nullptr, const_cast<char*>(path.c_str()), nullptr};
    ObxDoc* doc = ObxDocOpenWithParams(&p);
    int64_t sum = 0;
    objects = 0;
    // Object numbers run from 1 to one below the count; null objects are skipped and are not
    // counted.
    for (int32_t n = 1; n < ObxDocObjectCount(doc); n++) {
      ObxObj v = ObxDocGetIndirect(doc, n);
      if (ObxObjGetType(v) == ObxTypeNull) continue;
      sum += VisitChildren(v);
      objects++;
    }
    // The sum is kept only so that the reads cannot be dropped as unused.
    benchmark::DoNotOptimize(sum);
    ObxDocClose(doc);
  }
  // Reports the count from the last iteration, since each iteration resets it.
  state.counters["objects"] = static_cast<double>(objects);
  XPKTerm();
}
BENCHMARK(BM_DorrickOpenAndVisit)->Unit(benchmark::kMillisecond);

// Has the same shape as Touch but over qpdf handles; names add their length and reals their value
// times 65536, so the two sums are not compared.
int64_t QpdfTouch(QPDFObjectHandle v) {
  if (v.isIndirect()) return 1;
  if (v.isInteger()) return v.getIntValue();
  if (v.isReal()) return static_cast<int64_t>(v.getNumericValue() * 65536);
  if (v.isName()) return static_cast<int64_t>(v.getName().size());
  if (v.isString()) {
    std::string s = v.getStringValue();
    return (s.empty() ? 0 : s[0]) + static_cast<int64_t>(s.size());
  }
  return 0;
}

void BM_QpdfOpenAndVisit(benchmark::State& state) {
  const std::string& path = LargeFile();
  if (path.empty()) return state.SkipWithError("qpdf or the corpus is missing");
  int64_t objects = 0;
  for (auto _ : state) {
    QPDF pdf;
    // Each iteration parses the file anew, just as the other benchmark opens it anew.
    pdf.processFile(path.c_str());
    int64_t sum = 0;
    objects = 0;
    for (QPDFObjectHandle v : pdf.getAllObjects()) {
      if (v.isNull()) continue;
      if (v.isStream()) v = v.getDict();
      if (v.isDictionary()) {
        for (auto& [key, value] : v.getDictAsMap()) sum += static_cast<int64_t>(key.size()) + QpdfTouch(value);
      } else if (v.isArray()) {
        for (auto& item : v.getArrayAsVector()) sum += QpdfTouch(item);
      } else {
        sum += QpdfTouch(v);
      }
      objects++;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_QpdfOpenAndVisit)->Unit(benchmark::kMillisecond);

}  // namespace
