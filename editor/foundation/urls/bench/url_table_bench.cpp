// Cost of entering URLs into the table (parse, reduction into folders, lookup) and of finding
// URLs that are there already, for a site of pages spread over folders; at scale, the paths of
// `find /usr` and every link of a documentation site, the links beside Python's urljoin.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/foundation/objects/bench/bench_inputs.h"

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "testing/source_tree.h"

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

// The tokens stay: the scheme and file-kind tables hold theirs for the whole process.
void TearDownTables()
{
    TURLHandle::NukeTable();
    TURL::Done();
}

// 10,000 to 300,000 file URLs of real paths, entered once each: linear.
void EnterFileURLs(benchmark::State& state)
{
    size_t n = size_t(state.range(0));
    const std::vector<std::string>& paths = bench_inputs::Paths(n);
    if (!bench_inputs::Have(state, paths.size(), n))
        return;
    for (auto _ : state) {
        for (size_t i = 0; i < n; i++)
            benchmark::DoNotOptimize(TURL::CreateURL(paths[i].c_str(), nullptr));
        state.PauseTiming();
        TearDownTables();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EnterFileURLs)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)->Complexity()
    ->Unit(benchmark::kMillisecond);

// Processor seconds per link of urljoin over the first n links, timed inside Python around the
// loop only (best of three runs), so that neither its start-up nor the reading of the file counts.
double UrljoinSecondsPerLink(size_t n)
{
    std::string command = "python3 '" + SourcePath("editor/foundation/urls/bench/urljoin_peer.py") + "' '" +
                          bench_inputs::InputPath("links.txt") + "' " + std::to_string(n);
    FILE* peer = popen(command.c_str(), "r");
    double seconds = 0;
    if (!peer || fscanf(peer, "%lf", &seconds) != 1)
        seconds = 0;
    if (peer)
        pclose(peer);
    return seconds;
}

// Every link of the site resolved against its page through a handle, as loading the site does;
// the handles are held until the end. Argument 0 takes all links.
void ResolveSiteLinks(benchmark::State& state)
{
    const std::vector<bench_inputs::TLink>& links = bench_inputs::Links();
    size_t n = state.range(0) ? size_t(state.range(0)) : links.size();
    if (!bench_inputs::Have(state, links.size(), n ? n : 1))
        return;
    double peer = UrljoinSecondsPerLink(n);
    if (peer <= 0) {
        state.SkipWithError("python3 urljoin peer failed");
        return;
    }
    std::vector<TURLHandle> handles;
    for (auto _ : state) {
        handles.reserve(2 * n);
        const std::string* lastPage = nullptr;
        TURL* page = nullptr;
        for (size_t i = 0; i < n; i++) {
            if (!lastPage || *lastPage != links[i].page) {
                lastPage = &links[i].page;
                handles.emplace_back(lastPage->c_str(), nullptr);
                page = handles.back().GetURL();
            }
            handles.emplace_back(links[i].link.c_str(), page);
        }
        benchmark::DoNotOptimize(handles.data());
        state.PauseTiming();
        handles.clear();
        TearDownTables();
        state.ResumeTiming();
    }
    state.SetComplexityN(int64_t(n));
    state.SetItemsProcessed(state.iterations() * int64_t(n));
    state.counters["urljoin_ns_per_link"] = peer * 1e9;
    state.counters["links"] = double(n);
}
BENCHMARK(ResolveSiteLinks)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
