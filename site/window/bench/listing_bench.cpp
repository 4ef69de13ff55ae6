// Listing a site folder of 10,000 files in the details window, beside the peer
// that reads the same folder with std::filesystem: each entry's name, size and time, sorted by
// name. The goal is well under a second for the display.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "site/window/chooser/details_frame.h"
#include "site/window/chooser/display_chooser.h"
#include "site/window/displays/url_list_ctrl.h"
#include "site/window/component/site_session.h"
#include "site/window/component/vandrel_component.h"
#include "testing/scratch_folder.h"

namespace {

constexpr int kListingFiles = 10000;

// The site: an index page, a folder of one page, and a folder of 10,000 files of five kinds
// (pages, pictures, style sheets, texts, unknown), a tenth of the pages linking to a picture.
struct TListingSite {
    TListingSite() {
        root = scratch.Path("site");
        big = root + "/many";
        std::filesystem::create_directories(big);
        std::filesystem::create_directories(root + "/few");
        std::ofstream(root + "/index.html") << "<html><body><a href=\"many/f0.html\">start</a></body></html>\n";
        std::ofstream(root + "/few/one.html") << "<html><body>one</body></html>\n";
        static const char* const kinds[] = {".html", ".gif", ".css", ".txt", ".dat"};
        for (int i = 0; i < kListingFiles; ++i) {
            const char* kind = kinds[i % 5];
            std::ofstream file(big + "/f" + std::to_string(i) + kind);
            if (i % 5 == 0)
                file << "<html><head><title>File " << i << "</title></head><body>"
                     << (i % 50 == 0 ? "<img src=\"f1.gif\">" : "") << "</body></html>\n";
            else
                file << "content " << i << "\n";
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureGuiApplication();
        if (!FindURLCollector('html'))
            InstallLinkCollectors();
        // The questions of opening a folder as a site are answered yes.
        SetAlertPresenter([](const char*, int, int kind, int) -> int {
            return kind == TAlert::kYesNoAlert ? TAlert::kYes : TAlert::kOK;
        });
        component = std::make_unique<CVandrelComponent>();
        CString path(root.c_str()), label;
        CallComponent("Vandrel", 1, reinterpret_cast<intptr_t>(&path), reinterpret_cast<intptr_t>(&label), -1);
        chooser = CDetailsFrame::CreateDetailsWindow("", true);
    }
    TURLHandle Folder(const std::string& path) const {
        return TURLHandle(FileURLText(path, true).c_str(), nullptr);
    }
    TComponentHost host;
    ScratchFolder scratch;
    std::string root, big;
    TTestEditor editor;
    TTestStatusBar bar;
    std::unique_ptr<CVandrelComponent> component;
    CDisplayChooser* chooser = nullptr;
};

TListingSite& ListingSite() {
    static TListingSite site;
    return site;
}

// The display leaves a folder of one page and lists the big folder: 10,000 rows made, each
// with its icon, kind, size and date, then sorted by name.
void BM_DetailsListsFolder(benchmark::State& state) {
    TListingSite& site = ListingSite();
    if (!site.chooser || !IsSiteOpen()) {
        state.SkipWithError(IsSiteOpen() ? "no details window" : "the site did not open");
        return;
    }
        TURLHandle few = site.Folder(site.root + "/few"), big = site.Folder(site.big);
    site.chooser->ShowURL(few);
    CURLListCtrl* list = site.chooser->GetListDisplay();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->SetFolderURL(few);
        state.ResumeTiming();
        list->SetFolderURL(big);
        rows = list->GetItemCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DetailsListsFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A refresh of the listed folder: every row is kept and brought up to date.
void BM_DetailsRefreshesFolder(benchmark::State& state) {
    TListingSite& site = ListingSite();
    if (!site.chooser || !IsSiteOpen()) {
        state.SkipWithError(IsSiteOpen() ? "no details window" : "the site did not open");
        return;
    }
    site.chooser->ShowURL(site.Folder(site.big));
    CURLListCtrl* list = site.chooser->GetListDisplay();
    list->SetFolderURL(site.Folder(site.big));
    for (auto _ : state)
        list->Refresh();
    state.counters["rows"] = list->GetItemCount();
}
BENCHMARK(BM_DetailsRefreshesFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer: the same folder read from the file system, name, size and time of each entry,
// sorted by name.
void BM_PeerListsFolder(benchmark::State& state) {
    TListingSite& site = ListingSite();
    struct TEntry {
        std::string name;
        uintmax_t size;
        std::filesystem::file_time_type time;
    };
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<TEntry> entries;
        for (const auto& entry : std::filesystem::directory_iterator(site.big))
            entries.push_back({entry.path().filename().string(), entry.file_size(), entry.last_write_time()});
        std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.name < b.name; });
        rows = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PeerListsFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
