/*
 * Checks that an image outside the site, linked from a page in it, counts as one gatherable URL.
 * After the gather, the image is in the resources folder, the page points to it there, and no
 * gatherable URL is left.
 */
#include "site/window/commands/gather.h"

#include <filesystem>

#include "site/window/tests/site_window_fixture.h"

namespace {

TEST_F(SiteWindow, AnOutsideFileIsCountedAndGatheredIntoTheResourcesFolder) {
    ScratchFolder::Put(scratch.Path("outside.png"), "PNG");
    ScratchFolder::Put(site + "/gallery.html", "<p><img src=\"../outside.png\" alt=\"o\">\n");
    editor.resources = site + "/resources";
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    int gatherable = -1, external = -1;
    // Command 10 writes its two counts through the pointers passed as integers; the starting -1
    // shows whether they were written.
    Command(10, reinterpret_cast<intptr_t>(&gatherable), reinterpret_cast<intptr_t>(&external));
    EXPECT_EQ(gatherable, 1);
    EXPECT_GT(external, 0);
    // Empties the view's record, so only the next command's notices are compared.
    view.Take();
    Command(9);
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"URLsAdded 1 resources", "URLsGathered resources"}));
    EXPECT_TRUE(std::filesystem::exists(site + "/resources/outside.png"));
    EXPECT_NE(ScratchFolder::Contents(site + "/gallery.html").find("resources/outside.png"),
              std::string::npos);
    Command(10, reinterpret_cast<intptr_t>(&gatherable), reinterpret_cast<intptr_t>(&external));
    EXPECT_EQ(gatherable, 0);
    EXPECT_EQ(Disagreement(), std::vector<std::string>{});
}

}  // namespace
