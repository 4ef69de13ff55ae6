/*
 * Checks how site notices, given as four-character codes with up to three texts or a URL, rename,
 * move and merge URLs in the shared URL table, and what they ask of open page views and documents.
 * SetUp installs service callbacks: the page-view list comes from gViews and anchor renames are
 * logged in gAnchorRenames. TearDown empties both and installs default services. FakeView records
 * each call a notice makes on a view. Notices that change URLs return 1, notices that only act
 * return their own code as unknown codes do, and a notice lacking a needed text or URL returns 0.
 */
#include "editor/foundation/services/site_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/foundation/objects/token.h"
#include "editor/foundation/urls/open_documents.h"
#include "editor/foundation/urls/tests/url_fixture.h"

namespace {

// Records what the notices ask of a page view.
struct FakeView : TOpenPageView {
    // browse and background set what the view reports; changesInBrowse sets what a trial replace
    // answers.
    int browse = 0;
    int background = 0;
    int changesInBrowse = 0;
    std::vector<std::string> calls;

    int HasBackgroundWithin(const TURLHandle&) override { return background; }
    int IsBrowseMode() override { return browse; }
    void ReturnToEditMode() override {
        browse = 0;
        calls.push_back("edit");
    }
    // Logs "replace" for an undoable call and "try" otherwise, with the mode and the URL or "-"
    // for an empty handle; a try succeeds only when changesInBrowse is set.
    int ReplaceURL(const TURLHandle& url, int mode, int undoable) override {
        calls.push_back(std::string(undoable ? "replace " : "try ") + std::to_string(mode) + " " +
                        (url.GetURL() ? url.GetAsString() : "-"));
        return undoable || changesInBrowse;
    }
    void ResetBackgroundImage() override { calls.push_back("background"); }
};

// Read by the callbacks the fixture installs; tests fill gViews with their own views.
std::vector<TOpenPageView*> gViews;
std::vector<std::string> gAnchorRenames;

class SiteNotice : public URLTest {
protected:
    void SetUp() override {
        TSiteNoticeServices services;
        services.GetOpenPageViews = [] { return gViews; };
        SetSiteNoticeServices(services);
        TOpenDocumentServices documents;
        documents.RenameAnchorInOpenDocuments = [](const TURLHandle& page, const TToken& from,
                                                   const char* to) {
            gAnchorRenames.push_back(std::string(page.GetAsString()) + " " + from.GetString() + " " + to);
        };
        SetOpenDocumentServices(documents);
    }
    void TearDown() override {
        gViews.clear();
        gAnchorRenames.clear();
        // Default-constructed services keep one test's callbacks from reaching the next.
        SetSiteNoticeServices(TSiteNoticeServices());
        SetOpenDocumentServices(TOpenDocumentServices());
        URLTest::TearDown();
    }
    // Gives the text of the URL the table holds for text, or "(none)".
    static std::string Found(const char* text) {
        TURL* url = TURL::GetURL(text, nullptr);
        return url ? url->GetAsString(1) : "(none)";
    }
};

}  // namespace

TEST_F(SiteNotice, ARenamedFileIsWhatEveryHandleHolds) {
    TURLHandle a("/site/old.html", nullptr), b("/site/old.html", nullptr);
    // An empty second text is accepted here; only the new name is needed.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRF', "/site/old.html", "", "new name.html"), 1);
    EXPECT_EQ(Text(a.GetAsString()), "file:///site/new name.html");
    // The handle's file part holds the escaped name, with %20 for the space.
    EXPECT_TRUE(a.GetFile() == "new%20name.html");
    EXPECT_TRUE(a == b);
    // Both handles still share one URL object, with count 2.
    EXPECT_EQ(a.GetURL()->GetRefCount(), 2);
    EXPECT_EQ(TURL::GetURL("/site/old.html", nullptr), nullptr);
    EXPECT_EQ(TURL::GetURL("/site/new name.html", nullptr), a.GetURL());
}

TEST_F(SiteNotice, URLsBelowARenamedFolderAnswerTheNewName) {
    TURLHandle page("/site/dir/a.html", nullptr), deep("/site/dir/sub/b.html", nullptr);
    TURLHandle outside("/site/other/c.html", nullptr);
    // A folder rename moves every URL below the old folder, however deep, and leaves siblings
    // alone.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRD', "/site/dir/", nullptr, "moved"), 1);
    EXPECT_EQ(Text(page.GetAsString()), "file:///site/moved/a.html");
    EXPECT_EQ(Text(deep.GetAsString()), "file:///site/moved/sub/b.html");
    EXPECT_EQ(Text(outside.GetAsString()), "file:///site/other/c.html");
    // The table finds them by their new texts, and no longer by the old.
    EXPECT_EQ(TURL::GetURL("/site/moved/sub/b.html", nullptr), deep.GetURL());
    EXPECT_EQ(TURL::GetURL("/site/dir/a.html", nullptr), nullptr);
    TURLHandle again("/site/moved/a.html", nullptr);
    EXPECT_TRUE(again == page);
}

TEST_F(SiteNotice, AMovedFileHangsBelowItsNewFolder) {
    TURLHandle page("/site/a/p.html", nullptr);
    // The second text is the destination folder; the file keeps its name.
    EXPECT_EQ(HandleSiteNoticeTexts('fsMF', "/site/a/p.html", "/site/b/", nullptr), 1);
    EXPECT_EQ(Text(page.GetAsString()), "file:///site/b/p.html");
    EXPECT_EQ(Found("/site/b/p.html"), "file:///site/b/p.html");
    EXPECT_EQ(TURL::GetURL("/site/a/p.html", nullptr), nullptr);
}

TEST_F(SiteNotice, MergedURLsShareTheirHandlesAndPagesFollow) {
    FakeView view;
    gViews = {&view};
    TURLHandle link("/site/old.html", nullptr), kept("/site/new.html", nullptr);
    // The first text is the URL kept and the second the one merged into it; each page view is then
    // told to replace with the kept URL in mode 1.
    EXPECT_EQ(HandleSiteNoticeTexts('fsEF', "/site/new.html", "/site/old.html", nullptr), 1);
    EXPECT_TRUE(link == kept);
    EXPECT_EQ(Text(link.GetAsString()), "file:///site/new.html");
    EXPECT_EQ(view.calls, std::vector<std::string>{"replace 1 file:///site/new.html"});
}

TEST_F(SiteNotice, AURLWithinTheOtherIsNotMerged) {
    TURLHandle inner("/site/dir/p.html", nullptr), folder("/site/dir/", nullptr);
    // Merging a folder with a page inside it is declined, though the call still returns 1.
    EXPECT_EQ(HandleSiteNoticeTexts('fsEF', "/site/dir/p.html", "/site/dir/", nullptr), 1);
    EXPECT_FALSE(inner == folder);
    EXPECT_EQ(Text(inner.GetAsString()), "file:///site/dir/p.html");
}

TEST_F(SiteNotice, ARenamedAnchorIsToldToTheOpenDocuments) {
    TURLHandle target("/site/p.html#old", nullptr);
    TURL* before = target.GetURL();
    // Renaming an anchor gives the handle a new URL object and tells the open documents the page,
    // the old name and the new name.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRA', "/site/p.html#old", nullptr, "new"), 1);
    EXPECT_TRUE(target.GetAnchor() == "new");
    EXPECT_NE(target.GetURL(), before);
    EXPECT_EQ(Text(target.GetAsString()), "file:///site/p.html#new");
    EXPECT_EQ(gAnchorRenames, std::vector<std::string>{"file:///site/p.html old new"});
}

TEST_F(SiteNotice, UnknownCodesChangeNothingAndRefreshNoPage) {
    FakeView view;
    gViews = {&view};
    TURLHandle page("/site/p.html", nullptr);
    // An unknown code comes back unchanged and nothing is touched.
    EXPECT_EQ(HandleSiteNoticeTexts('abcd', "/site/p.html", "/site/q.html", "x"), 'abcd');
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(Text(page.GetAsString()), "file:///site/p.html");
}

TEST_F(SiteNotice, ANoticeWithoutTheURLItNeedsIsRefused) {
    FakeView view;
    gViews = {&view};
    std::string tooLong(3000, 'x');
    // Each of these codes returns 0 when the first text is empty, null or too long, or when no URL
    // is given, even codes that otherwise return themselves.
    const int codes[] = {'fsMF', 'fsMD', 'fsRF', 'fsRD', 'fsRA', 'fsEF',
                         'fsRL', 'fsFL', 'fsFA', 'refh', 'fsUL'};
    for (int code : codes) {
        EXPECT_EQ(HandleSiteNoticeTexts(code, "", "/site/q.html", "n.html"), 0) << code;
        EXPECT_EQ(HandleSiteNoticeTexts(code, nullptr, "/site/q.html", "n.html"), 0) << code;
        EXPECT_EQ(HandleSiteNoticeTexts(code, tooLong.c_str(), "/site/q.html", "n.html"), 0) << code;
        EXPECT_EQ(HandleSiteNotice(code, nullptr, nullptr, nullptr), 0) << code;
    }
    TURLHandle page("/site/p.html", nullptr);
    // A move without a destination and a rename without a new name are refused too.
    EXPECT_EQ(HandleSiteNoticeTexts('fsMF', "/site/p.html", "", nullptr), 0);
    EXPECT_EQ(HandleSiteNoticeTexts('fsRF', "/site/p.html", nullptr, ""), 0);
    EXPECT_EQ(Text(page.GetAsString()), "file:///site/p.html");
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(SiteNotice, PageViewsInBrowseModeReturnToEditOnlyWhenTheyChange) {
    FakeView unchanged, changed, background, editing;
    unchanged.browse = changed.browse = background.browse = 1;
    changed.changesInBrowse = 1;
    background.background = 1;
    gViews = {&unchanged, &changed, &background, &editing};
    TURLHandle image("/site/bg.gif", nullptr);
    // Trace: a browsing view first gets a trial replace; unchanged answers no change and gets
    // nothing more, while changed answers yes, returns to edit mode and replaces for real. A
    // browsing view with the background inside skips the trial, returns to edit, replaces and
    // resets its background. A view in edit mode just replaces.
    EXPECT_EQ(HandleSiteNotice('refh', image.GetURL(), nullptr, ""), 'refh');
    EXPECT_EQ(unchanged.calls, std::vector<std::string>{"try 1 file:///site/bg.gif"});
    EXPECT_EQ(changed.calls, (std::vector<std::string>{"try 1 file:///site/bg.gif", "edit",
                                                       "replace 1 file:///site/bg.gif"}));
    EXPECT_EQ(background.calls,
              (std::vector<std::string>{"edit", "replace 1 file:///site/bg.gif", "background"}));
    EXPECT_EQ(editing.calls, std::vector<std::string>{"replace 1 file:///site/bg.gif"});

    editing.calls.clear();
    // 'puac' needs no URL, and views get mode 2 with an empty handle; 'fsUL' asks for mode 0.
    EXPECT_EQ(HandleSiteNotice('puac', nullptr, nullptr, nullptr), 'puac');
    EXPECT_EQ(editing.calls, std::vector<std::string>{"replace 2 -"});
    editing.calls.clear();
    EXPECT_EQ(HandleSiteNotice('fsUL', image.GetURL(), nullptr, nullptr), 'fsUL');
    EXPECT_EQ(editing.calls, std::vector<std::string>{"replace 0 file:///site/bg.gif"});
}

TEST_F(SiteNotice, ARenameOntoAnExistingNameJoinsTheHandlesOfBoth) {
    TURLHandle old("/site/a.html", nullptr), existing("/site/b.html", nullptr);
    // Renaming onto a name that already has a URL joins the two, so both handles share it with
    // count 2.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRF', "/site/a.html", nullptr, "b.html"), 1);
    EXPECT_TRUE(old == existing);
    EXPECT_EQ(existing.GetURL()->GetRefCount(), 2);
    // A URL that no handle holds goes with the rename.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRF', "/site/unheld.html", nullptr, "held.html"), 1);
    EXPECT_EQ(TURL::GetURL("/site/unheld.html", nullptr), nullptr);
    EXPECT_NE(TURL::GetURL("/site/held.html", nullptr), nullptr);
}

namespace {

std::vector<std::string> gShell;
// A pointer value that the callbacks only compare and log; the shown code never dereferences it.
CURLDoc* const kDocument = reinterpret_cast<CURLDoc*>(0x10);

}  // namespace

TEST_F(SiteNotice, RelinksMoveTheOpenDocumentsAndFindsGoToTheFindCommander) {
    TSiteNoticeServices services;
    services.GetOpenDocumentsWithin = [](TURL* url) {
        gShell.push_back(std::string("collect ") + url->GetAsString(1));
        return std::vector<CURLDoc*>{kDocument};
    };
    services.SetDocumentURL = [](CURLDoc* document, TURL* url) {
        gShell.push_back(std::string(document == kDocument ? "document " : "? ") + url->GetAsString(1));
    };
    services.FindLinksTo = [](TURL* url) { gShell.push_back(std::string("links ") + url->GetAsString(1)); };
    services.FindAnchor = [](TURL* url) { gShell.push_back(std::string("anchor ") + url->GetAsString(1)); };
    SetSiteNoticeServices(services);
    TURLHandle old("/site/old.html", nullptr), kept("/site/new.html", nullptr);
    // Relinking merges the old URL into the kept one and moves each open document within it; the
    // log shows the documents collected under the kept URL's text.
    EXPECT_EQ(HandleSiteNoticeTexts('fsRL', "/site/new.html", "/site/old.html", nullptr), 1);
    EXPECT_TRUE(old == kept);
    EXPECT_EQ(HandleSiteNoticeTexts('fsFL', "/site/new.html", nullptr, nullptr), 'fsFL');
    // A find-anchor notice whose text has no anchor calls nothing, so only the "#top" call is
    // logged.
    EXPECT_EQ(HandleSiteNoticeTexts('fsFA', "/site/new.html", nullptr, nullptr), 'fsFA');
    EXPECT_EQ(HandleSiteNoticeTexts('fsFA', "/site/new.html#top", nullptr, nullptr), 'fsFA');
    EXPECT_EQ(gShell,
              (std::vector<std::string>{"collect file:///site/new.html", "document file:///site/new.html",
                                        "links file:///site/new.html", "anchor file:///site/new.html#top"}));
    // gShell is cleared here, since TearDown does not touch it.
    gShell.clear();
}
