/*
 * Tests of the modifier bits and mouse events, the tick conversions and the platform probes.
 */
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/services/platform_probes.h"

#include <gtest/gtest.h>

TEST(TModifierStateTest, BitsAnswerTheirKeys)
{
    // Bits 4 and 32 together answer shift and alt, and none of the other keys.
    const TModifierState shiftAlt(4 + 32);
    EXPECT_TRUE(shiftAlt.IsShiftKeyDown());
    EXPECT_TRUE(shiftAlt.IsAltKeyDown());
    EXPECT_FALSE(shiftAlt.IsControlKeyDown());
    EXPECT_FALSE(shiftAlt.IsCommandKeyDown());
    EXPECT_FALSE(shiftAlt.IsOptionKeyDown());

    // Bits 8 and 1 together answer control, command and option, but not shift or alt.
    const TModifierState control(8 | 1);
    EXPECT_TRUE(control.IsControlKeyDown());
    EXPECT_TRUE(control.IsCommandKeyDown());
    EXPECT_TRUE(control.IsOptionKeyDown());
    EXPECT_FALSE(control.IsShiftKeyDown());
    EXPECT_FALSE(control.IsAltKeyDown());

    EXPECT_EQ(TModifierState().modifiers, 0);
}

TEST(TMouseEventTest, TimeZeroMeansNow)
{
    // A time of 0 is stamped with the current ticks, so it falls between the readings taken before
    // and after.
    const uint32_t before = GetTicks();
    const TMouseEvent now(1, TPoint(3, 4), 0);
    EXPECT_GE(now.when, before);
    EXPECT_LE(now.when, GetTicks());

    TMouseEvent stamped(2, TPoint(3, 4), 12345);
    EXPECT_EQ(stamped.when, 12345u);
    EXPECT_EQ(stamped.modifiers, 2);
    stamped.SetWhere(-7, 9);
    EXPECT_EQ(stamped.where, TPoint(-7, 9));

    const TMouseEvent empty;
    EXPECT_EQ(empty.modifiers, 0);
    EXPECT_EQ(empty.where, TPoint::kZero);
    EXPECT_EQ(empty.when, 0u);
}

TEST(TicksTest, SixtiethsOfASecondWithoutEarlyWrap)
{
    // 1500 ms at sixty ticks a second gives 90. 16 ms (960/1000) truncates to 0 and 17 ms to 1, so
    // the conversion rounds down.
    EXPECT_EQ(TicksFromMilliseconds(1500), 90u);
    EXPECT_EQ(TicksFromMilliseconds(16), 0u);
    EXPECT_EQ(TicksFromMilliseconds(17), 1u);
    // 20 hours: past the point where a 32-bit product would have wrapped.
    EXPECT_EQ(TicksFromMilliseconds(72000000ull), 4320000u);
    EXPECT_EQ(GetCaretBlinkTicks(), 0u);
}

TEST(PlatformProbesTest, Answers)
{
    const int delay = GetKeyboardDelay();
    EXPECT_GE(delay, 0);
    // The keyboard delay is expected to lie between 0 and 3.
    EXPECT_LE(delay, 3);
    EXPECT_TRUE(CanAllocate(256000));
    EXPECT_STREQ(GetPlatformString(200), "NOT YET IMPLEMENTED");
    EXPECT_FALSE(IsShiftKeyDown());
}
