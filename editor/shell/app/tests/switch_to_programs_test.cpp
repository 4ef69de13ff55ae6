/*
 * Checks how a switch-to program is started from the global preferences. A small shell script
 * stands in for the program and records the arguments it got. The first test passes a page name
 * full of shell syntax and also starts the program with no page. The second test asks for indexes
 * with no usable program behind them. Each test clears the switch-to list first and last, because
 * gPreferences is shared by every test.
 */
#include "editor/shell/app/switch_to_programs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "editor/foundation/services/preferences.h"
#include "testing/scratch_folder.h"

namespace {

// A program that writes each of its arguments on a line of its own into <program>.out.
std::string MakeRecorder(const ScratchFolder& folder)
{
    const std::string program = folder.Path("recorder");
    // The script writes to a .part file and renames it to .out, so the .out file only appears once
    // it is complete.
    ScratchFolder::Put(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                "mv \"$0.part\" \"$0.out\"\n");
    chmod(program.c_str(), 0755);
    return program;
}

// What the started program recorded, once it has run (an outside process: waited for, briefly).
std::string Recorded(const std::string& program)
{
    const std::string out = program + ".out";
    // This waits up to 3000 tries of 10 ms each, about 30 s, for the .out file to appear.
    for (int tries = 0; tries < 3000 && !std::filesystem::exists(out); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ScratchFolder::Contents(out);
}

}  // namespace

TEST(SwitchToPrograms, AProgramGetsThePageAsOneArgumentWhateverItHolds)
{
    ScratchFolder folder;
    const std::string program = MakeRecorder(folder);
    gPreferences.ClearSwitchToApps();
    gPreferences.AddSwitchToApp(program.c_str(), "Recorder");
    const std::string witness = folder.Path("started-by-a-shell");
    // If a shell split or ran this name, the witness file would be made by either touch.
    const std::string page = folder.Path("a page; touch " + witness + " $(touch " + witness + ") `id` 'q\".htm");
    ASSERT_TRUE(StartSwitchToProgram(0, page.c_str()));
    EXPECT_EQ(Recorded(program), page + "\n");
    EXPECT_FALSE(std::filesystem::exists(witness));
    // The old .out file is removed so that Recorded waits for the output of the next start.
    std::filesystem::remove(program + ".out");
    ASSERT_TRUE(StartSwitchToProgram(0, nullptr));
    // With no page, the script's loop prints nothing, so the .out file is empty.
    EXPECT_EQ(Recorded(program), "");
    gPreferences.ClearSwitchToApps();
}

TEST(SwitchToPrograms, AnIndexWithoutAProgramStartsNothing)
{
    gPreferences.ClearSwitchToApps();
    EXPECT_FALSE(StartSwitchToProgram(0, "/srv/page.htm"));
    EXPECT_FALSE(StartSwitchToProgram(-1, "/srv/page.htm"));
    // The entry exists, but its program cannot be started, so the call answers false.
    gPreferences.AddSwitchToApp("/nonexistent/program", "Gone");
    EXPECT_FALSE(StartSwitchToProgram(0, "/srv/page.htm"));
    gPreferences.ClearSwitchToApps();
}
