/*
 * Checks the drawing ports on real windows of 120 by 80. These are TViewPort's nested drawing
 * passes, invalidation, scrolling and coordinate conversion, TDragViewPort's use of an HTML view,
 * TOffscreenPort's bitmap sizing, and the mouse port's button test. TTestView acts as a scrolling
 * HTML view that reports content of 300 by 50 and a blue page background, and paints its clip box
 * grey when asked to paint off screen. It records each content size and scroll position the port
 * hands it so the tests can compare them. Each test first makes sure a GUI application exists.
 */
#include "editor/foundation/drawing/view_port.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/port_view.h"
#include "editor/foundation/drawing/region.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/foundation/drawing/tests/port_test_support.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "testing/thrown_code.h"
#include "testing/window_image.h"

using namespace port_test;

namespace {

// An HTML view as the ports see it: it scrolls and paints a grey page background.
class TTestView : public TTestWindow, public MPortView {
public:
    TTestView() : TTestWindow("view") {}

    // Wider than the 120-pixel window, but shorter than its 80 rows.
    void GetContentSize(TPoint& size) override { size = TPoint(300, 50); }
    void SetContentSize(const TPoint& size) override { contentSizes.push_back(size); }
    bool GetPageBackground(TRGBColor& color) override
    {
        color = TRGBColor(0, 0, 255);
        return true;
    }
    int PaintOffscreen(CDC* dc) override
    {
        // Without a context it reports that nothing was painted.
        if (dc == nullptr)
            return 0;
        RECT box;
        dc->GetClipBox(&box);
        // Grey over the clip box shows in the window image exactly which area the port asked to
        // erase.
        dc->FillSolidRect(&box, RGB(128, 128, 128));
        return 1;
    }
    bool IsScrollView() override { return true; }
    void GetTotalSize(TPoint& size) override { size = TPoint(300, 50); }
    void ScrollToPosition(const TPoint& position) override { scrolls.push_back(position); }
    void OnPrepareDC(CDC*) override {}

    // Each SetContentSize and ScrollToPosition call is kept in order for the tests to inspect.
    std::vector<TPoint> contentSizes;
    std::vector<TPoint> scrolls;
};

}  // namespace

TEST(ViewPort, TakesTheWindowsContextOnlyForTheOutermostPass)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("passes");
    TViewPort port(&window);
    EXPECT_EQ(port.GetDC(), nullptr);
    // The first pass takes the window's context; a nested pass reuses it and only raises the
    // depth.
    port.BeginDrawing(nullptr);
    CDC* dc = port.GetDC();
    ASSERT_NE(dc, nullptr);
    port.BeginDrawing(nullptr);
    EXPECT_EQ(port.GetDC(), dc);
    EXPECT_EQ(port.GetDrawDepth(), 2);
    port.EndDrawing();
    EXPECT_EQ(port.GetDC(), dc);
    // Only the outermost EndDrawing gives the context back.
    port.EndDrawing();
    EXPECT_EQ(port.GetDC(), nullptr);
    EXPECT_EQ(port.GetDrawDepth(), 0);
    EXPECT_EQ(port.IsOffscreen(), 0);
}

TEST(ViewPort, InvalidatesOnlyWhatLiesInTheClientArea)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("invalid");
    TViewPort port(&window);
    RECT update;
    // (200,200,300,300) lies wholly outside the 120 by 80 client area, so nothing becomes invalid.
    port.InvalidateRect(TRect(200, 200, 300, 300));
    EXPECT_FALSE(window.GetUpdateRect(&update));
    // Cut to the client area, the right and bottom become 120 and 80.
    port.InvalidateRect(TRect(100, 70, 300, 300));
    ASSERT_TRUE(window.GetUpdateRect(&update));
    EXPECT_EQ(update.left, 100);
    EXPECT_EQ(update.top, 70);
    EXPECT_EQ(update.right, kWidth);
    EXPECT_EQ(update.bottom, kHeight);
    window.ValidateRect(nullptr);

    // The negative corner is cut at 0, leaving (0,0,5,6).
    port.InvalidateRegion(TRegion(TRect(-10, -10, 5, 6)));
    ASSERT_TRUE(window.GetUpdateRect(&update));
    EXPECT_EQ(update.right, 5);
    EXPECT_EQ(update.bottom, 6);
    EXPECT_EQ(update.left, 0);
    window.ValidateRect(nullptr);

    TViewPort windowless(nullptr);
    // Without a window both kinds of invalidation throw.
    EXPECT_EQ(ThrownCode([&] { windowless.InvalidateRect(TRect(0, 0, 5, 5)); }), kThrownMissingOrBadState);
    EXPECT_EQ(ThrownCode([&] { windowless.InvalidateRegion(TRegion(TRect(0, 0, 5, 5))); }),
              kThrownMissingOrBadState);
}

TEST(ViewPort, ScrollsTheLeastThatShowsATarget)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestView view;
    TViewPort port(&view);
    const struct {
        TRect target;
        int isPoint;
        bool scrolls;
        TPoint to;
    } cases[] = {
        {TRect(-30, 10, -20, 20), 0, true, TPoint(-35, 0)},   // left: 30 and the margin of 5
        {TRect(130, 10, 150, 20), 0, true, TPoint(30, 0)},    // right: 30
        {TRect(10, 10, 20, 20), 0, false, TPoint(0, 0)},      // already visible
        {TRect(-10, 10, 200, 20), 0, true, TPoint(80, 0)},    // wider than the view, from the left
        {TRect(7, 9, 8, 10), 1, true, TPoint(7, 0)},          // a point: its row is not scrolled
    };
    // Each case clears the record first; ScrollIntoView must return 1 exactly when it asked the
    // view to scroll, once.
    for (const auto& c : cases) {
        view.scrolls.clear();
        EXPECT_EQ(port.ScrollIntoView(c.target, c.isPoint), c.scrolls ? 1 : 0);
        if (c.scrolls) {
            ASSERT_EQ(view.scrolls.size(), 1u);
            EXPECT_EQ(view.scrolls[0], c.to);
        } else {
            EXPECT_TRUE(view.scrolls.empty());
        }
    }
    // The total height, 50, is below the client height: nothing scrolls vertically.
    view.scrolls.clear();
    // The target lies below y 80, but the total height of 50 is under the client height of 80.
    port.ScrollIntoView(TRect(10, 100, 20, 110), 0);
    EXPECT_TRUE(view.scrolls.empty() || view.scrolls[0].y == 0);

    view.scrolls.clear();
    // (130,90) is 10 past the right edge at 120 and 10 past the bottom at 80, so AutoScroll moves
    // by (10,10).
    port.AutoScroll(TPoint(130, 90));
    ASSERT_EQ(view.scrolls.size(), 1u);
    EXPECT_EQ(view.scrolls[0], TPoint(10, 10));
    view.scrolls.clear();
    // (119,79) is the last pixel inside the client area, so nothing scrolls.
    port.AutoScroll(TPoint(119, 79));
    EXPECT_TRUE(view.scrolls.empty());
}

TEST(ViewPort, AnHTMLViewGivesItsSizesItsBackgroundAndItsErasing)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestView view;
    TDragViewPort port(&view);
    TPoint size;
    port.GetPortSize(size);
    // Width comes from the content's 300, height from the client's 80.
    EXPECT_EQ(size, TPoint(300, kHeight));
    port.SetPortSize(TPoint(10, 20));
    ASSERT_EQ(view.contentSizes.size(), 1u);
    EXPECT_EQ(view.contentSizes[0], TPoint(10, 20));
    // Over the blue page background, black shows as the XOR with blue.
    EXPECT_EQ(port.GetXorColor(TRGBColor::kBlack), 0x2FF0000u);

    {
        TDrawingState state(&port);
        port.EraseRect(TRect(10, 10, 20, 20));
    }
    // Erasing went through the view's off-screen painting: grey inside (10,10,20,20), white just
    // right of it.
    const PixelImage shown = view.Shown();
    EXPECT_EQ(shown.At(15, 15), 0x808080u);
    EXPECT_EQ(shown.At(25, 15), kWhite);

    // The off-screen port recovers the page background for its XOR colours.
    port.BeginDrawing(nullptr);
    // Made during the drag port's pass, the off-screen port must give the same XOR colours as the
    // port over the blue background.
    TOffscreenPort offscreen(&port, TRect::kEmpty, 0);
    EXPECT_EQ(offscreen.GetXorColor(TRGBColor::kBlack), port.GetXorColor(TRGBColor::kBlack));
    EXPECT_EQ(offscreen.GetXorColor(TRGBColor(0, 0, 255)), port.GetXorColor(TRGBColor(0, 0, 255)));
    port.EndDrawing();
}

TEST(ViewPort, AnOffscreenPortForAnEmptyAreaCoversTheWholeClipBox)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("clip box");
    TViewPort screen(&window);
    screen.BeginDrawing(nullptr);
    screen.ClipToRect(TRect(10, 20, 50, 60));
    TOffscreenPort whole(&screen, TRect::kEmpty, 0);
    ASSERT_NE(whole.GetDC(), nullptr);
    PixelImage image = whole.GetDC()->GetSurfaceImage();
    // An empty area with flag 0 gives a bitmap the size of the clip box (10,20,50,60), that is 40
    // by 40.
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 40);
    // Local coordinates stay the screen's: (10, 20) is the bitmap's first pixel.
    whole.BeginDrawing(nullptr);
    whole.SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode);
    whole.DrawRect(TRect(10, 20, 11, 21), 0);
    whole.EndDrawing();
    // The red pixel drawn at local (10,20) is the bitmap's (0,0).
    EXPECT_EQ(whole.GetDC()->GetSurfaceImage().At(0, 0), 0xFF0000u);

    // Limited to the clip box, a larger area is cut to it, and one beside it is a column.
    TOffscreenPort limited(&screen, TRect(0, 0, 100, 30), 1);
    EXPECT_EQ(limited.GetDC()->GetSurfaceImage().width, 40);
    // (0,0,100,30) cut to the clip box leaves x 10 to 50 and y 20 to 30, 40 by 10.
    EXPECT_EQ(limited.GetDC()->GetSurfaceImage().height, 10);
    TOffscreenPort beside(&screen, TRect(60, 20, 100, 60), 1);
    // (60,20,100,60) lies right of the clip box, so a one-pixel column of its 40 rows remains.
    EXPECT_EQ(beside.GetDC()->GetSurfaceImage().width, 1);
    EXPECT_EQ(beside.GetDC()->GetSurfaceImage().height, 40);
    screen.EndDrawing();

    // Without a screen port or outside its pass there is no context: nothing is drawn.
    TOffscreenPort none(nullptr, TRect(0, 0, 5, 5), 0);
    EXPECT_EQ(none.GetDC(), nullptr);
    EXPECT_EQ(none.CopyToScreen(TRect(0, 0, 5, 5), TRect(0, 0, 5, 5)), 0);
    // The screen pass ended above, so this port gets no context and draws nothing.
    TOffscreenPort outside(&screen, TRect(0, 0, 5, 5), 0);
    EXPECT_EQ(outside.GetDC(), nullptr);
    EXPECT_EQ(outside.DrawRect(TRect(0, 0, 5, 5), 0), 0);
}

TEST(ViewPort, ConvertsBetweenLocalAndScreenCoordinates)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("convert");
    TViewPort port(&window);
    POINT origin = {0, 0};
    window.ClientToScreen(&origin);
    port.BeginDrawing(nullptr);
    port.GetDC()->SetViewportOrg(-100, -50);  // scrolled 100 right and 50 down
    TPoint point(110, 60);
    port.LocalToScreen(point);
    // Local (110,60) under that origin is client (10,10), then shifted by the client area's
    // position on screen.
    EXPECT_EQ(point, TPoint(origin.x + 10, origin.y + 10));
    port.ScreenToLocal(point);
    // ScreenToLocal undoes the conversion exactly.
    EXPECT_EQ(point, TPoint(110, 60));
    port.EndDrawing();

    // Outside a pass the origin of the last context seen holds.
    port.SetOriginFrom(nullptr);
    TPoint now(3, 4);
    port.LocalToScreenNow(now);
    EXPECT_EQ(now, TPoint(origin.x + 3, origin.y + 4));
    TRect visible;
    port.GetVisibleRect(visible);
    // The visible rectangle is the whole client area, 120 by 80.
    EXPECT_EQ(visible, TRect(0, 0, kWidth, kHeight));
}

TEST(MousePort, AButtonIsStillDownOnlyWhileHeld)
{
    ASSERT_TRUE(EnsureGuiApplication());
    TTestWindow window("mouse");
    TViewPort port(&window);
    TModifierState left(TModifierState::kLeftButton), right(TModifierState::kRightButton), none(0);
    // No button is held while the test runs, so each state, and a null one, reports 0.
    EXPECT_EQ(port.StillDown(nullptr), 0);
    EXPECT_EQ(port.StillDown(&left), 0);
    EXPECT_EQ(port.StillDown(&right), 0);
    EXPECT_EQ(port.StillDown(&none), 0);
}
