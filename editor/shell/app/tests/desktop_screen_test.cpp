// The editor on a real X display: the test starts its own Xvfb server, starts the program with a
// fresh home whose preferences place the palettes, grabs the screen, and checks what the X
// server and the picture show: the menu bar's menus with their texts (read back by tesseract)
// and each palette where the preferences put it. The screenshot is kept in the build folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/shell/app/tests/program_under_test.h"
#include "editor/shell/app/tests/x_display.h"
#include "testing/child_process.h"


namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the value of each "name = " line of a settings file.
void EditSettings(const std::string& path, const std::map<std::string, std::string>& values) {
    std::string text = ReadFile(path);
    for (const auto& [name, value] : values) {
        std::regex line("(^|\\n)" + std::regex_replace(name, std::regex("[.]"), "\\.") + " = [^\\n]*");
        ASSERT_TRUE(std::regex_search(text, line)) << name;
        text = std::regex_replace(text, line, "$1" + name + " = " + value);
    }
    std::ofstream(path) << text;
}

std::string PointWord(int coordinate) {
    char word[16];
    std::snprintf(word, sizeof word, "dword:%08x", unsigned(int64_t(coordinate) + 2147483647));
    return word;
}

TEST(DesktopScreen, TheMainWindowShowsItsMenusAndThePalettesWhereThePreferencesPutThem) {
    int number = FreeDisplay();
    ASSERT_GT(number, 0);
    std::string display = ":" + std::to_string(number);
    TChild server({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
    ASSERT_TRUE(server.Started()) << "Xvfb (Debian xvfb) must be installed";
    for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)));

    ScratchFolder home;
    std::map<std::string, std::string> environment = {
        {"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path("config")}, {"XDG_RUNTIME_DIR", OwnRuntimeFolder(home)},
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}};
    std::string settings = home.Path("config/tessary/HKEY_CURRENT_USER.ini");
    // A first run writes every preference with its default.
    {
        TChild first({Program()}, environment);
        for (int i = 0; i < 200 && TopLevelWindows(display).count("Tessary") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(TopLevelWindows(display).count("Tessary"), 1u);
        ASSERT_EQ(first.Terminate(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(settings));
    // The palettes' places and visibility edited by hand, as a user may.
    // The colour panel is put off the right of the screen: it comes back with the small
    // caption's height and 4 pixels of it showing.
    struct TPlace {
        const char* title;
        const char* value;
        int x, y;          // as stored
        int shownX;        // where it shows
    };
    const TPlace places[] = {{"Attributes", "eAttributesInspector", 1010, 30, 1010},
                             {"Colors", "eColorPanel", 3000, 420, 1280 - 17 - 4},
                             {"Pasteboard", "ePasteboard", 960, 600, 960}};
    std::map<std::string, std::string> edits;
    for (const TPlace& place : places) {
        edits[std::string(place.value) + ".ux"] = PointWord(place.x);
        edits[std::string(place.value) + ".uy"] = PointWord(place.y);
        edits[std::string(place.value) + " Visible"] = "dword:00000001";
    }
    EditSettings(settings, edits);

    TChild editor({Program()}, environment);
    std::map<std::string, TGeometry> windows;
    for (int i = 0; i < 200; ++i) {
        windows = TopLevelWindows(display);
        if (windows.count("Tessary") && windows.count("Attributes") && windows.count("Colors") &&
            windows.count("Pasteboard"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::filesystem::path kept = std::filesystem::path(AfxGetProgramFolder()).parent_path() / "screenshots";
    std::filesystem::create_directories(kept);
    std::string shot = (kept / "main_window.png").string();
    int status = 0;
    ASSERT_EQ(windows.count("Tessary"), 1u);
    const TGeometry main = windows["Tessary"];
    const std::string barCrop = std::to_string(main.width) + "x22+" + std::to_string(main.x) + "+" + std::to_string(main.y);
    // A loaded machine may take seconds to paint: grab until every palette shows its face and
    // the menu bar holds more than its background.
    auto painted = [&] {
        for (const TPlace& place : places)
            if (PixelAt(shot, place.shownX + 5, place.y + 5) == "#000000")
                return false;
        return std::stoi("0" + Capture("convert " + Quote(shot) + " -crop " + barCrop + " -format %k info:")) > 2;
    };
    for (int i = 0; i < 60; ++i) {
        std::string grabbed = Capture("import -display " + display + " -window root " + Quote(shot) + " 2>&1", &status);
        ASSERT_EQ(status, 0) << grabbed;
        if (painted())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    for (const TPlace& place : places) {
        ASSERT_EQ(windows.count(place.title), 1u) << place.title;
        EXPECT_EQ(windows[place.title].x, place.shownX) << place.title;
        EXPECT_EQ(windows[place.title].y, place.y) << place.title;
        // The palette is drawn there: the screen's black gives way to the palette's face.
        EXPECT_EQ(PixelAt(shot, place.shownX - 1, place.y + 5), "#000000") << place.title;
        EXPECT_NE(PixelAt(shot, place.shownX + 5, place.y + 5), "#000000") << place.title;
    }

    // The menu bar, read back from the picture.
    std::string bar = home.Path("menubar.png");
    Capture("convert " + Quote(shot) + " -crop " + barCrop + " +repage -resize 400% " + Quote(bar));
    std::string read = Capture("tesseract " + Quote(bar) + " stdout --psm 7 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << "tesseract (Debian tesseract-ocr) must be installed";
    std::vector<std::string> menus = {"File", "Edit", "View", "Site", "Help"};
    size_t at = 0;
    for (const std::string& menu : menus) {
        size_t found = read.find(menu, at);
        EXPECT_NE(found, std::string::npos) << menu << " in \"" << read << "\"";
        if (found != std::string::npos)
            at = found + menu.size();
    }
    EXPECT_EQ(editor.Terminate(), 0);
}

}  // namespace
