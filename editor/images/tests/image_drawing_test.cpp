// Images and the placeholder of an image that is not there, drawn into an off-screen port.

#include <gtest/gtest.h>

#include "editor/images/empty_image_handle.h"
#include "editor/images/tests/image_bytes.h"
#include "platform/win32/resources.h"
#include "testing/offscreen_surface.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGrey = 0x808080;

class ImageDrawing : public testing::Test {
protected:
    ImageDrawing() {
        surface.port->SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    }

    uint32_t At(int x, int y) const { return surface.At(x, y); }

    // The colour of the missing-image bitmap's pixel at (x, y) as drawn, the transparent colour
    // answered as the given background.
    static uint32_t PictureAt(int x, int y, uint32_t background) {
        const AFX_BITMAP_RESOURCE* picture = AfxFindBitmap(kMissingImageBitmap);
        switch (picture->rows[y][x]) {
        case 'X': return kBlack;
        case '.': return kWhite;
        case 'o': return kGrey;
        case 'r': return kRed;
        case 'g': return 0x00FF00;
        default: return background;
        }
    }

    OffscreenSurface surface{100, 80, TRGBColor(128, 128, 128)};
    TDrawingPort* offscreen = surface.port;
};

}  // namespace

TEST_F(ImageDrawing, PlaceholderIsAWhiteBoxFramedInBlackWithThePictureInItsCorner) {
    const AFX_BITMAP_RESOURCE* picture = AfxFindBitmap(kMissingImageBitmap);
    ASSERT_NE(picture, nullptr);
    TEmptyImageHandle empty(60, 50);
    empty.Draw(offscreen, TRect(10, 10, 90, 70));

    EXPECT_EQ(At(9, 9), kGrey);     // outside
    EXPECT_EQ(At(10, 10), kWhite);  // the outline
    EXPECT_EQ(At(11, 40), kWhite);
    EXPECT_EQ(At(12, 12), kBlack);  // the frame 2 pixels in
    EXPECT_EQ(At(87, 40), kBlack);
    EXPECT_EQ(At(13, 13), kWhite);  // the inside, filled
    EXPECT_EQ(At(90, 70), kGrey);
    // The picture's bottom-right corner 6 pixels inside the box's.
    const int left = 90 - 6 - picture->width, top = 70 - 6 - picture->height;
    int shown = 0;
    for (int y = 0; y < picture->height; y++)
        for (int x = 0; x < picture->width; x++) {
            EXPECT_EQ(At(left + x, top + y), PictureAt(x, y, kWhite)) << x << "," << y;
            shown += PictureAt(x, y, kWhite) != kWhite;
        }
    EXPECT_GT(shown, 40);
}

TEST_F(ImageDrawing, PlaceholderOfASmallBoxKeepsThePictureTenInAndFifteenDownClippedInsideItsOutline) {
    const AFX_BITMAP_RESOURCE* picture = AfxFindBitmap(kMissingImageBitmap);
    ASSERT_NE(picture, nullptr);
    TEmptyImageHandle empty(20, 20);
    empty.Draw(offscreen, TRect(30, 30, 50, 50));
    // Left 10 pixels in, top 15 pixels down; what passes the box less its outline is cut.
    ASSERT_EQ(PictureAt(0, 0, kWhite), kBlack);
    ASSERT_EQ(PictureAt(2, 2, kWhite), kRed);
    ASSERT_EQ(PictureAt(9, 0, kWhite), kBlack);
    ASSERT_EQ(PictureAt(0, 4, kWhite), kBlack);
    EXPECT_EQ(At(40, 45), kBlack);
    EXPECT_EQ(At(42, 47), kRed);
    EXPECT_EQ(At(40, 48), kBlack);
    EXPECT_EQ(At(49, 45), kWhite);  // column 9 of the picture, cut
    EXPECT_EQ(At(40, 49), kWhite);  // row 4 of the picture, cut
    EXPECT_EQ(At(50, 45), kGrey);
    EXPECT_EQ(At(45, 50), kGrey);
}

TEST_F(ImageDrawing, AnImageIsDrawnIntoTheRectangleAndAnAnimationStepsFirst) {
    ScratchFolder folder;
    std::unique_ptr<TImageHandle> image =
        ReadMadeGif("-delay 10 -size 4x3 xc:red xc:lime -loop 0", folder.Path("two.gif"));
    ASSERT_NE(image, nullptr);
    image->Rewind();
    // Stretched to twice its size.
    image->Draw(offscreen, TRect(20, 10, 28, 16));
    EXPECT_EQ(At(20, 10), kRed);
    EXPECT_EQ(At(27, 15), kRed);
    EXPECT_EQ(At(28, 10), kGrey);
    EXPECT_EQ(At(20, 16), kGrey);
    EXPECT_TRUE(image->IsPlaying());
    EXPECT_EQ(image->GetFrameIndex(), 0u);
}
