/*
 * Tests the drawing-state guards on an off-screen port that sits over a window's view port, where
 * each guard restores on destruction what it saved. The fixture opens the screen pass and keeps it
 * open for the whole test. It then creates the off-screen port and paints it white inside a pass
 * of its own, which it closes again. Each test therefore starts at draw depth 0 on a white 40 x 30
 * surface. The tests check that guards nest: draw depth counts them, and only the outermost
 * prevent-draw guard turns drawing back on.
 */
#include "editor/foundation/drawing/drawing_state.h"

#include <gtest/gtest.h>

#include "editor/foundation/drawing/view_port.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"

namespace {

// An off-screen port over a window port: a port with a context of its own between passes.
class DrawingState : public testing::Test {
protected:
    DrawingState()
    {
        EXPECT_TRUE(EnsureGuiApplication());
        window.Create(nullptr, "guards", WS_OVERLAPPED, RECT{0, 0, 40, 30}, nullptr, 0);
        // The screen pass stays open until the destructor, which deletes the off-screen port first
        // and then ends this pass, in reverse order of setup.
        screen.BeginDrawing(nullptr);
        offscreen = new TOffscreenPort(&screen, TRect(0, 0, 40, 30), 0);
        offscreen->BeginDrawing(nullptr);
        // Gives the pixel checks a known white background.
        offscreen->FillRectWithBackColor(TRect(0, 0, 40, 30), 0);
        // Closing this pass leaves the port at depth 0, which the first test checks once its
        // guards end.
        offscreen->EndDrawing();
    }
    ~DrawingState() override
    {
        delete offscreen;
        screen.EndDrawing();
    }

    // Reads one surface pixel as 0xRRGGBB, so pure red compares as 0xFF0000.
    uint32_t At(int x, int y) { return offscreen->GetDC()->GetSurfaceImage().At(x, y); }

    CWnd window;
    TViewPort screen{&window};
    TOffscreenPort* offscreen;
};

}  // namespace

TEST_F(DrawingState, KeepsTheBackgroundColourTheClipAndThePass)
{
    TDrawingPort& port = *offscreen;
    {
        // The outer guard opens a pass at depth 1, and the inner text guard takes it to 2.
        TDrawingState outer(&port);
        port.SetPenColor(TRGBColor(0, 0, 255));
        port.SetBackColor(TRGBColor(0, 255, 0));
        {
            TTextDrawingState inner(&port);
            EXPECT_EQ(port.GetDrawDepth(), 2);
            port.SetPenColor(TRGBColor::kRed);
            port.SetBackColor(TRGBColor::kRed);
            port.ClipToRect(TRect(0, 0, 5, 5));
        }
        TRGBColor back;
        port.GetBackColor(back);
        EXPECT_EQ(back, TRGBColor(0, 255, 0));
        // The inner guard's clip went with it.
        port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
        // The rectangle lies outside the inner guard's 5 x 5 clip, so red at (11, 11) shows that
        // clip was lifted.
        port.DrawRect(TRect(10, 10, 12, 12), 0);
        EXPECT_EQ(At(11, 11), 0xFF0000u);
    }
    EXPECT_EQ(port.GetDrawDepth(), 0);
    TRGBColor back;
    // With every guard gone the port is outside any pass, so a fresh pass is needed to read the
    // back colour the outer guard restored.
    port.BeginDrawing(nullptr);
    port.GetBackColor(back);
    port.EndDrawing();
    EXPECT_EQ(back, TRGBColor::kWhite);
}

TEST_F(DrawingState, AClipStateRestoresTheClip)
{
    TDrawingPort& port = *offscreen;
    TDrawingState pass(&port);
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    {
        TClipState clip(&port);
        port.ClipToRect(TRect(0, 0, 5, 5));
        // Fills the whole port, but only the 5 x 5 clip takes paint.
        port.DrawRect(TRect(0, 0, 40, 30), 0);
    }
    EXPECT_EQ(At(2, 2), 0xFF0000u);
    EXPECT_EQ(At(20, 20), 0xFFFFFFu);
    // Once the clip guard has ended, the same fill reaches (20, 20).
    port.DrawRect(TRect(0, 0, 40, 30), 0);
    EXPECT_EQ(At(20, 20), 0xFF0000u);
}

// The inner of two guards must not turn drawing back on while the outer one holds it off.
TEST_F(DrawingState, NestedPreventDrawGuardsKeepDrawingOffUntilTheOutermostEnds)
{
    TDrawingPort& port = *offscreen;
    TDrawingState pass(&port);
    port.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    {
        TPreventDraw outer(&port);
        {
            TPreventDraw inner(&port);
            EXPECT_EQ(port.IsDrawingEnabled(), 0);
        }
        EXPECT_EQ(port.IsDrawingEnabled(), 0);
        // DrawRect answers 0 while drawing is held off, and the white pixel shows nothing was
        // drawn.
        EXPECT_EQ(port.DrawRect(TRect(0, 0, 10, 10), 0), 0);
        EXPECT_EQ(At(5, 5), 0xFFFFFFu);
        // Text goes on while drawing is held off.
        port.DrawChar('a');
        EXPECT_FALSE(TDrawingPort::HasNoPendingText());
        port.MoveTo(TPoint(0, 0));
    }
    EXPECT_EQ(port.IsDrawingEnabled(), 1);
    EXPECT_EQ(port.DrawRect(TRect(0, 0, 10, 10), 0), 1);
    EXPECT_EQ(At(5, 5), 0xFF0000u);
}
