#include "platform/win32/input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(InputTest, KeyboardDelayIsTheSettingNotATime)
{
    int delay = -1;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 3);
    EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &delay, 0));
    EXPECT_FALSE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, nullptr, 0));
}

TEST(InputTest, WithoutADesktopKeysAreUpAndDefaultsAnswer)
{
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_FALSE(MessageBeep(MB_OK));
}

TEST(InputTest, ProcessClockIsMonotonic)
{
    const uint64_t before = AfxGetProcessMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t after = AfxGetProcessMilliseconds();
    EXPECT_GE(after - before, 20u);
}
