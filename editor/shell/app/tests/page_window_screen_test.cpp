// A page in its window on a real X display: the test starts its own Xvfb server and the program
// on a copy of a documentation page, types a sentence with xdotool, selects a word with the
// keyboard, makes it bold from the Format menu, saves with Ctrl+S, and checks the saved file.
// The screenshot of the window is kept in the build folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/shell/app/tests/program_under_test.h"
#include "editor/shell/app/tests/x_display.h"
#include "testing/child_process.h"

namespace {

std::string ReadPage(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs xdotool on the display; its exit status.
int XDoTool(const std::string& display, const std::string& arguments) {
    int status = 0;
    Capture("DISPLAY=" + display + " xdotool " + arguments + " 2>&1", &status);
    return status;
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

TEST(PageWindowScreen, ASentenceTypedIntoAPageAndAWordMadeBoldFromTheMenuAreSaved) {
    const std::string source = "/usr/share/doc/ncurses-doc/html/announce.html";
    ASSERT_TRUE(std::filesystem::exists(source)) << "the page of Debian ncurses-doc must be installed";
    int number = FreeDisplay();
    ASSERT_GT(number, 0);
    const std::string display = ":" + std::to_string(number);
    TChild server({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
    ASSERT_TRUE(server.Started()) << "Xvfb (Debian xvfb) must be installed";
    for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
        Pause(100);
    ScratchFolder home;
    const std::string page = home.Path("announce.html");
    std::filesystem::copy_file(source, page);
    std::map<std::string, std::string> environment = {
        {"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path("config")}, {"XDG_RUNTIME_DIR", OwnRuntimeFolder(home)},
        {"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}};
    TChild editor({Program(), page}, environment);
    ASSERT_TRUE(editor.Started());
    for (int i = 0; i < 200 && TopLevelWindows(display).count("Tessary") == 0; ++i)
        Pause(100);
    ASSERT_EQ(TopLevelWindows(display).count("Tessary"), 1u);
    Pause(1500);
    ASSERT_EQ(XDoTool(display, "search --name '^Tessary$' windowfocus --sync"), 0) << "xdotool must be installed";

    // Pages open in browse mode as the preferences first say: View, Browse Mode makes it editable.
    XDoTool(display, "key --delay 200 alt+v");
    XDoTool(display, "key --delay 200 b");
    Pause(300);
    // The caret starts before the page's heading; two lines down is the first paragraph.
    XDoTool(display, "key --delay 60 Down Down");
    const std::string sentence = "Typed by the test. ";
    ASSERT_EQ(XDoTool(display, "type --delay 40 '" + sentence + "'"), 0);
    XDoTool(display, "key --delay 40 --repeat " + std::to_string(sentence.size()) + " Left");
    XDoTool(display, "key --delay 40 --repeat 5 shift+Right");
    // Format, Bold.
    XDoTool(display, "key --delay 200 alt+o");
    XDoTool(display, "key --delay 200 b");
    Pause(300);
    XDoTool(display, "key --delay 100 ctrl+s");
    Pause(800);

    std::filesystem::path kept = std::filesystem::path(AfxGetProgramFolder()).parent_path() / "screenshots";
    std::filesystem::create_directories(kept);
    const std::string shot = (kept / "page_window.png").string();
    int status = 0;
    const std::string grabbed = Capture("import -display " + display + " -window root " + Quote(shot) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << grabbed;
    // The window shows the page: its face is not the empty screen's black.
    const TGeometry main = TopLevelWindows(display)["Tessary"];
    EXPECT_NE(PixelAt(shot, main.x + 60, main.y + 120), "#000000");

    const std::string saved = ReadPage(page);
    const size_t typed = saved.find("by the test. ");
    ASSERT_NE(typed, std::string::npos) << "the sentence was not saved";
    EXPECT_NE(saved.find("<B>Typed</B> by the test. "), std::string::npos) << saved.substr(typed > 80 ? typed - 80 : 0, 200);
    // What the page held before stays.
    EXPECT_NE(saved.find("ncurses"), std::string::npos);
    EXPECT_EQ(editor.Terminate(), 0);
}
