#include "editor/foundation/services/custom_color_wells.h"

#include <gtest/gtest.h>

#include "editor/foundation/services/preferences.h"

TEST(TCustomColorWellsTest, WithoutAColourPanelThePreferencesKeepTheColours) {
    TCustomColorWells* panel = TCustomColorWells::Installed();
    ASSERT_NE(panel, nullptr) << "the inspector's colour panel is linked in";
    TCustomColorWells::Install(nullptr);
    COLORREF colors[TPreferences::kCustomColorCount];
    for (int i = 0; i < TPreferences::kCustomColorCount; ++i)
        colors[i] = COLORREF(0x10000 * i + 7);
    TPreferences::SetCustomColors(colors);
    gPreferences.customColors[5] = 0;
    const COLORREF* back = TPreferences::GetCustomColors();
    EXPECT_EQ(back[5], 0u);
    EXPECT_EQ(back[6], colors[6]);

    COLORREF wells[TCustomColorWells::kCustomColorCount];
    panel->GetCustomColors(wells);
    EXPECT_NE(wells[6], colors[6]) << "the panel was not told";
    TCustomColorWells::Install(panel);
}
