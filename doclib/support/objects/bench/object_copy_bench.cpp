// Copying a growing number of indirect objects into another document, beside libqpdf's
// copyForeignObject of the same objects.
#include <benchmark/benchmark.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "obx_copy.h"
#include "obx_objects.h"
#include "qk_atoms.h"
#include "xpk_init.h"

namespace {

// With 1000 per group, 3000 dictionaries make three groups, and the root is sized for count /
// kGroup + 1 of them.
constexpr int32_t kGroup = 1000;  // objects per intermediate array

// An indirect array of indirect arrays of `count` indirect dictionaries {/N i}.
ObxObj MakeSource(ObxDoc* doc, int32_t count) {
  // Fills the groups in order, starting a new indirect array and appending it to the root whenever
  // i is a multiple of kGroup, so a group is always set before the first insert into it.
  QKAtom key = QKAtomFromString("N");
  ObxObj root = ObxNewArray(doc, 1, count / kGroup + 1);
  ObxObj group = ObxNewNull();
  for (int32_t i = 0; i < count; i++) {
    if (i % kGroup == 0) {
      group = ObxNewArray(doc, 1, kGroup);
      ObxArrayInsert(root, ObxArrayLength(root), group);
    }
    ObxObj dict = ObxNewDict(doc, 1, 1);
    ObxDictPut(dict, key, ObxNewInteger(doc, 0, i));
    ObxArrayInsert(group, ObxArrayLength(group), dict);
  }
  return root;
}

// The source is built once; each iteration creates, fills and closes a target document, so
// creation and teardown are timed along with the copy.
void BM_DorrickCopyObjects(benchmark::State& state) {
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  XPKInit(&record);
  ObxDoc* source = ObxDocCreate(0);
  ObxObj root = MakeSource(source, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    ObxDoc* target = ObxDocCreate(0);
    benchmark::DoNotOptimize(ObxObjCopy(root, target, nullptr, nullptr));
    ObxDocClose(target);
  }
  ObxDocClose(source);
  XPKTerm();
  // Items count only the dictionaries, not the group arrays or the root.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DorrickCopyObjects)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Builds the same tree through qpdf, with the root, each group and each dictionary made indirect.
void BM_QpdfCopyForeignObjects(benchmark::State& state) {
  QPDF source;
  source.emptyPDF();
  const int64_t count = state.range(0);
  QPDFObjectHandle root = source.makeIndirectObject(QPDFObjectHandle::newArray());
  QPDFObjectHandle group;
  for (int64_t i = 0; i < count; i++) {
    if (i % kGroup == 0) {
      group = source.makeIndirectObject(QPDFObjectHandle::newArray());
      root.appendItem(group);
    }
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/N", QPDFObjectHandle::newInteger(i));
    group.appendItem(source.makeIndirectObject(dict));
  }
  for (auto _ : state) {
    QPDF target;
    target.emptyPDF();
    // A fresh target in each iteration means every copy goes into an empty document.
    benchmark::DoNotOptimize(target.copyForeignObject(root));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QpdfCopyForeignObjects)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
