/*
 * Tests drawing on TestCanvas surfaces. It checks each binary raster operation on pen-and-brush
 * shapes and each named ternary operation on BitBlt, that drawing a scene twice in XOR restores
 * the picture, and which pixels rectangles, lines and ellipses cover. Expected colors come from
 * lambdas that apply the bitwise formula to Pixel values, the same 0xRRGGBB form that At returns.
 * Each test draws and then reads pixels back with At.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/win32/device_context.h"
#include "platform/win32/tests/gdi_test_support.h"

namespace {

// A complement sets the unused top byte, for example ~0u is 0xFFFFFFFF, so results are masked to
// 0xFFFFFF before they are compared.
constexpr uint32_t kColorBits = 0x00FFFFFF;

// Pairs a ROP2 code with the bitwise formula it must apply to the pen and destination colors.
struct Rop2Case {
    int rop;
    std::function<uint32_t(uint32_t p, uint32_t d)> expected;
};

TEST(RasterOperations, EveryBinaryOperationCombinesPenAndDestination) {
    // The channels mix their bits, so the operations differ visibly. For the red channel,
    // R2_XORPEN gives 0x96 ^ 0x3C = 0xAA.
    const COLORREF destination = RGB(0x3C, 0xA5, 0x0F), pen = RGB(0x96, 0x5A, 0xF0);
    const Rop2Case cases[] = {
        {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
        {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
        {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
        {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
        {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
        {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
        {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
        {R2_WHITE, [](uint32_t, uint32_t) { return ~0u; }},
    };
    for (const Rop2Case& c : cases) {
        // Each case gets a fresh canvas so one operation's output never becomes the next case's
        // destination.
        TestCanvas canvas(12, 12, destination);
        CPen line(PS_SOLID, 1, pen);
        // The brush has the pen's color, so the frame pixel and the inner pixel must both show the
        // same result.
        CBrush fill(pen);
        canvas.dc.SelectObject(&line);
        canvas.dc.SelectObject(&fill);
        canvas.dc.SetROP2(c.rop);
        canvas.dc.Rectangle(2, 2, 10, 10);
        uint32_t want = c.expected(Pixel(pen), Pixel(destination)) & kColorBits;
        // (2,2) lies on the pen frame and (5,5) on the brush fill. (10,10) is outside because
        // Rectangle leaves out the right and bottom edges.
        EXPECT_EQ(canvas.At(2, 2), want) << "frame, ROP2 " << c.rop;
        EXPECT_EQ(canvas.At(5, 5), want) << "inside, ROP2 " << c.rop;
        EXPECT_EQ(canvas.At(10, 10), Pixel(destination)) << "outside, ROP2 " << c.rop;
    }
}

// Like Rop2Case, with the source color added for BitBlt.
struct Rop3Case {
    DWORD rop;
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> expected;
};

TEST(RasterOperations, BitBlocksCombinePatternSourceAndDestination) {
    const COLORREF destination = RGB(0x3C, 0xA5, 0x0F), source = RGB(0xC3, 0x55, 0x71),
                   pattern = RGB(0x96, 0x5A, 0xF0);
    // The formulas give worked values; for example, MERGECOPY on the red channel gives 0x96 & 0xC3
    // = 0x82.
    const Rop3Case cases[] = {
        {SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        {SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        {SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        {SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        {SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        {NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        {NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
        {MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        {MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        {PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        {PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        {PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        {DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        {BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
    };
    // Made once because BitBlt only reads from it.
    TestCanvas from(4, 4, source);
    for (const Rop3Case& c : cases) {
        TestCanvas canvas(8, 8, destination);
        CBrush brush(pattern);
        canvas.dc.SelectObject(&brush);
        // Copies the 4x4 source to (2,2), so (3,3) lies inside the target and (1,1) must keep the
        // destination color.
        EXPECT_TRUE(canvas.dc.BitBlt(2, 2, 4, 4, &from.dc, 0, 0, c.rop));
        uint32_t want = c.expected(Pixel(pattern), Pixel(source), Pixel(destination)) & kColorBits;
        EXPECT_EQ(canvas.At(3, 3), want) << std::hex << "ROP " << c.rop;
        EXPECT_EQ(canvas.At(1, 1), Pixel(destination)) << std::hex << "ROP " << c.rop;
    }
}

// Feedback drawn twice in XOR leaves the picture as it was, whatever was drawn.
TEST(RasterOperations, DrawingTwiceInXorRestoresThePicture) {
    // A hatched background with one odd pixel gives varied content, so a wrong restore is likely
    // to show.
    TestCanvas canvas(64, 48);
    CBrush stripes(HS_DIAGCROSS, RGB(0, 0, 200));
    RECT all{0, 0, 64, 48};
    canvas.dc.FillRect(&all, &stripes);
    canvas.dc.SetPixel(30, 30, RGB(12, 34, 56));
    PixelImage before = canvas.dc.GetSurfaceImage();

    LOGBRUSH hatch{BS_HATCHED, RGB(255, 0, 0), HS_DIAGCROSS};
    CPen dotted(PS_DOT, 1, RGB(0x5A, 0x5A, 0x5A));
    CPen wide;
    // A width-3 geometric pen with a hatched brush and PS_INSIDEFRAME tests the wide patterned pen
    // path under XOR as well.
    wide.CreatePen(PS_GEOMETRIC | PS_INSIDEFRAME, 3, &hatch);
    CBrush fill(RGB(0x80, 0x40, 0xC0));
    CRgn region;
    region.CreateEllipticRgn(5, 5, 40, 30);
    // Each step must be its own inverse: the pen and brush shapes under R2_XORPEN, PatBlt with
    // PATINVERT, and BitBlt with SRCINVERT. The two blits read a block that does not overlap their
    // target, so the second undoes the first within each run.
    auto scene = [&] {
        canvas.dc.SetROP2(R2_XORPEN);
        canvas.dc.SelectObject(&dotted);
        canvas.dc.SelectObject(&fill);
        canvas.dc.Rectangle(3, 4, 50, 40);
        canvas.dc.MoveTo(0, 47);
        canvas.dc.LineTo(63, 2);
        canvas.dc.SelectObject(&wide);
        canvas.dc.Ellipse(10, 8, 60, 44);
        canvas.dc.RoundRect(1, 1, 30, 20, 8, 8);
        POINT triangle[3] = {{5, 40}, {40, 45}, {20, 10}};
        canvas.dc.Polygon(triangle, 3);
        canvas.dc.PaintRgn(&region);
        canvas.dc.PatBlt(20, 20, 30, 10, PATINVERT);
        canvas.dc.BitBlt(0, 0, 20, 20, &canvas.dc, 30, 20, SRCINVERT);
        canvas.dc.BitBlt(0, 0, 20, 20, &canvas.dc, 30, 20, SRCINVERT);
    };
    scene();
    EXPECT_NE(canvas.dc.GetSurfaceImage(), before);
    scene();
    // This passes only if every call in scene changes the same pixels by the same XOR value on
    // both runs.
    EXPECT_EQ(canvas.dc.GetSurfaceImage(), before);
}

TEST(Shapes, RectanglesLeaveOutTheirRightAndBottomEdges) {
    TestCanvas canvas(10, 10);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush red(RGB(255, 0, 0));
    canvas.dc.SelectObject(&black);
    canvas.dc.SelectObject(&red);
    // The box (2,2)-(7,7) covers columns and rows 2 to 6. The black frame is on those edges, so
    // (6,3) is frame, and column and row 7 stay white.
    canvas.dc.Rectangle(2, 2, 7, 7);
    EXPECT_EQ(canvas.At(2, 2), 0u);
    EXPECT_EQ(canvas.At(6, 6), 0u);
    EXPECT_EQ(canvas.At(6, 3), 0u);
    EXPECT_EQ(canvas.At(3, 3), 0xFF0000u);
    EXPECT_EQ(canvas.At(5, 5), 0xFF0000u);
    EXPECT_EQ(canvas.At(7, 7), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(7, 4), 0xFFFFFFu);

    // Without a pen the filled area is one pixel smaller.
    canvas.dc.SelectStockObject(NULL_PEN);
    CBrush blue(RGB(0, 0, 255));
    canvas.dc.SelectObject(&blue);
    // With NULL_PEN, Rectangle(0,0,3,3) fills only rows and columns 0 and 1.
    canvas.dc.Rectangle(0, 0, 3, 3);
    EXPECT_EQ(canvas.At(1, 1), 0x0000FFu);
    EXPECT_EQ(canvas.At(2, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(1, 2), 0xFFFFFFu);
}

TEST(Shapes, LinesLeaveOutTheirLastPixel) {
    TestCanvas canvas(10, 10);
    canvas.dc.MoveTo(1, 1);
    // The line covers x = 1 to 7, and the current position moves to 8 although pixel 8 is not
    // drawn.
    canvas.dc.LineTo(8, 1);
    EXPECT_EQ(canvas.At(1, 1), 0u);
    EXPECT_EQ(canvas.At(7, 1), 0u);
    EXPECT_EQ(canvas.At(8, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 8);
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(5, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(canvas.At(i, i), 0u) << i;
    EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu);
}

TEST(Shapes, EllipsesStayInsideTheirBox) {
    TestCanvas canvas(24, 24);
    CBrush green(RGB(0, 255, 0));
    canvas.dc.SelectObject(&green);
    // The box covers x = 2 to 21 and y = 4 to 19. The default pen gives a black frame on the box's
    // edges, the brush fills the middle, and (2,4) lies outside the curve.
    canvas.dc.Ellipse(2, 4, 22, 20);
    EXPECT_EQ(canvas.At(12, 12), 0x00FF00u);
    EXPECT_EQ(canvas.At(2, 12), 0u);   // the frame touches the box's left edge
    EXPECT_EQ(canvas.At(21, 12), 0u);  // and its last column inside
    EXPECT_EQ(canvas.At(12, 4), 0u);
    EXPECT_EQ(canvas.At(12, 19), 0u);
    EXPECT_EQ(canvas.At(22, 12), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(12, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(2, 4), 0xFFFFFFu);  // the corners stay
}

// Shapes far larger than the surface draw only what shows.
TEST(Shapes, FarLargerThanTheSurfaceDrawWhatShows) {
    TestCanvas canvas(16, 16);
    CBrush red(RGB(255, 0, 0));
    canvas.dc.SelectObject(&red);
    // The bounds are far beyond the 16x16 surface, yet the call must succeed and still fill the
    // center pixel.
    ASSERT_TRUE(canvas.dc.Ellipse(-100000, -100000, 100000, 100000));
    EXPECT_EQ(canvas.At(8, 8), 0xFF0000u);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

}  // namespace
