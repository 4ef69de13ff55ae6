/*
 * Checks a real inspector palette made through CreatePaletteWindow. The fixture seeds the
 * preferences with the place (123, 45) and with visible. Each test then looks at one thing: the
 * placement, title and id; the close-and-toggle cycle; or the place stored when the window is
 * destroyed.
 */
#include "editor/inspector/palette_frame.h"

#include <gtest/gtest.h>

#include "editor/foundation/services/preferences.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

class PaletteFrame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(AfxLoadResourceModule());
        gPreferences.palettePlaces[CPaletteFrame::kInspector] = TPoint(123, 45);
        gPreferences.paletteVisible[CPaletteFrame::kInspector] = 1;
        // Strings 102, 751 and 752: the inspector's title and its toggle's two texts.
        palette = CreatePaletteWindow(CPaletteFrame::kInspector, 102, 2349, 751, 752, nullptr);
        ASSERT_NE(palette, nullptr);
    }
    void TearDown() override {
        // The handle check skips DestroyWindow when a test has already destroyed the window, as
        // ItsEndStoresWhereItWas does.
        if (palette->GetSafeHwnd() != nullptr)
            palette->DestroyWindow();
        delete palette;
    }
    CPaletteFrame* palette = nullptr;
};

TEST_F(PaletteFrame, StartsWhereThePreferencesSayAndShowsAsSaved) {
    RECT rect;
    palette->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 123);
    EXPECT_EQ(rect.top, 45);
    EXPECT_EQ(palette->GetDlgCtrlID(), 2349u);
    CString title;
    palette->GetWindowText(title);
    EXPECT_EQ(title, "Attributes");
    palette->ShowAsSaved();
    EXPECT_TRUE(palette->IsWindowVisible());
}

TEST_F(PaletteFrame, ClosingHidesItAndTheToggleShowsItAgain) {
    palette->ShowAsSaved();
    // WM_CLOSE reaches OnClose, which hides the palette instead of destroying it.
    palette->SendMessage(WM_CLOSE, 0, 0);
    // Still there for the main window's toggle, hidden, and remembered as hidden.
    ASSERT_NE(palette->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(palette->IsWindowVisible());
    EXPECT_EQ(gPreferences.paletteVisible[CPaletteFrame::kInspector], 0);
    palette->ToggleVisibility();
    EXPECT_TRUE(palette->IsWindowVisible());
    EXPECT_EQ(gPreferences.paletteVisible[CPaletteFrame::kInspector], 1);
}

TEST_F(PaletteFrame, ItsEndStoresWhereItWas) {
    palette->ShowAsSaved();
    // Moving away from the seeded (123, 45) shows that the stored place is taken from the window
    // rectangle at destruction.
    palette->MoveWindow(300, 200, 232, 320);
    palette->DestroyWindow();
    EXPECT_EQ(gPreferences.palettePlaces[CPaletteFrame::kInspector], TPoint(300, 200));
    EXPECT_EQ(gPreferences.paletteVisible[CPaletteFrame::kInspector], 1);
}

}  // namespace
