// Image-map areas drawn into an off-screen port: outlines where the shapes are, and the
// selection's inverting outline, which drawn twice leaves the pixels as they were.

#include <gtest/gtest.h>

#include "editor/images/image_map.h"
#include "editor/images/tests/map_test_support.h"
#include "testing/offscreen_surface.h"

namespace {

class AreaDrawing : public testing::Test {
protected:
    AreaDrawing() { offscreen->SetPen(TRGBColor::kRed, 1, TDrawingPort::kSolidPen, TDrawingPort::kCopyMode); }

    uint32_t At(int x, int y) { return surface.At(x, y); }
    // The pixels that are no longer the white background.
    int ChangedPixels() {
        int changed = 0;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 80; x++)
                changed += At(x, y) != 0xFFFFFFu;
        return changed;
    }

    OffscreenSurface surface{80, 60, TRGBColor::kWhite};
    TOffscreenPort* offscreen = surface.port;
};

}  // namespace

TEST_F(AreaDrawing, OutlinesLieOnTheShapesAtTheirScaleAndOrigin) {
    TRectangleShape rect(TRect(0, 0, 10, 10), TZoomScale());
    TCircleShape circle(TRect(0, 0, 20, 20), TZoomScale());
    TPolygonShape polygon(Triangle(), TZoomScale(), TPoint(0, 0));
    // The rectangle at twice its size, moved to (5, 5): its outline runs along x = 5.
    rect.Draw(offscreen, 0, 1, TZoomScale(TPoint(2, 2), TPoint(1, 1)), TPoint(5, 5));
    EXPECT_EQ(At(5, 15), 0xFF0000u);
    EXPECT_EQ(At(15, 15), 0xFFFFFFu);
    circle.Draw(offscreen, 0, 2, TZoomScale(), TPoint(40, 0));
    EXPECT_NE(At(40, 10), 0xFFFFFFu);  // the left end of the circle
    EXPECT_EQ(At(50, 10), 0xFFFFFFu);
    EXPECT_EQ(At(41, 1), 0xFFFFFFu);  // outside the circle, inside its bounds
    polygon.Draw(offscreen, 0, 3, TZoomScale(), TPoint(0, 35));
    EXPECT_NE(At(0, 40), 0xFFFFFFu);
    EXPECT_EQ(At(15, 50), 0xFFFFFFu);
}

TEST_F(AreaDrawing, SelectionOutlineUndoesItself) {
    TRectangleShape rect(TRect(10, 10, 30, 30), TZoomScale());
    TCircleShape circle(TRect(40, 10, 60, 30), TZoomScale());
    TPolygonShape polygon(Triangle(), TZoomScale(), TPoint(10, 35));
    TImageShape* areas[] = {&rect, &circle, &polygon};
    for (TImageShape* area : areas) {
        area->DrawSelected(offscreen, TZoomScale(), TPoint(0, 0));
        EXPECT_GT(ChangedPixels(), 0) << area->GetShapeKind();
        area->DrawSelected(offscreen, TZoomScale(), TPoint(0, 0));
        EXPECT_EQ(ChangedPixels(), 0) << area->GetShapeKind();
    }
}
