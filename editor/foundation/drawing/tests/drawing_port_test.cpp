/*
 * Tests the drawing port by letting it draw into a white 32-bit memory bitmap and then reading
 * back and counting exact pixel colours. Most tests use a fixture that begins one drawing pass on
 * the bitmap's context and ends it on teardown. The text tests also install font services with
 * fixed glyph widths, so pen positions can be predicted. The tests cover pens, regions, XOR
 * drawing, clipping, nested passes, coordinate conversion, transparent images, batched text and an
 * off-screen context.
 */
#include "editor/foundation/drawing/drawing_port.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "editor/foundation/drawing/dib.h"
#include "editor/foundation/drawing/offscreen_dc.h"
#include "editor/foundation/drawing/pixmap.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "platform/win32/device_context.h"
#include "testing/thrown_code.h"

namespace {

// Colours are written as 0xRRGGBB, the form At returns, so they compare directly with read-back
// pixels.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// A port over a memory context holding a 32-bit bitmap; the page background it paints under
// transparent pixmaps is yellow.
class TTestPort : public TDrawingPort {
public:
    // Every pixel starts white, so a pixel that is not white, and every count of another colour,
    // comes from the drawing under test.
    TTestPort(int inWidth, int inHeight) : width(inWidth), height(inHeight)
    {
        memory.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    // The size is fixed and resizing and invalidation do nothing, so the drawing is seen only in
    // the bitmap.
    void GetPortSize(TPoint& size) override { size = TPoint(width, height); }
    void SetPortSize(const TPoint&) override {}
    void InvalidateRegion(const TRegion&) override {}
    void InvalidateRect(const TRect&) override {}
    int IsOffscreen() override { return 1; }
    int IsActive() override { return 0; }

    PixelImage Image() const { return memory.GetSurfaceImage(); }
    // Takes a new snapshot on each call, so it always shows what has been drawn so far.
    uint32_t At(int x, int y) const { return Image().At(x, y); }

    CDC memory;

protected:
    // The pixmap test expects yellow where a pixmap's transparent index lies, which shows that the
    // port paints through this override there.
    void PaintPageBackground(CDC* into) override
    {
        RECT box;
        into->GetClipBox(&box);
        into->FillSolidRect(&box, RGB(255, 255, 0));
    }

private:
    int width, height;
    CBitmap bitmap;
};

class DrawingPort : public testing::Test {
protected:
    // Gives each test a 40×30 port that is already inside one drawing pass on its memory context;
    // the destructor ends that pass.
    DrawingPort() : port(40, 30) { port.BeginDrawing(&port.memory); }
    ~DrawingPort() override { port.EndDrawing(); }
    TTestPort port;
};

// Counts exact matches only, so antialiased or blended pixels are not counted.
int CountOf(const PixelImage& image, uint32_t colour)
{
    int n = 0;
    for (uint32_t p : image.pixels)
        n += p == colour;
    return n;
}

}  // namespace

TEST_F(DrawingPort, ShapesFillWithTheSolidPensBrush)
{
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    EXPECT_EQ(port.DrawRect(TRect(2, 2, 8, 8), 0), 1);
    EXPECT_EQ(port.At(2, 2), kRed);
    EXPECT_EQ(port.At(5, 5), kRed);
    EXPECT_EQ(port.At(8, 8), kWhite);
    // Right and bottom edges are exclusive: TRect(2,2,8,8) fills x and y from 2 to 7, so 6×6 = 36
    // pixels.
    EXPECT_EQ(CountOf(port.Image(), kRed), 36);

    port.SetPenColor(TRGBColor::kBlue);
    EXPECT_EQ(port.DrawRect(TRect(10, 2, 16, 8), 1), 1);
    EXPECT_EQ(port.At(10, 2), kBlue);
    EXPECT_EQ(port.At(13, 5), kWhite);  // frame only

    EXPECT_EQ(port.DrawLine(TRect(20, 1, 25, 1)), 1);
    EXPECT_EQ(port.At(24, 1), kBlue);
    EXPECT_EQ(port.At(25, 1), kWhite);  // the end point is left out

    port.SetBackColor(TRGBColor::kGreen);
    EXPECT_EQ(port.FillRectWithBackColor(TRect(30, 20, 34, 24), 0), 1);
    EXPECT_EQ(port.At(31, 21), kGreen);
    TRGBColor back;
    port.GetBackColor(back);
    EXPECT_EQ(back, TRGBColor::kGreen);
}

TEST_F(DrawingPort, RegionsArePaintedFramedAndFilled)
{
    TRegion l(TRect(0, 0, 10, 4));
    l.Union(TRegion(TRect(0, 4, 4, 10)));
    port.SetPen(TRGBColor::kBlue, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    EXPECT_EQ(port.DrawRegion(l, 0, 1), 1);
    EXPECT_EQ(port.At(1, 8), kBlue);
    EXPECT_EQ(port.At(8, 8), kWhite);
    // The L is a 10×4 bar (40 pixels) plus a 4×6 leg below it (24 pixels).
    EXPECT_EQ(CountOf(port.Image(), kBlue), 40 + 24);

    TRegion square(TRect(20, 10, 30, 20));
    port.SetPenColor(TRGBColor::kRed);
    EXPECT_EQ(port.DrawRegion(square, 1, 2), 1);
    EXPECT_EQ(port.At(21, 11), kRed);
    EXPECT_EQ(port.At(22, 12), kWhite);
    // Framed with width 2, the 10×10 square keeps a 6×6 unpainted middle starting at (22,12), so
    // 100 − 36 = 64 pixels are red.
    EXPECT_EQ(CountOf(port.Image(), kRed), 100 - 36);

    port.SetBackColor(TRGBColor::kGreen);
    EXPECT_EQ(port.FillRegionWithBackColor(square), 1);
    EXPECT_EQ(port.At(25, 15), kGreen);
}

// XOR feedback drawn twice leaves the pixels exactly as they were.
TEST_F(DrawingPort, XorTwiceRestoresTheBackground)
{
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.DrawOval(TRect(0, 0, 20, 20), 0);
    port.SetBackColor(TRGBColor::kGreen);
    port.FillOvalWithBackColor(TRect(15, 5, 35, 25));
    const PixelImage before = port.Image();

    TRegion l(TRect(5, 5, 30, 10));
    l.Union(TRegion(TRect(5, 10, 10, 28)));
    port.InvertRegion(l, 0);
    EXPECT_NE(port.Image(), before);
    port.InvertRegion(l, 0);
    EXPECT_EQ(port.Image(), before);

    port.InvertRect(TRect(3, 3, 33, 27), 1);
    EXPECT_NE(port.Image(), before);
    port.InvertRect(TRect(3, 3, 33, 27), 1);
    EXPECT_EQ(port.Image(), before);

    port.SetPenMode(TDrawingPort::kXorMode);
    port.SetPenColor(TRGBColor::kRed);
    port.DrawRoundRect(TRect(2, 2, 38, 28), 8, 0);
    EXPECT_NE(port.Image(), before);
    port.DrawRoundRect(TRect(2, 2, 38, 28), 8, 0);
    EXPECT_EQ(port.Image(), before);
}

TEST_F(DrawingPort, XorColours)
{
    // The background preference is silver: black shows as the XOR with it.
    EXPECT_EQ(port.GetXorColor(TRGBColor::kBlack), 0x2C0C0C0u);
    // XOR with silver: white gives 0xFF ^ 0xC0 = 0x3F in each channel. A colour this close to
    // silver falls back to the white-based value.
    EXPECT_EQ(port.GetXorColor(TRGBColor(192, 192, 192)), 0x2FFFFFFu);  // too little contrast
    port.InvertRect(TRect(0, 0, 4, 4), 0);
    EXPECT_EQ(port.At(1, 1), 0x3F3F3Fu);  // white ^ silver
    // A rectangle one pixel wide is a line at its right edge.
    port.InvertRect(TRect(10, 0, 11, 20), 0);
    // The pixel at x = 11 changed and the one at x = 10 did not.
    EXPECT_EQ(port.At(11, 5), 0x3F3F3Fu);
    EXPECT_EQ(port.At(10, 5), kWhite);
}

TEST_F(DrawingPort, PenModeMakesTheXorPenBlack)
{
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.SetPenMode(TDrawingPort::kXorMode);
    EXPECT_EQ(port.memory.GetROP2(), R2_XORPEN);
    TRGBColor c;
    port.GetPenColor(c);
    EXPECT_EQ(c, TRGBColor(port.GetXorColor(TRGBColor::kBlack)));
    port.SetPenColor(TRGBColor::kRed);
    port.GetPenColor(c);
    // Red XOR silver, channel by channel: (255,0,0) ^ (192,192,192) = (63,192,192).
    EXPECT_EQ(c, TRGBColor(0xFF ^ 0xC0, 0xC0, 0xC0));
}

// Changing a pen's colour or width keeps its style: a dotted pen stays dotted, a hatched one
// hatched.
TEST_F(DrawingPort, APenReadBackKeepsItsStyle)
{
    port.SetPen(TRGBColor::kRed, 5, TDrawingPort::kDottedPen, TDrawingPort::kCopyMode);
    TPoint size;
    port.GetPenSize(size);
    // A dotted pen asked for width 5 reads back as 1 wide.
    EXPECT_EQ(size, TPoint(1, 0));
    port.SetPenColor(TRGBColor::kBlue);
    LOGPEN log;
    EXTLOGPEN ext;
    CPen* pen = port.memory.GetCurrentPen();
    // The pen may not answer the extended query, so the plain LOGPEN is the fallback for checking
    // the style.
    if (pen->GetExtLogPen(&ext)) {
        EXPECT_EQ(ext.elpPenStyle & PS_STYLE_MASK, PS_DOT);
    } else {
        ASSERT_TRUE(pen->GetLogPen(&log));
        EXPECT_EQ(log.lopnStyle & PS_STYLE_MASK, PS_DOT);
    }

    port.SetPen(TRGBColor::kRed, 4, TDrawingPort::kHatchedPen, TDrawingPort::kCopyMode);
    port.SetPenColor(TRGBColor::kGreen);
    ASSERT_TRUE(port.memory.GetCurrentPen()->GetExtLogPen(&ext));
    EXPECT_EQ(ext.elpBrushStyle, BS_HATCHED);
    EXPECT_EQ(ext.elpHatch, uintptr_t(HS_DIAGCROSS));
    EXPECT_EQ(ext.elpWidth, 4u);
    EXPECT_EQ(TRGBColor(ext.elpColor), TRGBColor::kGreen);
    port.SetPenWidthAndStyle(6, TDrawingPort::kHatchedPen);
    port.SetPenStyle(TDrawingPort::kHatchedPen);
    ASSERT_TRUE(port.memory.GetCurrentPen()->GetExtLogPen(&ext));
    EXPECT_EQ(ext.elpBrushStyle, BS_HATCHED);
    EXPECT_EQ(ext.elpWidth, 6u);

    port.SetPen(TRGBColor::kRed, 0, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.GetPenSize(size);
    // A width of 0 reads back as 1.
    EXPECT_EQ(size, TPoint(1, 0));
}

TEST_F(DrawingPort, ClipsIntersectAndExclude)
{
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.SaveState();
    port.SetClipRect(TRect(0, 0, 20, 20));
    port.ClipToRect(TRect(10, 10, 30, 30));
    port.ExcludeRect(TRect(12, 12, 14, 14));
    port.DrawRect(TRect(0, 0, 40, 30), 0);
    // Clip 0..20 intersected with 10..30 leaves 10..20, so 10×10 = 100 pixels; the excluded 2×2 at
    // (12,12) takes away 4.
    EXPECT_EQ(CountOf(port.Image(), kRed), 100 - 4);
    EXPECT_EQ(port.At(12, 12), kWhite);
    EXPECT_EQ(port.At(9, 9), kWhite);
    port.RestoreState();
    // RestoreState brings back the clip from before SaveState, so the corner at (0,0) can be drawn
    // again.
    port.DrawRect(TRect(0, 0, 2, 2), 0);
    EXPECT_EQ(port.At(0, 0), kRed);
}

// Only the outermost pass attaches the context, and it leaves the context as it found it.
TEST(DrawingPortPasses, NestedPassesRestoreTheContext)
{
    TTestPort port(10, 10);
    CDC& dc = port.memory;
    dc.SetViewportOrg(3, 4);
    CPen* pen = dc.GetCurrentPen();
    CBrush* brush = dc.GetCurrentBrush();
    const HGDIOBJ penHandle = pen->GetSafeHandle(), brushHandle = brush->GetSafeHandle();
    // This test makes its own port, without the fixture, so it can see the context before the
    // first pass and after the last.
    port.BeginDrawing(&dc);
    port.BeginDrawing(&dc);
    EXPECT_EQ(port.GetDrawDepth(), 2);
    EXPECT_EQ(port.GetOrigin(), TPoint(3, 4));
    port.SetPen(TRGBColor::kRed, 3, TDrawingPort::kSolidPen, TDrawingPort::kXorMode);
    port.SetClipRect(TRect(0, 0, 2, 2));
    port.EndDrawing();
    // Ending the inner pass keeps the context attached; only the depth drops.
    EXPECT_EQ(port.GetDC(), &dc);
    port.EndDrawing();
    EXPECT_EQ(port.GetDC(), nullptr);
    EXPECT_EQ(dc.GetCurrentPen()->GetSafeHandle(), penHandle);
    EXPECT_EQ(dc.GetCurrentBrush()->GetSafeHandle(), brushHandle);
    // After the outer pass ends, the pen, brush, raster op, viewport origin and full 10-pixel clip
    // are as they were before the first pass, though both the pen and the clip were changed inside
    // it.
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetViewportOrg().x, 3);
    EXPECT_EQ(dc.GetViewportOrg().y, 4);
    RECT box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box.right - box.left, 10);
    // Without a context, conversions go by the last origin.
    TPoint p(1, 1);
    port.LocalToDevice(p);
    // (1,1) plus the last origin (3,4) gives (4,5), and DeviceToLocal takes it back.
    EXPECT_EQ(p, TPoint(4, 5));
    port.DeviceToLocal(p);
    EXPECT_EQ(p, TPoint(1, 1));
    port.RestoreState();  // an empty stack does nothing
}

TEST_F(DrawingPort, RegionsConvertByTheViewportOrigin)
{
    port.memory.SetViewportOrg(5, 7);
    TRegion r(TRect(0, 0, 2, 2));
    port.LocalToDevice(r);
    // Conversion adds the viewport origin (5,7): (0,0,2,2) becomes (5,7,7,9).
    EXPECT_EQ(r.GetBounds(), TRect(5, 7, 7, 9));
    port.DeviceToLocal(r);
    EXPECT_EQ(r.GetBounds(), TRect(0, 0, 2, 2));
    TRect rect(1, 1, 3, 3);
    port.LocalToDevice(rect);
    EXPECT_EQ(rect, TRect(6, 8, 8, 10));
    // Drawing goes to the converted place as well.
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.SetClipRect(TRect(0, 0, 2, 2));
    port.DrawRect(TRect(-5, -5, 20, 20), 0);
    // The local 2×2 clip becomes device 5..7 × 7..9, so the large rectangle leaves just 4 red
    // pixels, and (6,8) is one of them.
    EXPECT_EQ(CountOf(port.Image(), kRed), 4);
    EXPECT_EQ(port.At(6, 8), kRed);
    // Puts the origin back to zero before the fixture's teardown ends the pass.
    port.memory.SetViewportOrg(0, 0);
}

TEST_F(DrawingPort, DisabledDrawingDrawsNothingButTextGoesOn)
{
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    const PixelImage before = port.Image();
    port.SetDrawingEnabled(0);
    TRegion square(TRect(0, 0, 5, 5));
    // Every shape call reports 0 while drawing is disabled.
    EXPECT_EQ(port.DrawRect(TRect(0, 0, 5, 5), 0), 0);
    EXPECT_EQ(port.DrawRegion(square, 0, 1), 0);
    EXPECT_EQ(port.InvertRect(TRect(0, 0, 5, 5), 0), 0);
    EXPECT_EQ(port.FillRectWithBackColor(TRect(0, 0, 5, 5), 0), 0);
    EXPECT_EQ(port.DrawLine(TRect(0, 0, 5, 5)), 0);
    port.DrawText("abc", -1);
    // HasNoPendingText is static, so the queue of pending text is not tied to one port.
    EXPECT_FALSE(TDrawingPort::HasNoPendingText());
    port.SetDrawingEnabled(1);
    EXPECT_EQ(port.Image(), before);
    port.MoveTo(TPoint(0, 0));
    // Moving the pen flushed the queued text.
    EXPECT_TRUE(TDrawingPort::HasNoPendingText());
}

// Pure blue pixels of a transparent bitmap show what lies below.
TEST_F(DrawingPort, TransparentBitmapsLeaveOutTheirBlue)
{
    port.SetBackColor(TRGBColor::kGreen);
    port.FillRectWithBackColor(TRect(0, 0, 40, 30), 0);
    // Top row blue, bottom row red, in 32-bit rows with blue in the low byte.
    const uint32_t pixels[4] = {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000};
    auto* image = new CBitmap;
    ASSERT_TRUE(image->CreateBitmap(2, 2, 1, 32, pixels));
    TTransparentBitmap bitmap(image);
    EXPECT_EQ(bitmap.GetSize(), TPoint(2, 2));
    EXPECT_EQ(port.DrawTransparentBitmap(&bitmap, TPoint(5, 6)), 1);
    EXPECT_EQ(port.At(5, 6), kGreen);
    EXPECT_EQ(port.At(6, 6), kGreen);
    EXPECT_EQ(port.At(5, 7), kRed);
    // (6,8) lies below the 2×2 image, which covers rows 6 and 7, so it keeps the green fill.
    EXPECT_EQ(port.At(6, 8), kGreen);
    EXPECT_EQ(CountOf(port.Image(), kRed), 2);
}

TEST_F(DrawingPort, PixmapsAreStretchedAndTheirTransparentIndexShowsTheBackground)
{
    std::unique_ptr<WPlatformPixmap> pixmap(NewPlatformPixmap(2, 1, 8));
    // Colour table entries are three bytes each: index 0 is red and index 1 is blue.
    const unsigned char rgb[] = {255, 0, 0, 0, 0, 255};
    pixmap->SetColorTable(rgb, 2);
    pixmap->GetBitmap()->GetPixelAddress(1, 0)[0] = 1;
    // The 2×1 pixmap is stretched into a 4×2 rectangle, so each source pixel covers 2×2 and x = 4
    // is left untouched.
    EXPECT_EQ(port.DrawPixmap(pixmap.get(), TPoint(0, 0), TRect(0, 0, 4, 2)), 1);
    EXPECT_EQ(port.At(0, 0), kRed);
    EXPECT_EQ(port.At(1, 1), kRed);
    EXPECT_EQ(port.At(2, 0), kBlue);
    EXPECT_EQ(port.At(3, 1), kBlue);
    EXPECT_EQ(port.At(4, 0), kWhite);

    pixmap->SetTransparent(1, 1);
    EXPECT_EQ(port.DrawPixmap(pixmap.get(), TPoint(0, 0), TRect(10, 10, 14, 12)), 1);
    EXPECT_EQ(port.At(10, 10), kRed);
    // Index 1 is now transparent, so its half shows the yellow page background from
    // PaintPageBackground instead of blue.
    EXPECT_EQ(port.At(12, 10), kYellow);
    EXPECT_EQ(port.At(13, 11), kYellow);
    EXPECT_EQ(port.At(14, 10), kWhite);
    // A null pixmap reports 0.
    EXPECT_EQ(port.DrawPixmap(nullptr, TPoint(0, 0), TRect(0, 0, 4, 2)), 0);
}

namespace {

// Every rune is 7 wide; fonts are DejaVu Sans at 10 points.
class TFixedWidths : public TPortFontServices {
public:
    // The same width for every rune makes pen advances exact: n runes move the pen 7n pixels.
    int32_t CharWidth(TFont*, unsigned short) override { return 7; }
    CFont* NewCFont(TFont*, CDC* dc) override
    {
        // Counts the font objects made, so tests can check when the port asks for a new one.
        made++;
        auto* font = new CFont;
        font->CreatePointFont(100, "DejaVu Sans", dc);
        return font;
    }
    int made = 0;
};

class DrawingPortText : public DrawingPort {
protected:
    DrawingPortText()
    {
        // Font creation and text output need a GUI application to exist.
        EXPECT_TRUE(EnsureGuiApplication());
        TPortFontServices::Install(&widths);
    }
    // The services of the model's fonts, linked into the tests, come back.
    ~DrawingPortText() override { TPortFontServices::Install(previous); }
    // Declared before widths, so the services installed before this test are captured in the
    // initializer, before the constructor body replaces them.
    TPortFontServices* const previous = TPortFontServices::Get();
    TFixedWidths widths;
    // The font services shown ignore the font pointer, so any non-null address can serve as a
    // font.
    TFont* const font = reinterpret_cast<TFont*>(&widths);  // any address stands for a font
};

}  // namespace

TEST_F(DrawingPortText, TextIsBatchedUntilFlushed)
{
    port.SetFont(font);
    EXPECT_EQ(widths.made, 1);
    port.SetTextColor(TRGBColor::kBlack);
    port.MoveTo(TPoint(2, 20));
    const PixelImage before = port.Image();
    port.DrawText("Hello", -1);
    TPoint pen;
    port.GetPenPosition(pen);
    // Five runes at 7 each move the pen from x = 2 to 2 + 35 = 37, yet the image is not changed
    // until FlushText.
    EXPECT_EQ(pen, TPoint(37, 20));
    EXPECT_EQ(port.Image(), before);
    port.FlushText();
    EXPECT_TRUE(TDrawingPort::HasNoPendingText());
    // More than 20 non-white pixels shows that the flushed text reached the bitmap.
    EXPECT_GT(port.Image().pixels.size() - size_t(CountOf(port.Image(), kWhite)), 20u);
    EXPECT_EQ(port.GetFont(), font);
    // Setting a null font throws kThrownMissingOrBadState.
    EXPECT_EQ(ThrownCode([&] { port.SetFont(nullptr); }), kThrownMissingOrBadState);
    port.SetFont(font);
    EXPECT_EQ(widths.made, 2);  // a new font object every time
}

TEST_F(DrawingPortText, ColourChangesFlushAndXorTextErasesItself)
{
    port.SetFont(font);
    port.MoveTo(TPoint(2, 20));
    port.DrawText("ab", 2);
    // Setting the same text colour again leaves the queued text pending; a different colour
    // flushes it.
    port.SetTextColor(TRGBColor::kBlack);  // the colour it has: nothing is flushed
    EXPECT_FALSE(TDrawingPort::HasNoPendingText());
    port.SetTextColor(TRGBColor::kRed);
    EXPECT_TRUE(TDrawingPort::HasNoPendingText());

    const PixelImage before = port.Image();
    port.SetPenMode(TDrawingPort::kXorMode);
    port.MoveTo(TPoint(2, 28));
    port.DrawText("XOR", -1);
    port.FlushText();
    EXPECT_NE(port.Image(), before);
    port.MoveTo(TPoint(2, 28));
    port.DrawText("XOR", -1);
    port.FlushText();
    // Drawing the same text in XOR mode at the same place a second time restores every pixel.
    EXPECT_EQ(port.Image(), before);
}

TEST_F(DrawingPortText, DoubleByteRunesTakeTwoBytes)
{
    port.SetFont(font);
    port.MoveTo(TPoint(0, 0));
    const unsigned short runes[] = {0x82A0, 'a', 0};
    port.DrawText(runes, -1);
    TPoint pen;
    port.GetPenPosition(pen);
    // 0x82A0 advances as one rune, and 'a' as another: 2 × 7 = 14.
    EXPECT_EQ(pen, TPoint(14, 0));
    port.DrawChar('b');
    port.GetPenPosition(pen);
    EXPECT_EQ(pen, TPoint(21, 0));
    port.FlushText();
}

TEST(OffScreenDC, PaintsItsAreaAndCopiesIt)
{
    TTestPort screen(20, 20);
    {
        // Covers only the 6×6 corner of a 20×20 screen port; the inner scope ends before the
        // checks so the off-screen context is destroyed first.
        COffScreenDC offscreen(&screen.memory, TRect(0, 0, 6, 6));
        offscreen.FillWithSysColor(COLOR_BTNFACE);
        offscreen.CopyToScreen();
    }
    const uint32_t face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor gives 0x00BBGGRR, and swapping the red and blue bytes gives the 0xRRGGBB form
    // that At returns.
    const uint32_t faceRgb = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF);
    EXPECT_EQ(screen.At(0, 0), faceRgb);
    EXPECT_EQ(screen.At(5, 5), faceRgb);
    // (6,6) lies just outside the copied area, so it stays white.
    EXPECT_EQ(screen.At(6, 6), kWhite);
}
