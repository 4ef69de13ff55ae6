// The editor component answers every command 0 to 30 through the host, to a component of this
// program and to one of a library of its own.
#include "editor/embedding/editor/tessary_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/embedding/editor/editor_services.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/services/site_notice.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "platform/mfc/cstring_array.h"
#include "platform/win32/resources.h"
#include "editor/foundation/platform_services/tests/recording_program.h"
#include "testing/scratch_folder.h"

namespace {

// The site key in memory: what is stored, and whether the root is there at all.
std::map<std::string, std::string> gStrings;
// DWORD values of the in-memory site key, by name. SetUp clears them, so each test starts with
// nothing stored.
std::map<std::string, DWORD> gNumbers;
// When false, OpenSiteKey answers NULL, as if the registry root were missing.
bool gRootThere = true;

// Each opened key is a fresh view on the same globals, so writes through one key are seen by the
// next key opened.
class TMemorySiteKey : public MSiteKey {
public:
    // On a miss, out is left untouched, as MSiteKey requires. On a hit, the comma expression
    // assigns first and then answers TRUE.
    BOOL ReadDWord(const char* name, DWORD& out) override {
        auto found = gNumbers.find(name);
        return found == gNumbers.end() ? FALSE : (out = found->second, TRUE);
    }
    BOOL ReadString(const char* name, CString& out) override {
        auto found = gStrings.find(name);
        return found == gStrings.end() ? FALSE : (out = found->second.c_str(), TRUE);
    }
    // Writes overwrite by name and never fail.
    void WriteDWord(const char* name, DWORD value) override { gNumbers[name] = value; }
    void WriteString(const char* name, const char* text) override { gStrings[name] = text; }
};

// Shell services called, in order; the table's checks look at the last entry.
std::vector<std::string> gServiceCalls;
// The open-window count that commands 13 to 15 read and change.
int gOpenWindows = 0;

// Installs every service, each leaving a trace in the globals, so a test can see which command
// reached the shell.
TEditorServices RecordingServices() {
    TEditorServices services;
    // Lambdas without captures convert to the struct's plain function pointers, which is why all
    // their state lives in globals.
    services.OpenSiteKey = [](int) -> std::unique_ptr<MSiteKey> {
        return gRootThere ? std::make_unique<TMemorySiteKey>() : nullptr;
    };
    services.RunPreferencesSheet = [](const char* page) { gServiceCalls.push_back(std::string("sheet ") + page); };
    services.SearchWholeSite = [] { gServiceCalls.push_back("find in site"); };
    services.SpellWholeSite = [] { gServiceCalls.push_back("spell site"); };
    services.ShowDownloadStatistics = [](const char* url) { gServiceCalls.push_back(std::string("stats ") + url); };
    services.GetOpenWindowCount = [] { return gOpenWindows; };
    services.CountComponentWindow = [](int opened) { gOpenWindows += opened ? 1 : -1; };
    services.BuildSitesMenu = [](CMenu*) { gServiceCalls.push_back("sites menu"); };
    // Only this one URL counts as open, so command 23 answers 1 for it and 0 for any other text.
    services.IsURLOpen = [](const char* url) { return std::string(url) == "file:///srv/office/open.html" ? 1 : 0; };
    services.AccessDetailsPlacement = [](WINDOWPLACEMENT* placement, int store) {
        gServiceCalls.push_back(store ? "store placement" : "load placement");
        // Answers store: storing reports 1 and loading reports 0, as if no valid placement had
        // been stored.
        return store;
    };
    // Stores under "eSiteAtlasWidth"; a load with nothing stored leaves the 166 the component
    // already wrote.
    services.AccessSiteAtlasWidth = [](int* width, int store) {
        if (store)
            gNumbers["eSiteAtlasWidth"] = static_cast<DWORD>(*width);
        else if (gNumbers.count("eSiteAtlasWidth"))
            *width = static_cast<int>(gNumbers["eSiteAtlasWidth"]);
    };
    services.UpdatePageMenus = [] { gServiceCalls.push_back("page menus"); };
    return services;
}

class TessaryComponentTest : public testing::Test {
protected:
    // Resets all shared state, then installs the services and makes the component. The host member
    // already exists by this point, so "Tessary" registers with it.
    void SetUp() override {
        gStrings.clear();
        gNumbers.clear();
        gServiceCalls.clear();
        gRootThere = true;
        gOpenWindows = 0;
        SetEditorServices(RecordingServices());
        CreateEditorComponent();
    }
    // Deletes the component while the host still lives, then removes the services and preferences
    // for the next test.
    void TearDown() override {
        DeleteEditorComponent();
        SetEditorServices(TEditorServices());
        gPreferences.Reset();
    }
    // Every request goes through CallComponent, so the host's routing is exercised along with
    // Dispatch.
    static intptr_t Ask(int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) {
        return CallComponent("Tessary", command, a1, a2, a3);
    }
    static std::vector<std::string> RecentSites() {
        std::vector<std::string> sites;
        // Reads the count once with command 8, then fetches each entry with command 9.
        for (int i = 0, count = static_cast<int>(Ask(8)); i < count; ++i) {
            CString site;
            Ask(9, i, reinterpret_cast<intptr_t>(&site));
            sites.push_back(static_cast<const char*>(site));
        }
        return sites;
    }
    // Passes a CString's address as the intptr_t argument that text commands expect.
    static intptr_t Text(CString& text) { return reinterpret_cast<intptr_t>(&text); }

    TComponentHost host;
};

TEST_F(TessaryComponentTest, EveryCommandAnswersAsTheEditorDoes) {
    const char* urls[] = {"http://www.example.com/"};
    const char* folders[] = {"/srv/office/site"};
    // One alias, so command 0 answers 1 and command 1 finds index 0 but not index 1.
    gPreferences.SetLocalAliases(1, urls, folders);
    gPreferences.caseSensitive = 1;
    gPreferences.fileSuffix = 2;
    // A browser that records its arguments: the page's file reaches it whole, commas, blanks
    // and quotes included.
    ScratchFolder scratch;
    RecordingProgram recorder(scratch, "web");
    CString page = "General", url = "file:///srv/office/open.html", browser = recorder.Path().c_str(), empty;
    CString preview = "file:///srv/office/a,%20b%20%22c%22.html";
    CString folder, aliasURL;
    CStringArray paths, names;
    // A stale entry that command 17 must clear before it fills the lists.
    paths.Add("stale");
    WINDOWPLACEMENT placement{};
    int32_t width = 0;
    struct Case {
        int command;
        std::function<intptr_t()> ask;
        intptr_t answer;
        std::function<bool()> effect;
    } cases[] = {
        {0, [] { return Ask(0); }, 1, [] { return true; }},
        {1, [&] { return Ask(1, 0, Text(folder), Text(aliasURL)); }, 0,
         [&] { return folder == "/srv/office/site" && aliasURL == "http://www.example.com/"; }},
        {1, [&] { return Ask(1, 1, Text(folder), Text(aliasURL)); }, 0,
         [&] { return folder.IsEmpty() && aliasURL.IsEmpty(); }},
        {2, [&] { return Ask(2, Text(page)); }, 0, [] { return gServiceCalls.back() == "sheet General"; }},
        {3, [] { return Ask(3); }, 0, [] { return gServiceCalls.back() == "find in site"; }},
        {4, [] { return Ask(4); }, 0, [] { return gServiceCalls.back() == "spell site"; }},
        {7, [&] { return Ask(7, Text(empty)); }, 0, [] { return true; }},
        {12, [&] { return Ask(12, Text(url)); }, 0,
         [] { return gServiceCalls.back() == "stats file:///srv/office/open.html"; }},
        {13, [] { return Ask(13); }, 1, [] { return true; }},
        {14, [] { return Ask(14); }, 0, [] { return gOpenWindows == 1; }},
        {15, [] { return Ask(15); }, 0, [] { return gOpenWindows == 0; }},
        {16, [] { return Ask(16); }, 0, [] { return gServiceCalls.back() == "sites menu"; }},
        {17, [&] { return Ask(17, reinterpret_cast<intptr_t>(&paths), reinterpret_cast<intptr_t>(&names)); }, 0,
         [&] { return paths.GetSize() == TPreferences::GetSwitchToAppCount() && names.GetSize() == paths.GetSize(); }},
        {18, [&] { return Ask(18, Text(preview), Text(browser)); }, 0,
         [&] { return recorder.Arguments() == "/srv/office/a, b \"c\".html\n"; }},
        {20, [] { return Ask(20); }, reinterpret_cast<intptr_t>(GetProgramPalette()), [] { return true; }},
        {23, [&] { return Ask(23, Text(url)); }, 1, [] { return true; }},
        {23, [&] { return Ask(23, Text(page)); }, 0, [] { return true; }},
        {24, [] { return Ask(24); }, 0, [] { return true; }},
        {25, [] { return Ask(25); }, 1, [] { return true; }},
        {26, [] { return Ask(26); }, 1, [] { return true; }},
        {28, [&] { return Ask(28, reinterpret_cast<intptr_t>(&placement), 1); }, 1,
         [] { return gServiceCalls.back() == "store placement"; }},
        {28, [&] { return Ask(28, reinterpret_cast<intptr_t>(&placement), 0); }, 0,
         [] { return gServiceCalls.back() == "load placement"; }},
        {29, [&] { return Ask(29, reinterpret_cast<intptr_t>(&width), 0); }, 0, [&] { return width == 166; }},
        {29, [&] { width = 230; return Ask(29, reinterpret_cast<intptr_t>(&width), 1); }, 0,
         [&] { width = 0; Ask(29, reinterpret_cast<intptr_t>(&width), 0); return width == 230; }},
        {30, [] { return Ask(30); }, 0, [] { return gServiceCalls.back() == "page menus"; }},
        {31, [] { return Ask(31, 1, 2, 3); }, 0, [] { return true; }},
        {-1, [] { return Ask(-1); }, 0, [] { return true; }},
    };
    // Cases run in order, since some depend on earlier ones: 15 undoes 14, and the second 29
    // reloads what it stored.
    for (Case& c : cases) {
        EXPECT_EQ(c.ask(), c.answer) << "command " << c.command;
        EXPECT_TRUE(c.effect()) << "command " << c.command;
    }
    // At the limit of 25 open windows, command 13 refuses.
    gOpenWindows = 25;
    EXPECT_EQ(Ask(13), 0);
}

TEST_F(TessaryComponentTest, TheRecentSitesKeepTenOldestFirst) {
    // Fills the list to its limit of ten through command 10.
    for (int i = 0; i < 10; ++i) {
        CString site;
        site.Format("/srv/office/site%d", i);
        Ask(10, Text(site));
    }
    EXPECT_EQ(RecentSites().size(), 10u);
    // An eleventh drops the oldest; one that is listed moves to the end and drops nothing.
    CString eleventh = "/srv/office/new", listed = "/srv/office/site5";
    // site0 is dropped because the list was full and the text was not listed.
    Ask(10, Text(eleventh));
    std::vector<std::string> sites = RecentSites();
    ASSERT_EQ(sites.size(), 10u);
    EXPECT_EQ(sites.front(), "/srv/office/site1");
    EXPECT_EQ(sites.back(), "/srv/office/new");
    // A listed site moves to the end without dropping anything, and becomes LastPath.
    Ask(10, Text(listed));
    sites = RecentSites();
    ASSERT_EQ(sites.size(), 10u);
    EXPECT_EQ(sites.front(), "/srv/office/site1");
    EXPECT_EQ(sites.back(), "/srv/office/site5");
    CString last;
    Ask(21, Text(last));
    EXPECT_EQ(last, "/srv/office/site5");
    // Removing: what is not listed leaves the list as it was; "LastPath" stays.
    CString absent = "/srv/office/absent";
    // Removing an unlisted site rewrites the same list unchanged.
    Ask(19, Text(absent));
    EXPECT_EQ(RecentSites(), sites);
    Ask(19, Text(listed));
    EXPECT_EQ(RecentSites().size(), 9u);
    Ask(21, Text(last));
    EXPECT_EQ(last, "/srv/office/site5");
    // Past the count, an empty text; without the registry root, nothing at all.
    CString past = "kept?";
    // Index 40 is past the count, so the reply empties the text the caller passed.
    Ask(9, 40, Text(past));
    EXPECT_TRUE(past.IsEmpty());
    // Without the root, the count reads 0 and adding writes nothing, so the stored nine remain
    // once the root returns.
    gRootThere = false;
    EXPECT_EQ(Ask(8), 0);
    Ask(10, Text(eleventh));
    gRootThere = true;
    EXPECT_EQ(RecentSites().size(), 9u);
}

TEST_F(TessaryComponentTest, SiteSettingsAndNewPageDefaultsComeFromTheKeyAndThePreferences) {
    // Command 5 hands over a new record, which unique_ptr owns here.
    std::unique_ptr<TSiteSettings> record(reinterpret_cast<TSiteSettings*>(Ask(5)));
    ASSERT_NE(record, nullptr);
    // With an empty key, all six checks, the folder name and the details mode keep their defaults.
    EXPECT_EQ(std::vector<int>(record->checks, record->checks + 6), std::vector<int>(6, 1));
    EXPECT_EQ(record->text, "Resources");
    EXPECT_EQ(record->value, 1);
    // Stored values override single fields; the others keep their defaults.
    gNumbers["ConfirmMoveRename"] = 0;
    gNumbers["DetailsMode"] = 3;
    gStrings["ResourcesFolderName"] = "assets";
    record.reset(reinterpret_cast<TSiteSettings*>(Ask(5)));
    EXPECT_EQ(record->checks[1], 0);
    EXPECT_EQ(record->text, "assets");
    EXPECT_EQ(record->value, 3);

    CString defaults[7];
    // Seeded so the test can see that command 22 leaves slot 5 alone when there is no background
    // image.
    defaults[5] = "untouched";
    gPreferences.fileSuffix = 1;
    Ask(22, reinterpret_cast<intptr_t>(defaults));
    // Each of the five colour texts has length 7.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(defaults[i].GetLength(), 7) << i;
    char expected[8];
    // Slot 1 comes from preference colour 7.
    gDefaultPageColors[7].FormatLowerHex(expected);
    EXPECT_EQ(defaults[1], expected);
    EXPECT_EQ(defaults[5], "untouched");
    EXPECT_EQ(defaults[6], ".html");
}

TEST_F(TessaryComponentTest, TheImageFolderIsTheSitesResourcesFolderMadeWhenMissing) {
    ScratchFolder scratch;
    // Three levels that do not exist yet, so the first request must also create the parents.
    const std::string resources = scratch.Path("site/images/new");
    // A site window that answers a site is open, with its resources folder.
    class TSiteWindow : public CVorrelsComponent {
    public:
        explicit TSiteWindow(std::string folder) : CVorrelsComponent("Vandrel"), folder(std::move(folder)) {}
        // Answers only command 3: it fills a2 with the folder and returns 1 to say a site is open.
        intptr_t Dispatch(const char*, int command, intptr_t, intptr_t a2, intptr_t) override {
            if (command != 3)
                return 0;
            *reinterpret_cast<CString*>(a2) = folder.c_str();
            return 1;
        }
        std::string folder;
    } site(resources);
    CString folder;
    // The first call creates the folder and answers 1.
    EXPECT_EQ(Ask(11, Text(folder)), 1);
    EXPECT_EQ(folder, resources.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(resources));
    // The second call finds the folder present and answers 0.
    EXPECT_EQ(Ask(11, Text(folder)), 0);
}

// An open page view that records how it is asked to re-resolve its links.
class TPageViewStandIn : public TOpenPageView {
public:
    int HasBackgroundWithin(const TURLHandle&) override { return 0; }
    int IsBrowseMode() override { return 0; }
    void ReturnToEditMode() override {}
    // Records the mode of each request; returning 1 reports success.
    int ReplaceURL(const TURLHandle& url, int mode, int undoable) override {
        modes.push_back(mode);
        return 1;
    }
    void ResetBackgroundImage() override {}
    std::vector<int> modes;
};
// A global, so the lambda without captures at the notice services can return its address.
TPageViewStandIn gPageView;

TEST_F(TessaryComponentTest, SiteNoticesRenameTheURLsOfOpenPages) {
    TSiteNoticeServices pages;
    pages.GetOpenPageViews = [] { return std::vector<TOpenPageView*>{&gPageView}; };
    SetSiteNoticeServices(pages);
    // A handle on the old URL, whose text the notice must change in place.
    TURLHandle page("file:///srv/office/old.html", nullptr);
    TSiteChangeNotice notice{'fsRF', "file:///srv/office/old.html", "", "new.html"};
    // Command 6 consumes the notice and answers 1.
    EXPECT_EQ(Ask(6, reinterpret_cast<intptr_t>(&notice)), 1);
    EXPECT_STREQ(page.GetURL()->GetEscapedString(1), "file:///srv/office/new.html");
    // A changed case sensitivity re-resolves every open page's links.
    EXPECT_EQ(Ask(27), 0);
    // Command 27 makes each open page view re-resolve with mode 2.
    EXPECT_EQ(gPageView.modes, std::vector<int>{2});
    // Removes the page services so later tests do not reach gPageView.
    SetSiteNoticeServices(TSiteNoticeServices());
}

}  // namespace
