#pragma once
// The program Tessary as the shell's tests start it: its path beside the test program, and a
// start of its own whose home, settings and runtime folder (where running copies find each
// other) lie in a scratch folder, so that no other run of the program is seen or touched.

#include <filesystem>
#include <string>

#include "platform/win32/resources.h"
#include "testing/command_output.h"
#include "testing/scratch_folder.h"

inline std::string Program() { return std::string(AfxGetProgramFolder()) + "/tessary"; }

// The runtime folder of the start, made closed to others as the program asks.
inline std::string OwnRuntimeFolder(const ScratchFolder& home) {
    std::filesystem::create_directories(home.Path("run"));
    std::filesystem::permissions(home.Path("run"), std::filesystem::perms::owner_all);
    return home.Path("run");
}

// The variables of such a start, as env's arguments ending in a blank.
inline std::string OwnEnvironment(const ScratchFolder& home) {
    return "HOME=" + Quote(home.Path()) + " XDG_CONFIG_HOME=" + Quote(home.Path("config")) +
           " XDG_RUNTIME_DIR=" + Quote(OwnRuntimeFolder(home)) + " ";
}

// The socket a running copy listens on once its main window stands.
inline std::string ListeningSocket(const ScratchFolder& home) { return home.Path("run/tessary/Tessary MainFrame"); }

// A shell command that starts the program off screen, waits until it listens (its start-up is
// over), ends it as a session does, and prints "status=N" with its exit status.
inline std::string RunOffScreenAndEnd(const ScratchFolder& home, const std::string& program) {
    return "env " + OwnEnvironment(home) + "QT_QPA_PLATFORM=offscreen " + Quote(program) +
           " 2>&1 & pid=$!; for i in $(seq 1 600); do [ -S " + Quote(ListeningSocket(home)) +
           " ] && break; sleep 0.1; done; sleep 0.5; kill -TERM $pid; wait $pid; echo \"status=$?\"";
}
