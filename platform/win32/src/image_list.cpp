/*
 * Keeps a list of equal-sized pictures, each stored as fWidth by fHeight 32-bit pixels with alpha
 * in the top byte, and paints them pixel by pixel onto a CDC. Create sets the cell size and clears
 * the list and the overlay slots. AddPixels and Add append pictures and return the index of the
 * first one added. Draw paints one picture and then, if the style names an overlay slot filled by
 * SetOverlayImage, paints that slot's picture over it. Indices are positions in fImages, so they
 * hold until Create or DeleteImageList empties the list.
 */
#include "platform/win32/image_list.h"

#include <algorithm>

BOOL CImageList::Create(int cx, int cy, UINT, int initial, int) {
    if (cx <= 0 || cy <= 0)
        return FALSE;
    fWidth = cx;
    fHeight = cy;
    fImages.clear();
    // A negative initial count is clamped to zero, so nothing is reserved.
    fImages.reserve(size_t(std::max(initial, 0)));
    // -1 marks an empty overlay slot; Draw skips any slot holding it.
    std::fill(std::begin(fOverlays), std::end(fOverlays), -1);
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    fWidth = fHeight = 0;
    fImages.clear();
    return TRUE;
}

int CImageList::AddPixels(const uint32_t* argb, int width, int height) {
    if (!IsCreated() || argb == nullptr || width <= 0 || height <= 0)
        return -1;
    // Scales the source to the cell by nearest pixel: source x is x * width / fWidth, so a 32-wide
    // source in a 16-wide cell samples column 10 for x = 5. Alpha is kept exactly as given.
    std::vector<uint32_t> picture(size_t(fWidth) * size_t(fHeight));
    for (int y = 0; y < fHeight; ++y)
        for (int x = 0; x < fWidth; ++x)
            picture[size_t(y) * size_t(fWidth) + size_t(x)] =
                argb[size_t(y * height / fHeight) * size_t(width) + size_t(x * width / fWidth)];
    fImages.push_back(std::move(picture));
    return int(fImages.size()) - 1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
    if (!IsCreated() || bitmap == nullptr)
        return -1;
    PixelImage image = GetBitmapImage(*bitmap);
    // The mask is packed as 0xRRGGBB so it compares directly with a pixel's low 24 bits.
    uint32_t clear = (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
    int first = -1;
    // Cuts the bitmap into cells from the left edge. Columns left over that are narrower than a
    // cell are dropped: a 50-wide bitmap with 16-wide cells adds 3 pictures and drops 2 columns. A
    // bitmap narrower than one cell adds nothing, and the call returns -1.
    for (int left = 0; left + fWidth <= image.width; left += fWidth) {
        std::vector<uint32_t> picture(size_t(fWidth) * size_t(fHeight), 0);
        // Rows below the bitmap's height keep the zero fill, so they draw as fully transparent.
        for (int y = 0; y < std::min(fHeight, int(image.height)); ++y)
            for (int x = 0; x < fWidth; ++x) {
                uint32_t pixel = image.At(left + x, y) & 0xFFFFFF;
                // A pixel matching the mask colour becomes 0, which is fully transparent; every
                // other pixel gets alpha 255.
                picture[size_t(y) * size_t(fWidth) + size_t(x)] = pixel == clear ? 0 : (0xFF000000u | pixel);
            }
        fImages.push_back(std::move(picture));
        if (first < 0)
            first = int(fImages.size()) - 1;
    }
    return first;
}

BOOL CImageList::SetOverlayImage(int image, int overlay) {
    // Only slots 1 to 15 exist. The image must already be in the list when the call is made.
    if (overlay < 1 || overlay > 15 || image < 0 || image >= GetImageCount())
        return FALSE;
    fOverlays[overlay] = image;
    return TRUE;
}

std::vector<uint32_t> CImageList::GetPixels(int image) const {
    if (image < 0 || image >= GetImageCount())
        return {};
    // Returns a copy, so the caller cannot change the stored picture.
    return fImages[size_t(image)];
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style) const {
    if (dc == nullptr || image < 0 || image >= GetImageCount())
        return FALSE;
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Weighted average of two channels by alpha: alpha 255 gives a, alpha 0 gives b. For example,
    // a = 200, b = 0 and alpha 128 gives 100.
    auto mix = [](uint32_t a, uint32_t b, uint32_t alpha) { return (a * alpha + b * (255 - alpha)) / 255; };
    auto paint = [&](const std::vector<uint32_t>& picture) {
        for (int y = 0; y < fHeight; ++y)
            for (int x = 0; x < fWidth; ++x) {
                uint32_t pixel = picture[size_t(y) * size_t(fWidth) + size_t(x)];
                uint32_t alpha = pixel >> 24;
                if (alpha == 0)
                    continue;
                uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                // The 50% blend pulls each channel halfway toward the highlight colour, before any
                // alpha mixing.
                if (style & ILD_BLEND50) {
                    r = (r + GetRValue(highlight)) / 2;
                    g = (g + GetGValue(highlight)) / 2;
                    b = (b + GetBValue(highlight)) / 2;
                }
                // Only partly transparent pixels read the destination. A pixel whose destination
                // reads back as CLR_INVALID is left unpainted.
                if (alpha < 255) {
                    COLORREF under = dc->GetPixel(point.x + x, point.y + y);
                    if (under == CLR_INVALID)
                        continue;
                    r = mix(r, GetRValue(under), alpha);
                    g = mix(g, GetGValue(under), alpha);
                    b = mix(b, GetBValue(under), alpha);
                }
                dc->SetPixel(point.x + x, point.y + y, RGB(r, g, b));
            }
    };
    paint(fImages[size_t(image)]);
    // The overlay slot number sits in the style bits from bit 8 up. A slot still at -1 paints
    // nothing.
    int overlay = int((style & ILD_OVERLAYMASK) >> 8);
    if (overlay > 0 && fOverlays[overlay] >= 0)
        paint(fImages[size_t(fOverlays[overlay])]);
    return TRUE;
}
