#pragma once
// A scratch site loaded through the tests' own collector.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/load_warnings.h"
#include "site/Kernel/tree/tests/fake_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

class SiteTreeFixture : public testing::Test {
protected:
    // The collector set before is kept so the destructor can restore it, and warnings are cleared
    // so a test sees only its own.
    SiteTreeFixture() : previous(SetURLCollector('html', &collector)) { ClearLoadWarnings(); }
    ~SiteTreeFixture() override {
        SetURLCollector('html', previous);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
        ClearLoadWarnings();
    }

    // Writes the file, making the folders above it.
    void Put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(scratch.Path(name)).parent_path());
        ScratchFolder::Put(scratch.Path(name), bytes);
    }
    std::string Read(const std::string& name) { return ScratchFolder::Contents(scratch.Path(name)); }
    TSiteURL* URL(const std::string& name) {
        return TSiteURL::CreateURL(("file://" + scratch.Path(name)).c_str(), nullptr);
    }
    TSiteURL* Root() { return URL(""); }
    TSiteURL* Load() {
        TSiteURL* root = Root();
        long count = 0;
        int locked = 0;
        // The walk fills count and locked; only count is kept.
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        loadCount = count;
        return root;
    }
    // The texts of a URL's links (or references) relative to the site folder.
    std::set<std::string> Texts(TSiteURL* url, bool references = false) {
        std::set<std::string> texts;
        // The arguments (0, 1) also count a URL's references to itself, as the self-link test
        // shows.
        unsigned long n = references ? url->GetNumberOfRefs(0, 1) : url->GetNumberOfLinks();
        for (unsigned long i = 0; i < n; ++i)
            texts.insert((references ? url->GetRef(i) : url->GetLink(i))->GetRelativeTo(Root()));
        return texts;
    }

    TComponentHost host;
    ScratchFolder scratch;
    TFakeCollector collector;
    TURLCollector* previous;
    long loadCount = 0;
};
