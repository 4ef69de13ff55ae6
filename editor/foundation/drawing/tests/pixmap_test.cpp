/*
 * Checks the platform pixmap made by NewPlatformPixmap and the TPixelIterator that walks its
 * pixels. Pixmaps are numbered so each 8-bit pixel holds 10 * y + x, and Rows reads them back as
 * flat lists, so an expected list shows where each pixel came from. The tests cover size and depth
 * rounding, nested locks, colour tables and copying. They also cover GIF-style frame drawing and
 * disposal with a backup area, and the iterator's row order, interlacing, row length and end.
 */
#include "editor/foundation/drawing/pixmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/pixel_iterator.h"

namespace {

// Takes ownership of the raw pointer so each test frees its pixmap.
std::unique_ptr<WPlatformPixmap> Pixmap(int width, int height, int depth)
{
    return std::unique_ptr<WPlatformPixmap>(NewPlatformPixmap(width, height, depth));
}

// Fills an 8-bit pixmap row by row with 10 * y + x.
void Number(TPixmap& pixmap)
{
    // Relies on the iterator walking each row left to right from the top, as
    // WalksRowsInOrderAndStops checks; values fit 8 bits only while 10 * y + x stays below 256.
    TPixelIterator it(&pixmap);
    for (int y = 0; y < pixmap.GetHeight(); y++)
        for (int x = 0; x < pixmap.GetWidth(); x++)
            it.PutNextPixel(unsigned(10 * y + x));
}

std::vector<unsigned> Rows(TPixmap& pixmap, int row, int count)
{
    std::vector<unsigned> out;
    // Rows row through row + count - 1, each left to right, one after another.
    for (int y = row; y < row + count; y++)
        for (int x = 0; x < pixmap.GetWidth(); x++)
            out.push_back(pixmap.GetPixel(x, y));
    return out;
}

}  // namespace

TEST(Pixmap, SizesAndDepthsAreRounded)
{
    auto tiny = Pixmap(0, 0, 1);
    EXPECT_EQ(tiny->GetWidth(), 1);
    EXPECT_EQ(tiny->GetHeight(), 1);
    EXPECT_EQ(tiny->GetDepth(), 8);
    EXPECT_EQ(tiny->GetBitmap(), nullptr);  // made on first need
    // One pixel at 8 bits rounds up to 4 row bytes; asking for them here makes the bitmap, so the
    // next GetBitmap is not null.
    EXPECT_EQ(tiny->GetRowBytes(), 4);
    EXPECT_NE(tiny->GetBitmap(), nullptr);
    EXPECT_EQ(Pixmap(5, 3, 24)->GetDepth(), 32);
    // Five pixels at the rounded depth of 32 bits make 20 bytes.
    EXPECT_EQ(Pixmap(5, 3, 24)->GetRowBytes(), 20);
}

TEST(Pixmap, LocksNest)
{
    auto p = Pixmap(3, 2, 8);
    uint8_t* bits = p->LockBits();
    ASSERT_NE(bits, nullptr);
    // A second lock hands out the same bits; the bitmap keeps them after three locks and three
    // unlocks.
    EXPECT_EQ(p->LockBits(), bits);
    p->UnlockBits();
    EXPECT_EQ(p->LockBits(), bits);
    p->UnlockBits();
    p->UnlockBits();
    EXPECT_EQ(p->GetBitmap()->GetBits(), bits);
}

TEST(Pixmap, ColorTablesAreRedGreenBlueTriples)
{
    auto p = Pixmap(2, 2, 8);
    const unsigned char rgb[] = {255, 0, 0, 1, 2, 3};
    p->SetColorTable(rgb, 2);
    TRGBColor c;
    p->GetColor(1, c);
    EXPECT_EQ(c, TRGBColor(1, 2, 3));
    EXPECT_EQ(p->GetBitmap()->GetColorEntry(0), 0xFF0000u);  // stored blue, green, red
    unsigned char* table = nullptr;
    unsigned count = 0;
    p->GetColorTable(table, count);
    // The table comes back with 256 entries although only two were set, and the caller frees it
    // with delete[].
    ASSERT_EQ(count, 256u);
    EXPECT_EQ(std::vector<unsigned char>(table, table + 6), std::vector<unsigned char>(rgb, rgb + 6));
    delete[] table;

    auto deep = Pixmap(2, 2, 32);
    deep->LockBits();
    deep->UnlockBits();
    // Nonsense values show that a 32-bit pixmap resets both outputs to null and 0.
    table = reinterpret_cast<unsigned char*>(1);
    count = 7;
    deep->GetColorTable(table, count);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(Pixmap, CopyFromTakesPixelsTableAndSettings)
{
    auto p = Pixmap(4, 3, 8);
    Number(*p);
    const unsigned char rgb[] = {9, 8, 7};
    p->SetColorTable(rgb, 1);
    p->SetTransparent(1, 5);
    p->SetBackgroundIndex(6);
    // The copy starts as 1 by 1 at 32 bits, so every size, depth and setting checked below comes
    // from the source.
    auto copy = Pixmap(1, 1, 32);
    copy->CopyFrom(*p);
    EXPECT_EQ(copy->GetWidth(), 4);
    EXPECT_EQ(copy->GetDepth(), 8);
    EXPECT_TRUE(copy->IsTransparent());
    EXPECT_EQ(copy->GetTransparentIndex(), 5);
    EXPECT_EQ(Rows(*copy, 0, 3), Rows(*p, 0, 3));
    TRGBColor c;
    copy->GetColor(0, c);
    EXPECT_EQ(c, TRGBColor(9, 8, 7));
}

TEST(Pixmap, CopyRectPlacesTheSourceRectangle)
{
    auto source = Pixmap(4, 3, 8);
    Number(*source);
    auto dest = Pixmap(4, 3, 8);
    EXPECT_EQ(dest->CopyRect(source.get(), TRect(1, 1, 3, 3), TRect(0, 0, 2, 2)), 1);
    // Source pixels 11, 12, 21 and 22 land in the top left; the rest of the new pixmap stays 0.
    EXPECT_EQ(Rows(*dest, 0, 2), (std::vector<unsigned>{11, 12, 0, 0, 21, 22, 0, 0}));
}

TEST(Pixmap, FramesArePlacedAndDisposed)
{
    // Rows 0-3 are the picture, rows 4-5 where the decoder leaves a frame, rows 6-9 the backup.
    auto p = Pixmap(4, 10, 8);
    Number(*p);
    p->hasBackup = 1;
    p->backupRow = 6;
    p->SetBackgroundIndex(99);
    TFrameRows frame;
    frame.sourceRow = 4;
    frame.left = 1;
    frame.top = 1;
    frame.rowCount = 2;
    frame.rowBytes = 2;
    frame.disposal = TFrameRows::kRestorePrevious;
    p->DrawFrameRows(frame);
    // The frame's 2 by 2 pixels, taken from rows 4 and 5 at columns 0 and 1, are drawn at left 1
    // and top 1.
    EXPECT_EQ(Rows(*p, 1, 2), (std::vector<unsigned>{10, 40, 41, 13, 20, 50, 51, 23}));
    // The pixels the frame covered were saved into the backup at backupRow + top, here rows 7 and
    // 8, columns 1 and 2.
    EXPECT_EQ(Rows(*p, 7, 2), (std::vector<unsigned>{70, 11, 12, 73, 80, 21, 22, 83}));
    p->DisposeFrame(frame);
    // Restoring the previous picture copies the saved pixels back.
    EXPECT_EQ(Rows(*p, 1, 2), (std::vector<unsigned>{10, 11, 12, 13, 20, 21, 22, 23}));

    frame.disposal = TFrameRows::kRestoreBackground;
    p->DisposeFrame(frame);
    // Restoring the background fills the frame's area with the background index, 99.
    EXPECT_EQ(Rows(*p, 1, 1), (std::vector<unsigned>{10, 99, 99, 13}));
    p->SetTransparent(1, 7);
    p->DisposeFrame(frame);
    // With transparency on, the fill uses the transparent index 7 instead.
    EXPECT_EQ(Rows(*p, 2, 1), (std::vector<unsigned>{20, 7, 7, 23}));
}

TEST(Pixmap, FramesReachingOutsideThePixmapAreIgnored)
{
    auto p = Pixmap(4, 4, 8);
    Number(*p);
    const std::vector<unsigned> before = Rows(*p, 0, 4);
    p->hasBackup = 1;
    // With the backup at row 3, only one backup row lies inside the 4-row pixmap.
    p->backupRow = 3;
    for (TFrameRows frame : {TFrameRows{0, 3, 0, 1, 2, 2}, TFrameRows{0, 0, 3, 2, 4, 2},
                             TFrameRows{3, 0, 0, 2, 4, 0}, TFrameRows{0, -1, 0, 1, 2, 2}}) {
        p->DrawFrameRows(frame);
        p->DisposeFrame(frame);
    }
    // Each frame is one the pixmap ignores, so drawing and disposing them changes no pixel.
    EXPECT_EQ(Rows(*p, 0, 4), before);
}

TEST(PixelIterator, WalksRowsInOrderAndStops)
{
    auto p = Pixmap(3, 2, 8);
    TPixelIterator it(p.get());
    for (unsigned v = 1; v <= 6; v++)
        EXPECT_EQ(it.PutNextPixel(v), 1);
    EXPECT_TRUE(it.IsDone());
    // Past the last pixel, writing returns 0, and reading returns 0 without touching its output.
    EXPECT_EQ(it.PutNextPixel(7), 0);
    EXPECT_EQ(Rows(*p, 0, 2), (std::vector<unsigned>{1, 2, 3, 4, 5, 6}));
    unsigned value = 42;
    EXPECT_EQ(it.GetNextPixel(value), 0);
    EXPECT_EQ(value, 42u);
}

TEST(PixelIterator, InterlacedPassesVisitGifRowOrder)
{
    auto p = Pixmap(1, 10, 8);
    {
        TPixelIterator it(p.get());
        it.SetInterlacedPass(1, 0);
        for (unsigned i = 0; i < 10; i++)
            EXPECT_EQ(it.PutNextPixel(i), 1);
        EXPECT_TRUE(it.IsDone());
    }
    std::vector<unsigned> order(10);
    for (unsigned i = 0; i < 10; i++)
        order[p->GetPixel(0, int(i))] = i;
    EXPECT_EQ(order, (std::vector<unsigned>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

// A frame of three rows inside a taller pixmap visits its own rows only.
TEST(PixelIterator, AnInterlacedRangeStaysInsideItsRows)
{
    auto p = Pixmap(1, 20, 8);
    {
        TPixelIterator it(p.get());
        it.SetInterlaced(1, 10, 3, 0);
        for (unsigned v : {1u, 2u, 3u})
            EXPECT_EQ(it.PutNextPixel(v), 1);
        EXPECT_TRUE(it.IsDone());
    }
    // Rows 10, 11 and 12 get 1, 3 and 2, so the frame's first row comes first, then its third,
    // then its second; rows 9, 13 and 14 stay 0.
    EXPECT_EQ(Rows(*p, 9, 6), (std::vector<unsigned>{0, 1, 3, 2, 0, 0}));
}

TEST(PixelIterator, RowLengthShortensRows)
{
    auto p = Pixmap(3, 2, 8);
    {
        TPixelIterator it(p.get());
        it.SetRowLength(2);
        for (unsigned v = 1; v <= 4; v++)
            EXPECT_EQ(it.PutNextPixel(v), 1);
        EXPECT_TRUE(it.IsDone());
    }
    // With a length of 2 the third column of each row is never written, and the iterator is done
    // after 4 pixels.
    EXPECT_EQ(Rows(*p, 0, 2), (std::vector<unsigned>{1, 2, 0, 3, 4, 0}));
}

// A row length beyond the width never walks past a row, whatever the depth.
TEST(PixelIterator, RowLengthNeverExceedsTheRow)
{
    auto p = Pixmap(3, 2, 32);
    TPixelIterator it(p.get());
    it.SetRowLength(12);
    int written = 0;
    while (it.PutNextPixel(0xA0B0C0D0))
        written++;
    // 3 by 2 pixels take exactly 6 writes, the last landing at (2, 1).
    EXPECT_EQ(written, 6);
    EXPECT_EQ(p->GetPixel(2, 1), 0xA0B0C0D0u);
}

TEST(PixelIterator, ReadsThirtyTwoBitPixels)
{
    auto p = Pixmap(2, 1, 32);
    {
        TPixelIterator it(p.get());
        it.PutNextPixel(0x11223344);
        it.PutNextPixel(0x55667788);
    }
    TPixelIterator it(p.get());
    unsigned a = 0, b = 0;
    EXPECT_EQ(it.GetNextPixel(a), 1);
    EXPECT_EQ(it.GetNextPixel(b), 1);
    EXPECT_EQ(a, 0x11223344u);
    EXPECT_EQ(b, 0x55667788u);
    EXPECT_TRUE(it.IsDone());
}

TEST(PixelIterator, APixmapWithoutBitmapIsDoneAtOnce)
{
    // A bitmap this large is refused.
    auto p = Pixmap(40000, 40000, 32);
    TPixelIterator it(p.get());
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(it.PutNextPixel(1), 0);
    // 40000 by 40000 pixels of 4 bytes would need 6.4 billion bytes; with no bitmap the row bytes
    // are 0.
    EXPECT_EQ(p->GetRowBytes(), 0);
}
