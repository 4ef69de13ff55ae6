// Interning cost of tokens: new texts (table growth included) and repeated texts (one search),
// and the paths of `find /usr` beside the standard set of strings on the same texts.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <unordered_set>

#include "editor/foundation/objects/bench/bench_inputs.h"
#include "editor/foundation/objects/token.h"

namespace {

std::vector<std::string> Texts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) texts.push_back("/site/folder" + std::to_string(i % 97) + "/page" + std::to_string(i) + ".html");
    return texts;
}

void InternNewTexts(benchmark::State& state) {
    std::vector<std::string> texts = Texts(int(state.range(0)));
    for (auto _ : state) {
        std::vector<TToken> tokens;
        tokens.reserve(texts.size());
        for (const std::string& t : texts) tokens.emplace_back(t.c_str());
        benchmark::DoNotOptimize(tokens.data());
        state.PauseTiming();
        tokens.clear();
        TToken::DeleteAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InternNewTexts)->Arg(1000)->Arg(10000);

void InternKnownTexts(benchmark::State& state) {
    std::vector<std::string> texts = Texts(int(state.range(0)));
    std::vector<TToken> held;
    for (const std::string& t : texts) held.emplace_back(t.c_str());
    size_t i = 0;
    for (auto _ : state) {
        TToken again(texts[i].c_str());
        benchmark::DoNotOptimize(again.GetString());
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InternKnownTexts)->Arg(1000)->Arg(10000);

// 10,000 to 1,000,000 real paths, each interned once and held: linear, like the set.
void InternPaths(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    const std::vector<std::string>& paths = bench_inputs::Paths(n);
    if (!bench_inputs::Have(state, paths.size(), n)) return;
    for (auto _ : state) {
        std::vector<TToken> tokens;
        tokens.reserve(n);
        for (size_t i = 0; i < n; i++) tokens.emplace_back(paths[i].c_str());
        benchmark::DoNotOptimize(tokens.data());
        state.PauseTiming();
        tokens.clear();
        TToken::DeleteAll();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InternPaths)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)->Arg(1000000)->Complexity()
    ->Unit(benchmark::kMillisecond);

void StdSetOfPaths(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    const std::vector<std::string>& paths = bench_inputs::Paths(n);
    if (!bench_inputs::Have(state, paths.size(), n)) return;
    for (auto _ : state) {
        std::unordered_set<std::string> set;
        for (size_t i = 0; i < n; i++) set.insert(paths[i]);
        benchmark::DoNotOptimize(set.size());
        state.PauseTiming();
        set = std::unordered_set<std::string>();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdSetOfPaths)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)->Arg(1000000)->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
