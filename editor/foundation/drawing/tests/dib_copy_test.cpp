/*
 * Checks CDIB::CopyBits, which copies a source rectangle of one bitmap into a destination
 * rectangle of another and converts depth on the way. 8-bit pixels widen through the colour table,
 * and 32-bit pixels narrow to the nearest table entry or pack to 16-bit 555. Different sizes
 * stretch, rectangles are clipped to both images, and one palette index can be skipped. It returns
 * 1 on a copy and 0 on a refusal, which leaves the destination as it was.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "editor/foundation/drawing/dib.h"

namespace {

// An 8-bit bitmap whose pixel (x, y) is index 10 * y + x, entry i of the colour table being
// (red i, green 2i, blue 3i).
void Indexed(CDIB& dib, int width, int height)
{
    ASSERT_EQ(dib.Create(width, height, 8), 1);
    RGBQUAD* table = dib.GetInfo().GetColorTable();
    for (int i = 0; i < 256; i++)
        table[i] = RGBQUAD{uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), 0};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            *dib.GetPixelAddress(x, y) = uint8_t(10 * y + x);
}

uint32_t Entry(int i)
{
    // The masks wrap each part as the uint8_t casts in Indexed do, and red lands in bits 16 to 23,
    // so Entry(1) is 0x010203.
    return uint32_t(3 * i & 255) | uint32_t(2 * i & 255) << 8 | uint32_t(i) << 16;
}

std::vector<uint32_t> Pixels(const CDIB& dib)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < dib.GetAbsHeight(); y++)
        for (int x = 0; x < dib.GetWidth(); x++)
            out.push_back(dib.GetPixel(x, y));
    return out;
}

}  // namespace

TEST(DibCopyBits, EightBitsWidenThroughTheColourTable)
{
    CDIB source, dest;
    Indexed(source, 3, 2);
    ASSERT_EQ(dest.Create(3, 2, 32), 1);
    // The arguments give the destination, its x, y, width and height, then the source's, then the
    // transparency; a zero source width and height take the whole source.
    EXPECT_EQ(source.CopyBits(&dest, 0, 0, 3, 2, 0, 0, 0, 0, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{Entry(0), Entry(1), Entry(2), Entry(10), Entry(11), Entry(12)}));
}

TEST(DibCopyBits, ThirtyTwoBitsNarrowToTheNearestEntryAndPackTo555)
{
    CDIB source, dest, packed;
    ASSERT_EQ(source.Create(2, 1, 32), 1);
    // The first pixel is (21, 41, 61) against entry 20's (20, 40, 60), so entry 20 is still the
    // nearest.
    const uint32_t colours[2] = {Entry(20) + 0x010101, Entry(40)};
    memcpy(source.GetBits(), colours, 8);
    Indexed(dest, 2, 1);
    EXPECT_EQ(source.CopyBits(&dest, 0, 0, 2, 1, 0, 0, 2, 1, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{20, 40}));

    // A top-down 2 by 1 header of 16 bits over a four-byte buffer, one row of two pixels.
    BITMAPINFOHEADER header = {40, 2, -1, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bits(4);
    ASSERT_EQ(packed.AttachBits(&header, bits.data()), 1);
    EXPECT_EQ(source.CopyBits(&packed, 0, 0, 2, 1, 0, 0, 2, 1, CDIB::kNoTransparency), 1);
    uint16_t first;
    memcpy(&first, bits.data(), 2);
    uint16_t expected;
    // The bytes are taken low first, blue, green, red, as the 32-bit pixel stores them.
    const uint8_t bgr[3] = {uint8_t(colours[0]), uint8_t(colours[0] >> 8), uint8_t(colours[0] >> 16)};
    CDIB::PackRGB555(&expected, bgr);
    EXPECT_EQ(first, expected);
}

TEST(DibCopyBits, DifferentSizesStretch)
{
    CDIB source, dest;
    Indexed(source, 2, 2);
    Indexed(dest, 4, 4);
    EXPECT_EQ(source.CopyBits(&dest, 0, 0, 4, 4, 0, 0, 2, 2, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest),
              (std::vector<uint32_t>{0, 0, 1, 1, 0, 0, 1, 1, 10, 10, 11, 11, 10, 10, 11, 11}));
    // Cut at the left edge: the source is cut in proportion.
    Indexed(dest, 4, 1);
    // Destination x starts at -2 with two pixels per source pixel. Pixels -2 and -1 take source x
    // 0, and pixels 0 and 1 take source x 1. Pixels 2 and 3 lie outside the copy and keep 2 and 3.
    EXPECT_EQ(source.CopyBits(&dest, -2, 0, 4, 1, 0, 0, 2, 1, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST(DibCopyBits, NegativeOffsetsSkipSourcePixelsAndTheCopyIsClipped)
{
    CDIB source, dest;
    Indexed(source, 3, 3);
    ASSERT_EQ(dest.Create(2, 2, 8), 1);
    // Shifted by -1, destination (0, 0) takes source (1, 1), which is 11.
    EXPECT_EQ(source.CopyBits(&dest, -1, -1, 3, 3, 0, 0, 3, 3, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{11, 12, 21, 22}));
    ASSERT_EQ(dest.Create(2, 2, 8), 1);
    // At (1, 1) only source (0, 0), index 0, lands on the 2 by 2 destination, which was all zero
    // already.
    EXPECT_EQ(source.CopyBits(&dest, 1, 1, 3, 3, 0, 0, 3, 3, CDIB::kNoTransparency), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(DibCopyBits, ATransparentIndexIsSkipped)
{
    CDIB source, dest;
    Indexed(source, 3, 1);
    ASSERT_EQ(dest.Create(3, 1, 32), 1);
    memset(dest.GetBits(), 0x77, 12);
    EXPECT_EQ(source.CopyBits(&dest, 0, 0, 3, 1, 0, 0, 3, 1, CDIB::kPaletteIndex | 1), 1);
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{Entry(0), 0x77777777, Entry(2)}));
    // Any other transparent form copies nothing.
    EXPECT_EQ(source.CopyBits(&dest, 0, 0, 3, 1, 0, 0, 3, 1, 0x00FF00), 0);
}

TEST(DibCopyBits, RefusesWhatItCannotCopy)
{
    CDIB source, dest, empty;
    Indexed(source, 3, 3);
    Indexed(dest, 3, 3);
    const std::vector<uint32_t> before = Pixels(dest);
    struct Case {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    };
    // The cases are: no destination width; a destination wholly right or wholly left of the
    // three-wide bitmap; a source starting at its edge; a negative source x; and a negative source
    // width.
    for (const Case& c : {Case{0, 0, 0, 3, 0, 0, 3, 3}, Case{3, 0, 3, 3, 0, 0, 3, 3}, Case{-3, 0, 3, 3, 0, 0, 3, 3},
                          Case{0, 0, 3, 3, 3, 0, 3, 3}, Case{0, 0, 3, 3, -1, 0, 3, 3}, Case{0, 0, 3, 3, 0, 0, -1, 3}})
        EXPECT_EQ(source.CopyBits(&dest, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, CDIB::kNoTransparency), 0);
    EXPECT_EQ(source.CopyBits(&empty, 0, 0, 3, 3, 0, 0, 3, 3, CDIB::kNoTransparency), 0);
    EXPECT_EQ(empty.CopyBits(&dest, 0, 0, 3, 3, 0, 0, 3, 3, CDIB::kNoTransparency), 0);
    EXPECT_EQ(Pixels(dest), before);
}
