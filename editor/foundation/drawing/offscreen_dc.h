#pragma once
// A memory device context of a given area that small popups paint into before one blit to
// the screen.

#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/device_context.h"

class COffScreenDC : public CDC {
public:
    // A memory context compatible with the screen context, holding a bitmap of the area's
    // size; the screen context is not owned.
    COffScreenDC(CDC* screen, const TRect& area);
    ~COffScreenDC() override;

    // The area painted with the current brush.
    void FillBackground();
    // The area painted with the system colour's brush (COLOR_BTNFACE for popups).
    void FillWithSysColor(int index);
    // The rectangle copied to the same coordinates of the screen context.
    void CopyRectToScreen(const TRect& rect);
    // The whole bitmap, from (0, 0), copied to the area of the screen context.
    void CopyToScreen();

private:
    TRect area;
    CBitmap bitmap;
    CBitmap* oldBitmap = nullptr;
    CDC* screenDC;
};
