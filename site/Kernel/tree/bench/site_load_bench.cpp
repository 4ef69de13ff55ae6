// Loading a site with its link graph: generated sites of 1,000 and 10,000 pages (the growth
// should be linear), and a Debian documentation tree beside Debian's linkchecker on the same
// local files (external links not checked).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int kPagesPerFolder = 100;

// Pages in folders of 100, each with a title, a style sheet, an anchor, links home, to the
// next page, to a page of another folder and its anchor, a picture and an external link.
std::string GeneratedSite(int pages) {
    static ScratchFolder scratch;
    std::string root = scratch.Path("site" + std::to_string(pages));
    if (std::filesystem::exists(root))
        return root;
    int folders = (pages + kPagesPerFolder - 1) / kPagesPerFolder;
    std::filesystem::create_directories(root + "/img");
    std::ofstream(root + "/img/pic.gif") << "GIF89a";
    std::ofstream(root + "/style.css") << "body {}";
    std::ofstream(root + "/index.html") << "<html><body><a href=\"f0/p0.html\">start</a></body></html>\n";
    for (int f = 0; f < folders; ++f)
        std::filesystem::create_directory(root + "/f" + std::to_string(f));
    for (int i = 0; i < pages; ++i) {
        int f = i / kPagesPerFolder, far = (f + 7) % folders;
        std::ofstream page(root + "/f" + std::to_string(f) + "/p" + std::to_string(i) + ".html");
        page << "<html><head><title>Page " << i << "</title>\n<link rel=\"stylesheet\" href=\"../style.css\">"
             << "</head>\n<body><a name=\"top\"></a><h1>Page " << i << "</h1>\n"
             << "<p>Some text of the page, with <b>markup</b> &amp; an entity.</p>\n"
             << "<a href=\"../index.html\">home</a> <a href=\"p" << i + 1 << ".html\">next</a>\n"
             << "<a href=\"../f" << far << "/p" << far * kPagesPerFolder << ".html#top\">far</a>\n"
             << "<img src=\"../img/pic.gif\" alt=\"pic\"> <a href=\"http://example.org/" << i
             << "\">out</a>\n"
             << "</body></html>\n";
    }
    return root;
}

void LoadSite(benchmark::State& state, const std::string& folder) {
    if (!FindURLCollector('html'))
        InstallLinkCollectors();
    unsigned long links = 0;
    long entries = 0;
    for (auto _ : state) {
        TURL::SetUseCache(1);
        TSiteURL* root = TSiteURL::CreateURL(("file://" + folder + "/").c_str(), nullptr);
        long count = 0;
        int locked = 0;
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        links = root->FindMissingFiles()->GetNumberOfLinks() + root->FindExternalURLs()->GetNumberOfLinks();
        entries = count;
        TURL::SetUseCache(0);
        state.PauseTiming();
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["listed"] = static_cast<double>(links);
}

void BM_LoadGeneratedSite(benchmark::State& state) {
    LoadSite(state, GeneratedSite(static_cast<int>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadGeneratedSite)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A page with n links into a folder of n pages, and a page inside it with n links out of it:
// moving the folder rewrites both, and the time should grow linearly with n.
std::string ManyLinksSite(int n) {
    static ScratchFolder scratch;
    std::string root = scratch.Path("links" + std::to_string(n));
    if (std::filesystem::exists(root))
        return root;
    std::filesystem::create_directories(root + "/docs");
    std::filesystem::create_directories(root + "/archive");
    std::ofstream index(root + "/index.html");
    std::ofstream inside(root + "/docs/all.html");
    for (int i = 0; i < n; ++i) {
        std::ofstream(root + "/docs/p" + std::to_string(i) + ".html") << "<p>page</p>\n";
        std::ofstream(root + "/o" + std::to_string(i) + ".html") << "<p>outside</p>\n";
        index << "<a href=\"docs/p" << i << ".html\">" << i << "</a>\n";
        inside << "<a href=\"../o" << i << ".html\">" << i << "</a>\n";
    }
    return root;
}

void BM_MoveFolderOfManyLinks(benchmark::State& state) {
    if (!FindURLCollector('html'))
        InstallLinkCollectors();
    std::string folder = ManyLinksSite(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TSiteURL* root = TSiteURL::CreateURL(("file://" + folder + "/").c_str(), nullptr);
        long count = 0;
        int locked = 0;
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        TSiteURL* docs = TSiteURL::CreateURL("docs/", root);
        TSiteURL* archive = TSiteURL::CreateURL("archive/", root);
        state.ResumeTiming();
        if (docs->MoveDirectory(archive, nullptr) != TURL::kOK) {
            state.SkipWithError("the move failed");
            return;
        }
        state.PauseTiming();
        TSiteURL::CreateURL("archive/docs/", root)->MoveDirectory(root, nullptr);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveFolderOfManyLinks)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

const char* const kDebianTree = "/usr/share/debian-reference";

// The Python documentation: 530 pages, 67 MB.
void BM_LoadPythonDocumentation(benchmark::State& state) {
    LoadSite(state, std::filesystem::canonical("/usr/share/doc/python3/html"));
}
BENCHMARK(BM_LoadPythonDocumentation)->Unit(benchmark::kMillisecond);

void BM_LoadDebianReference(benchmark::State& state) { LoadSite(state, kDebianTree); }
BENCHMARK(BM_LoadDebianReference)->Unit(benchmark::kMillisecond);

// The peer: linkchecker from the tree's start page, every link of every page checked, nothing
// outside the files.
void BM_LinkcheckerDebianReference(benchmark::State& state) {
    std::string command = std::string("linkchecker --no-status --no-warnings -o none file://") + kDebianTree +
                          "/index.en.html >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("linkchecker failed");
            return;
        }
}
BENCHMARK(BM_LinkcheckerDebianReference)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
