// The site component's notices reach the links of a page that is open: its links hold handles on
// the URL table's URLs, which the notices change in place.

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/services/site_notice.h"
#include "editor/model/contexts/tests/page_reading.h"

TEST(PageSiteNotices, TheLinksOfAnOpenPageFollowRenamesMovesAndMerges) {
    TReadPage read("<P><A HREF=\"old.html\">r</A> <A HREF=\"dir/deep.html#part\">m</A> "
                   "<A HREF=\"gone.html\">g</A> <A HREF=\"kept.html\">k</A>",
                   TURLHandle("file:///site/page.html", nullptr));
    EXPECT_EQ(HandleSiteNoticeTexts('fsRF', "/site/old.html", "", "renamed.html"), 1);
    EXPECT_EQ(HandleSiteNoticeTexts('fsMD', "/site/dir/", "/site/into/", nullptr), 1);
    EXPECT_EQ(HandleSiteNoticeTexts('fsEF', "/site/kept.html", "/site/gone.html", nullptr), 1);
    std::string written = read.WriteBack();
    for (const char* link : {"<A HREF=\"renamed.html\">r</A>", "<A HREF=\"into/dir/deep.html#part\">m</A>",
                             "<A HREF=\"kept.html\">g</A>", "<A HREF=\"kept.html\">k</A>"})
        EXPECT_NE(written.find(link), std::string::npos) << link << "\n" << written;
    EXPECT_EQ(written.find("old.html"), std::string::npos) << written;
    EXPECT_EQ(written.find("gone.html"), std::string::npos) << written;
}
