#pragma once
// A copy of the English Debian reference (the first documentation tree) in a scratch folder,
// loaded through the site core's own collectors, with its pages' bytes as copied. The
// translations are left out: their own broken links are no action's. linkchecker, which runs
// as nobody when started as root, may read it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/tree/tests/loaded_site.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

class CopiedReference : public testing::Test {
protected:
    CopiedReference() {
        namespace fs = std::filesystem;
        if (!FindURLCollector('html'))
            InstallLinkCollectors();
        site = scratch.Path("reference");
        fs::copy(DocumentationTrees()[0], site, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(site))
            if (entry.path().extension() == ".html" && !entry.path().filename().string().ends_with(".en.html"))
                fs::remove(entry.path());
        for (const auto& entry : fs::recursive_directory_iterator(site))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        chmod(scratch.Path("").c_str(), 0755);
    }
    ~CopiedReference() override {
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
    // Keeps the pages' bytes and loads the site.
    void Load() {
        before = Pages();
        root = LoadSiteFolder(site);
    }
    // The pages (by file name) and their bytes now.
    std::map<std::string, std::string> Pages() const {
        std::map<std::string, std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(site))
            if (entry.path().extension() == ".html")
                pages[entry.path().filename()] = ScratchFolder::Contents(entry.path());
        return pages;
    }
    TSiteURL* URL(const std::string& name) { return TSiteURL::CreateURL(("file://" + site + "/" + name).c_str(), nullptr); }

    TComponentHost host;
    ScratchFolder scratch;
    std::string site;
    std::map<std::string, std::string> before;
    TSiteURL* root = nullptr;
};
