/*
 * Tests of the input and settings layer: the keyboard-delay setting, key state and defaults in a
 * process where no application has started, and the process clock.
 */
#include "platform/win32/input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(InputTest, KeyboardDelayIsTheSettingNotATime)
{
    int delay = -1;
    // The delay reads as a 0-3 setting, not milliseconds.
    ASSERT_TRUE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 3);
    // An unknown action and a null output buffer both fail.
    EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &delay, 0));
    EXPECT_FALSE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, nullptr, 0));
}

// Checked in a fresh process: another test of this program may have started the application.
TEST(InputTest, WithoutADesktopKeysAreUpAndDefaultsAnswer)
{
    // The threadsafe style re-runs the program in a child process for the block below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each failed check sets its own exit-code bit: 1 for keys down, 2 for a double-click time
    // other than 500, 4 for MessageBeep succeeding.
    EXPECT_EXIT(
        {
            int faults = 0;
            if (GetKeyState(VK_SHIFT) != 0 || GetKeyState(VK_MENU) != 0) faults |= 1;
            if (GetDoubleClickTime() != 500u) faults |= 2;
            if (MessageBeep(MB_OK)) faults |= 4;
            std::exit(faults);
        },
        testing::ExitedWithCode(0), "");
}

TEST(InputTest, ProcessClockIsMonotonic)
{
    const uint64_t before = AfxGetProcessMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t after = AfxGetProcessMilliseconds();
    // A 20 ms sleep must show as at least 20 on the clock.
    EXPECT_GE(after - before, 20u);
}
