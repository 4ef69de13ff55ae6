#pragma once
// Child processes of a test: a program started with an argument vector and extra environment
// (never through a shell), ended by the test; and an X display of the test's own.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

// A display number no server holds.
inline int FreeDisplay() {
    for (int n = 140 + int(getpid() % 200); n < 1000; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}

// An Xvfb server on a free display, up and listening, or not started ("" from Display()).
class TOwnDisplay {
public:
    TOwnDisplay() {
        int number = FreeDisplay();
        if (number < 0)
            return;
        std::string display = ":" + std::to_string(number);
        fServer = std::make_unique<TChild>(
            std::vector<std::string>{"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{});
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100 && fServer->Started() && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fServer->Started() && std::filesystem::exists(socket))
            fDisplay = display;
    }
    const std::string& Display() const { return fDisplay; }

private:
    std::unique_ptr<TChild> fServer;
    std::string fDisplay;
};
