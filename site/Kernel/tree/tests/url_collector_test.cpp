/*
 * Tests the collector base on a scratch site tree that holds dir/page.html. Each test sets up one
 * job on the fixture's collector and checks TranslateURL's answers, or the anchor, title and file
 * calls. Translate turns those answers into strings that can be compared: the same pointer becomes
 * "<same>" and null becomes "<null>". The first test covers the type table instead: which types
 * have a collector, and how SetURLCollector swaps one in and out.
 */
#include <cstring>

#include "site/Kernel/tree/tests/site_tree_fixture.h"

namespace {

class URLCollector : public SiteTreeFixture {
protected:
    URLCollector() {
        // The page must exist on disk, because CheckFile tests its exact case against the file.
        Put("dir/page.html", "");
        page = URL("dir/page.html");
        // Reset comes before SetFile because Reset clears fFile; passing 1 makes replacement texts
        // relative to the page.
        collector.Reset(1);
        collector.SetFile(page);
    }
    // The collector's answer for the text, "<same>" when it handed the text back and "<null>"
    // when it drops it.
    std::string Translate(const char* text) {
        const char* answer = collector.TranslateURL(text);
        // The pointers are compared, not the strings: TranslateURL hands back the argument itself
        // when a link stays.
        return answer == text ? "<same>" : answer ? answer : "<null>";
    }
    TSiteURL* page;
};

}  // namespace

TEST_F(URLCollector, TheTableHasCollectorsForThreeKindsAndAnAnchorUsesItsPages) {
    // The fixture's collector sits in the 'html' entry.
    EXPECT_EQ(FindURLCollector('html'), &collector);
    // Types whose entry has no collector and a type missing from the list ('xxxx') both answer
    // null.
    for (TURL::ENodeType type : {'img ', 'dir ', '\?\?\?\?', 'anch', 'text', 'xxxx'})
        EXPECT_EQ(FindURLCollector(type), nullptr);
    // An anchor takes the collector of its parent page, which here is 'html'.
    EXPECT_EQ(FindURLCollector(URL("dir/page.html#top")), &collector);
    EXPECT_EQ(FindURLCollector(URL("dir/pic.gif")), nullptr);
    TFakeCollector other;
    // The 'img ' entry accepts no collector, so the call refuses, answers null and leaves the
    // table as it was.
    EXPECT_EQ(SetURLCollector('img ', &other), nullptr);
    EXPECT_EQ(FindURLCollector('img '), nullptr);
    // The old collector is kept and put back, so the table, which owns what it holds, keeps no
    // pointer to the stack object.
    TURLCollector* maps = SetURLCollector('imap', &other);
    EXPECT_EQ(FindURLCollector('imap'), &other);
    EXPECT_EQ(SetURLCollector('imap', maps), &other);
}

TEST_F(URLCollector, AReplaceJobReplacesEverySpellingOfTheOldURL) {
    collector.SetReplacement(URL("dir/old.html"), URL("new/new.html"));
    // The name of the scratch root, used to spell a link that climbs out of the site and back in.
    std::string site = std::filesystem::path(scratch.Path("")).parent_path().filename();
    struct TCase {
        std::string text, answer;
    } cases[] = {
        {"old.html", "../new/new.html"},
        {"./old.html", "../new/new.html"},
        {"../dir/old.html", "../new/new.html"},
        {"file://" + scratch.Path("dir/old.html"), "../new/new.html"},
        {"../../" + site + "/dir/old.html", "../new/new.html"},
        {"old.html#part", "<same>"},
        {"other.html", "<same>"},
        {"http://x.org/dir/old.html", "<same>"},
    };
    // Each spelling that resolves to dir/old.html gets the same stored text. An added anchor, a
    // different file or another service is left as written.
    for (const TCase& c : cases)
        EXPECT_EQ(Translate(c.text.c_str()), c.answer) << c.text;
    // A job that is not relative writes the whole escaped URL instead.
    collector.Reset(0);
    collector.SetFile(page);
    collector.SetReplacement(URL("dir/old.html"), URL("new/new.html"));
    EXPECT_EQ(Translate("old.html"), "file://" + scratch.Path("new/new.html"));
}

TEST_F(URLCollector, ADeleteJobDropsTheTargetAlone) {
    // A delete job has a target but no replacement text, so a matching link gets null.
    collector.SetTarget(URL("dir/gone.html"));
    EXPECT_EQ(Translate("gone.html"), "<null>");
    EXPECT_EQ(Translate("../dir/gone.html"), "<null>");
    EXPECT_EQ(Translate("kept.html"), "<same>");
    EXPECT_TRUE(collector.IsTarget("./gone.html"));
    EXPECT_FALSE(collector.IsTarget("kept.html"));
}

TEST_F(URLCollector, MinimalAndNewFolderJobsWriteLinksRelativeToTheirBase) {
    collector.SetMinimalBase(page);
    EXPECT_EQ(Translate("./a/../b.html"), "b.html");
    EXPECT_EQ(Translate("../dir/sub/"), "sub/");
    collector.Reset(1);
    collector.SetFile(page);
    collector.SetNewFolder(URL("other/"));
    // Under a new folder, links are written from other/. Links to the page itself or to its
    // anchors stay as written.
    EXPECT_EQ(Translate("b.html"), "../dir/b.html");
    EXPECT_EQ(Translate("#top"), "<same>");
    EXPECT_EQ(Translate("page.html"), "<same>");
    EXPECT_EQ(collector.GetLocation(), URL("other/"));
}

TEST_F(URLCollector, AnAnchorIsRenamedOnlyInARenameAnchorsJobOfItsPage) {
    collector.SetReplacement(URL("dir/page.html#old"), URL("dir/page.html#new"));
    // Without SetRenameAnchors(1) the name comes back unchanged.
    EXPECT_STREQ(collector.RenameAnchorName("old"), "old");
    collector.SetRenameAnchors(1);
    EXPECT_STREQ(collector.RenameAnchorName("old"), "new");
    // A leading '#' is accepted. The answer is the text after '#' in the replacement text.
    EXPECT_STREQ(collector.RenameAnchorName("#old"), "new");
    EXPECT_STREQ(collector.RenameAnchorName("other"), "other");
    collector.SetReplacement(URL("dir/page.html#old"), URL("dir/else.html#new"));
    // The two anchors now belong to different pages, so nothing is renamed.
    EXPECT_STREQ(collector.RenameAnchorName("old"), "old");
}

TEST_F(URLCollector, AnAnchorBelongsToItsPageAndATitleToTheFile) {
    collector.AddAnchor("top");
    collector.AddAnchor("#end");
    // A name is accepted with or without its '#'. Either way the anchor hangs under the page and
    // is marked loaded.
    EXPECT_EQ(URL("dir/page.html#top")->GetParent(), page);
    EXPECT_TRUE(URL("dir/page.html#end")->GetLoaded());
    collector.SetTitle("A page");
    EXPECT_STREQ(page->GetTitle().GetString(), "A page");
    collector.MarkFrameSet();
    EXPECT_EQ(page->GetMediaFormat(), 'hfst');
    EXPECT_STREQ(collector.GetFileName(), scratch.Path("dir/page.html").c_str());
    EXPECT_TRUE(collector.CheckFile());
    collector.SetFile(URL("dir/Page.html"));
    // A file URL that differs only in case fails the exact-case check.
    EXPECT_FALSE(collector.CheckFile());
}

TEST_F(URLCollector, AMergeJobSendsEveryLinkIntoTheSourceToItsCounterpart) {
    // The URLs are created first, because a merge only redirects links whose URL the tree already
    // knows.
    for (const char* known : {"docs/a.html", "docs/a.html#x", "docs/sub/b.html", "other.html"})
        URL(known);
    collector.SetMerge(URL("docs/"), URL("archive/docs/"));
    struct TCase {
        const char* text;
        const char* answer;
    } cases[] = {
        {"../docs/a.html", "../archive/docs/a.html"},
        {"../docs/a.html#x", "../archive/docs/a.html#x"},
        {"../docs/sub/b.html", "../archive/docs/sub/b.html"},
        {"../docs/", "../archive/docs/"},
        {"../other.html", "<same>"},
        {"../docs/unknown.html", "<same>"},  // not in the tree: nothing says where it went
        {"http://x.org/docs/a.html", "<same>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Translate(c.text), c.answer) << c.text;
}
