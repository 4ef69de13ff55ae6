// The program installs as a desktop program: the install puts the program, the libraries it
// finds beside itself, a link in bin, the desktop entry and the icon where the freedesktop
// conventions say, and desktop-file-validate accepts the entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/shell/app/tests/program_under_test.h"

namespace {

std::string BuildFolder() { return std::filesystem::path(AfxGetProgramFolder()).parent_path().string(); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopInstall : public testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        std::string out = Capture("cmake --install " + Quote(BuildFolder()) + " --prefix " + Quote(prefix.Path()) +
                                      " --component tessary 2>&1",
                                  &status);
        ASSERT_EQ(status, 0) << out;
    }
    ScratchFolder prefix;
};

TEST_F(DesktopInstall, PutsEveryFileWhereTheDesktopLooks) {
    for (const char* file : {"lib/tessary/tessary", "lib/tessary/ZQLocal.so", "lib/tessary/libbrevane.so",
                             "share/applications/tessary.desktop", "share/icons/hicolor/scalable/apps/tessary.svg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix.Path(file))) << file;
    std::filesystem::path link = prefix.Path("bin/tessary");
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::canonical(link), std::filesystem::canonical(prefix.Path("lib/tessary/tessary")));
}

TEST_F(DesktopInstall, TheDesktopEntryIsValidAndOpensHTMLPages) {
    std::string entry = prefix.Path("share/applications/tessary.desktop");
    int status = 0;
    std::string out = Capture("desktop-file-validate " + Quote(entry) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    std::string text = ReadFile(entry);
    EXPECT_NE(text.find("\nMimeType=text/html;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=tessary %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=tessary\n"), std::string::npos) << text;
    // The icon the entry names is a picture: an SVG document.
    EXPECT_NE(ReadFile(prefix.Path("share/icons/hicolor/scalable/apps/tessary.svg")).find("<svg"), std::string::npos);
}

TEST_F(DesktopInstall, TheInstalledProgramFindsItsResourcesThroughTheLink) {
    // Off screen and without any file: it starts and is ended by the session's signal.
    ScratchFolder home;
    std::string out = Capture(RunOffScreenAndEnd(home, prefix.Path("bin/tessary")));
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    EXPECT_NE(out.find("status=0"), std::string::npos) << out;
}

}  // namespace
