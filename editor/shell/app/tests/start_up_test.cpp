// The program's start as a user meets it: a start that cannot go on says why and ends with a
// failure status.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/shell/app/tests/program_under_test.h"

namespace {

struct TFailedStart {
    const char* name;
    std::string environment;  // env's unsets (-u NAME) first, then what it sets
    std::string message;      // what standard error must say
};

class StartUp : public testing::TestWithParam<TFailedStart> {};

TEST_P(StartUp, AFailedPlatformStartIsReportedAndEndsWithAFailureStatus) {
    ScratchFolder home;
    int status = 0;
    std::string out = Capture("env -u WAYLAND_DISPLAY " + GetParam().environment + " " + OwnEnvironment(home) +
                                  Quote(Program()) + " 2>&1",
                              &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(status, -1) << "ended by a signal: " << out;
    EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
    // Nothing was started, so nothing was written.
    EXPECT_FALSE(std::filesystem::exists(home.Path("config/tessary")));
}

INSTANTIATE_TEST_SUITE_P(
    Platform, StartUp,
    testing::Values(TFailedStart{"NoDisplay", "-u DISPLAY -u QT_QPA_PLATFORM", "no display to show its windows on"},
                    TFailedStart{"UnreachableDisplay", "-u QT_QPA_PLATFORM DISPLAY=:59999",
                                 "could not start its display"},
                    TFailedStart{"WaylandWithoutServer", "QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY is not set"}),
    [](const testing::TestParamInfo<TFailedStart>& info) { return std::string(info.param.name); });

TEST(StartUpResources, AProgramWithoutItsResourceLibrarySaysSoAndFails) {
    ScratchFolder folder;
    std::filesystem::copy_file(Program(), folder.Path("tessary"));
    std::filesystem::permissions(folder.Path("tessary"), std::filesystem::perms::owner_all);
    int status = 0;
    std::string out = Capture("env " + OwnEnvironment(folder) + "QT_QPA_PLATFORM=offscreen " +
                                  Quote(folder.Path("tessary")) + " 2>&1",
                              &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(status, -1) << out;
    EXPECT_NE(out.find("ZQLocal.so not found. Exiting Tessary"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(StartUpRun, ARunEndedByTheSessionClosesAsTheUserWouldAndWritesThePreferences) {
    ScratchFolder home;
    int status = 0;
    // The program runs off screen until the end signal a session sends; its status comes last.
    std::string out = Capture(RunOffScreenAndEnd(home, Program()), &status);
    EXPECT_NE(out.find("status=0"), std::string::npos) << out;
    std::ifstream settings(home.Path("config/tessary/HKEY_CURRENT_USER.ini"));
    ASSERT_TRUE(settings.good()) << out;
    std::stringstream text;
    text << settings.rdbuf();
    // The palettes stored where they were and whether they showed.
    EXPECT_NE(text.str().find("eAttributesInspector Visible = dword:00000001"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("eMainFramePlacement"), std::string::npos) << text.str();
}

}  // namespace

namespace {

TEST(StartUpRun, ASecondStartHandsItsPageToTheRunningCopyAndEnds) {
    ScratchFolder home;
    std::ofstream(home.Path("page.html")) << "<p>A page</p>\n";
    std::string environment = "env " + OwnEnvironment(home) + "QT_QPA_PLATFORM=offscreen ";
    std::string socket = ListeningSocket(home);
    // The first copy runs until the end; the second starts once the first listens, and its
    // status shows whether it ended at once, handing over; the first copy must still run then.
    std::string out = Capture(environment + Quote(Program()) + " > " + Quote(home.Path("first.log")) +
                              " 2>&1 & first=$!; for i in $(seq 1 200); do [ -S " + Quote(socket) +
                              " ] && break; sleep 0.1; done; " + environment + Quote(Program()) + " " +
                              Quote(home.Path("page.html")) + " 2>&1; echo \"second=$?\"; kill -0 $first && echo "
                              "first-running; kill -TERM $first; wait $first; echo \"first=$?\"");
    EXPECT_NE(out.find("second=0"), std::string::npos) << out;
    EXPECT_NE(out.find("first-running"), std::string::npos) << out;
    EXPECT_NE(out.find("first=0"), std::string::npos) << out;
    // Only the first copy wrote the preferences: the second ended before it loaded them.
    EXPECT_TRUE(std::filesystem::exists(home.Path("config/tessary/HKEY_CURRENT_USER.ini")));
}

}  // namespace
