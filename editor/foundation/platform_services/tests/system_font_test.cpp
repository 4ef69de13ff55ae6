/*
 * Checks that measuring the stock system font, whether through a real frame or with no window,
 * does not report the large font.
 */
#include "editor/foundation/platform_services/system_font.h"

#include <gtest/gtest.h>

#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "platform/win32/fonts.h"
#include "platform/win32/gdi_objects.h"

// The platform's system font is not the large one of 20 pixels.
TEST(SystemFont, TheStockSystemFontIsMeasuredInTheFrame) {
    ASSERT_TRUE(EnsureGuiApplication());
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPED, RECT{0, 0, 60, 40}, nullptr, 0));
    CDC* dc = frame.GetDC();
    // The stock font stays selected only long enough to read its height; the old font is restored
    // before the context is released.
    HGDIOBJ old = SelectObject(*dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(*dc, &metrics));
    SelectObject(*dc, old);
    frame.ReleaseDC(dc);
    // Were the platform font 20 pixels tall, the zero expectations below would not hold, so the
    // test stops here.
    ASSERT_NE(metrics.tmHeight, 20);

    MeasureSystemFont(&frame);
    EXPECT_EQ(IsLargeSystemFont(), 0);
    MeasureSystemFont(nullptr);
    EXPECT_EQ(IsLargeSystemFont(), 0);
}
