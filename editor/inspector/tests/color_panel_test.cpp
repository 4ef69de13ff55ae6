#include "editor/inspector/color_panel.h"

#include <gtest/gtest.h>

TEST(CColorPanelTest, CustomColoursComeBackInTheirOrder)
{
    COLORREF initial[CColorPanel::kCustomColorCount];
    CColorPanel::GetCustomColors(initial);
    for (COLORREF color : initial)
        EXPECT_EQ(color, 0xFFFFFFu);

    // Distinct values show that the two rows are a permutation of the wells: no entry lost.
    COLORREF colors[CColorPanel::kCustomColorCount];
    for (int i = 0; i < CColorPanel::kCustomColorCount; ++i)
        colors[i] = COLORREF(0x010203 * (i + 1));
    CColorPanel::SetCustomColors(colors);
    COLORREF back[CColorPanel::kCustomColorCount];
    CColorPanel::GetCustomColors(back);
    for (int i = 0; i < CColorPanel::kCustomColorCount; ++i)
        EXPECT_EQ(back[i], colors[i]) << i;
    CColorPanel::SetCustomColors(initial);
}
