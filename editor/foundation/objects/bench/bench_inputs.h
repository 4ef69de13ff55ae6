#pragma once
// Real inputs of the scale benchmarks, written by scripts/bench-foundation into the folder named
// by TESSARY_BENCH_INPUTS: every path of `find /usr` and every link of a documentation site.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench_inputs {

inline std::string InputPath(const char* name)
{
    const char* folder = std::getenv("TESSARY_BENCH_INPUTS");
    return folder ? std::string(folder) + "/" + name : std::string();
}

inline std::vector<std::string> ReadLines(const char* name)
{
    std::vector<std::string> lines;
    std::string path = InputPath(name);
    if (path.empty())
        return lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The paths of `find /usr`. Past their number the list repeats under further top folders
// (/copy2/usr/...), so that every name recurs in other folders, as in a large site.
inline const std::vector<std::string>& Paths(size_t count)
{
    static std::vector<std::string> real = ReadLines("paths.txt");
    static std::vector<std::string> paths;
    while (paths.size() < count && !real.empty()) {
        size_t copy = paths.size() / real.size();
        const std::string& p = real[paths.size() % real.size()];
        paths.push_back(copy == 0 ? p : "/copy" + std::to_string(copy + 1) + p);
    }
    return paths;
}

// Every link of the site's pages with the file URL of its page, in page order.
struct TLink {
    std::string page;
    std::string link;
};

inline const std::vector<TLink>& Links()
{
    static std::vector<TLink> links = [] {
        std::vector<TLink> out;
        for (const std::string& line : ReadLines("links.txt")) {
            size_t tab = line.find('\t');
            if (tab != std::string::npos)
                out.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
        return out;
    }();
    return links;
}

// False, with the state marked skipped, when the script has not written enough inputs.
inline bool Have(benchmark::State& state, size_t have, size_t wanted)
{
    if (have >= wanted)
        return true;
    state.SkipWithError("inputs missing: run scripts/bench-foundation");
    return false;
}

}  // namespace bench_inputs
