/*
 * Pixel tests of the drawing layer's device contexts. Each test draws through a TestCanvas (a
 * memory context over a 32-bit bitmap filled with a background colour) or through a context over a
 * Qt image, then reads pixels back as 0x00RRGGBB. The tests cover pen read-back, dotted and
 * hatched patterns, palette-relative colours, SaveDC/RestoreDC state and the mask raster
 * operations. They also cover XOR text paths and the lifetime of deleted and stock objects.
 * Several tests end by selecting stock objects or old palettes and bitmaps back, which takes their
 * local objects out of the context before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "platform/win32/device_context.h"
#include "platform/win32/src/qt_gdi.h"
#include "platform/win32/tests/gdi_test_support.h"

namespace {

// A pen keeps its style when it is read back from the context it was selected into.
TEST(DeviceContext, PensReadBackKeepTheirStyle) {
    TestCanvas canvas(4, 4);
    CPen dotted(PS_DOT, 1, RGB(1, 2, 3));
    canvas.dc.SelectObject(&dotted);
    LOGPEN log;
    ASSERT_TRUE(canvas.dc.GetCurrentPen()->GetLogPen(&log));
    EXPECT_EQ(log.lopnStyle, PS_DOT);
    EXPECT_EQ(log.lopnWidth.x, 1);
    EXPECT_EQ(log.lopnColor, RGB(1, 2, 3));
    // Selecting keeps the wrapper itself: the current pen is the address of the local CPen.
    EXPECT_EQ(canvas.dc.GetCurrentPen(), &dotted);

    LOGBRUSH hatch{BS_HATCHED, RGB(9, 8, 7), HS_DIAGCROSS};
    CPen framed;
    // PS_GEOMETRIC makes an extended pen whose colour and hatch come from the LOGBRUSH, so it
    // reads back through GetExtLogPen.
    ASSERT_TRUE(framed.CreatePen(PS_GEOMETRIC | PS_INSIDEFRAME, 4, &hatch));
    canvas.dc.SelectObject(&framed);
    EXTLOGPEN ext;
    ASSERT_TRUE(canvas.dc.GetCurrentPen()->GetExtLogPen(&ext));
    EXPECT_EQ(ext.elpPenStyle, PS_GEOMETRIC | PS_INSIDEFRAME);
    EXPECT_EQ(ext.elpWidth, 4u);
    EXPECT_EQ(ext.elpBrushStyle, BS_HATCHED);
    EXPECT_EQ(ext.elpHatch, uintptr_t(HS_DIAGCROSS));
    EXPECT_EQ(ext.elpColor, RGB(9, 8, 7));
    EXPECT_FALSE(canvas.dc.GetCurrentPen()->GetLogPen(&log));  // an extended pen has no LOGPEN

    CPen solid(PS_SOLID, 5, RGB(0, 0, 0));
    canvas.dc.SelectObject(&solid);
    // A pen made by the constructor also answers GetExtLogPen; the test masks everything but the
    // style bits before comparing.
    ASSERT_TRUE(canvas.dc.GetCurrentPen()->GetExtLogPen(&ext));
    EXPECT_EQ(ext.elpPenStyle & PS_STYLE_MASK, PS_SOLID);
    EXPECT_EQ(ext.elpWidth, 5u);
    // Takes the local pens out of the context before they are destroyed at the end of the test.
    canvas.dc.SelectStockObject(BLACK_PEN);
}

TEST(DeviceContext, DottedPensDrawRunsAndFillTheGapsWhenOpaque) {
    TestCanvas canvas(16, 4, RGB(0, 0, 255));
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    canvas.dc.SelectObject(&dotted);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(12, 1);
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.SetBkColor(RGB(255, 255, 0));
    canvas.dc.MoveTo(0, 2);
    canvas.dc.LineTo(12, 2);
    // PS_DOT is checked as runs of three: x / 3 even is ink, so x 0-2 and 6-8 are black while 3-5
    // and 9-11 are gaps. Row 1, drawn transparently, keeps the blue background in the gaps; row 2,
    // drawn opaque, fills them with the yellow background colour.
    for (int x = 0; x < 12; ++x) {
        bool on = (x / 3) % 2 == 0;
        EXPECT_EQ(canvas.At(x, 1), on ? 0u : 0x0000FFu) << x;
        EXPECT_EQ(canvas.At(x, 2), on ? 0u : 0xFFFF00u) << x;
    }
    canvas.dc.SelectStockObject(BLACK_PEN);
}

// Hatches repeat every 8 pixels from the brush origin, whatever shape they fill.
TEST(DeviceContext, HatchedBrushesLineUpAcrossShapes) {
    TestCanvas canvas(24, 24, RGB(255, 255, 255));
    CBrush cross(HS_DIAGCROSS, RGB(255, 0, 0));
    canvas.dc.SetBkMode(TRANSPARENT);
    RECT left{0, 0, 12, 24}, right{12, 0, 24, 24};
    canvas.dc.FillRect(&left, &cross);
    // The right half is drawn opaque, so its gaps take the black background colour instead of
    // staying white, yet its lines must continue the left half's.
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.SetBkColor(RGB(0, 0, 0));
    canvas.dc.FillRect(&right, &cross);
    int lines = 0, falling = 0, rising = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            uint32_t pixel = canvas.At(x, y);
            // The same position folded into the middle 8x8 cell, e.g. (19, 3) compares with (11,
            // 11); with the hatch tied to the brush origin every pixel must match its fold.
            uint32_t period = canvas.At(x % 8 + 8, y % 8 + 8);
            bool line = pixel == 0xFF0000u;
            lines += line;
            EXPECT_EQ(line, period == 0xFF0000u) << x << "," << y;
            if (!line) {
                EXPECT_EQ(pixel, x < 12 ? 0xFFFFFFu : 0u) << x << "," << y;
            }
            // The lines run diagonally both ways.
            if (line && x > 0 && x < 23 && y < 23) {
                falling += canvas.At(x + 1, y + 1) == 0xFF0000u;
                rising += canvas.At(x - 1, y + 1) == 0xFF0000u;
                EXPECT_TRUE(canvas.At(x + 1, y + 1) == 0xFF0000u || canvas.At(x - 1, y + 1) == 0xFF0000u)
                    << x << "," << y;
            }
        }
    EXPECT_EQ(lines, 24 * 24 * 2 / 8);  // two lines of one pixel in each row of 8
    // Both diagonals must occur many times, showing HS_DIAGCROSS draws two directions, not one.
    EXPECT_GT(falling, 40);
    EXPECT_GT(rising, 40);
}

TEST(DeviceContext, PaletteRelativeColoursResolveThroughTheSelectedPalette) {
    TestCanvas canvas(4, 1);
    // With the default palette a palette-relative colour is the colour itself.
    canvas.dc.SetPixel(0, 0, PALETTERGB(250, 10, 10));
    EXPECT_EQ(canvas.At(0, 0), 0xFA0A0Au);

    // A three-entry LOGPALETTE: the header holds entry 0 (black) and more follows it in memory
    // with entries 1 (200, 0, 0) and 2 (0, 0, 255); 0x300 is palVersion.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } log{{0x300, 3, {{0, 0, 0, 0}}}, {{200, 0, 0, 0}, {0, 0, 255, 0}}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&log.head));
    // (250, 10, 10) lies nearest entry 1, (200, 0, 0), not black or blue.
    EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(250, 10, 10)), 1u);
    CPalette* old = canvas.dc.SelectPalette(&palette, TRUE);
    ASSERT_NE(old, nullptr);
    // With the palette selected, PALETTERGB snaps to the nearest entry (0xC80000), PALETTEINDEX(2)
    // takes entry 2 directly, and a plain RGB is drawn as given.
    canvas.dc.SetPixel(1, 0, PALETTERGB(250, 10, 10));
    canvas.dc.SetPixel(2, 0, PALETTEINDEX(2));
    canvas.dc.SetPixel(3, 0, RGB(250, 10, 10));
    EXPECT_EQ(canvas.At(1, 0), 0xC80000u);
    EXPECT_EQ(canvas.At(2, 0), 0x0000FFu);
    EXPECT_EQ(canvas.At(3, 0), 0xFA0A0Au);
    // Selecting the old palette back returns ours, so the local CPalette is no longer selected
    // when destroyed.
    EXPECT_EQ(canvas.dc.SelectPalette(old, TRUE), &palette);
}

// Clip, origins and objects come back with RestoreDC.
TEST(DeviceContext, SavedStatesComeBack) {
    TestCanvas canvas(20, 20);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    int saved = canvas.dc.SaveDC();
    // SaveDC numbers saved states from 1.
    EXPECT_EQ(saved, 1);
    canvas.dc.SelectObject(&red);
    canvas.dc.SetViewportOrg(5, 5);
    canvas.dc.IntersectClipRect(0, 0, 4, 4);  // device (5, 5, 9, 9)
    canvas.dc.ExcludeClipRect(1, 1, 2, 2);    // device (6, 6)
    RECT box;
    // The 4x4 square with a hole is COMPLEXREGION, and the box comes back in logical coordinates,
    // 0 to 4, not device 5 to 9.
    EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 4);
    RECT all{-5, -5, 15, 15};
    // In device terms this rectangle spans (0, 0)-(20, 20), but only the clip is painted: (5, 5)
    // and (8, 8) turn green, while the hole (6, 6) and the outside points (9, 9) and (4, 4) stay
    // white.
    canvas.dc.FillSolidRect(&all, RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(5, 5), 0x00FF00u);
    EXPECT_EQ(canvas.At(8, 8), 0x00FF00u);
    EXPECT_EQ(canvas.At(6, 6), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(9, 9), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(4, 4), 0xFFFFFFu);
    EXPECT_EQ(canvas.dc.SaveDC(), 2);
    canvas.dc.SetROP2(R2_XORPEN);
    // RestoreDC(-1) pops the latest state, save 2. That undoes the XOR mode but keeps the pen,
    // origin and clip set after save 1.
    EXPECT_TRUE(canvas.dc.RestoreDC(-1));
    EXPECT_EQ(canvas.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(canvas.dc.GetCurrentPen(), &red);
    // Restoring to save 1 brings back the original pen, viewport origin and an empty clip.
    EXPECT_TRUE(canvas.dc.RestoreDC(saved));
    EXPECT_FALSE(canvas.dc.RestoreDC(saved));  // gone with the restore
    EXPECT_NE(canvas.dc.GetCurrentPen(), &red);
    EXPECT_EQ(canvas.dc.GetViewportOrg().x, 0);
    // With no clip left, the blue fill reaches (6, 6), the former hole.
    canvas.dc.FillSolidRect(&all, RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(6, 6), 0x0000FFu);

    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    // 0 means the context has no clip region.
    EXPECT_EQ(GetClipRgn(canvas.dc, region), 0);
    POINT p{3, 4};
    canvas.dc.SetWindowOrg(10, 0);
    canvas.dc.SetViewportOrg(1, 1);
    // Device x = logical x - window origin + viewport origin: 3 - 10 + 1 = -6; y = 4 - 0 + 1 = 5.
    // DPtoLP turns it back into 3.
    canvas.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, -6);
    EXPECT_EQ(p.y, 5);
    canvas.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 3);
}

// The mask technique of transparent drawing: a colour image turned into a mask by its key
// colour, then image XOR, mask AND, image XOR over the background.
TEST(DeviceContext, MonochromeMasksFollowTheBackgroundAndTextColours) {
    TestCanvas image(4, 1, RGB(0, 0, 0));
    image.dc.SetPixel(0, 0, RGB(255, 0, 255));  // the key colour
    image.dc.SetPixel(1, 0, RGB(10, 20, 30));
    image.dc.SetPixel(2, 0, RGB(255, 0, 255));
    CDC maskDC;
    ASSERT_TRUE(maskDC.CreateCompatibleDC(&image.dc));
    CBitmap mask;
    ASSERT_TRUE(mask.CreateBitmap(4, 1, 1, 1, nullptr));
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // Copying colour into monochrome turns pixels equal to the source's background colour white
    // and all others black. With magenta as the key, mask pixels 0 and 2 are white and 1 and 3
    // black.
    image.dc.SetBkColor(RGB(255, 0, 255));
    ASSERT_TRUE(maskDC.BitBlt(0, 0, 4, 1, &image.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(maskDC.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(maskDC.GetPixel(1, 0), RGB(0, 0, 0));

    TestCanvas screen(4, 1, RGB(100, 150, 200));
    // Copying monochrome into colour maps white to the destination's background colour and black
    // to its text colour; white and black leave the mask as it is for SRCAND.
    screen.dc.SetBkColor(RGB(255, 255, 255));
    screen.dc.SetTextColor(RGB(0, 0, 0));
    // Key pixel: screen XOR magenta, AND all ones, XOR magenta again gives back 0x6496C8. Pixel 1:
    // the AND with black gives 0, then XOR leaves the image colour 0x0A141E. Pixel 3 is black in
    // both image and mask, so it ends 0.
    screen.dc.BitBlt(0, 0, 4, 1, &image.dc, 0, 0, SRCINVERT);
    screen.dc.BitBlt(0, 0, 4, 1, &maskDC, 0, 0, SRCAND);
    screen.dc.BitBlt(0, 0, 4, 1, &image.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(screen.At(0, 0), 0x6496C8u);  // key pixels show the background
    EXPECT_EQ(screen.At(1, 0), 0x0A141Eu);
    EXPECT_EQ(screen.At(2, 0), 0x6496C8u);
    EXPECT_EQ(screen.At(3, 0), 0u);
    // Puts the original bitmap back before mask is destroyed.
    maskDC.SelectObject(oldMask);
}

// Text drawn as a path in XOR mode erases itself when drawn again.
TEST(DeviceContext, XorTextPathsEraseThemselves) {
    TestCanvas canvas(80, 30, RGB(200, 200, 200));
    LOGFONT log{};
    log.lfHeight = -20;
    std::strcpy(log.lfFaceName, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&log));
    canvas.dc.SelectObject(&font);
    CPen pen(PS_SOLID, 1, RGB(0x30, 0x30, 0x30));
    CBrush brush(RGB(0x30, 0x30, 0x30));
    canvas.dc.SelectObject(&pen);
    canvas.dc.SelectObject(&brush);
    canvas.dc.SetROP2(R2_XORPEN);
    canvas.dc.SetTextAlign(TA_BASELINE);
    canvas.dc.SetBkMode(TRANSPARENT);
    // Snapshot compared against after the second drawing.
    PixelImage before = canvas.dc.GetSurfaceImage();
    // Draws the string with fixed 14-pixel advances into a path, then strokes and fills it with
    // the XOR pen and brush. A failed ASSERT here returns only from the lambda, not from the test.
    auto draw = [&] {
        ASSERT_TRUE(canvas.dc.BeginPath());
        int widths[4] = {14, 14, 14, 14};
        canvas.dc.ExtTextOut(4, 22, 0, nullptr, "Ox@M", 4, widths);
        ASSERT_TRUE(canvas.dc.EndPath());
        ASSERT_TRUE(canvas.dc.StrokeAndFillPath());
    };
    draw();
    PixelImage once = canvas.dc.GetSurfaceImage();
    int changed = 0;
    for (size_t i = 0; i < once.pixels.size(); ++i)
        changed += once.pixels[i] != before.pixels[i];
    EXPECT_GT(changed, 100);
    // (2, 2) lies left of and above the text, which starts at x 4 on a baseline at y 22, so it is
    // expected to keep the background 0xC8C8C8.
    EXPECT_EQ(once.At(2, 2), 0xC8C8C8u);
    draw();
    // XOR with the same colour twice restores each pixel, so the whole surface must equal the
    // snapshot.
    EXPECT_EQ(canvas.dc.GetSurfaceImage(), before);
    canvas.dc.SelectStockObject(BLACK_PEN);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(DeviceContext, ObjectsDeletedWhileSelectedLiveOnInTheContext) {
    TestCanvas canvas(4, 4);
    HGDIOBJ handle;
    {
        CBrush blue(RGB(0, 0, 255));
        canvas.dc.SelectObject(&blue);
        // The handle is kept after its wrapper is destroyed at the end of this block.
        handle = blue;
    }
    // The handle no longer names a live object, yet the brush stays selected in the context.
    EXPECT_EQ(GetObjectType(handle), 0u);
    RECT all{0, 0, 4, 4};
    canvas.dc.SelectStockObject(NULL_PEN);
    // With NULL_PEN the rectangle is only filled, and with the deleted brush's blue.
    canvas.dc.Rectangle(&all);
    EXPECT_EQ(canvas.At(1, 1), 0x0000FFu);
    CGdiObject* replaced = canvas.dc.SelectStockObject(WHITE_BRUSH);
    ASSERT_NE(replaced, nullptr);
    // Selecting a stock brush hands back a wrapper holding the dead handle.
    EXPECT_EQ(replaced->m_hObject, handle);
    EXPECT_EQ(canvas.dc.SelectObject(replaced), nullptr);  // a dead handle cannot be selected
}

TEST(DeviceContext, StockObjectsOutliveTheirWrappers) {
    TestCanvas canvas(2, 2);
    HGDIOBJ gray = GetStockObject(LTGRAY_BRUSH);
    {
        CBrush stock;
        ASSERT_TRUE(stock.CreateStockObject(LTGRAY_BRUSH));
        // The stock handle's wrapper, as FromHandle finds it, is the local CBrush.
        EXPECT_EQ(CGdiObject::FromHandle(gray), &stock);
    }
    // Destroying that wrapper leaves the stock brush alive, and FromHandle still yields a wrapper
    // for it.
    EXPECT_EQ(GetObjectType(gray), OBJ_BRUSH);
    CGdiObject* wrapper = CGdiObject::FromHandle(gray);
    ASSERT_NE(wrapper, nullptr);
    canvas.dc.SelectObject(wrapper);
    RECT all{0, 0, 2, 2};
    canvas.dc.FillRect(&all, canvas.dc.GetCurrentBrush());
    EXPECT_EQ(canvas.At(1, 1), 0xC0C0C0u);
    // DeleteObject reports success on a stock object, but the object stays a brush.
    EXPECT_TRUE(DeleteObject(gray));
    EXPECT_EQ(GetObjectType(gray), OBJ_BRUSH);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

// A context over a Qt image draws into it and keeps its pixels opaque.
TEST(DeviceContext, ImageContextsDrawIntoTheirImage) {
    ASSERT_TRUE(EnsureGuiApplication());
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    // Drawing through this context lands in image itself, which the test reads with QImage::pixel.
    ASSERT_TRUE(dc.Attach(CreateImageDC(&image)));
    RECT box{2, 2, 5, 5};
    dc.FillSolidRect(&box, RGB(255, 0, 0));
    dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    dc.SelectObject(&pen);
    dc.MoveTo(0, 3);
    dc.LineTo(10, 3);
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 255, 0));  // red XOR yellow
    // Outside the red square the yellow line XORs with white, giving blue.
    EXPECT_EQ(image.pixel(8, 3), qRgb(0, 0, 255));
    RECT clip;
    // The clip of a fresh image context is the whole 10x10 image.
    EXPECT_EQ(dc.GetClipBox(&clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 10);
    dc.SelectStockObject(BLACK_PEN);
}

}  // namespace
