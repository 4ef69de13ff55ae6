#pragma once
// What the tests on a real X display share beside the child processes and displays of the test
// kit: the top-level windows the server knows and the colour of a picture's pixel.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "editor/shell/app/tests/program_under_test.h"
#include "testing/child_process.h"

namespace xdisplay {

struct TGeometry {
    int width = 0, height = 0, x = 0, y = 0;
};

// The top-level windows the X server knows, by name, as xwininfo lists them.
inline std::map<std::string, TGeometry> TopLevelWindows(const std::string& display) {
    std::map<std::string, TGeometry> windows;
    std::string tree = Capture("xwininfo -display " + display + " -root -tree 2>/dev/null");
    std::regex line("\"([^\"]*)\": [^\\n]*?  (\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+  \\+(-?\\d+)\\+(-?\\d+)");
    for (std::sregex_iterator it(tree.begin(), tree.end(), line), end; it != end; ++it)
        windows[(*it)[1]] = TGeometry{std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])};
    return windows;
}

// The colour of a pixel of a picture, as "#RRGGBB".
inline std::string PixelAt(const std::string& picture, int x, int y) {
    std::string out = Capture("convert " + Quote(picture) + " -crop 1x1+" + std::to_string(x) + "+" +
                              std::to_string(y) + " +repage txt:- 2>/dev/null");
    std::smatch colour;
    return std::regex_search(out, colour, std::regex("#[0-9A-Fa-f]{6}")) ? colour.str() : std::string();
}

}  // namespace xdisplay

using xdisplay::PixelAt;
using xdisplay::TGeometry;
using xdisplay::TopLevelWindows;
