/*
 * Tests TSiteCommands against fakes registered under the component names "Vandrel", "Uploader" and
 * "Tessary". Each fake records every call in the shared TFakeComponents and answers from its
 * fields. A test therefore sets fields, runs a build, update or command, then checks the recorded
 * calls and the menu loaded from kMainFrameResource. Of the hooks, only the server chooser, which
 * picks the last entry and counts its calls, and the file suffix are supplied; the others are left
 * unset.
 */
#include "editor/shell/frame/site_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/foundation/services/component_call.h"
#include "editor/shell/resources/shell_resources.h"
#include "platform/win32/resources.h"
#include "testing/scratch_folder.h"

namespace {

// The site window, the upload component and the editor's recent sites, as the commands see
// them: every call is recorded, the answers come from the fields.
struct TFakeComponents {
    // For the uploader, a1 holds the call's a1 only for commands 1 and 8 and its a3 otherwise, so
    // for command 5 it is the server id the tests check.
    struct TCall {
        std::string target;
        long command;
        intptr_t a1;
        std::string text;  // the CString a1 names, where it names one
    };
    std::vector<TCall> calls;
    bool siteOpen = true;
    std::string siteRoot = "/srv/site/";
    int siteServer = -1;
    int firstCount = 0;
    int secondCount = 0;
    int displayMode = 0;
    std::vector<std::string> serverIds, serverNames, serverRoots;
    std::vector<std::string> recentSites;
    // The site component's own menu: (own id, grayed) in one popup.
    std::vector<std::pair<UINT, bool>> siteMenu;
    // -1 is the cancelled pick; command 7 answers this field as is.
    int pickedServer = -1;
    std::string serverRootFolder = "/srv/upload/";

    int Count(const char* target, long command) const {
        int n = 0;
        for (const TCall& call : calls)
            n += call.target == target && call.command == command;
        return n;
    }
    // Searches from the end, so a repeated command gives its most recent arguments; null when the
    // command was never called.
    const TCall* Last(const char* target, long command) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->target == target && it->command == command)
                return &*it;
        return nullptr;
    }
};

// The callbacks are plain functions with no context argument, so they reach the fixture's fake
// through this pointer, set in SetUp and cleared in TearDown.
TFakeComponents* gFake = nullptr;

// An argument here carries the address of a CString the caller owns; the fakes read or assign it
// in place.
CString& Text(intptr_t a) { return *reinterpret_cast<CString*>(a); }

intptr_t FakeSite(long command, intptr_t a1, intptr_t a2, intptr_t a3) {
    TFakeComponents& fake = *gFake;
    // Only commands 1 and 14 pass a CString in a1, so only they have text to record.
    std::string text = (command == 1 || command == 14) ? std::string(static_cast<const char*>(Text(a1))) : "";
    fake.calls.push_back({"Vandrel", command, a1, text});
    switch (command) {
    // Writes the server id into *a3 even when no site is open, then answers 0 for a closed site,
    // or writes the root into the CString at a1 and answers 1.
    case 3:
        *reinterpret_cast<int*>(a3) = fake.siteServer;
        if (!fake.siteOpen)
            return 0;
        Text(a1) = fake.siteRoot.c_str();
        return 1;
    // Both counts read 0 while no site is open.
    case 10:
        *reinterpret_cast<int*>(a1) = fake.siteOpen ? fake.firstCount : 0;
        *reinterpret_cast<int*>(a2) = fake.siteOpen ? fake.secondCount : 0;
        return 0;
    // Builds a fresh popup on each call: an inner popup of the listed ids with their grayed state,
    // then a top-level item of id 7. An empty list answers 0, which the commands take as no site
    // menu.
    case 12: {
        if (fake.siteMenu.empty())
            return 0;
        auto* menu = new CMenu;
        menu->CreatePopupMenu();
        auto* inner = new CMenu;
        inner->CreatePopupMenu();
        for (auto [id, grayed] : fake.siteMenu)
            inner->AppendMenu(MF_STRING | (grayed ? MF_GRAYED : 0u), id, "site item");
        menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner");
        menu->AppendMenu(MF_STRING, 7, "Top item");
        return reinterpret_cast<intptr_t>(menu);
    }
    case 19: return 1;
    case 20: return fake.displayMode;
    default: return 0;
    }
}

intptr_t FakeUploader(long command, intptr_t a1, intptr_t a2, intptr_t a3) {
    TFakeComponents& fake = *gFake;
    fake.calls.push_back({"Uploader", command, command == 8 || command == 1 ? a1 : a3, ""});
    switch (command) {
    // Fills the server's text and its root folder; that root is what the commands then open
    // through the site component's command 1.
    case 5:
        Text(a1) = "server text";
        Text(a2) = fake.serverRootFolder.c_str();
        return 0;
    case 7: return fake.pickedServer;
    // Appends ids, names and roots to the three arrays the commands pass, one entry per server in
    // the same order.
    case 9: {
        auto fill = [](intptr_t list, const std::vector<std::string>& from) {
            for (const std::string& text : from)
                reinterpret_cast<CStringArray*>(list)->Add(text.c_str());
        };
        fill(a1, fake.serverIds);
        fill(a2, fake.serverNames);
        fill(a3, fake.serverRoots);
        return 0;
    }
    default: return 0;
    }
}

// Command 8 answers how many recent sites there are. Command 9 copies the one at index a1 into the
// CString at a2 and leaves it unchanged when a1 is out of range.
intptr_t FakeEditor(long command, intptr_t a1, intptr_t a2, intptr_t) {
    TFakeComponents& fake = *gFake;
    if (command == 8)
        return intptr_t(fake.recentSites.size());
    if (command == 9 && a1 >= 0 && size_t(a1) < fake.recentSites.size())
        Text(a2) = fake.recentSites[size_t(a1)].c_str();
    return 0;
}

class SiteCommands : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxLoadResourceModule());
        gFake = &fake;
        // Each test starts with all three components answering; a test unregisters them itself to
        // see the disabled case.
        RegisterComponent("Vandrel", FakeSite);
        RegisterComponent("Uploader", FakeUploader);
        RegisterComponent("Tessary", FakeEditor);
        ASSERT_TRUE(mainMenu.LoadMenu(kMainFrameResource));
    }
    void TearDown() override {
        UnregisterComponent("Vandrel");
        UnregisterComponent("Uploader");
        UnregisterComponent("Tessary");
        gFake = nullptr;
    }

    // The server submenu: the popup of the site menu that holds its placeholder at first.
    CMenu* ServerMenu() {
        // Finds the site menu through kNewSiteFromServerCommand, one of its items, and takes its
        // popup at serverItem.
        CMenu* site = mainMenu.GetSubMenu(FindSubmenuPosition(&mainMenu, kNewSiteFromServerCommand));
        return site->GetSubMenu(serverItem);
    }
    std::vector<std::string> Texts(CMenu* menu) {
        std::vector<std::string> texts;
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
            texts.push_back(menu->GetMenuItemID(i) == 0 ? "-" : static_cast<const char*>(text));
        }
        return texts;
    }
    // The state bits an update gives the item of id, asked with a CCmdUI over the menu.
    UINT Update(TSiteCommands& commands, UINT id) {
        // The CCmdUI points at the item's menu and position so that Enable and SetCheck change the
        // real item. The item is looked up again afterwards because an update may rebuild the
        // menus.
        int pos = 0;
        CMenu* menu = mainMenu.FindCommand(id, &pos);
        EXPECT_NE(menu, nullptr) << id;
        CCmdUI ui;
        ui.m_pMenu = menu;
        ui.m_nIndex = UINT(pos);
        ui.m_nID = id;
        EXPECT_TRUE(commands.UpdateCommand(id, &ui, &mainMenu)) << id;
        menu = mainMenu.FindCommand(id, &pos);
        return menu->GetMenuState(UINT(pos), MF_BYPOSITION);
    }

    TFakeComponents fake;
    CMenu mainMenu;
    int serverItem = 1;  // "Open Site" in the site menu
    int chooserAsked = 0;
    // The first five hooks stay unset. The chooser answers the last index, and fileSuffix answers
    // 1, so new home pages end in ".html".
    TSiteCommands commands{TSiteCommands::THooks{
        nullptr, nullptr, nullptr, nullptr, nullptr,
        [this](const CStringArray& names) {
            ++chooserAsked;
            return names.GetSize() - 1;
        },
        []() { return 1; }}};
};

TEST_F(SiteCommands, TheServerMenuListsServersThenOtherRecentSitesLastFirst) {
    fake.serverIds = {"4", "9"};
    fake.serverNames = {"Home", "Work"};
    fake.serverRoots = {"/srv/home/", "/srv/office/"};
    fake.recentSites = {"/srv/a/", "/srv/office/", "/srv/b/"};
    // With 40 rows everything fits: two servers, then the recent sites reversed without
    // /srv/office/, which is Work's root, a separator and the final item, and no overflow item.
    commands.BuildServerMenu(&mainMenu, 40);
    EXPECT_EQ(Texts(ServerMenu()),
              (std::vector<std::string>{"Home", "Work", "-", "/srv/b/", "/srv/a/", "-", "Choose a Folder..."}));
    EXPECT_EQ(commands.GetOverflowIndex(), -1);
    // The recent site that is a server's root shows once, as the server; each item opens its site.
    EXPECT_TRUE(commands.DoCommand(kServerMenuFirstCommand + 1));
    ASSERT_NE(fake.Last("Vandrel", 1), nullptr);
    EXPECT_EQ(fake.Last("Vandrel", 1)->text, fake.serverRootFolder);
    EXPECT_EQ(fake.Last("Uploader", 5)->a1, 9);
    // GetFirstRecentIndex is 3 here, after two servers and a separator, so this opens /srv/b/.
    EXPECT_TRUE(commands.DoCommand(kServerMenuFirstCommand + UINT(commands.GetFirstRecentIndex())));
    EXPECT_EQ(fake.Last("Vandrel", 1)->text, "/srv/b/");
    // The final item, Choose a Folder, sits at index 6 and sends the site component command 2
    // once.
    EXPECT_TRUE(commands.DoCommand(kServerMenuFirstCommand + UINT(commands.GetFinalIndex())));
    EXPECT_EQ(fake.Count("Vandrel", 2), 1);
    CString prompt;
    EXPECT_TRUE(commands.GetPrompt(kServerMenuFirstCommand + 1, prompt));
    EXPECT_EQ(prompt, "Opens the site of server Work from /srv/office/");
    EXPECT_TRUE(commands.GetPrompt(kServerMenuFirstCommand + UINT(commands.GetFirstRecentIndex()), prompt));
    EXPECT_EQ(prompt, "Opens the site in /srv/b/");
}

TEST_F(SiteCommands, MoreServersThanFitEndInTheOverflowItemThatListsThemAll) {
    for (int i = 0; i < 12; ++i) {
        fake.serverIds.push_back(std::to_string(100 + i));
        fake.serverNames.push_back("Server " + std::to_string(i));
        fake.serverRoots.push_back("/srv/" + std::to_string(i) + "/");
    }
    // Room for 8 rows: 12 servers, no recent site, the final item and a separator need 14.
    commands.BuildServerMenu(&mainMenu, 8);
    int shown = commands.GetShownServerCount();
    // Traced: 12 + 8 - 14 - 1 = 5 servers shown, with one more row going to the overflow item.
    EXPECT_EQ(shown, 12 + 8 - 14 - 1);
    std::vector<std::string> texts = Texts(ServerMenu());
    // Five servers, More..., a separator and the final item: 5 + 3 = 8 rows, the 8 asked for.
    ASSERT_EQ(texts.size(), size_t(shown + 3));
    EXPECT_EQ(texts[size_t(shown)], "More...");
    EXPECT_EQ(commands.GetOverflowIndex(), shown);
    // Choosing it lists every server; the chosen one (the last) opens.
    EXPECT_TRUE(commands.DoCommand(kServerMenuFirstCommand + UINT(shown)));
    EXPECT_EQ(chooserAsked, 1);
    EXPECT_EQ(fake.Last("Vandrel", 1)->a1 != 0, true);
    EXPECT_EQ(fake.Last("Uploader", 5)->a1, 111);
}

TEST_F(SiteCommands, MergedSiteItemsGetFreshIdsAndKeepTheirGrayedState) {
    // Own ids 5 (enabled) and 6 (grayed) in the inner popup, plus the fake's top item 7, make
    // three merged items.
    fake.siteMenu = {{5, false}, {6, true}};
    commands.MergeSiteMenu(&mainMenu);
    UINT highest = GetHighestCommandId(&mainMenu);
    // Three items renumbered above every id the main menu had; the merge table maps them back.
    std::vector<UINT> merged;
    for (UINT id = 1; id <= highest; ++id)
        if (commands.IsMergedCommand(id))
            merged.push_back(id);
    ASSERT_EQ(merged.size(), 3u);
    // The first fresh id lies above the whole id range of the server submenu.
    EXPECT_GT(merged[0], UINT(kServerMenuLastCommand));
    EXPECT_EQ(commands.MergedEnabled(merged[0]), 1);
    EXPECT_EQ(commands.MergedEnabled(merged[1]), 0);
    // merged[1] maps back to own id 6, which reaches the site component as command 13 with a1 = 6
    // even though it was merged grayed.
    EXPECT_TRUE(commands.DoCommand(merged[1]));
    EXPECT_EQ(fake.Last("Vandrel", 13)->a1, 6);
    CString prompt("x");
    // A merged item's prompt is answered by the frame, and answered empty.
    EXPECT_TRUE(commands.GetPrompt(merged[0], prompt));
    EXPECT_TRUE(prompt.IsEmpty());
    // Merging again starts from the same first id: the old site menu is left out.
    commands.MergeSiteMenu(&mainMenu);
    EXPECT_TRUE(commands.IsMergedCommand(merged[0]));
    // Without a site menu the item is grayed and nothing stays merged.
    fake.siteMenu.clear();
    commands.MergeSiteMenu(&mainMenu);
    EXPECT_FALSE(commands.IsMergedCommand(merged[0]));
    CMenu* site = mainMenu.GetSubMenu(FindSubmenuPosition(&mainMenu, kNewSiteFromServerCommand));
    int siteItem = FindSubmenuPosition(site, kSiteMenuPlaceholder);
    ASSERT_GE(siteItem, 0);
    EXPECT_NE(site->GetMenuState(UINT(siteItem), MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST_F(SiteCommands, WithoutComponentsTheSiteCommandsAreDisabled) {
    UnregisterComponent("Vandrel");
    UnregisterComponent("Uploader");
    UnregisterComponent("Tessary");
    // With the components gone every call answers 0, so each of these updates grays its item.
    for (UINT id : {kReloadSiteCommand, kUploadSiteCommand, kCloseSiteCommand, kVerifyLinksCommand,
                    kGatherFilesCommand, kSiteStatisticsCommand, kUploadQueueCommand, kSiteWindowFocusCommand,
                    kSitePaneCommand, kSiteDisplayFirstCommand})
        EXPECT_NE(Update(commands, id) & MF_GRAYED, 0u) << id;
    // The server submenu holds only its final item.
    EXPECT_EQ(Texts(ServerMenu()), (std::vector<std::string>{"Choose a Folder..."}));
}

TEST_F(SiteCommands, UpdatesFollowTheSiteWindow) {
    fake.secondCount = 2;
    fake.displayMode = 1;
    // With firstCount 0 and secondCount 2, verifying links is enabled and gathering files is
    // grayed.
    EXPECT_EQ(Update(commands, kVerifyLinksCommand) & MF_GRAYED, 0u);
    EXPECT_NE(Update(commands, kGatherFilesCommand) & MF_GRAYED, 0u);
    // displayMode 1 checks the second display item, so display items count from 0; choosing the
    // third below sends 2 through command 21.
    EXPECT_EQ(Update(commands, kSiteDisplaySecondCommand) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(Update(commands, kSiteDisplayFirstCommand) & MF_CHECKED, 0u);
    // The pane command's text says what it does: the pane shows (state 0), so it hides it.
    Update(commands, kSitePaneCommand);
    CString text;
    mainMenu.GetMenuString(kSitePaneCommand, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Hide the Site Pane");
    commands.DoCommand(kSiteDisplayThirdCommand);
    EXPECT_EQ(fake.Last("Vandrel", 21)->a1, 2);
}

TEST_F(SiteCommands, ANewSiteFromAServerWritesTheHomePageOfAnEmptyFolder) {
    fake.pickedServer = -1;
    // A pick of -1 from command 7 is a cancel, so no site is opened.
    EXPECT_TRUE(commands.DoCommand(kNewSiteFromServerCommand));
    EXPECT_EQ(fake.Count("Vandrel", 1), 0);  // cancelled: nothing changes
    ScratchFolder folder;
    fake.serverRootFolder = folder.Path();
    fake.pickedServer = 3;
    EXPECT_TRUE(commands.DoCommand(kNewSiteFromServerCommand));
    ASSERT_NE(fake.Last("Vandrel", 14), nullptr);
    // The scratch folder starts empty, so a home page named index.html (fileSuffix 1) is written
    // into it before the folder opens as the site.
    EXPECT_EQ(fake.Last("Vandrel", 14)->text, folder.Path("index.html"));
    EXPECT_EQ(fake.Last("Vandrel", 1)->text, fake.serverRootFolder);
}

TEST_F(SiteCommands, UploadingASiteWithoutServerPicksOneAndStoresIt) {
    fake.siteServer = -1;
    // With no server stored for the site (siteServer -1), the upload calls uploader command 0 and
    // site command 11 before uploader command 1, once each.
    EXPECT_TRUE(commands.DoCommand(kUploadSiteCommand));
    EXPECT_EQ(fake.Count("Uploader", 0), 1);
    EXPECT_EQ(fake.Count("Vandrel", 11), 1);
    EXPECT_EQ(fake.Count("Uploader", 1), 1);
    fake.siteOpen = false;
    // With no site open the upload stops early, so uploader command 1 is still counted once.
    EXPECT_TRUE(commands.DoCommand(kUploadSiteCommand));
    EXPECT_EQ(fake.Count("Uploader", 1), 1);
}

}  // namespace
