/*
 * Tests that device-independent bitmaps reach contexts correctly. They cover StretchDIBits and
 * SetDIBitsToDevice at several bit depths, in both row orders and with RGB or palette-index colour
 * tables. They also cover a DIB section shared between memory and a context, and round trips
 * through CreateDIBitmap and GetDIBits. The Dib helper builds the BITMAPINFO block and zeroed
 * pixel rows that each test fills in; the canvases are TestCanvas instances read as 0x00RRGGBB.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/device_context.h"
#include "platform/win32/tests/gdi_test_support.h"

namespace {

// A DIB of the given depth with a colour table of RGBQUADs (or WORD indexes) after its header.
struct Dib {
    // Builds a 40-byte BITMAPINFOHEADER followed by four bytes per table entry, with biClrUsed set
    // to the entry count. A negative height marks top-down rows and here only changes how many
    // rows are allocated.
    Dib(int width, int height, int bitCount, std::vector<uint32_t> table = {}) {
        size_t tableBytes = table.size() * 4;
        block.assign(sizeof(BITMAPINFOHEADER) + tableBytes, 0);
        BITMAPINFOHEADER header{40, width, height, 1, WORD(bitCount), BI_RGB, 0, 0, 0, DWORD(table.size()),
                                0};
        std::memcpy(block.data(), &header, sizeof header);
        if (tableBytes)
            std::memcpy(block.data() + sizeof header, table.data(), tableBytes);
        // Rows are padded to whole 32-bit words: 2 pixels at 24 bits are 48 bits, rounded to 64,
        // so 8 bytes; 8 pixels at 1 bit take 4 bytes.
        rowBytes = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
        bits.assign(rowBytes * size_t(height < 0 ? -height : height), 0);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    // Row counts in storage order; which picture row that is depends on the sign of the height.
    uint8_t* Row(int stored) { return bits.data() + size_t(stored) * rowBytes; }

    std::vector<uint8_t> block;
    std::vector<uint8_t> bits;
    size_t rowBytes;
};

TEST(DibDrawing, DepthsAndRowOrders) {
    TestCanvas canvas(8, 8, RGB(255, 255, 255));
    // 8 bits, bottom-up: stored row 0 is the bottom row.
    Dib eight(2, 2, 8, {0x00FF0000, 0x0000FF00});  // blue-green-red quads: red, green
    eight.Row(0)[0] = 0;
    eight.Row(0)[1] = 1;
    eight.Row(1)[0] = 1;
    eight.Row(1)[1] = 1;
    // The call returns the number of rows drawn, 2.
    EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 2, 2, 0, 0, 2, 2, eight.bits.data(), eight.Info(),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    // Stored row 0 (red, green) lands at y 1, and stored row 1 (green, green) at y 0.
    EXPECT_EQ(canvas.At(0, 1), 0xFF0000u);
    EXPECT_EQ(canvas.At(1, 1), 0x00FF00u);
    EXPECT_EQ(canvas.At(0, 0), 0x00FF00u);

    // 24 bits, top-down, stretched to twice its size.
    Dib wide(2, -1, 24);
    // Each pixel is stored blue, green, red, so 30 20 10 reads as 0x102030.
    const uint8_t pixels[6] = {0x30, 0x20, 0x10, 0x03, 0x02, 0x01};
    std::memcpy(wide.Row(0), pixels, 6);
    // A 2x1 source stretched to 4x2 turns each pixel into a 2x2 block, checked at opposite
    // corners.
    StretchDIBits(canvas.dc, 4, 0, 4, 2, 0, 0, 2, 1, wide.bits.data(), wide.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.At(4, 0), 0x102030u);
    EXPECT_EQ(canvas.At(5, 1), 0x102030u);
    EXPECT_EQ(canvas.At(6, 0), 0x010203u);
    EXPECT_EQ(canvas.At(7, 1), 0x010203u);

    // 1 bit, and 16 bits of 5-5-5.
    Dib mono(8, 1, 1, {0x00000000, 0x00FFFFFF});
    mono.Row(0)[0] = 0xA0;  // 1, 0, 1, 0 ...
    StretchDIBits(canvas.dc, 0, 4, 8, 1, 0, 0, 8, 1, mono.bits.data(), mono.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 4), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(1, 4), 0u);
    EXPECT_EQ(canvas.At(2, 4), 0xFFFFFFu);
    Dib sixteen(1, 1, 16);
    // In 5-5-5 red takes bits 10 to 14; 31 is full red and is drawn as 0xFF.
    const uint16_t red555 = 31 << 10;
    std::memcpy(sixteen.Row(0), &red555, 2);
    StretchDIBits(canvas.dc, 0, 5, 1, 1, 0, 0, 1, 1, sixteen.bits.data(), sixteen.Info(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(canvas.At(0, 5), 0xFF0000u);
}

// The source's y counts up from the picture's bottom, for a top-down DIB too: the top row of a
// three-row picture is source y 2.
TEST(DibDrawing, SourceRowsCountFromTheBottom) {
    TestCanvas canvas(1, 1);
    Dib topDown(1, -3, 32);
    const uint32_t rows[3] = {0x111111, 0x222222, 0x333333};
    for (int i = 0; i < 3; ++i)
        std::memcpy(topDown.Row(i), &rows[i], 4);
    // Source y 2 is the top row, stored first in this top-down DIB, so 0x111111 is drawn; source y
    // 0 then picks the last stored row, 0x333333.
    StretchDIBits(canvas.dc, 0, 0, 1, 1, 0, 2, 1, 1, topDown.bits.data(), topDown.Info(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), 0x111111u);
    StretchDIBits(canvas.dc, 0, 0, 1, 1, 0, 0, 1, 1, topDown.bits.data(), topDown.Info(), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), 0x333333u);
}

TEST(DibDrawing, PaletteIndexesAndBandsOfRows) {
    TestCanvas canvas(2, 2);
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[1];
    } log{{0x300, 2, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&log.head));
    canvas.dc.SelectPalette(&palette, FALSE);
    Dib indexed(2, 1, 8);
    // With DIB_PAL_COLORS the table holds WORD indexes into the selected palette instead of
    // RGBQUADs; the block is resized to hold two of them and biClrUsed is set to 2.
    const WORD indexes[2] = {1, 0};
    indexed.block.resize(sizeof(BITMAPINFOHEADER) + 4);
    std::memcpy(indexed.block.data() + sizeof(BITMAPINFOHEADER), indexes, 4);
    reinterpret_cast<BITMAPINFOHEADER*>(indexed.block.data())->biClrUsed = 2;
    indexed.Row(0)[0] = 0;
    indexed.Row(0)[1] = 1;
    StretchDIBits(canvas.dc, 0, 0, 2, 1, 0, 0, 2, 1, indexed.bits.data(), indexed.Info(), DIB_PAL_COLORS,
                  SRCCOPY);
    // Pixel 0 uses table entry 0, which names palette entry 1 (40, 50, 60); pixel 1 goes through
    // table entry 1 to palette entry 0 (10, 20, 30).
    EXPECT_EQ(canvas.At(0, 0), 0x28323Cu);
    EXPECT_EQ(canvas.At(1, 0), 0x0A141Eu);
    // A 32-bit DIB cannot hold palette indexes.
    Dib deep(1, 1, 32);
    EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 1, 1, 0, 0, 1, 1, deep.bits.data(), deep.Info(), DIB_PAL_COLORS,
                            SRCCOPY),
              0);

    // Only the second stored row of a bottom-up DIB is given: it is the top row.
    Dib banded(1, 2, 32);
    const uint32_t top = 0x00ABCDEF;
    // The destination is 1x2 at (0, 1) with source origin (0, 0). Start scan 1 with one line means
    // the pointer holds stored row 1 alone, the picture's top, which lands at the destination's
    // top, y 1. The call returns that one line.
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 1, 1, 2, 0, 0, 1, 1, &top, banded.Info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.At(0, 1), 0xABCDEFu);
}

TEST(DibDrawing, DibSectionsShowWhatContextsDraw) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{40, 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // The 3x2 32-bit bottom-up section's memory comes back through bits.
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(bits, nullptr);
    CBitmap section;
    ASSERT_TRUE(section.Attach(handle));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&section);
    dc.SetPixel(0, 0, RGB(1, 2, 3));  // the top row, stored last
    // GdiFlush makes pending drawing visible in the section's memory before it is read.
    GdiFlush();
    const uint32_t* stored = static_cast<const uint32_t*>(bits);
    // Rows of 3 pixels stored bottom-up: stored[0..2] is the bottom row and stored[3..5] the top,
    // so (0, 0) is stored[3].
    EXPECT_EQ(stored[3], 0x010203u);
    EXPECT_EQ(stored[0], 0u);
    // A write into the memory is seen by GetPixel with no call in between.
    const_cast<uint32_t*>(stored)[2] = 0x00445566;  // bottom row, last column
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0x44, 0x55, 0x66));
    DIBSECTION description;
    EXPECT_EQ(section.GetObject(sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.dsBm.bmBits, bits);
    EXPECT_EQ(description.dsBmih.biHeight, 2);
    dc.SelectObject(old);
    info.bmiHeader.biBitCount = 8;
    // The same header at 8 bits is refused, and bits comes back null.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

// A device bitmap made from a DIB reads back as the same DIB; 8 bits take the palette's colours.
TEST(DibDrawing, DeviceBitmapsFromAndToDibs) {
    TestCanvas canvas(1, 1);
    Dib picture(2, 2, 32);
    const uint32_t stored[4] = {0x00102030, 0x00405060, 0x00C80000, 0x000000FF};  // bottom row first
    std::memcpy(picture.bits.data(), stored, sizeof stored);
    HBITMAP handle = CreateDIBitmap(canvas.dc, &picture.Info()->bmiHeader, CBM_INIT, picture.bits.data(),
                                    picture.Info(), DIB_RGB_COLORS);
    ASSERT_NE(handle, nullptr);
    CBitmap bitmap;
    bitmap.Attach(handle);
    // GetBitmapImage counts y from the top, so stored row 0, which begins with 0x102030, is y 1.
    EXPECT_EQ(GetBitmapImage(bitmap).At(0, 1), 0x102030u);
    EXPECT_EQ(GetBitmapImage(bitmap).At(0, 0), 0xC80000u);

    Dib back(2, 2, 32);
    EXPECT_EQ(GetDIBits(canvas.dc, bitmap, 0, 2, back.bits.data(), const_cast<BITMAPINFO*>(back.Info()),
                        DIB_RGB_COLORS),
              2);
    // Read back as a 32-bit DIB with the same header, the bits match byte for byte.
    EXPECT_EQ(back.bits, picture.bits);

    struct {
        LOGPALETTE head;
        PALETTEENTRY more[1];
    } log{{0x300, 2, {{0, 0, 0, 0}}}, {{255, 0, 0, 0}}};
    CPalette palette;
    palette.CreatePalette(&log.head);
    canvas.dc.SelectPalette(&palette, FALSE);
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * 4);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    // An 8-bit top-down request with the two-entry palette selected: GetDIBits fills the colour
    // table from the palette and maps each pixel to its nearest entry. Rows pad to 4 bytes, so
    // indexes[0..1] is the top row (0xC80000, 0x0000FF) and indexes[4..5] the bottom.
    info->bmiHeader = BITMAPINFOHEADER{40, 2, -2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    uint8_t indexes[8] = {};
    EXPECT_EQ(GetDIBits(canvas.dc, bitmap, 0, 2, indexes, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info->bmiColors[1].rgbRed, 255);
    EXPECT_EQ(indexes[0], 1);  // (200, 0, 0) nearest to red
    EXPECT_EQ(indexes[1], 0);  // blue nearest to black
    EXPECT_EQ(indexes[4], 0);
}

}  // namespace
