#include "editor/inspector/color_panel.h"

#include <gtest/gtest.h>

#include "editor/foundation/services/custom_color_wells.h"
#include "editor/foundation/services/preferences.h"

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

// Linked in, the panel's wells are the ones the preferences keep their custom colours in.
TEST(CColorPanelTest, ThePreferencesCustomColoursAreThePanels)
{
    ASSERT_NE(TCustomColorWells::Installed(), nullptr);
    COLORREF initial[CColorPanel::kCustomColorCount];
    CColorPanel::GetCustomColors(initial);
    COLORREF colors[TPreferences::kCustomColorCount];
    for (int i = 0; i < TPreferences::kCustomColorCount; ++i)
        colors[i] = COLORREF(0x100 * i + 1);
    TPreferences::SetCustomColors(colors);
    COLORREF shown[CColorPanel::kCustomColorCount];
    CColorPanel::GetCustomColors(shown);
    for (int i = 0; i < CColorPanel::kCustomColorCount; ++i)
        EXPECT_EQ(shown[i], colors[i]) << i;
    CColorPanel::SetCustomColors(initial);
}
