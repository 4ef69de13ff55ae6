// Writes the input as a page of a scratch site and runs the HTML collector's jobs on it: the
// web-node parser collects its links into the site tree, then the rewriting parsers replace its
// first link, make its links minimal and delete the links to its first link. A replacement of
// a URL the page does not name must give back every byte of the page.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "testing/fuzz_entry.h"
#include "testing/scratch_folder.h"

namespace web_node_fuzz {

// The site's folder, in memory where the machine has a memory file system: every rewrite
// syncs the page, and thousands of inputs run.
class TSiteFolder {
public:
    TSiteFolder() {
        std::string pattern = "/dev/shm/tessary-web-node-XXXXXX";
        if (mkdtemp(pattern.data()))
            fPath = pattern;
        else
            fScratch = std::make_unique<ScratchFolder>();
    }
    ~TSiteFolder() {
        std::error_code ignored;
        if (!fPath.empty())
            std::filesystem::remove_all(fPath, ignored);
    }
    std::string Path(const std::string& name = "") const {
        if (fScratch)
            return name.empty() ? fScratch->Path() : fScratch->Path(name);
        return name.empty() ? fPath : fPath + "/" + name;
    }

private:
    std::string fPath;
    std::unique_ptr<ScratchFolder> fScratch;
};

int FuzzOne(const uint8_t* data, size_t size) {
    static TSiteFolder scratch;
    const std::string path = scratch.Path("page.html");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ScratchFolder::Put(path, bytes);
    THTMLURLCollector collector;
    try {
        TSiteURL* root = TSiteURL::CreateURL(("file://" + scratch.Path() + "/").c_str(), nullptr);
        TSiteURL* page = TSiteURL::CreateURL("page.html", root);
        collector.Reset(1);
        collector.SetFile(page);
        collector.CollectURLs(nullptr);
        TSiteURL* first = page->GetNumberOfLinks() ? page->GetLink(0) : nullptr;
        TSiteURL* nowhere = TSiteURL::CreateURL("never/named/by/any.page", root);
        TSiteURL* elsewhere = TSiteURL::CreateURL("sub/other &amp; one.html#a", root);
        collector.Reset(1);
        collector.SetFile(page);
        collector.SetReplacement(nowhere, elsewhere);
        collector.FixupURLs(0);
        if (ScratchFolder::Contents(path) != bytes)
            abort();
        if (first) {
            collector.Reset(1);
            collector.SetFile(page);
            collector.SetReplacement(first, elsewhere);
            collector.FixupURLs(0);
        }
        collector.Reset(1);
        collector.SetFile(page);
        collector.SetMinimalBase(page);
        collector.FixupURLs(0);
        collector.Reset(1);
        collector.SetFile(page);
        collector.CollectURLs(nullptr);
        if (page->GetNumberOfLinks()) {
            collector.Reset(1);
            collector.SetFile(page);
            collector.SetTarget(page->GetLink(0));
            collector.DeleteURLs(0);
        }
    } catch (long) {
        // Pages that end inside a construct, and links the URL table cannot hold, are refused.
    }
    collector.Reset(1);
    TURL::ResetURLTable();
    return 0;
}

FUZZ_ENTRY("web_node");

}  // namespace web_node_fuzz
