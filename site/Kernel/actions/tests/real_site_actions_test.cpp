// The site actions on a copy of the English Debian reference, read by the HTML collector: a
// folder every page uses moved, a page many link to renamed, a page copied, a file outside the
// site gathered, an image deleted and then unlinked. After each, Python's html.parser with
// urljoin and Debian's linkchecker judge the links, and a byte diff of every page judges what
// changed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/actions/copy_actions.h"
#include "site/Kernel/actions/delete_actions.h"
#include "site/Kernel/actions/move_actions.h"
#include "site/Kernel/actions/tests/action_fixture.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/tree/tests/loaded_site.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Pages(const std::string& site) {
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(site))
        if (entry.path().extension() == ".html")
            pages[fs::relative(entry.path(), site)] = ScratchFolder::Contents(entry.path());
    return pages;
}

// Where the texts differ, each difference is a whole tag of the old text that the new one lacks.
std::string ChangedOnlyByRemovedTags(const std::string& old, const std::string& now) {
    size_t a = 0, b = 0;
    while (a < old.size() || b < now.size()) {
        if (a < old.size() && b < now.size() && old[a] == now[b]) {
            ++a, ++b;
            continue;
        }
        if (a >= old.size())
            return "an addition at the end";
        // The tag the difference lies in, from its start, goes.
        size_t open = old.rfind('<', a);
        size_t close = open == std::string::npos ? open : old.find('>', open);
        if (open == std::string::npos || close == std::string::npos || close < a)
            return "a change outside a removed tag at byte " + std::to_string(a);
        b -= a - open;
        a = close + 1;
    }
    return "";
}

class RealSiteActions : public testing::Test {
protected:
    RealSiteActions() {
        if (!FindURLCollector('html'))
            InstallLinkCollectors();
        SetAlertPresenter(RecordAlert);
        AlertAnswer() = TAlert::kYes;
        const char* old = getenv("XDG_DATA_HOME");
        oldData = old ? old : "";
        hadData = old != nullptr;
        setenv("XDG_DATA_HOME", scratch.Path("data").c_str(), 1);
        site = scratch.Path("reference");
        const std::string from = DocumentationTrees()[0];
        fs::create_directories(site);
        fs::copy(from + "/images", site + "/images", fs::copy_options::recursive);
        fs::copy(from + "/debian-reference.css", site + "/debian-reference.css");
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.path().string().ends_with(".en.html"))
                fs::copy(entry.path(), site + "/" + entry.path().filename().string());
        // A picture outside the site that the index uses, to be gathered.
        fs::create_directories(scratch.Path("outside"));
        ScratchFolder::Put(scratch.Path("outside/extra.png"), ScratchFolder::Contents(site + "/images/tip.png"));
        std::string index = ScratchFolder::Contents(site + "/index.en.html");
        index.insert(index.find("</body>"), "<img src=\"../outside/extra.png\" alt=\"x\">\n");
        ScratchFolder::Put(site + "/index.en.html", index);
        fs::create_directories(site + "/art");
        chmod(scratch.Path("").c_str(), 0755);
        for (const auto& entry : fs::recursive_directory_iterator(scratch.Path("")))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        root = LoadSiteFolder(site);
    }
    ~RealSiteActions() override {
        SetAlertPresenter(nullptr);
        if (hadData)
            setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
    TSiteURL* Page(const std::string& name) { return TSiteURL::CreateURL(("file://" + site + "/" + name).c_str(), nullptr); }
    TZQArray<TSiteURL*> List(TSiteURL* url) {
        TZQArray<TSiteURL*> list;
        list.Append(url);
        return list;
    }

    TComponentHost host;
    TTestEditor editor;
    ScratchFolder scratch;
    std::string site, oldData;
    bool hadData = false;
    TSiteURL* root = nullptr;
};

}  // namespace

TEST_F(RealSiteActions, EachActionBreaksNoLinkAndChangesOnlyLinks) {
    ASSERT_EQ(SiteFaults(site), std::vector<std::string>{}) << "the site as copied";
    const auto before = Pages(site);

    // The images every chapter uses go into art/.
    ASSERT_GT(Page("images/")->GetNumberOfRefs(1, 0), 10u);
    EXPECT_EQ(TSiteMoveAction(Page("images/"), Page("art/")).Do(1), 1);
    EXPECT_EQ(SiteFaults(site), std::vector<std::string>{}) << "images/ moved";
    // A chapter many pages link to gets a new name.
    char name[] = "packages.en.html";
    ASSERT_GT(Page("ch02.en.html")->GetNumberOfRefs(0, 0), 3u);
    EXPECT_EQ(TSiteRenameAction(Page("ch02.en.html"), name).Do(1), 1);
    EXPECT_EQ(SiteFaults(site), std::vector<std::string>{}) << "ch02 renamed";
    // A chapter is copied into art/, where its links are rewritten to reach the same files.
    TZQArray<TSiteURL*> chapter = List(Page("ch03.en.html"));
    EXPECT_EQ(TSiteCopyAction(chapter, Page("art/")).Do(1), 1);
    EXPECT_EQ(SiteFaults(site), std::vector<std::string>{}) << "ch03 copied";
    // The picture outside comes in.
    TSiteGatherAction gather(root, Page("art/"));
    EXPECT_EQ(gather.Do(1), 1);
    EXPECT_TRUE(fs::exists(site + "/art/extra.png"));
    EXPECT_EQ(SiteFaults(site), std::vector<std::string>{}) << "extra.png gathered";

    // Only link values changed: the renamed page against its old self, the copy against its source.
    const auto moved = Pages(site);
    std::map<std::string, std::string> originOf = {{"packages.en.html", "ch02.en.html"},
                                                   {"art/ch03.en.html", "ch03.en.html"}};
    size_t changed = 0;
    for (const auto& [page, bytes] : moved) {
        std::string origin = originOf.count(page) ? originOf[page] : page;
        ASSERT_TRUE(before.count(origin)) << page;
        changed += before.at(origin) != bytes;
        EXPECT_EQ(ChangedOnlyInLinkValues(before.at(origin), bytes), "") << page;
    }
    EXPECT_GT(changed, 10u);
    EXPECT_NE(moved.at("index.en.html").find("src=\"art/extra.png\""), std::string::npos);
    EXPECT_NE(moved.at("art/ch03.en.html").find("src=\"images/"), std::string::npos);
    EXPECT_NE(moved.at("art/ch03.en.html").find("href=\"../packages.en.html"), std::string::npos);

    // An image goes to the trash: the pages that showed it still link to it, and nothing else broke.
    TSiteURL* home = Page("art/images/home.png");
    ASSERT_GT(home->GetNumberOfRefs(0, 1), 3u);
    EXPECT_EQ(TSiteDeleteAction(List(home)).Do(0), 1);
    EXPECT_TRUE(fs::exists(scratch.Path("data/Trash/files/home.png")));
    for (const std::string& fault : SiteFaults(site))
        EXPECT_NE(fault.find("images/home.png"), std::string::npos) << fault;
    EXPECT_FALSE(SiteFaults(site).empty());
    // Unlinked, it leaves no page linking to it: no link is broken, and the pages lost whole tags.
    AlertAnswer() = TAlert::kOK;
    TSiteUnlinkAction unlink(List(home));
    EXPECT_EQ(unlink.Do(0), 1) << (ShownAlerts().empty() ? "" : ShownAlerts().back().text);
    EXPECT_EQ(SiteFaults(site), std::vector<std::string>{}) << "home.png unlinked";
    for (const auto& [page, bytes] : Pages(site))
        EXPECT_EQ(ChangedOnlyByRemovedTags(moved.at(page), bytes), "") << page;

    std::vector<int> codes;
    for (const TNotice& notice : editor.notices)
        codes.push_back(notice.code);
    EXPECT_EQ(codes, (std::vector<int>{'fsMD', 'fsRF', 'fsRL', 'refh', 'fsUL'}));
}
