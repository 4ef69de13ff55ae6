/*
 * Tests the browser functions inside a scratch folder. SetUp points PATH at the folder's bin
 * folder and each XDG variable at an empty folder, unsets BROWSER, and catches alert texts, so
 * only the programs a test places are found. RecordingProgram results are checked through Path and
 * Arguments, and TearDown puts every saved variable back.
 */
#include "editor/foundation/platform_services/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/foundation/platform_services/std_filename.h"
#include "editor/foundation/platform_services/tests/recording_program.h"
#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/tests/url_fixture.h"
#include "platform/win32/resources.h"

namespace {

std::vector<std::string> gAlerts;

// Every environment value a browser search reads, pointed into a scratch desktop with no
// applications, and put back afterwards.
class Browser : public URLTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxLoadResourceModule());
        // Alerts are caught as texts rather than shown, so a test can compare them with the string
        // resources.
        SetAlertPresenter([](const char* text, int, int, int) { gAlerts.push_back(text); });
        for (const char* name : kNames) {
            const char* value = getenv(name);
            // An unset variable is saved as a one-byte marker, so TearDown unsets it instead of
            // setting it to an empty value.
            saved.emplace_back(value ? value : "\x01");
        }
        std::filesystem::create_directories(folder.Path("bin"));
        setenv("PATH", folder.Path("bin").c_str(), 1);
        unsetenv("BROWSER");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            setenv(name, folder.Path(name).c_str(), 1);
    }
    void TearDown() override {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved[i] == "\x01")
                unsetenv(kNames[i]);
            else
                setenv(kNames[i], saved[i].c_str(), 1);
        }
        SetAlertPresenter(nullptr);
        gAlerts.clear();
        URLTest::TearDown();
    }

    // saved holds one value per name in this order, and TearDown pairs the two by index.
    static constexpr const char* kNames[] = {
        "PATH", "BROWSER", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    std::vector<std::string> saved;
    ScratchFolder folder;
};

}  // namespace

TEST_F(Browser, TheBrowserVariableComesFirst) {
    RecordingProgram browser(folder, "bin/web");
    // Only the first entry, "web", counts, and it is found in the scratch bin folder.
    setenv("BROWSER", "web:other", 1);
    CString found;
    ASSERT_EQ(FindDefaultBrowser(found), 1);
    EXPECT_EQ(std::string(found), browser.Path());
}

TEST_F(Browser, TheDesktopsHTMLApplicationIsFoundWithoutCuttingAtAPeriod) {
    // The program lies outside PATH in a folder whose name has a period, and the Exec line quotes
    // it and follows it with arguments that contain periods; the whole quoted path must come back.
    std::filesystem::create_directories(folder.Path("my.apps"));
    RecordingProgram browser(folder, "my.apps/run");
    std::filesystem::create_directories(folder.Path("XDG_DATA_HOME/applications"));
    std::filesystem::create_directories(folder.Path("XDG_CONFIG_HOME"));
    ScratchFolder::Put(folder.Path("XDG_CONFIG_HOME/mimeapps.list"),
                       "[Default Applications]\ntext/html=web.desktop\n");
    ScratchFolder::Put(folder.Path("XDG_DATA_HOME/applications/web.desktop"),
                       "[Desktop Entry]\nExec=\"" + browser.Path() + "\" --profile a.b.c %u\n");
    CString found;
    ASSERT_EQ(FindDefaultBrowser(found), 1);
    EXPECT_EQ(std::string(found), browser.Path());
}

TEST_F(Browser, WithoutADefaultTheDesktopOpenerIsTheBrowserElseNone) {
    CString found;
    // With no BROWSER, no HTML application and no xdg-open on PATH, nothing is found, and the open
    // shows alert 111.
    EXPECT_EQ(FindDefaultBrowser(found), 0);
    OpenInDefaultBrowser("http://example.com/");
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], AfxFindString(111));

    // Once an xdg-open is on PATH, it is taken as the last fallback.
    RecordingProgram opener(folder, "bin/xdg-open");
    ASSERT_EQ(FindDefaultBrowser(found), 1);
    EXPECT_EQ(std::string(found), opener.Path());
}

TEST_F(Browser, TheURLReachesTheBrowserAsOneEscapedArgument) {
    RecordingProgram browser(folder, "bin/web");
    setenv("BROWSER", "web", 1);
    // The space becomes %20, while the semicolon and "$(x)" arrive as written within a single
    // argument.
    OpenInDefaultBrowser("http://example.com/a b.html?q=1;$(x)");
    EXPECT_EQ(browser.Arguments(), "http://example.com/a%20b.html?q=1;$(x)\n");
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(Browser, ABrowserSetByItsNameIsFoundOnThePath) {
    RecordingProgram browser(folder, "bin/web.bin");
    TURLHandle page("http://example.com/", nullptr);
    // A bare name that contains a period is looked up on PATH.
    OpenURLInBrowser(page.GetURL(), "web.bin");
    EXPECT_EQ(browser.Arguments(), "http://example.com/\n");
    EXPECT_TRUE(gAlerts.empty());
}

TEST_F(Browser, APreviewGivesTheBrowserTheFile) {
    // This program lies outside PATH and is named by its full path; the preview passes the file's
    // path unescaped, with its space.
    RecordingProgram browser(folder, "web");
    TURLHandle page((folder.Path("p q.html")).c_str(), nullptr);
    PreviewInBrowser(page.GetURL(), browser.Path().c_str());
    EXPECT_EQ(browser.Arguments(), folder.Path("p q.html") + "\n");
}

TEST_F(Browser, ABrowserThatDoesNotStartIsNamedInTheAlert) {
    std::string missing = folder.Path("no-browser.exe");
    // The alert text is string 296, then a space, then the browser exactly as given.
    LaunchBrowser(missing.c_str(), "http://example.com/");
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], std::string(AfxFindString(296)) + " " + missing);
}

TEST_F(Browser, InstalledProgramsAreAddedToTheSwitchToListOnce) {
    RecordingProgram editor(folder, "bin/editor");
    TPreferences preferences;
    EXPECT_EQ(AddAppPathProgram("editor", "Editor", preferences), 1);
    // The same path a second time is not added and keeps the first menu name; a program that is
    // not on PATH answers 0.
    EXPECT_EQ(AddAppPathProgram("editor", "Editor again", preferences), 1);
    EXPECT_EQ(AddAppPathProgram("missing", "Missing", preferences), 0);
    ASSERT_EQ(preferences.switchToApps.size(), 1u);
    EXPECT_EQ(std::string(preferences.switchToApps[0].path), editor.Path());
    EXPECT_EQ(std::string(preferences.switchToApps[0].name), "Editor");
}

TEST_F(Browser, FileURLsOfPaths) {
    std::string path = folder.Path("a b.htm");
    ScratchFolder::Put(path, "x");
    std::string canonical = std::filesystem::canonical(path).string();
    char* plain = CreateStdFilename(TFileSpec(path.c_str()), 0);
    char* escaped = CreateStdFilename(TFileSpec(path.c_str()), 1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(std::string(plain), "file://" + canonical);
    std::string escapedPath = canonical.substr(0, canonical.size() - 7) + "a%20b.htm";
    EXPECT_EQ(std::string(escaped), "file://" + escapedPath);
    delete[] plain;
    delete[] escaped;

    std::string name(kMaxStdFilename - 8 - 1, 'x');
    char* fits = CreateStdFilename(TFileSpec(("/" + name).c_str()), 0);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(strlen(fits), size_t(kMaxStdFilename) - 1);
    delete[] fits;
    EXPECT_EQ(CreateStdFilename(TFileSpec(("/" + name + "yy").c_str()), 0), nullptr);
}
