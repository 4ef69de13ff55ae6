/*
 * Drives OpenLinkTarget through each kind of link and captures every outside effect: alerts land
 * in gAlerts, view navigation and image opening land in gShell as short text lines, and documents
 * go to a RecordingProgram set as the document opener. SetUp installs these hooks before each test
 * and TearDown puts the defaults back, because the alert presenter, link services, opener and
 * gPreferences are all process-wide. Each test then checks what was recorded, in order, and that
 * no program ran where none should.
 */
#include "editor/foundation/platform_services/link_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/foundation/platform_services/tests/recording_program.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "platform/win32/resources.h"

namespace {

std::vector<std::string> gAlerts;
std::vector<std::string> gShell;
// Two distinct addresses used only to tell the views apart; ViewName turns them into the words the
// expectations compare.
CContentView* const kActiveView = reinterpret_cast<CContentView*>(0x10);
CContentView* const kFrameView = reinterpret_cast<CContentView*>(0x20);

std::string ViewName(CContentView* view) {
    return view == kActiveView ? "active" : view == kFrameView ? "frame" : "?";
}

class LinkTarget : public URLTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxLoadResourceModule());
        // The lambda captures nothing, so it converts to the TAlertPresenter function pointer;
        // each alert text is appended in the order it is shown.
        SetAlertPresenter([](const char* text, int, int, int) { gAlerts.push_back(text); });
        TLinkOpenerServices services;
        services.GetActivePageView = [] { return kActiveView; };
        services.FindFrameByName = [](const char* name) {
            // Only a frame named "side" exists; any other name yields null, and the page test
            // expects such a target to fall back to the active view.
            return std::string(name) == "side" ? kFrameView : static_cast<CContentView*>(nullptr);
        };
        services.NavigateTo = [](CContentView* view, const TURLHandle& link) {
            gShell.push_back("navigate " + ViewName(view) + " " + link.GetAsString());
        };
        services.ShowAnchor = [](CContentView* view, const TURLHandle& link) {
            gShell.push_back("anchor " + ViewName(view));
        };
        services.OpenImageFileInEditor = [](const char* path) {
            gShell.push_back(std::string("image ") + path);
        };
        SetLinkOpenerServices(services);
        // Documents go to the recording script rather than the desktop opener, so what would have
        // been opened is read back from its argument file.
        SetDocumentOpener(opener.Path().c_str());
    }
    void TearDown() override {
        SetLinkOpenerServices(TLinkOpenerServices());
        SetDocumentOpener("xdg-open");
        SetAlertPresenter(nullptr);
        // A test that sets a remote browser would otherwise leave it in the global record for the
        // next test.
        gPreferences.remoteBrowser.Empty();
        gAlerts.clear();
        gShell.clear();
        URLTest::TearDown();
    }

    std::string Put(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
        std::string path = folder.Path(name);
        ScratchFolder::Put(path, bytes);
        // The mode is applied after writing, so a test can make any file executable (0755)
        // whatever its contents.
        chmod(path.c_str(), mode);
        return path;
    }
    static std::string Alert(unsigned id) { return AfxFindString(id); }

    ScratchFolder folder;
    RecordingProgram opener{folder, "opener"};
};

}  // namespace

TEST_F(LinkTarget, AnEmptyLinkAndAMissingRemoteBrowserAreAlerts) {
    OpenLinkTarget(TURLHandle(), "", 0);
    OpenLinkTarget(TURLHandle("http://example.com/", nullptr), "", 0);
    // Order matters: the empty link's alert comes first, then the one for a remote link with no
    // browser set.
    EXPECT_EQ(gAlerts, (std::vector<std::string>{Alert(650), Alert(649)}));
}

TEST_F(LinkTarget, RemoteLinksGoToTheRemoteBrowser) {
    RecordingProgram browser(folder, "browser");
    gPreferences.remoteBrowser = browser.Path().c_str();
    OpenLinkTarget(TURLHandle("http://example.com/a b", nullptr), "", 0);
    // The space reaches the browser escaped and as a single argument; the script writes one
    // argument a line, so a split would show two lines.
    EXPECT_EQ(browser.Arguments(), "http://example.com/a%20b\n");
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(LinkTarget, AMissingFileIsAnAlert) {
    OpenLinkTarget(TURLHandle(folder.Path("gone.pdf").c_str(), nullptr), "", 0);
    EXPECT_EQ(gAlerts, std::vector<std::string>{Alert(641)});
    // A missing file must be reported before the opener is ever started; Ran waits briefly so that
    // a late start would still be seen.
    EXPECT_FALSE(opener.Ran());
}

TEST_F(LinkTarget, DocumentsOpenInTheDesktopsApplication) {
    std::string pdf = Put("manual.pdf", "%PDF-1.4\n");
    OpenLinkTarget(TURLHandle(pdf.c_str(), nullptr), "", 0);
    EXPECT_EQ(opener.Arguments(), pdf + "\n");
    EXPECT_TRUE(gAlerts.empty());
}

// The cases mix an executable mode on a document suffix with plain-mode files whose suffix or
// contents make them scripts, binaries or launchers.
TEST_F(LinkTarget, ALinkNeverRunsAProgram) {
    struct Case {
        const char* name;
        const char* bytes;
        mode_t mode;
    } cases[] = {
        {"run.pdf", "%PDF-1.4\n", 0755},
        {"setup.sh", "#!/bin/sh\ntouch hacked\n", 0755},
        {"tool",
         "\x7f"
         "ELF",
         0644},
        {"script.txt", "#!/bin/sh\ntouch hacked\n", 0644},
        {"page.cgi", "print", 0644},
        {"launcher.desktop", "[Desktop Entry]\nName=Caf\xc3\xa9\nType=Application\nExec=touch hacked\n", 0644},
        {"tool.jar", "PK\x03\x04\x14\x00\x08\x00", 0644},
    };
    for (const Case& c : cases)
        OpenLinkTarget(TURLHandle(Put(c.name, c.bytes, c.mode).c_str(), nullptr), "", 0);
    // Each case must give the same alert exactly once, so the list holds as many copies as there
    // are cases.
    EXPECT_EQ(gAlerts, std::vector<std::string>(std::size(cases), Alert(618)));
    EXPECT_FALSE(opener.Ran());
}

TEST_F(LinkTarget, AServerSideMapOpensTheImageBesideIt) {
    std::string map = Put("map.map", "rect x 0,0 1,1\n");
    Put("map.jpg", "\xff\xd8\xff");
    std::string gif = Put("map.gif", "GIF89a");
    OpenLinkTarget(TURLHandle(map.c_str(), nullptr), "", 0);
    // With a JPEG and a GIF both beside the map, only the GIF is opened, through the image editor
    // service and not the opener.
    EXPECT_EQ(gShell, std::vector<std::string>{"image " + gif});

    std::string lonely = Put("lonely.map", "rect x 0,0 1,1\n");
    // A map with no image beside it throws a long instead of alerting.
    EXPECT_THROW(OpenLinkTarget(TURLHandle(lonely.c_str(), nullptr), "", 0), long);
}

TEST_F(LinkTarget, PagesOpenInTheViewTheTargetNames) {
    std::string page = Put("my page.html", "<p>");
    TURLHandle link(page.c_str(), nullptr);
    OpenLinkTarget(link, "", 0);
    OpenLinkTarget(link, "side", 0);
    // Every target yields a navigate line followed by an anchor line for the same view.
    OpenLinkTarget(link, "nowhere", 0);
    std::string url = link.GetAsString();
    EXPECT_EQ(url, "file://" + page);
    EXPECT_EQ(gShell,
              (std::vector<std::string>{"navigate active " + url, "anchor active", "navigate frame " + url,
                                        "anchor frame", "navigate active " + url, "anchor active"}));
    EXPECT_TRUE(gAlerts.empty());
}
