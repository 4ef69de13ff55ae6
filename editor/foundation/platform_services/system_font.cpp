/*
 * Measures the stock system font through a frame's device context and keeps, in a flag that
 * IsLargeSystemFont reads, whether its height is 20 pixels.
 */
#include "editor/foundation/platform_services/system_font.h"

#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "platform/win32/fonts.h"
#include "platform/win32/gdi_objects.h"

namespace {

constexpr int kLargeSystemFontHeight = 20;
int gLargeSystemFont = 0;

}  // namespace

void MeasureSystemFont(CWnd* frame) {
    CDC* dc = frame ? frame->GetDC() : nullptr;
    // Without a context the flag keeps its earlier value, 0 at start.
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(*dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics;
    if (GetTextMetrics(*dc, &metrics))
        gLargeSystemFont = metrics.tmHeight == kLargeSystemFontHeight;
    SelectObject(*dc, old);
    frame->ReleaseDC(dc);
}

int IsLargeSystemFont() { return gLargeSystemFont; }
