// Text drawn through the drawing ports in the model's fonts: batched text, the Shift_JIS pairs
// of the Japanese font, and a scene of shapes and text that a window port and an off-screen port
// draw alike.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/drawing/tests/port_test_support.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"

using namespace port_test;

namespace {

// The scene both ports draw: shapes, a region, XOR feedback and batched text.
void DrawScene(TDrawingPort& port)
{
    TDrawingState state(&port);
    // Each shape sets its own pen colour, width, style and mode first, so nothing carries over
    // from the previous shape.
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.DrawRect(TRect(5, 5, 40, 30), 0);
    port.SetPen(TRGBColor(0, 0, 255), 3, TDrawingPort::kHatchedPen, TDrawingPort::kCopyMode);
    port.DrawOval(TRect(50, 5, 110, 40), 1);
    port.SetPen(TRGBColor(0, 128, 0), 1, TDrawingPort::kDottedPen, TDrawingPort::kCopyMode);
    port.DrawLine(TRect(0, 45, 119, 45));
    // Two overlapping rectangles joined into one region, so DrawRegion gets an outline that is not
    // a single rectangle.
    TRegion region(TRect(10, 50, 30, 70));
    region.Union(TRegion(TRect(20, 60, 45, 75)));
    port.SetPen(TRGBColor(200, 100, 0), 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    port.DrawRegion(region, 0, 1);
    // The inversion crosses the rectangle, oval and region already drawn, so its pixels depend on
    // what lies beneath and the order of these calls matters.
    port.InvertRect(TRect(30, 20, 70, 60), 0);
    TTextDrawingState text(&port);
    port.SetFont(GetFont(-6, 12, kBoldFace));
    port.SetTextColor(TRGBColor(0, 0, 0));
    port.MoveTo(TPoint(50, 70));
    port.DrawText("Tessary", -1);
    // The text is batched; flushing before the scene ends lets the images compared afterwards
    // include it.
    port.FlushText();
}

}  // namespace

TEST(ViewPort, AWindowPortDrawsTheSceneAsTheOffscreenPortDoes)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("scene");
    TViewPort port(&window);
    DrawScene(port);
    const PixelImage shown = window.Shown();
    // Guards against two blank images passing the equality checks below.
    EXPECT_GT(Ink(shown), 1000);

    TTestWindow blank("blank");
    TViewPort screen(&blank);
    // The screen's DC exists only between BeginDrawing and EndDrawing, as the null check after
    // EndDrawing shows, and the off-screen port is made from it inside that span.
    screen.BeginDrawing(nullptr);
    ASSERT_NE(screen.GetDC(), nullptr);
    {
        TOffscreenPort offscreen(&screen, TRect(0, 0, kWidth, kHeight), 0);
        ASSERT_NE(offscreen.GetDC(), nullptr);
        // Filled in a drawing pass of its own, so every pixel the scene leaves untouched holds the
        // back colour.
        offscreen.BeginDrawing(nullptr);
        offscreen.FillRectWithBackColor(TRect(0, 0, kWidth, kHeight), 0);
        offscreen.EndDrawing();
        DrawScene(offscreen);
        EXPECT_EQ(offscreen.GetDC()->GetSurfaceImage(), shown);

        // One blit puts it on the screen.
        EXPECT_NE(offscreen.CopyToScreen(TRect(0, 0, kWidth, kHeight), TRect(0, 0, kWidth, kHeight)), 0);
    }
    screen.EndDrawing();
    EXPECT_EQ(screen.GetDC(), nullptr);
    // The blank window now shows exactly the scene, so the single full-size CopyToScreen moved
    // every pixel.
    EXPECT_EQ(blank.Shown(), shown);
}

TEST(ViewPort, BatchedTextInTheOffscreenPortIsTheContextsOwnTextAtThePenPosition)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("text");
    TViewPort screen(&window);
    screen.BeginDrawing(nullptr);
    TOffscreenPort offscreen(&screen, TRect(0, 0, kWidth, kHeight), 0);
    TFont* font = GetFont(-3, 12, 0);
    ASSERT_NE(font, nullptr);
    // Ends with 0; the calls below pass -1 rather than the count of 5.
    const unsigned short runes[] = {'W', 'a', 'v', 'e', 's', 0};
    {
        TTextDrawingState state(&offscreen);
        offscreen.FillRectWithBackColor(TRect(0, 0, kWidth, kHeight), 0);
        offscreen.SetFont(font);
        offscreen.SetTextColor(TRGBColor(0, 0, 0));
        offscreen.MoveTo(TPoint(6, 30));
        offscreen.DrawText(runes, -1);
        TPoint pen;
        offscreen.GetPenPosition(pen);
        // The pen moves by the run's width as soon as DrawText is called, before FlushText; with a
        // width of 30 it would stand at (36, 30).
        EXPECT_EQ(pen, TPoint(6 + font->TextWidth(runes, -1), 30));
        offscreen.FlushText();
    }
    // The same bytes drawn by the context itself in the font's GDI font, on its baseline.
    TCanvas canvas;
    CDC& reference = canvas.dc;
    LOGFONT log{};
    // CreatePointFontIndirect reads lfHeight in tenths of a point, so 120 asks for 12 points, the
    // size passed to GetFont; passing the DC converts the size for it.
    log.lfHeight = 120;
    log.lfWeight = FW_NORMAL;
    strcpy(log.lfFaceName, "Times New Roman");
    CFont gdi;
    ASSERT_TRUE(gdi.CreatePointFontIndirect(&log, &reference));
    reference.SelectObject(&gdi);
    reference.TextOut(6, 30, "Waves", 5);
    const PixelImage drawn = offscreen.GetDC()->GetSurfaceImage();
    EXPECT_GT(Ink(drawn), 50);
    EXPECT_EQ(drawn, reference.GetSurfaceImage());
    screen.EndDrawing();
}

TEST(ViewPort, ShiftJisRunesDrawAsTheirPairsInTheJapaneseFont)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("japanese");
    TViewPort screen(&window);
    screen.BeginDrawing(nullptr);
    TOffscreenPort a(&screen, TRect(0, 0, kWidth, kHeight), 0), b(&screen, TRect(0, 0, kWidth, kHeight), 0);
    TFont* font = GetFontManager()->GetFont(-10, 12, 0);
    // Each rune is one byte pair of the string below, high byte first, so the reference draws
    // those six bytes.
    const unsigned short runes[] = {0x93FA, 0x967B, 0x8CEA, 0};  // three kanji
    const char bytes[] = "\x93\xFA\x96\x7B\x8C\xEA";
    for (TOffscreenPort* port : {&a, &b}) {
        TTextDrawingState state(port);
        port->FillRectWithBackColor(TRect(0, 0, kWidth, kHeight), 0);
        port->SetFont(font);
        port->SetTextColor(TRGBColor(0, 0, 0));
        port->MoveTo(TPoint(4, 30));
        if (port == &a) {
            // Port a gets the run at once and port b one rune at a time; pen positions and images
            // must still agree.
            port->DrawText(runes, -1);
        } else {
            for (int i = 0; i < 3; ++i)
                port->DrawChar(runes[i]);
        }
        TPoint pen;
        port->GetPenPosition(pen);
        // Three characters of 16 each put the pen at 4 + 48 = 52.
        EXPECT_EQ(pen.x, 4 + 3 * 16);  // full-width characters of one em
        port->FlushText();
        if (port == &b) {
            // The context draws the same bytes itself, with the selected Japanese font.
            TCanvas canvas;
            CDC& reference = canvas.dc;
            // The reference takes the font already selected in the port's DC, so the check does
            // not depend on how the port chose that font.
            reference.SelectObject(port->GetDC()->GetCurrentFont());
            reference.TextOut(4, 30, bytes, 6);
            EXPECT_EQ(port->GetDC()->GetSurfaceImage(), reference.GetSurfaceImage());
            // Puts the stock font back so the port's font is no longer selected in the reference
            // DC when the canvas ends with the block.
            reference.SelectStockObject(SYSTEM_FONT);
        }
    }
    EXPECT_GT(Ink(a.GetDC()->GetSurfaceImage()), 100);
    EXPECT_EQ(a.GetDC()->GetSurfaceImage(), b.GetDC()->GetSurfaceImage());
    screen.EndDrawing();
}

