/*
 * Paints into a memory context and copies the result to a screen context in a single blit. The
 * constructor selects a bitmap of the area's size into the memory context. The destructor selects
 * the earlier bitmap back before deleting the bitmap and the context.
 */
#include "editor/foundation/drawing/offscreen_dc.h"

COffScreenDC::COffScreenDC(CDC* screen, const TRect& inArea) : area(inArea), screenDC(screen)
{
    // If either creation fails, oldBitmap stays null and the destructor skips the reselect.
    if (CreateCompatibleDC(screen) && bitmap.CreateCompatibleBitmap(screen, area.GetWidth(), area.GetHeight()))
        oldBitmap = SelectObject(&bitmap);
}

COffScreenDC::~COffScreenDC()
{
    // A bitmap that is still selected into a context cannot be deleted, so the earlier bitmap is
    // selected back first.
    if (oldBitmap != nullptr)
        SelectObject(oldBitmap);
    bitmap.DeleteObject();
    DeleteDC();
}

void COffScreenDC::FillBackground()
{
    PatBlt(area.left, area.top, area.GetWidth(), area.GetHeight(), PATCOPY);
}

void COffScreenDC::FillWithSysColor(int index)
{
    CBrush* brush = CBrush::FromHandle(GetSysColorBrush(index));
    CBrush* previous = brush ? SelectObject(brush) : nullptr;
    // If the brush cannot be selected, nothing is painted.
    if (previous == nullptr)
        return;
    FillBackground();
    SelectObject(previous);
}

void COffScreenDC::CopyRectToScreen(const TRect& rect)
{
    if (screenDC != nullptr)
        screenDC->BitBlt(rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), this, rect.left, rect.top, SRCCOPY);
}

void COffScreenDC::CopyToScreen()
{
    if (screenDC != nullptr)
        screenDC->BitBlt(area.left, area.top, area.GetWidth(), area.GetHeight(), this, 0, 0, SRCCOPY);
}
