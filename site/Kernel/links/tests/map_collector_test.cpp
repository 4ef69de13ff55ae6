// The URL collector of server-side image-map files on NCSA and CERN maps written from the
// formats' descriptions: the links collected, and the files rewritten after a rename and a
// deletion in their own form, with their own line ends and every other byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "editor/foundation/services/alert.h"
#include "site/Kernel/links/map_url_collector.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/url_table.h"
#include "testing/scratch_folder.h"

namespace {

// Each alert's text is kept, so a test can check which message came and how many.
std::vector<std::string> gAlerts;
// As the presenter it records the text and answers OK at once.
int KeepAlert(const char* text, int, int, int) {
    gAlerts.push_back(text);
    return TAlert::kOK;
}

// The NCSA form: keyword, link, then the points; '#' starts a comment line.
const std::string kNCSA = "# navigation map\n"
                          "default ../pages/home.html\n"
                          "rect ../pages/a.html 0,0 49,49\n"
                          "\n"
                          "circle    ../pages/b.html 100,100 100,120\n"
                          "poly ../pages/a.html 0,60 40,60 20,90\n"
                          "rect _URL_NOT_SUPPLIED_ 60,0 99,49\n";

// The CERN form: keyword, the points in parentheses, then the link.
const std::string kCERN = "rectangle (0,0) (49,49) ../pages/a.html\r\n"
                          "circle (100,100) 20 ../pages/b.html\r\n"
                          "# a comment\r\n"
                          "polygon (0,60) (40,60) (20,90) ../pages/a.html\r\n"
                          "default ../pages/home.html\r\n";

// The maps and pages folders are made, with each page holding its own name; map files sit in maps,
// so their "../pages/x" links resolve to the root-relative "pages/x".
class MapCollectorTest : public testing::Test {
protected:
    MapCollectorTest() {
        gAlerts.clear();
        SetAlertPresenter(KeepAlert);
        std::filesystem::create_directories(fScratch.Path("maps"));
        std::filesystem::create_directories(fScratch.Path("pages"));
        for (const char* page : {"home.html", "a.html", "b.html"})
            ScratchFolder::Put(fScratch.Path(std::string("pages/") + page), page);
        fRoot = TSiteURL::CreateURL(("file://" + fScratch.Path() + "/").c_str(), nullptr);
    }
    ~MapCollectorTest() override {
        SetAlertPresenter(nullptr);
        TURL::ResetURLTable();
    }

    TSiteURL* Map(const std::string& name, const std::string& bytes) {
        ScratchFolder::Put(fScratch.Path(name), bytes);
        return URL(name);
    }
    TSiteURL* URL(const std::string& name) { return TSiteURL::CreateURL(name.c_str(), fRoot); }
    std::string Bytes(const std::string& name) { return ScratchFolder::Contents(fScratch.Path(name)); }
    // Returns the map's links as root-relative strings in a set, so order and the repeated a.html
    // do not count.
    std::set<std::string> Collect(TSiteURL* map) {
        fCollector.Reset(1);
        fCollector.SetFile(map);
        fCollector.CollectURLs(nullptr);
        std::set<std::string> links;
        for (unsigned long i = 0; i < map->GetNumberOfLinks(); i++)
            links.insert(map->GetLink(i)->GetRelativeTo(fRoot));
        return links;
    }

    ScratchFolder fScratch;
    TSiteURL* fRoot;
    TMapURLCollector fCollector;
};

// Both forms give the same three pages: the default counts, _URL_NOT_SUPPLIED_ gives no link,
// comments and blank lines give none, and no alert is raised.
TEST_F(MapCollectorTest, EveryAreaAndTheDefaultAreLinksOfTheMap) {
    const std::set<std::string> links = {"pages/home.html", "pages/a.html", "pages/b.html"};
    EXPECT_EQ(Collect(Map("maps/ncsa.map", kNCSA)), links);
    EXPECT_EQ(Collect(Map("maps/cern.map", kCERN)), links);
    EXPECT_TRUE(gAlerts.empty());
}

// For each form, nav.map is written again and every "../pages/a.html" (15 bytes) becomes
// "../pages/deeper/c.html", the new path seen from maps; LF or CRLF ends and the spaces after
// "circle" stay.
TEST_F(MapCollectorTest, ARenameRewritesOnlyTheLinksInTheMapsOwnFormAndLineEnds) {
    for (const std::string* map : {&kNCSA, &kCERN}) {
        TSiteURL* file = Map("maps/nav.map", *map);
        fCollector.Reset(1);
        fCollector.SetFile(file);
        fCollector.SetReplacement(URL("pages/a.html"), URL("pages/deeper/c.html"));
        fCollector.FixupURLs(0);
        std::string expected = *map;
        for (size_t at; (at = expected.find("../pages/a.html")) != std::string::npos;)
            expected.replace(at, 15, "../pages/deeper/c.html");
        EXPECT_EQ(Bytes("maps/nav.map"), expected);
    }
}

// Each line whose link is the target goes whole, the default line included; comments, blank lines
// and the _URL_NOT_SUPPLIED_ line stay.
TEST_F(MapCollectorTest, DeletingTakesTheAreasAndTheDefaultThatLeadToTheTarget) {
    struct Case {
        const std::string* map;
        const char* target;
        std::string expected;
    } cases[] = {
        {&kNCSA, "pages/a.html",
         "# navigation map\ndefault ../pages/home.html\n\ncircle    ../pages/b.html 100,100 100,120\n"
         "rect _URL_NOT_SUPPLIED_ 60,0 99,49\n"},
        {&kNCSA, "pages/home.html",
         "# navigation map\nrect ../pages/a.html 0,0 49,49\n\ncircle    ../pages/b.html 100,100 100,120\n"
         "poly ../pages/a.html 0,60 40,60 20,90\nrect _URL_NOT_SUPPLIED_ 60,0 99,49\n"},
        {&kCERN, "pages/a.html",
         "circle (100,100) 20 ../pages/b.html\r\n# a comment\r\ndefault ../pages/home.html\r\n"},
    };
    for (const Case& c : cases) {
        TSiteURL* file = Map("maps/nav.map", *c.map);
        fCollector.Reset(1);
        fCollector.SetFile(file);
        fCollector.SetTarget(URL(c.target));
        fCollector.DeleteURLs(0);
        EXPECT_EQ(Bytes("maps/nav.map"), c.expected) << c.target;
    }
}

// An editor with one local alias: the site's folder stands for a web server's.
class TAliasEditor : public TTestEditor {
public:
    explicit TAliasEditor(const std::string& local) : fLocal(local) {}
    // Answers command 0 with 1, writes the local folder and the web root through the pointers in
    // a2 and a3 for command 1, and hands every other command to TTestEditor.
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override {
        if (command == 0)
            return 1;
        if (command == 1) {
            *reinterpret_cast<CString*>(a2) = fLocal.c_str();
            *reinterpret_cast<CString*>(a3) = "http://www.example.com/";
            return 1;
        }
        return TTestEditor::Dispatch(sender, command, a1, a2, a3);
    }

private:
    std::string fLocal;
};

// A link under the web root yields both the root itself and the local file it stands for,
// pages/a.html.
TEST_F(MapCollectorTest, ALinkUnderALocalAliasLinksToTheAliasAndToItsLocalFile) {
    TComponentHost host;
    TAliasEditor editor("file://" + fScratch.Path() + "/");
    TSiteURL* file = Map("maps/web.map", "rect http://www.example.com/pages/a.html 0,0 9,9\n");
    EXPECT_EQ(Collect(file), (std::set<std::string>{"http://www.example.com/", "pages/a.html"}));
}

// "square" is a keyword of neither form, so the whole file is refused with no links and one alert
// naming it. After settings[2] is set to 0 a second collect adds no alert, and the replace run
// leaves the refused file unchanged.
TEST_F(MapCollectorTest, AFileThatIsNoMapAlertsOnlyWhenTheSettingAsks) {
    TComponentHost host;
    TTestEditor editor;
    const std::string bad = "rect ../pages/a.html 0,0 10,10\nsquare ../pages/b.html 1,1\n";
    TSiteURL* file = Map("maps/bad.map", bad);
    EXPECT_TRUE(Collect(file).empty());
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], "This server-side image map file could not be read : bad.map");
    editor.settings[2] = 0;
    EXPECT_TRUE(Collect(file).empty());
    EXPECT_EQ(gAlerts.size(), 1u);
    fCollector.Reset(1);
    fCollector.SetFile(file);
    fCollector.SetReplacement(URL("pages/a.html"), URL("pages/c.html"));
    fCollector.FixupURLs(0);
    EXPECT_EQ(Bytes("maps/bad.map"), bad);
}

}  // namespace
