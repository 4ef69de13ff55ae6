/*
 * Checks that KeepRectOnScreen brings a palette rectangle back to a 1280 by 1000 work area with a
 * 21 pixel margin by moving it only, keeping its width and height; with two monitors it leaves the
 * rectangle where it is.
 */
#include "editor/shell/frame/keep_on_screen.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* name;
    RECT rect;
    int monitors;
    RECT expected;
};

const RECT kWork = {0, 0, 1280, 1000};
constexpr int kMargin = 21;

class KeepOnScreen : public testing::TestWithParam<TCase> {};

TEST_P(KeepOnScreen, MovesWithoutResizing) {
    RECT kept = KeepRectOnScreen(GetParam().rect, kWork, kMargin, GetParam().monitors);
    EXPECT_EQ(kept.left, GetParam().expected.left);
    EXPECT_EQ(kept.top, GetParam().expected.top);
    EXPECT_EQ(kept.right - kept.left, GetParam().rect.right - GetParam().rect.left);
    EXPECT_EQ(kept.bottom - kept.top, GetParam().rect.bottom - GetParam().rect.top);
}

// On the right and bottom the near edge stops one margin inside the area (1280 - 21 = 1259, 1000 -
// 21 = 979), the top is clamped to 0, and the left-hand result stays put when passed in again.
INSTANTIATE_TEST_SUITE_P(
    Palettes, KeepOnScreen,
    testing::Values(TCase{"Inside", {100, 100, 300, 400}, 1, {100, 100, 300, 400}},
                    TCase{"OffTheLeft", {-500, 100, -300, 400}, 1, {-169, 100, 31, 400}},
                    TCase{"JustShowingOnTheLeft", {-169, 100, 31, 400}, 1, {-169, 100, 31, 400}},
                    TCase{"OffTheRight", {1500, 100, 1700, 400}, 1, {1259, 100, 1459, 400}},
                    TCase{"BelowTheBottom", {100, 1200, 300, 1500}, 1, {100, 979, 300, 1279}},
                    TCase{"AboveTheTop", {100, -50, 300, 250}, 1, {100, 0, 300, 300}},
                    TCase{"OffTwoEdges", {2000, -80, 2200, 220}, 1, {1259, 0, 1459, 300}},
                    TCase{"TwoMonitorsMoveNothing", {2000, -80, 2200, 220}, 2, {2000, -80, 2200, 220}}),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

}  // namespace
