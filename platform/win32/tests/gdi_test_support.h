#pragma once
// A memory context over a fresh 32-bit bitmap for the drawing layer's pixel tests.

#include <gtest/gtest.h>

#include "platform/win32/device_context.h"

struct TestCanvas {
    TestCanvas(int width, int height, COLORREF background = RGB(255, 255, 255)) {
        EXPECT_TRUE(EnsureGuiApplication());
        CDC screen;
        EXPECT_TRUE(screen.CreateIC("DISPLAY"));
        EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
        // A bitmap compatible with the screen, not with the memory context's monochrome one.
        EXPECT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
        old = dc.SelectObject(&bitmap);
        EXPECT_NE(old, nullptr);
        RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, background);
    }
    ~TestCanvas() { dc.SelectObject(old); }

    // The pixel as 0x00RRGGBB.
    uint32_t At(int x, int y) const { return dc.GetSurfaceImage().At(x, y); }

    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// 0x00RRGGBB of a COLORREF.
constexpr uint32_t Pixel(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}
