#pragma once
// What the tests on a real X display share: child processes started with an argument vector,
// a display number no server holds, the top-level windows the server knows and the colour of a
// picture's pixel.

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

extern char** environ;

namespace xdisplay {

// A child process started with an argument vector and extra environment, ended by the test.
class TChild {
public:
    TChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (environment.count(name) == 0)
                env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            if (!value.empty())
                env.push_back(name + "=" + value);
        std::vector<char*> args, envs;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envs.push_back(const_cast<char*>(e.c_str()));
        envs.push_back(nullptr);
        if (posix_spawn(&fPid, argv[0].c_str(), nullptr, nullptr, args.data(), envs.data()) != 0)
            fPid = -1;
    }
    ~TChild() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
    }
    bool Started() const { return fPid > 0; }
    // Sends SIGTERM and waits for the end; the exit status, -1 for an end by a signal.
    int Terminate() {
        if (fPid <= 0)
            return -1;
        kill(fPid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && waitpid(fPid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(fPid, &status, WNOHANG) == 0 && kill(fPid, 0) == 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, &status, 0);
            fPid = -1;
            return -1;
        }
        fPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t fPid = -1;
};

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

// A display number no server holds.
inline int FreeDisplay() {
    for (int n = 140 + int(getpid() % 200); n < 1000; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}


}  // namespace xdisplay

using xdisplay::FreeDisplay;
using xdisplay::PixelAt;
using xdisplay::TChild;
using xdisplay::TGeometry;
using xdisplay::TopLevelWindows;
