// Cost of entering URLs into the table (parse, reduction into folders, lookup) and of finding
// URLs that are there already, for a site of pages spread over folders.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"

namespace {

std::vector<std::string> SiteTexts(int count, int folders)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) {
        texts.push_back("file:///home/u/site/section" + std::to_string(i % folders) + "/sub" +
                        std::to_string(i % 7) + "/page" + std::to_string(i) + ".html");
    }
    return texts;
}

void EnterNewURLs(benchmark::State& state)
{
    std::vector<std::string> texts = SiteTexts(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(TURL::CreateURL(t.c_str(), nullptr));
        state.PauseTiming();
        TURL::Done();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EnterNewURLs)->Args({1000, 10})->Args({1000, 100})->Args({5000, 100});

void FindKnownURLs(benchmark::State& state)
{
    std::vector<std::string> texts = SiteTexts(int(state.range(0)), int(state.range(1)));
    TURL* base = TURL::CreateURL("file:///home/u/site/index.html", nullptr);
    for (const std::string& t : texts)
        TURL::CreateURL(t.c_str(), nullptr);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); i++) {
            std::string link = "section" + std::to_string(i % state.range(1)) + "/sub" +
                               std::to_string(i % 7) + "/page" + std::to_string(i) + ".html";
            TURLHandle handle(link.c_str(), base);
            benchmark::DoNotOptimize(handle.GetURL());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TURLHandle::NukeTable();
    TURL::Done();
}
BENCHMARK(FindKnownURLs)->Args({1000, 10})->Args({1000, 100});

}  // namespace
