#pragma once
// What the drawing-port tests share: a test window, a white memory canvas and a count of the
// pixels drawn on white.

#include <cstdint>

#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "testing/window_image.h"

namespace port_test {

inline constexpr int kWidth = 120, kHeight = 80;
inline constexpr uint32_t kWhite = 0xFFFFFF;

// A window made and painted once, white.
class TTestWindow : public CWnd {
public:
    explicit TTestWindow(const char* title, int width = kWidth, int height = kHeight)
    {
        EXPECT_TRUE(Create(nullptr, title, WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0));
        UpdateWindow();
    }

    // What the window shows.
    PixelImage Shown() { return WindowImage(*this); }
};

// A memory context of 32-bit pixels, white, drawing text over what is there.
class TCanvas {
public:
    TCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_BASELINE);
    }
    CDC dc;
    CBitmap bitmap;
};

inline int Ink(const PixelImage& image)
{
    int n = 0;
    for (uint32_t pixel : image.pixels)
        n += pixel != kWhite;
    return n;
}

}  // namespace port_test
