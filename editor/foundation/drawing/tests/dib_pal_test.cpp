/*
 * Checks CDIBPal palettes built as a grey ramp, a colour cube, the web palette, from a bitmap's
 * colour table or from a palette file. An identity palette, asked for with flag 1 or made by
 * MakeIdentity, keeps the ten default static colours at each end. It fills the 236 entries between
 * them and marks those PC_NOCOLLAPSE. Bad input makes loading return null or 0, and a failed Load
 * leaves an existing palette as it was.
 */
#include "editor/foundation/drawing/dib_pal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/palette_file.h"
#include "testing/scratch_folder.h"

namespace {

bool Same(const PALETTEENTRY& e, int red, int green, int blue)
{
    return e.peRed == red && e.peGreen == green && e.peBlue == blue;
}

// Builds the palette from an 8-bit bitmap whose biClrUsed is the entry count, so the palette gets
// exactly those entries.
std::unique_ptr<CDIBPal> Of(const std::vector<PALETTEENTRY>& entries)
{
    auto palette = std::make_unique<CDIBPal>();
    CDIB dib;
    EXPECT_EQ(dib.Create(1, 1, 8), 1);
    RGBQUAD* table = dib.GetInfo().GetColorTable();
    for (size_t i = 0; i < entries.size(); i++)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    dib.GetInfo().GetHeader()->biClrUsed = uint32_t(entries.size());
    EXPECT_EQ(palette->CreateFromColorTable(&dib), 1);
    return palette;
}

}  // namespace

TEST(DibPal, BuildersWithoutIdentity)
{
    std::unique_ptr<CDIBPal> gray(CDIBPal::CreateGray(0));
    ASSERT_TRUE(gray);
    const std::vector<PALETTEENTRY> g = gray->GetEntries();
    ASSERT_EQ(g.size(), 256u);
    EXPECT_TRUE(Same(g[0], 0, 0, 0) && Same(g[137], 137, 137, 137) && Same(g[255], 255, 255, 255));

    const std::vector<PALETTEENTRY> cube = std::unique_ptr<CDIBPal>(CDIBPal::CreateColorCube(0))->GetEntries();
    // The cube uses three bits for red, three for green and two for blue, so the index is red + 8
    // green + 64 blue. Entry 255 is therefore (7, 7, 3) steps of 32, 32 and 64.
    EXPECT_TRUE(Same(cube[1], 32, 0, 0) && Same(cube[8], 0, 32, 0) && Same(cube[64], 0, 0, 64));
    EXPECT_TRUE(Same(cube[255], 224, 224, 192));

    const std::vector<PALETTEENTRY> web = std::unique_ptr<CDIBPal>(CDIBPal::CreateWebPalette(0))->GetEntries();
    // Six levels a step of 51 make the index red + 6 green + 36 blue, so entry 215 is white, and
    // entry 216, past the cube, is black.
    EXPECT_TRUE(Same(web[1], 51, 0, 0) && Same(web[6], 0, 51, 0) && Same(web[36], 0, 0, 51));
    EXPECT_TRUE(Same(web[215], 255, 255, 255) && Same(web[216], 0, 0, 0));
}

TEST(DibPal, IdentityPalettesKeepTheStaticColoursAtBothEnds)
{
    const std::vector<PALETTEENTRY> cube = std::unique_ptr<CDIBPal>(CDIBPal::CreateColorCube(1))->GetEntries();
    ASSERT_EQ(cube.size(), 256u);
    for (int i = 0; i < 10; i++) {
        // Four bytes compare the flags as well as the colour.
        EXPECT_EQ(memcmp(&cube[size_t(i)], &CDIBPal::kDefaultStatic[i], 4), 0) << i;
        EXPECT_EQ(memcmp(&cube[size_t(246 + i)], &CDIBPal::kDefaultStatic[10 + i], 4), 0) << i;
    }
    // The cube, then its grays, between them; every one marked no-collapse.
    EXPECT_TRUE(Same(cube[10], 0, 0, 0));
    EXPECT_TRUE(Same(cube[11], 42, 0, 0));
    // The greys follow the cube in entries 226 to 245.
    const int grays[20] = {12, 24, 36, 54, 66, 78, 96, 108, 120, 138, 150, 162, 180, 192, 204, 222, 234, 246, 8, 20};
    for (int i = 0; i < 20; i++)
        EXPECT_TRUE(Same(cube[size_t(226 + i)], grays[i], grays[i], grays[i])) << i;
    EXPECT_EQ(cube[100].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(cube[5].peFlags, 0);

    const std::vector<PALETTEENTRY> gray = std::unique_ptr<CDIBPal>(CDIBPal::CreateGray(1))->GetEntries();
    // The identity grey keeps each level i at entry i, from 10 to 245.
    EXPECT_TRUE(Same(gray[10], 10, 10, 10) && Same(gray[245], 245, 245, 245));
}

// White in the middle would fold into the static white: blue rises to 0 (the static
// yellow), then once more.
TEST(DibPal, AMiddleEntryOfAStaticColourMovesOffIt)
{
    // MakeIdentity(0, 256) grows the two entries to a full 256 and places them from entry 10,
    // after the low static colours.
    std::unique_ptr<CDIBPal> palette = Of({{255, 255, 255, 0}, {1, 2, 3, 0}});
    ASSERT_EQ(palette->MakeIdentity(0, 256), 256);
    const std::vector<PALETTEENTRY> e = palette->GetEntries();
    ASSERT_EQ(e.size(), 256u);
    EXPECT_TRUE(Same(e[10], 255, 255, 1));
    EXPECT_TRUE(Same(e[11], 1, 2, 3));
}

TEST(DibPal, FilesRoundTripAndBadOnesAreRefused)
{
    ScratchFolder folder;
    const std::string path = folder.Path() + "/web.pal";
    std::unique_ptr<CDIBPal> web(CDIBPal::CreateWebPalette(0));
    ASSERT_EQ(web->Save(path.c_str()), 1);
    std::unique_ptr<CDIBPal> read(CDIBPal::LoadFile(path.c_str(), 0));
    ASSERT_TRUE(read);
    const std::vector<PALETTEENTRY> a = web->GetEntries(), b = read->GetEntries();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(memcmp(a.data(), b.data(), 4 * a.size()), 0);

    // A data chunk shorter than its count says.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Bytes 22 and 23 hold the entry count, little endian, here raised to 32767.
    bytes[22] = char(0xFF);
    bytes[23] = char(0x7F);
    const std::string bad = folder.Path() + "/bad.pal";
    std::ofstream(bad, std::ios::binary) << bytes;
    EXPECT_EQ(CDIBPal::LoadFile(bad.c_str(), 0), nullptr);
    CDIBPal kept;
    ASSERT_EQ(kept.Load(path.c_str()), 1);
    // The failed Load keeps the 256 colours already loaded.
    EXPECT_EQ(kept.Load(bad.c_str()), 0);
    EXPECT_EQ(kept.GetNumColors(), 256);
    EXPECT_EQ(CDIBPal::LoadFile("", 0), nullptr);
}

TEST(DibPal, FromAColourTable)
{
    std::unique_ptr<CDIBPal> palette = Of({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
    const std::vector<PALETTEENTRY> e = palette->GetEntries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(Same(e[2], 70, 80, 90));
    CDIB deep;
    ASSERT_EQ(deep.Create(1, 1, 32), 1);
    CDIBPal none;
    // A 32-bit bitmap has no colour table to read, so the palette stays empty.
    EXPECT_EQ(none.CreateFromColorTable(&deep), 0);
    EXPECT_EQ(none.GetNumColors(), 0);
}
