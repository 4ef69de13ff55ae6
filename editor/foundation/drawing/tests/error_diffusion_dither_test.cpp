/*
 * Tests the error-diffusion dither, which maps rows of source pixels to indices into a palette.
 * Init takes the row width, an optional source colour table with its count, the palette with its
 * count, and three trailing arguments that the transparency case sets. DitherRow writes one index
 * per pixel and answers 1, or 0 when Init was refused. The quantisation error carries from each
 * row into the next, and successive rows run in opposite directions. A CDIB can also be dithered
 * in place to an 8-bit bitmap through a CDIBPal.
 */
#include "editor/foundation/drawing/error_diffusion_dither.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"

namespace {

// Index 0 is black and index 1 is white.
const PALETTEENTRY kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// Builds a row of four-byte pixels whose three colour bytes are all level and whose fourth byte is
// 0.
std::vector<uint8_t> Gray(int width, uint8_t level)
{
    std::vector<uint8_t> row;
    for (int x = 0; x < width; x++)
        row.insert(row.end(), {level, level, level, 0});
    return row;
}

}  // namespace

TEST(ErrorDiffusionDither, ExactColoursStayAndMiddleGrayAlternates)
{
    CErrorDiffusionDither dither;
    ASSERT_EQ(dither.Init(8, nullptr, 0, kBlackWhite, 2, 0, 0, 0), 1);
    // Every cell starts at 9, so a cell the dither leaves unwritten would show.
    std::vector<uint8_t> out(8, 9);
    ASSERT_EQ(dither.DitherRow(out.data(), 8, Gray(8, 255).data()), 1);
    // Pure white matches index 1 exactly, so no error spreads and every output is 1.
    EXPECT_EQ(out, std::vector<uint8_t>(8, 1));

    CErrorDiffusionDither half;
    ASSERT_EQ(half.Init(64, nullptr, 0, kBlackWhite, 2, 0, 0, 0), 1);
    int white = 0;
    // The 8 rows of 64 pixels make 512 in all, so half of them would be 256, and 16 is the
    // tolerance allowed.
    for (int row = 0; row < 8; row++) {
        std::vector<uint8_t> line(64);
        half.DitherRow(line.data(), 64, Gray(64, 128).data());
        for (uint8_t v : line)
            white += v;
    }
    // Error diffusion keeps the average: about half of the pixels are white.
    EXPECT_NEAR(white, 256, 16);
}

// Rows alternate direction: after a row without error, a row is dithered from its right end
// as a first row would be from its left.
TEST(ErrorDiffusionDither, RowsRunInOppositeDirections)
{
    const uint8_t levels[5] = {100, 30, 200, 90, 160};
    std::vector<uint8_t> forward, backward;
    for (int x = 0; x < 5; x++) {
        forward.insert(forward.end(), {levels[x], levels[x], levels[x], 0});
        backward.insert(backward.begin(), {levels[x], levels[x], levels[x], 0});
    }
    CErrorDiffusionDither second, first;
    ASSERT_EQ(second.Init(5, nullptr, 0, kBlackWhite, 2, 0, 0, 0), 1);
    ASSERT_EQ(first.Init(5, nullptr, 0, kBlackWhite, 2, 0, 0, 0), 1);
    std::vector<uint8_t> a(5), b(5);
    // An all-black row matches index 0 exactly and carries no error into the next row, which
    // therefore runs right to left.
    second.DitherRow(a.data(), 5, Gray(5, 0).data());
    second.DitherRow(a.data(), 5, forward.data());
    first.DitherRow(b.data(), 5, backward.data());
    // The second object's second row must equal the mirror image of what the fresh object gives
    // for the reversed row.
    EXPECT_EQ(a, std::vector<uint8_t>(b.rbegin(), b.rend()));
    // Rules out a uniform result, which would make the mirror comparison prove nothing.
    EXPECT_NE(a, std::vector<uint8_t>(5, a[0]));
}

TEST(ErrorDiffusionDither, AOnePixelRowStaysInItsGuardCells)
{
    CErrorDiffusionDither dither;
    ASSERT_EQ(dither.Init(1, nullptr, 0, kBlackWhite, 2, 0, 0, 0), 1);
    uint8_t out = 7;
    // Four rows of grey 200 let error build up on a one-pixel row, and every call must still
    // succeed.
    for (int row = 0; row < 4; row++)
        ASSERT_EQ(dither.DitherRow(&out, 1, Gray(1, 200).data()), 1);
    // Whatever error builds up, the output stays a valid palette index.
    EXPECT_LE(out, 1);
}

TEST(ErrorDiffusionDither, TransparentPixelsPassAndOthersAvoidTheirIndex)
{
    // Source index 0 is transparent and becomes 2, the white that source white would map to.
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const PALETTEENTRY palette[3] = {{0, 0, 0, 0}, {240, 240, 240, 0}, {255, 255, 255, 0}};
    CErrorDiffusionDither dither;
    ASSERT_EQ(dither.Init(4, table, 2, palette, 3, 1, 0, 2), 1);
    std::vector<uint8_t> row = {1, 0, 1, 0};
    // With no source pointer, the row's own source indices are read and replaced in place.
    ASSERT_EQ(dither.DitherRow(row.data(), 4, nullptr), 1);
    // Source white avoids index 2, the transparent output, and lands on index 1, the 240 grey, the
    // nearest other entry.
    EXPECT_EQ(row, (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST(ErrorDiffusionDither, RefusesAPaletteWithoutEntries)
{
    CErrorDiffusionDither dither;
    EXPECT_EQ(dither.Init(4, nullptr, 0, kBlackWhite, 0, 0, 0, 0), 0);
    uint8_t row[4];
    // A refused Init leaves DitherRow refusing as well.
    EXPECT_EQ(dither.DitherRow(row, 4, Gray(4, 0).data()), 0);
    CDIBPal none;
    // The CDIBPal form of Init also refuses a palette with no entries.
    EXPECT_EQ(dither.Init(4, nullptr, 0, &none, 0, 0, 0), 0);
}

TEST(ErrorDiffusionDither, ABitmapIsDitheredToEightBits)
{
    std::unique_ptr<CDIBPal> web(CDIBPal::CreateWebPalette(0));
    CDIB dib;
    ASSERT_EQ(dib.Create(4, 2, 32), 1);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
            uint8_t* p = dib.GetPixelAddress(x, y);
            // The bytes are stored blue, green, red, so setting byte 2 gives pure red.
            p[0] = 0, p[1] = 0, p[2] = 255;  // red
        }
    ASSERT_EQ(dib.DitherToPalette(web.get(), 0, 0, 0), 1);
    EXPECT_EQ(dib.GetBitCount(), 8);
    // All eight pixels are exact red, so none of them is disturbed by error and the last one
    // checked is index 5 too.
    EXPECT_EQ(dib.GetPixel(3, 1), 5u);  // (255, 0, 0) in the cube
    EXPECT_EQ(dib.GetColorEntry(5), 0xFF0000u);
    // A null palette is refused with 0.
    EXPECT_EQ(dib.DitherToPalette(nullptr, 0, 0, 0), 0);
}
