/*
 * Draws small bitmaps with one colour see-through: a colour image is paired with a 1-bit mask
 * built once at construction, and each Draw combines both with the destination in three blits. A
 * resource id is first turned into a 32-bit bitmap of at most 16 by 16 pixels; a bitmap passed in
 * is used as it is. Either way the object owns the image and the mask and deletes both.
 */
#include "editor/foundation/drawing/transparent_bitmap.h"

#include <algorithm>
#include <vector>

#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

// The 32-bit bitmap of a bitmap resource, or null without one.
CBitmap* LoadResourceBitmap(uint32_t id) {
    const AFX_BITMAP_RESOURCE* resource = AfxFindBitmap(id);
    // Each side is capped at 16: a 20 by 10 resource gives a 16 by 10 bitmap, and a missing
    // resource gives 0 and so no bitmap.
    const int width = resource ? std::min(resource->width, 16) : 0;
    const int height = resource ? std::min(resource->height, 16) : 0;
    if (width <= 0 || height <= 0)
        return nullptr;
    // Blue in the low byte: the transparent colour.
    constexpr uint32_t kClear = 0x0000FF;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), kClear);
    for (int y = 0; y < height; y++) {
        const char* row = resource->rows[y];
        // A row ends at its first zero character or when the row pointer is null; pixels it never
        // reaches keep the clear colour.
        for (int x = 0; row != nullptr && x < width && row[x] != 0; x++) {
            pixels[size_t(y) * size_t(width) + size_t(x)] = AfxPicturePixel(row[x], kClear);
        }
    }
    auto* bitmap = new CBitmap;
    // One plane of 32 bits per pixel, matching the uint32_t pixel buffer.
    if (!bitmap->CreateBitmap(width, height, 1, 32, pixels.data())) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

}  // namespace

TTransparentBitmap::TTransparentBitmap(uint32_t resourceId)
    : TTransparentBitmap(LoadResourceBitmap(resourceId)) {}

TTransparentBitmap::TTransparentBitmap(CBitmap* inImage) : image(inImage)
{
    BITMAP info;
    // Without an image, or when its size cannot be read, width and height stay 0 and no mask is
    // built, so Draw answers 0.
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
    // Any failure here leaves mask null, which Draw treats as nothing to draw.
    if (!mask->CreateBitmap(width, height, 1, 1, nullptr) || !imageDC.CreateCompatibleDC(nullptr) ||
        !maskDC.CreateCompatibleDC(nullptr)) {
        delete mask;
        mask = nullptr;
        return;
    }
    CBitmap* oldImage = imageDC.SelectObject(image);
    CBitmap* oldMask = maskDC.SelectObject(mask);
    // In a colour-to-monochrome blit, source pixels equal to the source context's background
    // colour become white and all others black.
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
    // When the monochrome mask is blitted onto the colour destination, white bits take the
    // background colour and black bits the text colour, so these settings keep the mask's meaning
    // for the AND step.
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
