#include "editor/foundation/drawing/transparent_bitmap.h"

#include "platform/win32/device_context.h"

TTransparentBitmap::TTransparentBitmap(CBitmap* inImage) : image(inImage)
{
    BITMAP info;
    if (image != nullptr && image->GetBitmap(&info)) {
        width = info.bmWidth;
        height = info.bmHeight;
        BuildMask();
    }
}

TTransparentBitmap::~TTransparentBitmap()
{
    delete mask;
    delete image;
}

// Pixels of the transparent colour become white in the mask, all others black.
void TTransparentBitmap::BuildMask()
{
    mask = new CBitmap;
    CDC imageDC, maskDC;
    if (!mask->CreateBitmap(width, height, 1, 1, nullptr) || !imageDC.CreateCompatibleDC(nullptr) ||
        !maskDC.CreateCompatibleDC(nullptr)) {
        delete mask;
        mask = nullptr;
        return;
    }
    CBitmap* oldImage = imageDC.SelectObject(image);
    CBitmap* oldMask = maskDC.SelectObject(mask);
    imageDC.SetBkColor(kTransparentColor);
    maskDC.BitBlt(0, 0, width, height, &imageDC, 0, 0, SRCCOPY);
    maskDC.SelectObject(oldMask);
    imageDC.SelectObject(oldImage);
}

int TTransparentBitmap::Draw(CDC* dc, const TPoint& where)
{
    if (dc == nullptr || image == nullptr || mask == nullptr)
        return 0;
    CDC imageDC, maskDC;
    if (!imageDC.CreateCompatibleDC(dc) || !maskDC.CreateCompatibleDC(dc))
        return 0;
    CBitmap* oldImage = imageDC.SelectObject(image);
    CBitmap* oldMask = maskDC.SelectObject(mask);
    const COLORREF oldBack = dc->SetBkColor(0xFFFFFF);
    const COLORREF oldText = dc->SetTextColor(0);
    // dest ^ image, cleared where the mask is black, ^ image again: the image where the mask
    // is black, the destination where it is white.
    dc->BitBlt(where.x, where.y, width, height, &imageDC, 0, 0, SRCINVERT);
    dc->BitBlt(where.x, where.y, width, height, &maskDC, 0, 0, SRCAND);
    dc->BitBlt(where.x, where.y, width, height, &imageDC, 0, 0, SRCINVERT);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
    maskDC.SelectObject(oldMask);
    imageDC.SelectObject(oldImage);
    return 1;
}
