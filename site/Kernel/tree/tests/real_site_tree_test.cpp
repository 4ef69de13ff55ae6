// Real documentation trees loaded through the HTML collector: every page's links against
// Python's html.parser, and moves and renames on a copy of a tree judged by Debian's
// linkchecker (no link broken that was not broken before) and by a byte diff (only link values
// changed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/tree/tests/linkchecker.h"
#include "site/Kernel/tree/tests/loaded_site.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Records of "<length>:<bytes>" fields, one per line.
std::vector<std::vector<std::string>> Records(const std::string& text) {
    std::vector<std::vector<std::string>> records(1);
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            records.emplace_back();
            ++at;
            continue;
        }
        size_t colon = text.find(':', at);
        size_t length = std::stoul(text.substr(at, colon - at));
        records.back().push_back(text.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    records.pop_back();
    return records;
}

class RealSiteTree : public testing::Test {
public:
    RealSiteTree() {
        if (!FindURLCollector('html'))
            InstallLinkCollectors();
    }
    ~RealSiteTree() override {
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
    TSiteURL* Load(const std::string& folder) { return LoadSiteFolder(folder); }
    TSiteURL* Page(const std::string& path) {
        return TSiteURL::CreateURL(("file://" + path).c_str(), nullptr);
    }

    TComponentHost host;
};

std::set<TSiteURL*> LinksOf(TSiteURL* page) {
    std::set<TSiteURL*> links;
    for (unsigned long i = 0; i < page->GetNumberOfLinks(); ++i)
        links.insert(page->GetLink(i));
    return links;
}

}  // namespace

namespace {

// Loads the tree and compares each page's links with the oracle's.
void ExpectPagesLinkAsHtmlParserReads(RealSiteTree& test, const std::string& tree) {
    {
        std::string folder = fs::canonical(tree);
        test.Load(folder);
        int status = -1;
        auto records =
            Records(Capture("python3 site/Kernel/tree/tests/oracle/tree_links.py " + Quote(folder), &status));
        ASSERT_EQ(status, 0) << tree;
        ASSERT_GT(records.size(), 10u) << tree;
        unsigned long pages = 0, links = 0, differing = 0;
        for (const auto& record : records) {
            TSiteURL* page = test.Page(record[0]);
            ASSERT_TRUE(page->GetLoaded()) << record[0];
            std::set<TSiteURL*> expected;
            for (size_t i = 1; i < record.size(); ++i)
                if (record[i].size() < TURL::kMaxURLText)
                    expected.insert(TSiteURL::CreateURL(record[i].c_str(), page));
            std::set<TSiteURL*> found = LinksOf(page);
            ++pages;
            links += expected.size();
            if (found != expected && ++differing <= 5) {
                std::string report;
                for (TSiteURL* url : expected)
                    if (!found.count(url))
                        report += std::string("\n  missing ") + url->GetAsString(1);
                for (TSiteURL* url : found)
                    if (!expected.count(url))
                        report += std::string("\n  extra ") + url->GetAsString(1);
                ADD_FAILURE() << record[0] << report;
            }
        }
        EXPECT_EQ(differing, 0u) << tree << ": " << pages << " pages, " << links << " links";
    }
}

}  // namespace

TEST_F(RealSiteTree, TheDebianReferenceLinksAsHtmlParserReadsIt) {
    ExpectPagesLinkAsHtmlParserReads(*this, DocumentationTrees()[0]);
}

// Its C API part: the whole documentation takes a minute in a checked build (the benchmark
// loads it all).
TEST_F(RealSiteTree, ThePythonCAPIDocumentationLinksAsHtmlParserReadsIt) {
    ExpectPagesLinkAsHtmlParserReads(*this, DocumentationTrees()[1] + "/c-api");
}

namespace {

// A copy of the English Debian reference, with named anchors added beside one heading, that
// linkchecker (which runs as nobody when started as root) may read. The translations are left
// out: their own broken links are not the action's.
class CopiedSite : public RealSiteTree {
protected:
    CopiedSite() {
        site = scratch.Path("reference");
        fs::copy(DocumentationTrees()[0], site, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(site)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".html" && !name.ends_with(".en.html"))
                fs::remove(entry.path());
        }
        chmod(scratch.Path("").c_str(), 0755);
        std::string chapter = ScratchFolder::Contents(site + "/ch02.en.html");
        size_t at = chapter.find("id=\"_debian_package_management_prerequisites\"");
        at = chapter.find('>', at) + 1;
        chapter.insert(at, "<a name=\"prerequisites\"></a>");
        ScratchFolder::Put(site + "/ch02.en.html", chapter);
        std::string index = ScratchFolder::Contents(site + "/index.en.html");
        // And two broken links: a file and a folder that are not there.
        index.insert(index.find("</body>"), "<a href=\"ch02.en.html#prerequisites\">p</a>\n"
                                            "<a href=\"gone/page.html\">g</a><img src=\"missing.png\">\n");
        ScratchFolder::Put(site + "/index.en.html", index);
        for (const auto& entry : fs::recursive_directory_iterator(site))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        before = Snapshot();
    }

    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> pages;
        for (const auto& entry : fs::recursive_directory_iterator(site))
            if (entry.path().extension() == ".html")
                pages[fs::relative(entry.path(), site)] = ScratchFolder::Contents(entry.path());
        return pages;
    }
    // Every link linkchecker finds broken (a missing file), from every page, and every link to
    // an anchor its page lacks (the oracle's check: linkchecker's is too slow for a test).
    std::set<std::string> Broken() {
        std::vector<std::string> pages;
        for (const auto& [name, bytes] : Snapshot())
            pages.push_back("file://" + site + "/" + name);
        std::set<std::string> broken;
        for (const TBrokenLink& link : LinkcheckerBroken(pages))
            broken.insert(link.page + " -> " + link.url);
        int status = -1;
        for (const auto& record : Records(Capture(
                 "python3 site/Kernel/tree/tests/oracle/tree_links.py --anchors " + Quote(site), &status)))
            broken.insert("file://" + record[0] + " -> " + record[1]);
        EXPECT_EQ(status, 0);
        return broken;
    }
    void ExpectOnlyLinkValuesChanged(const std::map<std::string, std::string>& after) {
        for (const auto& [name, bytes] : after) {
            auto old = before.find(name);
            std::string oldBytes = old != before.end() ? old->second : "";
            if (old == before.end())
                for (const auto& [oldName, oldPage] : before)
                    if (!after.count(oldName))
                        oldBytes = oldPage;
            EXPECT_EQ(ChangedOnlyInLinkValues(oldBytes, bytes), "") << name;
        }
    }

    ScratchFolder scratch;
    std::string site;
    std::map<std::string, std::string> before;
};

}  // namespace

TEST_F(CopiedSite, MovesAndRenamesBreakNoLinkAndChangeOnlyLinkValues) {
    TSiteURL* root = Load(site);

    // A folder every page refers to.
    fs::create_directory(site + "/art");
    TSiteURL* images = Page(site + "/images/");
    ASSERT_GT(images->GetNumberOfRefs(1, 0), 10u);
    EXPECT_EQ(images->MoveDirectory(Page(site + "/art/"), nullptr), TURL::kOK);
    // A page many refer to.
    TSiteURL* chapter = Page(site + "/ch02.en.html");
    ASSERT_GT(chapter->GetNumberOfRefs(0, 0), 3u);
    EXPECT_EQ(chapter->RenameFile("packages.en.html", nullptr), TURL::kOK);
    // An anchor of that page.
    TSiteURL* anchor = Page(site + "/packages.en.html#prerequisites");
    ASSERT_GT(anchor->GetNumberOfRefs(0, 1), 0u);
    EXPECT_EQ(anchor->RenameAnchor("before-you-start", nullptr), TURL::kOK);

    std::map<std::string, std::string> after = Snapshot();
    size_t changed = 0;
    for (const auto& [name, bytes] : after)
        changed += !before.count(name) || before[name] != bytes;
    EXPECT_GT(changed, 10u);
    EXPECT_TRUE(after["packages.en.html"].find("name=\"before-you-start\"") != std::string::npos);
    EXPECT_TRUE(after["index.en.html"].find("packages.en.html#before-you-start") != std::string::npos);
    ExpectOnlyLinkValuesChanged(after);

    // The tree as shipped has no broken local link: what linkchecker finds broken now are the
    // two links broken on purpose, and the missing pseudo-folder lists their targets.
    std::string index = "file://" + site + "/index.en.html -> file://" + site;
    std::set<std::string> broken = Broken();
    EXPECT_EQ(broken, (std::set<std::string>{index + "/gone/page.html", index + "/missing.png"}));
    TSiteURL* missing = root->FindMissingFiles();
    std::set<std::string> listed, reported;
    for (unsigned long i = 0; i < missing->GetNumberOfLinks(); ++i)
        listed.insert(missing->GetLink(i)->GetAsString(1));
    for (const std::string& link : broken) {
        std::string target = link.substr(link.find(" -> ") + 4);
        TSiteURL* url = TSiteURL::GetURL(target.c_str(), nullptr);
        while (url && !listed.count(url->GetAsString(1)))
            url = url->GetSiteParent();
        ASSERT_NE(url, nullptr) << target << " is not listed as missing";
        reported.insert(url->GetAsString(1));
    }
    EXPECT_EQ(reported, listed);
    EXPECT_EQ(listed,
              (std::set<std::string>{"file://" + site + "/gone/", "file://" + site + "/missing.png"}));
}
