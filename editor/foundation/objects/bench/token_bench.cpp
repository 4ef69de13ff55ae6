// Interning cost of tokens: new texts (table growth included) and repeated texts (one search).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace
