/*
 * Tests of the site tree over a scratch folder, first through links made by hand and then through
 * loading with the fake collector. They check what loading leaves behind: links and references
 * both ways, the lists of missing, external and warning URLs, and the load warnings raised for
 * folder loops, unreadable files, over-long links and folders nested too deep. Further tests cover
 * file names made of any bytes and the site text given for each kind of URL.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "site/Kernel/tree/tests/site_tree_fixture.h"
#include "site/Kernel/url_table.h"

namespace {

using SiteTree = SiteTreeFixture;

}  // namespace

TEST_F(SiteTree, ALinkMadeTwiceIsOneLinkAndOneReference) {
    TSiteURL* page = URL("a.html");
    TSiteURL* target = URL("b.html");
    page->LinkTo(target);
    // The second LinkTo adds nothing, so one UnlinkFrom takes both counts from 1 to 0.
    page->LinkTo(target);
    EXPECT_EQ(page->GetNumberOfLinks(), 1u);
    EXPECT_EQ(target->GetNumberOfRefs(0, 1), 1u);
    page->UnlinkFrom(target);
    EXPECT_EQ(page->GetNumberOfLinks(), 0u);
    EXPECT_EQ(target->GetNumberOfRefs(0, 1), 0u);
}

TEST_F(SiteTree, LoadingReadsEveryFileItsCollectorKnowsAndLinksBothWays) {
    Put("index.html", R"(<a href="docs/guide.html">g</a> <img src="pic.gif"> <a href="docs/">d</a>)");
    Put("docs/guide.html",
        R"(<a name="top"></a><a href="../index.html#top">up</a> <a href="http://x.org/">x</a>)");
    Put("pic.gif", "GIF89a");
    Put("notes.txt", R"(href="index.html")");
    TSiteURL* root = Load();
    EXPECT_TRUE(root->GetLoaded());
    EXPECT_EQ(collector.collected, 2);  // the picture and the text have no collector
    EXPECT_EQ(loadCount, 6);            // the root, four files and the folder
    EXPECT_EQ(Texts(URL("index.html")), (std::set<std::string>{"docs/guide.html", "pic.gif", "docs/"}));
    EXPECT_EQ(Texts(URL("docs/guide.html")), (std::set<std::string>{"index.html#top", "http://x.org/"}));
    EXPECT_EQ(Texts(URL("docs/guide.html"), true), (std::set<std::string>{"index.html"}));
    EXPECT_EQ(Texts(URL("pic.gif"), true), (std::set<std::string>{"index.html"}));
    EXPECT_TRUE(URL("docs/guide.html#top")->GetLoaded());
    EXPECT_EQ(URL("docs/guide.html#top")->GetParent(), URL("docs/guide.html"));
    // A folder's count takes in its pages' references.
    EXPECT_EQ(URL("docs/")->GetNumberOfRefs(1, 1), 2u);
    EXPECT_EQ(URL("pic.gif")->GetType(), 'img ');
    EXPECT_EQ(root->CountHTMLFiles(), 6u);
}

TEST_F(SiteTree, ReferencesFromAURLItselfAreLeftOutWithoutCountSelf) {
    TSiteURL* page = URL("a.html");
    TSiteURL* other = URL("b.html");
    page->LinkTo(page);
    other->LinkTo(page);
    // The page's link to itself counts only when the second argument is 1: 2 references with it, 1
    // without.
    EXPECT_EQ(page->GetNumberOfRefs(0, 1), 2u);
    EXPECT_EQ(page->GetNumberOfRefs(0, 0), 1u);
}

TEST_F(SiteTree, MissingTargetsAreListedOnceAtTheTopOfWhatIsMissing) {
    Put("index.html", R"(<a href="gone.html">1</a><a href="lost/a.html">2</a><a href="lost/b.html">3</a>)"
                      R"(<a href="here.html">4</a>)");
    Put("here.html", "");
    TSiteURL* root = Load();
    TSiteURL* missing = root->FindMissingFiles();
    std::set<std::string> listed;
    for (unsigned long i = 0; i < missing->GetNumberOfLinks(); ++i)
        listed.insert(missing->GetLink(i)->GetRelativeTo(root));
    // Both lost/a.html and lost/b.html come out as the single entry lost/; here.html exists and
    // stays off the list.
    EXPECT_EQ(listed, (std::set<std::string>{"gone.html", "lost/"}));
    // A file below a listed folder is still marked missing itself.
    EXPECT_EQ(URL("lost/a.html")->GetStatus(), TURL::kMissing);
    TSiteURL* gone = URL("gone.html");
    std::string full = gone->GetAsString(1);
    EXPECT_EQ(full, "file://" + scratch.Path("gone.html"));
    // A missing URL's title is its full URL text.
    EXPECT_STREQ(gone->GetTitle().GetString(), full.c_str());
}

TEST_F(SiteTree, UnusedMissingURLsArePurgedButNotThoseAHandleHolds) {
    TSiteURL* root = Load();
    TURLHandle held(URL("held.html"));
    URL("dropped.html");
    TSiteURL::CreateURL(TSiteURL::kMissingFolder, nullptr);
    unsigned long before = TURL::GetURLTable()->GetRecordCount();
    root->FindMissingFiles();
    // Exactly one record goes, and the lookup below shows it is dropped.html's, while the handle
    // keeps held.html.
    EXPECT_EQ(TURL::GetURLTable()->GetRecordCount(), before - 1);
    EXPECT_TRUE(held.IsValid());
    EXPECT_EQ(TSiteURL::GetURL(("file://" + scratch.Path("dropped.html")).c_str(), nullptr), nullptr);
}

TEST_F(SiteTree, ExternalURLsAreListedByTheirServers) {
    Put("index.html", R"(<a href="http://x.org/a.html">1</a><a href="http://x.org/b.html">2</a>)"
                      R"(<a href="mailto:someone@x.org">3</a>)");
    TSiteURL* root = Load();
    TSiteURL* external = root->FindExternalURLs();
    std::set<std::string> listed;
    for (unsigned long i = 0; i < external->GetNumberOfLinks(); ++i)
        listed.insert(external->GetLink(i)->GetAsString(1));
    // The two x.org pages come out as their single server; the mailto link has no server part and
    // is listed whole.
    EXPECT_EQ(listed, (std::set<std::string>{"http://x.org/", "mailto:someone@x.org"}));
}

TEST_F(SiteTree, LinksWrittenTheLongWayRoundMarkTheirPage) {
    struct TCase {
        const char* link;
        bool nonMinimal;
    } cases[] = {
        {"b.html", false},
        {"./b.html", true},
        {"sub", false},
        {"sub/", false},
        {"../site/b.html", true},
        {"sub/../b.html", true},
        {"http://x.org/a/../b", false},
    };
    // This is the scratch folder's own name, so "../site/b.html" is rewritten to leave the folder
    // and come back in by that name, a longer way to b.html.
    std::string site = std::filesystem::path(scratch.Path("")).parent_path().filename();
    for (const TCase& c : cases) {
        std::string link = c.link;
        if (link.rfind("../site/", 0) == 0)
            link = "../" + site + "/b.html";
        Put("a.html", "<a href=\"" + link + "\">");
        std::filesystem::create_directories(scratch.Path("sub"));
        TSiteURL* page = URL("a.html");
        // Each case resets the collector and collects a.html on its own, so one case's result does
        // not carry into the next.
        collector.Reset(1);
        collector.SetFile(page);
        collector.CollectURLs(nullptr);
        EXPECT_EQ(collector.GetNonMinimal(), c.nonMinimal) << link;
    }
    // Collecting alone leaves the page off the warning list; only setting the flag on the URL puts
    // it first in that list.
    EXPECT_EQ(TSiteURL::FindWarningURLs(), nullptr);
    URL("a.html")->SetNonMinimalLinks(1);
    ASSERT_NE(TSiteURL::FindWarningURLs(), nullptr);
    EXPECT_EQ(TSiteURL::FindWarningURLs()->GetLink(0), URL("a.html"));
}

TEST_F(SiteTree, AFolderTooDeepEndsLoadingWith21001) {
    std::string deep;
    for (int i = 0; i < 25; ++i)
        deep += "d/";
    Put(deep + "page.html", "");
    // Twenty-five levels of d/ are too many for the walk, which throws the long 21001.
    try {
        Load();
        FAIL() << "loaded";
    } catch (long code) {
        EXPECT_EQ(code, 21001);
    }
    ClearLoadWarnings();
    TURL::ResetURLTable();
    // The tree is cut back to d/d/page.html, and the table and warnings are reset above so that
    // the second load starts empty.
    std::filesystem::remove_all(scratch.Path("d/d"));
    Put("d/d/page.html", "");
    EXPECT_NO_THROW(Load());
}

TEST_F(SiteTree, AFolderMetAgainThroughALinkIsWalkedOnceWithAWarning) {
    Put("a/page.html", R"(<a href="../index.html">)");
    Put("index.html", "");
    // Two ways back up from each level would make 2^24 folders of a walk that follows them.
    std::filesystem::create_directory_symlink("..", scratch.Path("a/up"));
    std::filesystem::create_directory_symlink("..", scratch.Path("a/up2"));
    // Each of the three links leads back to a folder already walked, which gives three warnings,
    // while index.html and a/page.html are each collected once.
    std::filesystem::create_directory_symlink(scratch.Path(""), scratch.Path("self"));
    Load();
    EXPECT_EQ(collector.collected, 2);
    ASSERT_EQ(GetLoadWarnings().size(), 3u);
    for (const TLoadWarning& warning : GetLoadWarnings())
        EXPECT_EQ(warning.kind, kLoadWarningFolderLoop) << warning.path;
}

TEST_F(SiteTree, WhatCannotBeReadIsSkippedAndLoadingGoesOn) {
    Put("open.html", R"(<a href="y.html">)");
    // A pipe would block the read for ever; a link to nothing cannot be opened.
    ASSERT_EQ(mkfifo(scratch.Path("pipe.html").c_str(), 0600), 0);
    std::filesystem::create_symlink(scratch.Path("nowhere.html"), scratch.Path("broken.html"));
    Load();
    EXPECT_EQ(collector.collected, 2);  // the open page and the broken link's try
    EXPECT_EQ(URL("open.html")->GetNumberOfLinks(), 1u);
    EXPECT_EQ(URL("broken.html")->GetStatus(), TURL::kMissing);
    std::set<std::pair<std::string, int>> warnings;
    for (const TLoadWarning& warning : GetLoadWarnings())
        warnings.insert({warning.path, warning.kind});
    // The pipe is not a regular file, and the broken link fails to open, so they raise different
    // warnings.
    EXPECT_EQ(warnings,
              (std::set<std::pair<std::string, int>>{{scratch.Path("pipe.html"), kLoadWarningNotAFile},
                                                     {scratch.Path("broken.html"), kLoadWarningUnreadable}}));
}

TEST_F(SiteTree, AFileItsCollectorCannotReadReadsAsMissing) {
    Put("page.html", R"(<a href="y.html">)");
    TSiteURL* page = URL("page.html");
    // Reading the type while the file exists leaves the page kOK, so the change to kMissing comes
    // from the load after it is removed.
    page->SetTypeFromFile(0);
    EXPECT_EQ(page->GetStatus(), TURL::kOK);
    std::filesystem::remove(scratch.Path("page.html"));
    long count = 0;
    int locked = 0;
    page->LoadLinksByDirectory(count, locked, nullptr, 0);
    EXPECT_EQ(page->GetStatus(), TURL::kMissing);
    EXPECT_TRUE(page->GetLoaded());
    ASSERT_EQ(GetLoadWarnings().size(), 1u);
    EXPECT_EQ(GetLoadWarnings()[0].kind, kLoadWarningUnreadable);
}

TEST_F(SiteTree, NamesOfAnyBytesLoadAndNameTheirFiles) {
    // Names that are not text of any code page, and names with the URL grammar's characters.
    for (std::string name :
         {std::string("caf\xe9.html"), std::string("\xff\xfe.html"), std::string("a#b.html"),
          std::string("50%.html"), std::string("q?.html"), std::string("sp ace.html")})
        Put(name, R"(<a href="index.html">)");
    Put("index.html", "");
    TSiteURL* root = Load();
    // Six pages with odd names plus index.html, each collected once; each of the six links to
    // index.html.
    EXPECT_EQ(collector.collected, 7);
    EXPECT_EQ(URL("index.html")->GetNumberOfRefs(0, 1), 6u);
    for (unsigned long i = 0; i < URL("index.html")->GetNumberOfRefs(0, 1); ++i) {
        TSiteURL* page = URL("index.html")->GetRef(i);
        struct stat info;
        // The name the URL gives back must be the bytes on disk, since stat finds the file by it,
        // even for names with #, %, ? or a space.
        EXPECT_EQ(stat(page->GetAsFilename(1), &info), 0) << page->GetAsString(1);
        EXPECT_EQ(page->GetParent(), root);
    }
}

TEST_F(SiteTree, ALinkTooLongForTheTableIsLeftOutAndThePageStillCounts) {
    // A data URL of over 3000 bytes is dropped with one warning, while the b.html link after it is
    // still read.
    Put("page.html", "<img src=\"data:image/png;base64," + std::string(3000, 'A') + "\"><a href=\"b.html\">");
    Load();
    TSiteURL* page = URL("page.html");
    EXPECT_EQ(page->GetStatus(), TURL::kOK);
    EXPECT_EQ(Texts(page), (std::set<std::string>{"b.html"}));
    ASSERT_EQ(GetLoadWarnings().size(), 1u);
    EXPECT_EQ(GetLoadWarnings()[0].kind, kLoadWarningLinkTooLong);
}

TEST_F(SiteTree, AMissingFileOutsideTheSiteIsListedOnlyWithTheSettingOn) {
    Put("site/index.html", R"(<a href="../outside/x.html">o</a><a href="gone.html">g</a>)");
    TTestEditor editor;
    for (int setting : {0, 1}) {
        // The same setting map is used for both passes, with the table reset each time so the
        // second load does not reuse URLs from the first.
        editor.settings[SSiteSettings::kMissingLocalExternsAreErrors] = setting;
        TURL::ResetURLTable();
        TSiteURL* root = URL("site/");
        long count = 0;
        int locked = 0;
        root->LoadLinksByDirectory(count, locked, nullptr, 0);
        std::set<std::string> listed;
        TSiteURL* missing = root->FindMissingFiles();
        for (unsigned long i = 0; i < missing->GetNumberOfLinks(); ++i)
            listed.insert(missing->GetLink(i)->GetRelativeTo(Root()));
        std::set<std::string> expected = {"site/gone.html"};
        // With the setting on, the missing file outside the loaded folder is listed too, by its
        // folder outside/.
        if (setting)
            expected.insert("outside/");
        EXPECT_EQ(listed, expected) << setting;
        // Either way the outside file is not taken for an external URL.
        EXPECT_EQ(root->FindExternalURLs()->GetNumberOfLinks(), 0u) << setting;
    }
}

TEST_F(SiteTree, TheSiteTextOfEachKindOfURL) {
    struct TCase {
        std::string url;
        int anchorOnly;
        std::string text;
    } cases[] = {
        {"file://" + scratch.Path("my%20page.html"), 0, "my page.html"},
        {"file://" + scratch.Path("page.html#top"), 0, "page.html#top"},
        {"file://" + scratch.Path("page.html#top"), 1, "top"},
        {"file://" + scratch.Path("my%20folder/"), 0, "my folder"},
        {"http://x.org/", 0, "http://x.org/"},
    };
    // Escapes such as %20 are decoded, anchorOnly 1 keeps just the anchor, a folder loses its
    // final slash, and an http URL is kept whole.
    for (const TCase& c : cases)
        EXPECT_EQ(TSiteURL::CreateURL(c.url.c_str(), nullptr)->GetSiteString(c.anchorOnly), c.text) << c.url;
}
