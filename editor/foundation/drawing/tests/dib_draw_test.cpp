/*
 * Checks drawing bitmaps onto a device context and moving them to and from device bitmaps, DIB
 * sections and palettes. Draw stretches a source rectangle of a CDIB onto the context, zero source
 * sizes taking the whole image, and returns 0 without drawing when it refuses. The palette tests
 * use the web palette, where pure red is entry 5 and pure blue entry 180. Some install it as the
 * program palette, which new 8-bit bitmaps and copies into them then use.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/dib_pal.h"
#include "platform/win32/device_context.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// A memory context over a white 32-bit bitmap.
struct TCanvas {
    // Filling white first lets every check tell drawn pixels from untouched ones.
    TCanvas(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    uint32_t At(int x, int y) const { return dc.GetSurfaceImage().At(x, y); }
    CDC dc;
    CBitmap bitmap;
};

// Two rows of an 8-bit bitmap: red, blue, red on top, blue, blue, red below.
void RedAndBlue(CDIB& dib)
{
    ASSERT_EQ(dib.Create(3, 2, 8), 1);
    RGBQUAD* table = dib.GetInfo().GetColorTable();
    // RGBQUAD lists blue, green, red, so entry 0 is red and entry 1 blue.
    table[0] = RGBQUAD{0, 0, 255, 0};
    table[1] = RGBQUAD{255, 0, 0, 0};
    const uint8_t indexes[6] = {0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 6; i++)
        *dib.GetPixelAddress(i % 3, i / 3) = indexes[i];
}

// Sets the program palette for a test and takes it away after.
class TProgramPalette {
public:
    // The palette is owned here, and the destructor body clears the program palette before the
    // member frees it.
    explicit TProgramPalette(CDIBPal* inPalette) : palette(inPalette) { SetProgramPalette(palette.get()); }
    ~TProgramPalette() { SetProgramPalette(nullptr); }
    std::unique_ptr<CDIBPal> palette;
};

}  // namespace

TEST(DibDraw, StretchesOntoTheContext)
{
    CDIB dib;
    RedAndBlue(dib);
    TCanvas canvas(10, 10);
    // Each source pixel becomes 2 by 2 at (1, 1). (3, 2) is source (1, 0), blue, and (6, 4) is
    // source (2, 1), red. x 7 is past the six drawn columns.
    EXPECT_EQ(dib.Draw(&canvas.dc, 1, 1, 6, 4, 0, 0, 0, 0, CDIB::kNoTransparency, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(3, 2), kBlue);
    EXPECT_EQ(canvas.At(6, 4), kRed);
    EXPECT_EQ(canvas.At(1, 3), kBlue);
    EXPECT_EQ(canvas.At(7, 1), kWhite);
    // A source reaching past the image is cut to it.
    EXPECT_EQ(dib.Draw(&canvas.dc, 0, 6, 2, 2, 2, 0, 9, 9, CDIB::kNoTransparency, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.At(0, 6), kRed);
    EXPECT_EQ(canvas.At(1, 7), kRed);
    // A source height of one row draws the top row.
    EXPECT_EQ(dib.Draw(&canvas.dc, 0, 8, 3, 1, 0, 0, 3, 1, CDIB::kNoTransparency, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.At(0, 8), kRed);
    EXPECT_EQ(canvas.At(1, 8), kBlue);
}

TEST(DibDraw, ATransparentIndexLeavesTheContextShowing)
{
    CDIB dib;
    RedAndBlue(dib);
    TCanvas canvas(6, 4);
    // Index 1, blue, is skipped: (2, 0) maps to source (1, 0) and (0, 3) to source (0, 1), both
    // blue, so the white stays.
    EXPECT_EQ(dib.Draw(&canvas.dc, 0, 0, 6, 4, 0, 0, 0, 0, CDIB::kPaletteIndex | 1, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(2, 0), kWhite);
    EXPECT_EQ(canvas.At(4, 3), kRed);
    EXPECT_EQ(canvas.At(0, 3), kWhite);
}

TEST(DibDraw, RefusesWhatItCannotDraw)
{
    CDIB dib, deep, none;
    RedAndBlue(dib);
    ASSERT_EQ(deep.Create(2, 2, 32), 1);
    TCanvas canvas(4, 4);
    // The refusals in turn: no destination width, a negative source width, and a 32-bit bitmap
    // with palette colours or with palette-index transparency. Then an empty bitmap and no
    // context.
    EXPECT_EQ(dib.Draw(&canvas.dc, 0, 0, 0, 4, 0, 0, 0, 0, CDIB::kNoTransparency, DIB_RGB_COLORS), 0);
    EXPECT_EQ(dib.Draw(&canvas.dc, 0, 0, 4, 4, 0, 0, -1, 0, CDIB::kNoTransparency, DIB_RGB_COLORS), 0);
    EXPECT_EQ(deep.Draw(&canvas.dc, 0, 0, 4, 4, 0, 0, 0, 0, CDIB::kNoTransparency, DIB_PAL_COLORS), 0);
    EXPECT_EQ(deep.Draw(&canvas.dc, 0, 0, 4, 4, 0, 0, 0, 0, CDIB::kPaletteIndex | 1, DIB_RGB_COLORS), 0);
    EXPECT_EQ(none.Draw(&canvas.dc, 0, 0, 4, 4, 0, 0, 0, 0, CDIB::kNoTransparency, DIB_RGB_COLORS), 0);
    EXPECT_EQ(dib.Draw(nullptr, 0, 0, 4, 4, 0, 0, 0, 0, CDIB::kNoTransparency, DIB_RGB_COLORS), 0);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
}

TEST(DibDraw, DeviceBitmapsRoundTrip)
{
    CDIB dib;
    RedAndBlue(dib);
    std::unique_ptr<CBitmap> bitmap(dib.MakeBitmap());
    ASSERT_TRUE(bitmap);
    CDIB back;
    ASSERT_EQ(back.CreateFromBitmap(bitmap.get(), nullptr), 1);
    EXPECT_EQ(back.GetBitCount(), 32);
    EXPECT_TRUE(back.IsTopDown());
    // The fourth byte of a 32-bit pixel is unused, so only the low 24 bits are compared.
    EXPECT_EQ(back.GetPixel(0, 0) & 0xFFFFFF, kRed);
    EXPECT_EQ(back.GetPixel(0, 1) & 0xFFFFFF, kBlue);
    // A null bitmap is refused, and the earlier pixels stay, still three wide.
    EXPECT_EQ(back.CreateFromBitmap(nullptr, nullptr), 0);
    EXPECT_EQ(back.GetWidth(), 3);
}

TEST(DibDraw, SectionsAreBottomUpThirtyTwoBits)
{
    CDIB section;
    ASSERT_EQ(section.CreateSection(4, 3), 1);
    EXPECT_NE(section.GetSection(), nullptr);
    EXPECT_FALSE(section.IsTopDown());
    // Bottom-up rows of four 32-bit pixels step back 16 bytes, so row 0 is the last stored row,
    // two rows past the start of the bits.
    EXPECT_EQ(section.GetRowStep(), -16);
    EXPECT_EQ(section.GetPixelAddress(0, 0), section.GetBits() + 2 * 16);
    EXPECT_EQ(section.CreateSection(0, 3), 0);
}

TEST(DibPalette, MappingMovesPixelsAndTableToThePalette)
{
    std::unique_ptr<CDIBPal> web(CDIBPal::CreateWebPalette(0));
    CDIB dib;
    RedAndBlue(dib);
    dib.GetInfo().GetColorTable()[0] = RGBQUAD{3, 2, 250, 0};  // near red
    // Entry 0, now (250, 2, 3), is nearest to web entry 5, pure red; an index past the 256-entry
    // table gives 0.
    EXPECT_EQ(dib.GetNearestIndex(0, web.get()), 5);
    EXPECT_EQ(dib.GetNearestIndex(300, web.get()), 0);
    // Mapping rewrites the pixels as palette indexes and replaces the colour table with the
    // palette's 256 entries.
    ASSERT_EQ(dib.MapColorsToPalette(web.get(), 0), 1);
    EXPECT_EQ(dib.GetPixel(0, 0), 5u);     // red in the cube
    EXPECT_EQ(dib.GetPixel(1, 0), 180u);   // blue
    EXPECT_EQ(dib.GetColorEntry(5), 0xFF0000u);
    EXPECT_EQ(dib.GetInfo().GetClrUsed(), 256u);
    // Mode 2 is refused. With mode 1, SetPalette fills the table with 16-bit palette indexes, so
    // slot 7 holds 7.
    EXPECT_EQ(dib.MapColorsToPalette(web.get(), 2), 0);
    ASSERT_EQ(dib.SetPalette(web.get(), 1), 1);
    const auto* indexes = reinterpret_cast<const uint16_t*>(dib.GetInfo().GetColorTable());
    EXPECT_EQ(indexes[7], 7);
    CDIB deep;
    ASSERT_EQ(deep.Create(1, 1, 32), 1);
    // A 32-bit bitmap has no colour table to set.
    EXPECT_EQ(deep.SetPalette(web.get(), 0), 0);
}

TEST(DibPalette, EightBitBitmapsTakeTheProgramPalette)
{
    TProgramPalette program(CDIBPal::CreateWebPalette(0));
    CDIB dib;
    ASSERT_EQ(dib.Create(2, 2, 8), 1);
    // A new 8-bit bitmap's table comes from the program palette, whose entry 5 is pure red.
    EXPECT_EQ(dib.GetColorEntry(5), 0xFF0000u);
}

// A 32-bit picture copied into part of an 8-bit bitmap lands in the destination rectangle,
// dithered to the program palette.
TEST(DibPalette, CopyingDeepPixelsIntoEightBitsDithersAtTheDestination)
{
    TProgramPalette program(CDIBPal::CreateWebPalette(0));
    CDIB source, dest;
    ASSERT_EQ(source.Create(4, 4, 32), 1);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            const uint32_t colour = x < 2 ? 0x0000FF : 0xFF0000;  // blue left, red right
            memcpy(source.GetPixelAddress(x, y), &colour, 4);
        }
    ASSERT_EQ(dest.Create(6, 6, 8), 1);
    // The first rectangle is in the destination and the second in the source. Source columns 2 and
    // 3 of rows 0 and 1 are red and land at (3, 3) to (4, 4), leaving the rest 0.
    EXPECT_EQ(dest.CopyFrom(&source, TRect(3, 3, 5, 5), TRect(2, 0, 4, 2)), 1);
    EXPECT_EQ(dest.GetPixel(3, 3), 5u);  // red
    EXPECT_EQ(dest.GetPixel(4, 4), 5u);
    EXPECT_EQ(dest.GetPixel(2, 2), 0u);
    EXPECT_EQ(dest.GetPixel(0, 0), 0u);

    // The whole picture at the origin goes row by row.
    CDIB whole;
    ASSERT_EQ(whole.Create(4, 4, 8), 1);
    EXPECT_EQ(whole.CopyFrom(&source, TRect(0, 0, 4, 4), TRect(0, 0, 4, 4)), 1);
    EXPECT_EQ(whole.GetPixel(0, 3), 180u);  // blue
    EXPECT_EQ(whole.GetPixel(3, 0), 5u);
    EXPECT_EQ(whole.CopyFrom(nullptr, TRect(0, 0, 4, 4), TRect(0, 0, 4, 4)), 0);
}
