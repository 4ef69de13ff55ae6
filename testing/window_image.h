#pragma once
// What a window shows, grabbed as a page view's user would see it, for tests that compare it
// with an off-screen drawing.

#include <gtest/gtest.h>

#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"

inline PixelImage WindowImage(CWnd& window) {
    CDC memory;
    CBitmap bitmap;
    RECT client;
    window.GetClientRect(&client);
    memory.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
    memory.SelectObject(&bitmap);
    EXPECT_TRUE(window.PrintWindow(&memory));
    return memory.GetSurfaceImage();
}
