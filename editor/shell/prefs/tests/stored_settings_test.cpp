/*
 * Tests the helpers that keep window placements and single values in registry sections. The
 * fixture loads the resource module and gives each test a fresh configuration home, so every read
 * starts from an empty store and shows its default. Placement builds a WINDOWPLACEMENT with
 * showCmd 3, a fixed normal rectangle and the given minimum and maximum points. WriteOther
 * overwrites a binary value in the "Other" section directly, which lets a test plant a malformed
 * block where the helpers expect their own.
 */
#include "editor/shell/prefs/stored_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/shell/prefs/preference_store.h"
#include "editor/shell/prefs/registry.h"
#include "platform/win32/resources.h"
#include "testing/config_home.h"

namespace {

class StoredSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxLoadResourceModule()); }

    ScopedConfigHome fHome;
};

WINDOWPLACEMENT Placement(POINT minimum, POINT maximum)
{
    WINDOWPLACEMENT placement;
    // Zeroed first so that every byte, padding included, is defined for the whole-struct memcmp in
    // the site-details test.
    std::memset(&placement, 0, sizeof placement);
    placement.length = sizeof placement;
    placement.showCmd = 3;
    placement.ptMinPosition = minimum;
    placement.ptMaxPosition = maximum;
    placement.rcNormalPosition = RECT{10, 20, 610, 420};
    return placement;
}

void WriteOther(const char* name, const void* data, DWORD size)
{
    CRegistry registry;
    ASSERT_TRUE(registry.CreateSection("Other"));
    registry.WriteBinary(name, static_cast<const BYTE*>(data), size);
}

}  // namespace

TEST_F(StoredSettings, TheMainFramePlacementComesBackWithItsZoom)
{
    // Written with showCmd 3 and zoom 1; the read gives the zoom and the points back but clears
    // showCmd.
    WriteMainFramePlacement(Placement({-1, -1}, {5, 6}), 1);
    WINDOWPLACEMENT read;
    int zoomed = -1;
    ReadMainFramePlacement(read, zoomed);
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(read.showCmd, 0u);  // the frame chooses how to show itself
    EXPECT_EQ(read.rcNormalPosition.right, 610);
    EXPECT_EQ(read.ptMaxPosition.y, 6);
}

TEST_F(StoredSettings, AnEmptyOrShortPlacementGivesTheDefault)
{
    RECT expected;
    GetDefaultMainFrameRect(expected);
    // A WINDOWPLACEMENT is 44 bytes: three UINTs, two POINTs and a RECT. A block of that size
    // holding only zeros is rejected, and so is a block one byte short.
    const BYTE zeros[44] = {};
    const BYTE shortBlock[43] = {1};
    for (const auto& [data, size] : {std::pair<const BYTE*, DWORD>{zeros, 44}, {shortBlock, 43}}) {
        WriteMainFramePlacement(Placement({0, 0}, {0, 0}), 1);  // the zoom value is there
        // Only the placement block is replaced, so the zoom of 0 expected below comes from the
        // rejected block, not from a missing zoom value.
        WriteOther("eMainFramePlacement", data, size);
        WINDOWPLACEMENT read;
        int zoomed = -1;
        ReadMainFramePlacement(read, zoomed);
        EXPECT_EQ(zoomed, 0) << size;
        EXPECT_EQ(read.length, 44u);
        // The default sets both points to -1 and takes its normal rectangle from
        // GetDefaultMainFrameRect.
        EXPECT_EQ(read.ptMinPosition.x, -1);
        EXPECT_EQ(read.ptMaxPosition.y, -1);
        EXPECT_EQ(std::memcmp(&read.rcNormalPosition, &expected, sizeof expected), 0);
    }
}

TEST_F(StoredSettings, ASiteDetailsPlacementOffTheScreenIsInvalid)
{
    WINDOWPLACEMENT stored;
    EXPECT_EQ(AccessSiteDetailsPlacement(nullptr, &stored), 0);  // none yet
    const struct {
        POINT minimum, maximum;
        int valid;
    } cases[] = {{{-1, -1}, {0, 0}, 1}, {{0, 0}, {-2, 0}, 0}, {{0, -2}, {0, 0}, 0}, {{0, 0}, {100000, 0}, 0}};
    for (const auto& c : cases) {
        const WINDOWPLACEMENT placement = Placement(c.minimum, c.maximum);
        EXPECT_EQ(AccessSiteDetailsPlacement(&placement), 1);
        EXPECT_EQ(AccessSiteDetailsPlacement(nullptr, &stored), c.valid) << c.maximum.x;
        EXPECT_EQ(std::memcmp(&stored, &placement, sizeof placement), 0);
    }
}

TEST_F(StoredSettings, SmallValuesHaveTheirDefaultsUntilWritten)
{
    // With nothing written, the child-maximized flag reads 1 and the spelling language reads -1.
    EXPECT_EQ(ReadChildMaximized(), 1);
    WriteChildMaximized(0);
    EXPECT_EQ(ReadChildMaximized(), 0);

    EXPECT_EQ(ReadSpellingLanguage(), -1);
    // A negative language is stored as its 32-bit pattern: -7 becomes 0xFFFFFFF9 and reads back as
    // -7.
    WriteSpellingLanguage(-7);
    EXPECT_EQ(ReadSpellingLanguage(), -7);
    {
        CRegistry registry;
        DWORD stored = 0;
        ASSERT_TRUE(registry.OpenSection("Other"));
        ASSERT_TRUE(registry.ReadDWord("SpellingLanguage", stored));
        EXPECT_EQ(stored, 0xFFFFFFF9u);  // sign-extended
    }
    WriteSpellingLanguage(1033);
    EXPECT_EQ(ReadSpellingLanguage(), 1033);

    int width = 0;
    // The last argument picks the direction: 0 reads into width, 1 writes it. Width reads 166
    // until something is written.
    AccessSiteAtlasWidth(width, 0);
    EXPECT_EQ(width, 166);
    width = 240;
    AccessSiteAtlasWidth(width, 1);
    width = 0;
    AccessSiteAtlasWidth(width, 0);
    EXPECT_EQ(width, 240);

    CString url;
    // Both settings read as absent until values are written straight into the sections "General"
    // and "Page".
    EXPECT_FALSE(ReadProductPageURL(url));
    EXPECT_FALSE(HasBackgroundImageSetting());
    {
        CRegistry registry;
        ASSERT_TRUE(registry.CreateSection("General"));
        registry.WriteString("Tessary URL", "https://example.org/tessary");
        ASSERT_TRUE(registry.CreateSection("Page"));
        registry.WriteString("Background Image", "/srv/tile.gif");
    }
    EXPECT_TRUE(ReadProductPageURL(url));
    EXPECT_STREQ(url, "https://example.org/tessary");
    EXPECT_TRUE(HasBackgroundImageSetting());
}

TEST_F(StoredSettings, APointWithOnlyOneCoordinateDoesNotRead)
{
    CRegistry registry;
    ASSERT_TRUE(registry.CreateSection("Other"));
    // Only ux is written, so the point does not read whatever ux holds.
    registry.WriteDWord("ePasteboard.ux", 2147483647u + 40);
    TPoint point(1, 2);
    EXPECT_FALSE(registry.ReadPoint("ePasteboard", point));
    registry.WriteDWord("ePasteboard.uy", 0);  // 0 stands for "not set"
    EXPECT_FALSE(registry.ReadPoint("ePasteboard", point));
    // WritePoint writes both coordinates itself, so a negative x and a large y come back
    // unchanged.
    registry.WritePoint("ePasteboard", TPoint(-40, 3000));
    ASSERT_TRUE(registry.ReadPoint("ePasteboard", point));
    EXPECT_EQ(point, TPoint(-40, 3000));
}
