// Every link of real documentation trees, taken with Python's html.parser, against the site
// core's URLs, with Python's urljoin as the judge of resolved texts; and the file status of
// every file of the trees against stat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "site/Kernel/site_url.h"
#include "site/Kernel/tests/site_records.h"
#include "site/Kernel/url_table.h"

namespace {

std::string PercentDecoded(const std::string& text) { return TURL::UnEscape(text.c_str()); }

// urljoin's text in the site core's form: decoded; doubled slashes of a path collapse (the
// site core's grammar) and a server alone ends in "/".
std::string AsSiteCoreWrites(const std::string& joined) {
    std::string text = PercentDecoded(joined);
    size_t scheme = text.find("://");
    if (scheme == std::string::npos || text.compare(0, 7, "mailto:") == 0 || text.compare(0, 11, "javascript:") == 0)
        return text;
    size_t path = text.find_first_of("/?#", scheme + 3);
    if (path == std::string::npos)
        return text + '/';
    size_t end = text.find_first_of("?#", path);
    for (size_t at; (at = text.find("//", path)) != std::string::npos && at < end; --end)
        text.erase(at, 1);
    return text;
}

class RealSitesTest : public testing::Test {
protected:
    ~RealSitesTest() override { TURL::ResetURLTable(); }
};

}  // namespace

TEST_F(RealSitesTest, EveryLinkIsOneURLThatRoundTripsAndResolvesAsUrljoinDoes) {
    // Every link of every other page, the same pages each run (the benchmark reads them all). A
    // page's links come together; what depends only on the URL object is checked once per
    // object, what depends on the page and the link once per link of the page.
    std::unordered_map<std::string, TURL*> byText;
    std::unordered_map<TURL*, std::string> byURL;
    std::unordered_set<std::string> pairs;
    std::string pageText;
    TSiteURL* page = nullptr;
    unsigned long links = 0, refused = 0, files = 0, disagreements = 0;
    int status = ForEachSiteRecord("links --every 2", [&](const TSiteRecord& record) {
        if (HasFatalFailure())
            return;
        ASSERT_EQ(record.size(), 3u);
        ++links;
        const std::string &link = record[1], &joined = record[2];
        if (record[0] != pageText) {
            pageText = record[0];
            page = TSiteURL::CreateURL(pageText.c_str(), nullptr);
            pairs.clear();
        }
        if (link.size() >= TURL::kMaxURLText) {
            ++refused;
            return;
        }
        // The messages after a check are made only when it fails.
        // A link a page repeats is the same case again.
        if (!pairs.insert(link).second)
            return;
        TSiteURL* url = TSiteURL::CreateURL(link.c_str(), page);
        std::string relative = url->GetRelativeTo(page);
        ASSERT_EQ(TSiteURL::CreateURL(relative.c_str(), page), url)
            << pageText << " -> " << link << ": " << relative;

        // One text, one object; one object, one text (escapes decoded).
        auto [text, newText] = byText.emplace(joined, url);
        EXPECT_EQ(text->second, url) << pageText << " -> " << link << ": " << joined;
        std::string expected = AsSiteCoreWrites(joined);
        auto [object, newObject] = byURL.emplace(url, expected);
        EXPECT_EQ(object->second, expected) << pageText << " -> " << link;
        if (!newObject)
            return;
        std::string escaped = url->GetEscapedString(1);
        ASSERT_EQ(TSiteURL::CreateURL(escaped.c_str(), nullptr), url)
            << pageText << " -> " << link << ": " << escaped;
        if (url->IsFile(1) && url->GetAnchor().IsEmpty() && url->GetQuery().IsEmpty()) {
            std::string name = url->GetAsFilename(1);
            std::string fileURL = std::string("file://") + TURL::EscapeSeparatedFilename(name.c_str(), '/');
            ASSERT_EQ(TSiteURL::CreateURL(fileURL.c_str(), nullptr), url)
                << pageText << " -> " << link << ": " << name;
            ++files;
        }
        std::string resolved = url->GetAsString(1);
        if (resolved != expected && ++disagreements <= 20)
            ADD_FAILURE() << pageText << " -> " << link << "\nurljoin: " << expected
                          << "\nsite core: " << resolved;
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(status, 0) << "python3 and the documentation packages come from scripts/setup";
    EXPECT_GT(links, 50000u);
    EXPECT_EQ(disagreements, 0u);
    EXPECT_EQ(refused, 0u);
    EXPECT_GT(files, 500u);
    RecordProperty("links", static_cast<int>(links));
    RecordProperty("objects", static_cast<int>(byURL.size()));
}

namespace {

// The file status of every file and folder of the trees against what stat says.
void ExpectStatusAsStatSays(const std::vector<std::vector<std::string>>& records) {
    unsigned long checked = 0;
    for (const auto& record : records) {
        ASSERT_EQ(record.size(), 6u);
        const std::string& path = record[0];
        bool folder = record[2] == "1";
        std::string text = std::string("file://") + TURL::EscapeSeparatedFilename(path.c_str(), '/') + (folder ? "/" : "");
        SCOPED_TRACE(path);
        TSiteURL* url = TSiteURL::CreateURL(text.c_str(), nullptr);
        ASSERT_STREQ(url->GetAsFilename(1), (path + (folder ? "/" : "")).c_str());
        EXPECT_EQ(url->GetStatus(), record[1] == "1" ? TURL::kOK : TURL::kMissing);
        EXPECT_EQ(url->HasCorrectCase(), record[1] == "1");
        if (!folder) {
            EXPECT_EQ(url->GetFileSizeInBytes(), std::stoul(record[3]));
        }
        EXPECT_EQ(url->GetModDate(), std::stol(record[4]));
        EXPECT_EQ(url->CanBeModified(0), record[5] == "1");
        ++checked;
    }
    EXPECT_GT(checked, 1000u);
}

}  // namespace

TEST_F(RealSitesTest, FileStatusAgreesWithStatAlsoWithTheCacheOn) {
    int status = -1;
    auto records = RunSiteOracle("files", &status);
    ASSERT_EQ(status, 0);
    ExpectStatusAsStatSays(records);
    TURL::ResetURLTable();

    TURL::SetUseCache(1);
    ExpectStatusAsStatSays(records);
    // Every status was read once in this run: asking again reads nothing.
    TURL* page = TSiteURL::CreateURL(("file://" + records.front()[0]).c_str(), nullptr);
    int32_t stamp = page->GetStatusBlock().stamp;
    EXPECT_EQ(page->UpdateModDate(), 0);
    EXPECT_EQ(page->GetStatusBlock().stamp, stamp);
    TURL::SetUseCache(0);
    EXPECT_EQ(page->UpdateModDate(), 1);
}
