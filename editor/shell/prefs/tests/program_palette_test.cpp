/*
 * Checks how LoadProgramPalette handles the palette file named in gPreferences. A readable file of
 * 256 entries gives a palette and keeps its name. A missing file makes it fall back to a name
 * built from the program folder, "/Program Data/" and resource string 134. That name is stored
 * both in gPreferences and under "8bpp Color Palette" in the registry section "Other", and a
 * palette is still returned. Each test resets gPreferences at the end so the global does not carry
 * into later tests.
 */
#include "editor/shell/prefs/stored_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/foundation/drawing/dib_pal.h"
#include "editor/foundation/drawing/palette_file.h"
#include "editor/foundation/services/preferences.h"
#include "editor/shell/prefs/registry.h"
#include "platform/win32/resources.h"
#include "testing/config_home.h"

TEST(ProgramPalette, ThePaletteFileOfThePreferencesIsRead)
{
    ASSERT_TRUE(AfxLoadResourceModule());
    ScopedConfigHome home;
    std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{10, 20, 30, 0});
    const std::string file = home.Home() + "/mine.pal";
    ScratchFolder::Put(file, WritePaletteFile(entries));
    gPreferences.paletteFile = file.c_str();
    std::unique_ptr<CDIBPal> palette(LoadProgramPalette());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetNumColors(), 256);
    EXPECT_STREQ(gPreferences.paletteFile, file.c_str());
    gPreferences.Reset();
}

TEST(ProgramPalette, WithoutItsFileTheDefaultNameIsStoredAndAPaletteIsMade)
{
    ASSERT_TRUE(AfxLoadResourceModule());
    ScopedConfigHome home;
    // The path lies in a fresh scratch home where nothing was written, so the file does not exist.
    gPreferences.paletteFile = (home.Home() + "/gone.pal").c_str();
    std::unique_ptr<CDIBPal> palette(LoadProgramPalette());
    ASSERT_NE(palette, nullptr);
    const std::string expected = std::string(AfxGetProgramFolder()) + "/Program Data/" + AfxFindString(134);
    EXPECT_STREQ(gPreferences.paletteFile, expected.c_str());
    CRegistry registry;
    CString stored;
    ASSERT_TRUE(registry.OpenSection("Other"));
    ASSERT_TRUE(registry.ReadString("8bpp Color Palette", stored));
    EXPECT_STREQ(stored, expected.c_str());
    gPreferences.Reset();
}
