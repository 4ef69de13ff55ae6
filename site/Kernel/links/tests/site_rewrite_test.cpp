// The site tree's operations on a copy of a real documentation tree, through the collectors of
// its pages: a page that several pages refer to moves into a folder, and the folder of every page's
// images is renamed. Afterwards html.parser finds every local link of the pages leading to a file, as before,
// and every byte of every page is as it was but in the link values that changed.
#include <gtest/gtest.h>

#include <string>

#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/url_table.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

namespace {

std::string Check(const std::string& arguments) {
    int status = 0;
    std::string out = Capture("python3 site/Kernel/links/tests/site_check.py " + arguments, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

TEST(SiteRewrite, MovingAPageAndRenamingAFolderKeepEveryLinkAndEveryOtherByte) {
    ScratchFolder scratch;
    const std::string old = scratch.Path("old"), site = scratch.Path("site");
    int status = 0;
    Capture("cp -rL /usr/share/debian-reference " + Quote(old) + " && cp -r " + Quote(old) + " " +
                Quote(site) + " && mkdir " + Quote(site + "/part1"),
            &status);
    ASSERT_EQ(status, 0);
    const std::string brokenBefore = Check("broken " + Quote(old));

    InstallLinkCollectors();
    TSiteURL* root = TSiteURL::CreateURL(("file://" + site + "/").c_str(), nullptr);
    long count = 0;
    int locked = 0;
    root->LoadLinksByDirectory(count, locked, nullptr, 1);
    TSiteURL* page = TSiteURL::GetURL("apa.en.html", root);
    TSiteURL* images = TSiteURL::GetURL("images/", root);
    TSiteURL* part = TSiteURL::GetURL("part1/", root);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(images, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_GT(page->GetNumberOfRefs(1, 0), 2u);
    EXPECT_EQ(page->MoveFileA(part, nullptr), TURL::kOK);
    EXPECT_EQ(images->RenameDirectory("pictures", nullptr), TURL::kOK);
    TURL::ResetURLTable();

    EXPECT_EQ(Check("broken " + Quote(site)), brokenBefore);
    EXPECT_EQ(Check("diff " + Quote(old) + " " + Quote(site) + " apa.en.html=part1/apa.en.html"), "");
    EXPECT_EQ(Capture("grep -l 'images/' " + Quote(site) + "/*.html"), "");
    EXPECT_NE(Capture("grep -c '\"../pictures/' " + Quote(site) + "/part1/apa.en.html"), "0\n");
    EXPECT_NE(Capture("grep -c 'href=\"part1/apa.en.html' " + Quote(site) + "/index.en.html"), "0\n");
}

}  // namespace
