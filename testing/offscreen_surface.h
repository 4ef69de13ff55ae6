#pragma once
// An off-screen port over a window's port, drawing from the start, for tests that look at the
// pixels something draws.

#include <stdint.h>

#include "editor/foundation/drawing/view_port.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"

class OffscreenSurface {
public:
    // The surface is filled with the background colour.
    OffscreenSurface(int width, int height, const TRGBColor& background) {
        EnsureGuiApplication();
        window.Create(nullptr, "surface", WS_OVERLAPPED, RECT{0, 0, width, height}, nullptr, 0);
        screen.BeginDrawing(nullptr);
        port = new TOffscreenPort(&screen, TRect(0, 0, width, height), 0);
        port->BeginDrawing(nullptr);
        port->SetBackColor(background);
        port->FillRectWithBackColor(TRect(0, 0, width, height), 0);
    }
    ~OffscreenSurface() {
        port->EndDrawing();
        delete port;
        screen.EndDrawing();
    }
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // 0xRRGGBB.
    uint32_t At(int x, int y) const { return port->GetDC()->GetSurfaceImage().At(x, y) & 0xFFFFFF; }

    CWnd window;
    TViewPort screen{&window};
    TOffscreenPort* port;
};
