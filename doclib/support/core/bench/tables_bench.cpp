// Hash-table puts and gets and atom additions at growing sizes, beside the standard library's
// hash map on the same keys.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "doclib/support/core/atoms.h"
#include "doclib/support/core/hash_table.h"

namespace {

struct Value {
  void* copy;
  int32_t a;
  int32_t b;
};

// Object numbers, the keys the object copy enters; 211 buckets is what it creates.
void BM_QKHashTablePutGet(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // The table is made and destroyed inside the timed loop, so its creation and teardown are part
    // of each measurement.
    QKHashTable* table = QKHashTableNew(211, sizeof(uint32_t), sizeof(Value), nullptr, nullptr);
    for (uint32_t key = 1; key <= count; key++) {
      Value v{nullptr, int32_t(key), 0};
      QKHashTablePut(table, &key, &v);
    }
    int64_t sum = 0;
    // Summing a, which equals the key, keeps the reads from being optimized away.
    for (uint32_t key = 1; key <= count; key++) sum += static_cast<Value*>(QKHashTableGet(table, &key))->a;
    benchmark::DoNotOptimize(sum);
    QKHashTableDestroy(table);
  }
  // Each key counts as one item, covering its put and its get together.
  state.SetItemsProcessed(state.iterations() * count);
}
// Runs at 1000, 10000, 100000 and 1000000 keys.
BENCHMARK(BM_QKHashTablePutGet)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapPutGet(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    std::unordered_map<uint32_t, Value> table;
    // Uses the same keys and values as the hash-table run, so the two timings compare like for
    // like.
    for (uint32_t key = 1; key <= count; key++) table.emplace(key, Value{nullptr, int32_t(key), 0});
    int64_t sum = 0;
    for (uint32_t key = 1; key <= count; key++) sum += table.find(key)->second.a;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdUnorderedMapPutGet)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Glyph-like names; the atom table holds at most 16320 atoms, so the sizes stop below that.
const std::vector<std::string>& Names() {
  // The names are built once on first use and shared by every run. Because 7 is odd, i * 7 % 65536
  // differs for each i below 65536, so all 16000 names are distinct and every add makes a new
  // atom.
  static std::vector<std::string> names = [] {
    std::vector<std::string> out;
    char text[32];
    for (int i = 0; i < 16000; i++) {
      snprintf(text, sizeof text, "uni%04X.alt%d", i * 7 % 65536, i % 13);
      out.emplace_back(text);
    }
    return out;
  }();
  return names;
}

// Each name added once and then found again, in a table made as start-up makes it.
void BM_QKAtomTableAddFind(benchmark::State& state) {
  const auto& names = Names();
  const size_t count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    QKAtomTable* table = QKAtomTableNew(523, 1024, 8192, 4096);
    for (size_t i = 0; i < count; i++) {
      int32_t bucket;
      // Find runs first and Add takes its bucket, the same order QKAtomFromString follows.
      if (QKAtomTableFind(table, names[i].c_str(), &bucket) == QKAtomNone)
        QKAtomTableAdd(table, names[i].c_str(), bucket);
    }
    int64_t sum = 0;
    // Summing the found atoms keeps the lookups from being optimized away.
    for (size_t i = 0; i < count; i++) sum += QKAtomTableFind(table, names[i].c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
    QKAtomTableDestroy(table);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_QKAtomTableAddFind)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapAtoms(benchmark::State& state) {
  const auto& names = Names();
  const size_t count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::unordered_map<std::string, uint16_t> table;
    // table.size() is read before the insertion, so the values run 0, 1, 2, ... like atom numbers.
    for (size_t i = 0; i < count; i++) table.emplace(names[i], uint16_t(table.size()));
    int64_t sum = 0;
    for (size_t i = 0; i < count; i++) sum += table.find(names[i])->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_StdUnorderedMapAtoms)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
