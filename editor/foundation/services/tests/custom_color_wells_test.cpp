#include "editor/foundation/services/custom_color_wells.h"

#include <gtest/gtest.h>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/services/tests/color_wells_stand_in.h"

namespace {

// Installed before any test runs, as the colour panel is in the program.
TColorWellsStandIn gWells;

}  // namespace

TEST(TCustomColorWellsTest, WithoutAColourPanelThePreferencesKeepTheColours) {
    TCustomColorWells* panel = TCustomColorWells::Installed();
    ASSERT_EQ(panel, &gWells);
    TCustomColorWells::Install(nullptr);
    COLORREF colors[TPreferences::kCustomColorCount];
    for (int i = 0; i < TPreferences::kCustomColorCount; ++i)
        colors[i] = COLORREF(0x10000 * i + 7);
    TPreferences::SetCustomColors(colors);
    // Reading 0 back at index 5 after writing the record directly shows that GetCustomColors
    // answers from gPreferences when no panel refreshes it.
    gPreferences.customColors[5] = 0;
    const COLORREF* back = TPreferences::GetCustomColors();
    EXPECT_EQ(back[5], 0u);
    EXPECT_EQ(back[6], colors[6]);

    COLORREF wells[TCustomColorWells::kCustomColorCount];
    panel->GetCustomColors(wells);
    EXPECT_NE(wells[6], colors[6]) << "the panel was not told";
    TCustomColorWells::Install(panel);
}
