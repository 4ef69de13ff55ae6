// Interning the link texts of real documentation trees into the URL table and resolving them,
// beside Python's urljoin on the same pairs. Beyond the trees' own links, copies of the trees
// under further roots make more distinct texts, so the growth can be read from 10,000 to
// 300,000 texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/url_table.h"
#include "testing/scratch_folder.h"
#include "testing/source_tree.h"

namespace {

struct TPair {
    std::string page;
    std::string link;
};

// The trees' pairs, then the same pairs with their pages under /copy1, /copy2 ...
const std::vector<TPair>& Pairs() {
    static std::vector<TPair> pairs;
    if (pairs.empty()) {
        int status = -1;
        std::vector<TPair> base;
        for (const auto& record : RunSiteOracle("links", &status))
            if (record.size() == 3 && record[1].size() < TURL::kMaxURLText)
                base.push_back({record[0], record[1]});
        if (status != 0 || base.empty())
            return pairs;
        for (int copy = 0; pairs.size() < 300000; ++copy)
            for (const TPair& pair : base) {
                std::string page = copy ? "file:///copy" + std::to_string(copy) + pair.page.substr(7) : pair.page;
                pairs.push_back({page, pair.link});
                if (pairs.size() == 300000)
                    break;
            }
    }
    return pairs;
}

// Writes the pairs for the Python peer once; answers its path.
const std::string& PairsFile() {
    static ScratchFolder folder;
    static std::string path;
    if (path.empty()) {
        path = folder.Path("pairs");
        std::ofstream out(path, std::ios::binary);
        for (const TPair& pair : Pairs())
            out << pair.page.size() << ':' << pair.page << pair.link.size() << ':' << pair.link << '\n';
    }
    return path;
}

double UrljoinSeconds(long n) {
    std::string command = "python3 " + Quote(SourcePath("site/Kernel/bench/urljoin_timing.py")) + " " +
                          Quote(PairsFile()) + " " + std::to_string(n);
    int status = -1;
    std::string out = Capture(command, &status);
    return status == 0 ? std::stod(out) : -1;
}

void BM_InternAndResolve(benchmark::State& state) {
    const auto& pairs = Pairs();
    long n = state.range(0);
    if (static_cast<long>(pairs.size()) < n) {
        state.SkipWithError("the documentation trees or the links oracle are missing (scripts/setup installs them)");
        return;
    }
    size_t length = 0;
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) {
            TSiteURL* page = TSiteURL::CreateURL(pairs[i].page.c_str(), nullptr);
            TSiteURL* url = TSiteURL::CreateURL(pairs[i].link.c_str(), page);
            length += std::strlen(url->GetEscapedString(1));
        }
        state.PauseTiming();
        state.counters["urls"] = static_cast<double>(TURL::GetURLTable()->GetRecordCount());
        TURL::ResetURLTable();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    double seconds = UrljoinSeconds(n);
    state.counters["urljoin_ns_per_pair"] = seconds * 1e9 / static_cast<double>(n);
}

// The growth is fitted only when the trees and the oracle are there: the benchmark library fails
// on a fit over runs that were all skipped.
bool TreesPresent() {
    for (const std::string& tree : DocumentationTrees())
        if (!std::filesystem::is_directory(tree))
            return false;
    return std::system("python3 -c '' >/dev/null 2>&1") == 0;
}

benchmark::internal::Benchmark* const kInternAndResolve = [] {
    auto* family = benchmark::RegisterBenchmark("BM_InternAndResolve", BM_InternAndResolve)
                       ->Arg(10000)
                       ->Arg(30000)
                       ->Arg(100000)
                       ->Arg(300000)
                       ->Unit(benchmark::kMillisecond);
    if (TreesPresent())
        family->Complexity(benchmark::oN);
    return family;
}();

}  // namespace
