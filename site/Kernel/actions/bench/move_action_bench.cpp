// Moving a folder that 1,000 pages of a generated site refer to, through the move action (every
// page rewritten, each made durable before it takes its name), beside `cp -r` of the same pages
// in the same run. The counters give cp's time and the ratios of the two: of the time that
// passed and of the processor time (the process's own for the move, cp's for cp), which a busy
// machine disturbs less.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "site/Kernel/actions/move_actions.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tree/tests/loaded_site.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int kPagesPerFolder = 100;

double ProcessSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ChildrenSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// shared/ holds a style sheet, a picture and a page with an anchor; every page of pages/ uses
// all three and links to its neighbour.
std::string ReferredSite(int pages) {
    static ScratchFolder scratch;
    std::string root = scratch.Path("site" + std::to_string(pages));
    if (std::filesystem::exists(root))
        return root;
    std::filesystem::create_directories(root + "/shared");
    std::filesystem::create_directories(root + "/archive");
    std::ofstream(root + "/shared/pic.gif") << "GIF89a";
    std::ofstream(root + "/shared/style.css") << "body {}";
    std::ofstream(root + "/shared/notes.html") << "<html><body><a name=\"top\"></a><p>Notes</p></body></html>\n";
    for (int i = 0; i < pages; ++i) {
        std::string folder = root + "/pages/f" + std::to_string(i / kPagesPerFolder);
        std::filesystem::create_directories(folder);
        std::ofstream page(folder + "/p" + std::to_string(i) + ".html");
        page << "<html><head><title>Page " << i << "</title>\n"
             << "<link rel=\"stylesheet\" href=\"../../shared/style.css\"></head>\n<body><h1>Page " << i << "</h1>\n"
             << "<p>Some text of the page, with <b>markup</b> &amp; an entity.</p>\n"
             << "<img src=\"../../shared/pic.gif\" alt=\"pic\"> <a href=\"../../shared/notes.html#top\">notes</a>\n"
             << "<a href=\"p" << i + 1 << ".html\">next</a> <a href=\"http://example.org/" << i << "\">out</a>\n"
             << "</body></html>\n";
    }
    return root;
}

void BM_MoveActionOfAFolderPagesReferTo(benchmark::State& state) {
    if (!FindURLCollector('html'))
        InstallLinkCollectors();
    const std::string folder = ReferredSite(static_cast<int>(state.range(0)));
    const std::string copy = "cp -r " + folder + "/pages " + folder + "/copied";
    double moveSeconds = 0, copySeconds = 0, moveProcessor = 0, copyProcessor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TSiteURL* root = LoadSiteFolder(folder);
        TSiteURL* shared = TSiteURL::CreateURL("shared/", root);
        TSiteURL* archive = TSiteURL::CreateURL("archive/", root);
        auto start = std::chrono::steady_clock::now();
        double processor = ProcessSeconds();
        state.ResumeTiming();
        int answer = TSiteMoveAction(shared, archive).Do(1);
        state.PauseTiming();
        moveProcessor += ProcessSeconds() - processor;
        moveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (answer != 1 || !std::filesystem::exists(folder + "/archive/shared/pic.gif")) {
            state.SkipWithError("the move failed");
            return;
        }
        // The peer on the same pages, as they are now.
        start = std::chrono::steady_clock::now();
        processor = ChildrenSeconds();
        int status = std::system(copy.c_str());
        copyProcessor += ChildrenSeconds() - processor;
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove_all(folder + "/copied");
        if (status != 0) {
            state.SkipWithError("cp -r failed");
            return;
        }
        TSiteMoveAction(TSiteURL::CreateURL("archive/shared/", root), root).Do(1);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        state.ResumeTiming();
    }
    state.counters["cp_ms"] = benchmark::Counter(copySeconds * 1000 / static_cast<double>(state.iterations()));
    state.counters["ratio_to_cp"] = benchmark::Counter(copySeconds > 0 ? moveSeconds / copySeconds : 0);
    state.counters["cpu_ratio_to_cp"] = benchmark::Counter(copyProcessor > 0 ? moveProcessor / copyProcessor : 0);
}
BENCHMARK(BM_MoveActionOfAFolderPagesReferTo)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

}  // namespace
