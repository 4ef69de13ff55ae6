/*
 * Tests GetDefaultOpenCommand, which looks up the open command for a MIME type in mimeapps.list
 * and desktop entries under the XDG folders, and GetCommandProgram, which takes the program from a
 * command line. ScratchDesktop points the four XDG variables at a scratch tree for the length of
 * one test and unsets them at its end.
 */
#include "platform/win32/shell_association.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"

namespace {

// The XDG folders of a desktop made in a scratch folder, for the length of one test.
class ScratchDesktop {
public:
    ScratchDesktop() {
        for (const char* name :
             {"config", "config-dirs", "data", "data-dirs/applications", "data/applications"})
            std::filesystem::create_directories(folder.Path(name));
        setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", folder.Path("config-dirs").c_str(), 1);
        setenv("XDG_DATA_HOME", folder.Path("data").c_str(), 1);
        setenv("XDG_DATA_DIRS", folder.Path("data-dirs").c_str(), 1);
    }
    ~ScratchDesktop() {
        // Any values the variables had before the test are unset, not restored.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            unsetenv(name);
    }

    ScratchFolder folder;
};

}  // namespace

TEST(ShellAssociation, TheFirstInstalledDefaultApplicationGivesTheCommand) {
    ScratchDesktop desktop;
    CString command;
    EXPECT_FALSE(GetDefaultOpenCommand("text/html", command));
    // Only the "Default Applications" section counts, and spaces around "=" and a trailing ";" are
    // accepted. gone.desktop is not installed, so the next entry, web.desktop, supplies the
    // command. It comes from the main Desktop Entry group, not the action group, and
    // other.desktop, though installed, is only an added association.
    ScratchFolder::Put(
        desktop.folder.Path("config/mimeapps.list"),
        "[Added Associations]\ntext/html=other.desktop\n"
        "[Default Applications]\ntext/plain=editor.desktop\ntext/html = gone.desktop;web.desktop;\n");
    ScratchFolder::Put(
        desktop.folder.Path("data-dirs/applications/web.desktop"),
        "[Desktop Entry]\nName=Web\nExec=/opt/web/bin/web --new-window %u\n[Desktop Action x]\nExec=no\n");
    ScratchFolder::Put(desktop.folder.Path("data/applications/other.desktop"),
                       "[Desktop Entry]\nExec=other %u\n");
    ASSERT_TRUE(GetDefaultOpenCommand("text/html", command));
    EXPECT_EQ(std::string(command), "/opt/web/bin/web --new-window %u");
    EXPECT_FALSE(GetDefaultOpenCommand("image/png", command));
}

TEST(ShellAssociation, TheProgramIsTheFirstWordOfTheCommand) {
    struct Case {
        const char* line;
        const char* program;
    } cases[] = {
        {"/opt/browser/BROWSER.EXE -h \"%1\"", "/opt/browser/BROWSER.EXE"},
        {"\"/opt/my browser/run\" %u", "/opt/my browser/run"},
        {"/usr/bin/web --profile a.b.cde %u", "/usr/bin/web"},
        {"  firefox %u", "firefox"},
        {"\"/opt/a \\\"b\\\"/c\" x", "/opt/a \"b\"/c"},
    };
    for (const Case& c : cases) {
        CString program;
        ASSERT_TRUE(GetCommandProgram(c.line, program)) << c.line;
        EXPECT_EQ(std::string(program), c.program) << c.line;
    }
    CString program("kept");
    // A blank line and an empty quoted program both fail and leave the output text as it was.
    EXPECT_FALSE(GetCommandProgram("   ", program));
    EXPECT_FALSE(GetCommandProgram("\"\" x", program));
    EXPECT_EQ(std::string(program), "kept");
}
