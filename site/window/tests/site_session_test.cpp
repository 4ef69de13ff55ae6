/*
 * Drives the site component only through its numbered commands on the fixture's copied reference
 * site. After each step it checks three things: the notices the recording view took, the files on
 * disk, and that disk and site tree agree. TTestUploader answers the upload component's calls, so
 * opening a site can take its label and folder from a server entry. Further tests cover a missing
 * folder, a view that refuses the load, and the sorted page list.
 */
#include <filesystem>

#include "site/window/commands/site_commands.h"
#include "site/window/tests/site_window_fixture.h"

namespace {

// A stand-in for an upload component that knows one server entry.
class TTestUploader : public CVorrelsComponent {
public:
    TTestUploader() : CVorrelsComponent("Uploader") {}
    // Records every command number in calls. Command 12 returns the server number. Command 5 fills
    // the CStrings at a1 and a2 with the label and folder only when a3 names that same server, so
    // a request for any other server leaves them untouched.
    intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t a3) override {
        calls.push_back(command);
        if (command == 12)
            return server;
        if (command == 5 && a3 == server) {
            *reinterpret_cast<CString*>(a1) = "Reference server";
            *reinterpret_cast<CString*>(a2) = folder.c_str();
        }
        return 0;
    }
    int server = 0;
    std::string folder;
    std::vector<int> calls;
};

TEST_F(SiteWindow, OpensChangesReloadsAndClosesARealSiteThroughTheCommandsAlone) {
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    EXPECT_EQ(view.Take(), std::vector<std::string>{"SiteLoaded"});
    EXPECT_EQ(Disagreement(), std::vector<std::string>{});
    EXPECT_EQ(editor.remembered, std::vector<std::string>{site});
    // With no uploader component, the open site has no upload server and reports -1.
    EXPECT_EQ(GetUploadServer(), -1);

    // Handles name nothing once the site is dropped, so they go before the reload.
    {
        TURLHandle page = NewPage(SiteRoot(), nullptr, -1);
        ASSERT_TRUE(page.IsValid());
        EXPECT_TRUE(std::filesystem::exists(site + "/untitled.html"));
        // The number in a URLsAdded notice is the current flag given to the view: 1 for the new
        // page and folder here, 0 for the copy further down.
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLsAdded 1 untitled.html"});
        TURLHandle folder = NewFolder(SiteRoot(), nullptr);
        ASSERT_TRUE(folder.IsValid());
        EXPECT_TRUE(std::filesystem::is_directory(site + "/untitled folder"));
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLsAdded 1 untitled folder"});
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});

        ASSERT_TRUE(RenameURL(page, "notes.html"));
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLRenamed notes.html"});
        EXPECT_TRUE(std::filesystem::exists(site + "/notes.html"));
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});

        ASSERT_TRUE(MoveURLs(Handles({page}), folder));
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLsMoved notes.html"});
        EXPECT_TRUE(std::filesystem::exists(site + "/untitled folder/notes.html"));
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});

        ASSERT_TRUE(CopyURLs(Handles({At("index.en.html")}), folder));
        EXPECT_TRUE(std::filesystem::exists(site + "/untitled folder/index.en.html"));
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLsAdded 0 index.en.html"});
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});

        // The streamed alerts put the reason for a failed delete into the test output.
        ASSERT_TRUE(DeleteURLs(Handles({page}))) << testing::PrintToString(SiteAlerts());
        EXPECT_EQ(view.Take(), std::vector<std::string>{"URLsDeleted notes.html"});
        EXPECT_FALSE(std::filesystem::exists(site + "/untitled folder/notes.html"));
        EXPECT_EQ(Disagreement(), std::vector<std::string>{});
    }

    // Command 26 loads the site again from disk: the site stays open and the view is told
    // SiteLoaded a second time.
    Command(26);
    ASSERT_TRUE(IsSiteOpen());
    EXPECT_EQ(view.Take(), std::vector<std::string>{"SiteLoaded"});
    EXPECT_EQ(Disagreement(), std::vector<std::string>{});

    // Command 5 closes the site. Afterwards command 3 still returns 0 and overwrites the server it
    // is handed, 7 here, with -1.
    Command(5);
    EXPECT_FALSE(IsSiteOpen());
    int server = 7;
    CString root, resources;
    EXPECT_EQ(Command(3, reinterpret_cast<intptr_t>(&root), reinterpret_cast<intptr_t>(&resources),
                      reinterpret_cast<intptr_t>(&server)),
              0);
    EXPECT_EQ(server, -1);
}

TEST_F(SiteWindow, WithoutAnUploaderASiteHasNoServerAndWithOneTheServerNamesIt) {
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    EXPECT_EQ(GetUploadServer(), -1) << "an absent uploader's 0 is no server";
    int server = 7;
    // Command 3 with null root and resources pointers still writes the server through a3.
    Command(3, 0, 0, reinterpret_cast<intptr_t>(&server));
    EXPECT_EQ(server, -1);
    Command(5);

    // The uploader component exists for the second Open. Its server 0 and its folder equal to the
    // site let its command 5 answer with the label.
    TTestUploader uploader;
    uploader.server = 0;
    uploader.folder = site;
    editor.remembered.clear();
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    EXPECT_EQ(GetUploadServer(), 0);
    EXPECT_STREQ(GetSiteLabel(), "Reference server");
    // When the uploader names the site, the editor is not asked to remember the folder, unlike the
    // open in the first test.
    EXPECT_TRUE(editor.remembered.empty());
    Command(5);
    // Closing the site ends with command 4 sent to the uploader.
    EXPECT_EQ(uploader.calls.back(), 4);
}

TEST_F(SiteWindow, AMissingFolderIsForgottenAndOpensNothing) {
    // A folder that does not exist raises exactly one alert naming it. The editor is told to
    // forget the path exactly as given, trailing slash included.
    Open(site + "/no such folder/");
    EXPECT_FALSE(IsSiteOpen());
    ASSERT_EQ(SiteAlerts().size(), 1u);
    EXPECT_NE(SiteAlerts()[0].find(site + "/no such folder"), std::string::npos);
    EXPECT_EQ(editor.forgotten, std::vector<std::string>{site + "/no such folder/"});
}

TEST_F(SiteWindow, AViewThatRefusesTheSiteLeavesNoneOpen) {
    // SiteLoaded answers 0, so the component keeps no site open and no server remains.
    view.answerLoaded = 0;
    Open(site);
    EXPECT_FALSE(IsSiteOpen());
    EXPECT_EQ(GetUploadServer(), -1);
}

TEST_F(SiteWindow, ThePageListHoldsTheSitesPagesInOrder) {
    Open(site);
    // Command 0 returns a pointer to a list of URL texts. With 1, 1 the list is non-empty and
    // sorted by strcmp; with 1, 0 it is empty.
    const auto* list = reinterpret_cast<const TURLTextList*>(Command(0, 1, 1));
    ASSERT_FALSE(list->empty());
    for (size_t i = 1; i < list->size(); ++i)
        EXPECT_LE(strcmp((*list)[i - 1], (*list)[i]), 0);
    EXPECT_TRUE(reinterpret_cast<const TURLTextList*>(Command(0, 1, 0))->empty());
    EXPECT_EQ(Command(33), 0);
}

}  // namespace
