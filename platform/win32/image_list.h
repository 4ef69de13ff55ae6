#pragma once
// Image lists: numbered pictures of one size, each with its mask, drawn into a context as the
// list views, tree views and drop-downs draw their icons; overlay images are drawn over another
// image on request, and a selected image is blended with the highlight colour.

#include <cstdint>
#include <vector>

#include "platform/win32/device_context.h"

constexpr UINT ILC_MASK = 0x0001, ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001, ILD_BLEND25 = 0x0002, ILD_BLEND50 = 0x0004,
               ILD_SELECTED = ILD_BLEND50, ILD_FOCUS = ILD_BLEND25, ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(int overlay) { return UINT(overlay) << 8; }

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Pictures of cx by cy pixels; the counts only reserve room.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    bool IsCreated() const { return fWidth > 0; }

    // Appends one picture from pixels 0xAARRGGBB, top row first (alpha 0 is clear), scaled to
    // the list's size when it differs; answers its index, -1 when the list is not made.
    int AddPixels(const uint32_t* argb, int width, int height);
    // Appends a 32-bit bitmap, as many pictures as its width holds; pixels of the mask colour
    // are clear. Answers the index of the first, -1 when nothing was added.
    int Add(CBitmap* bitmap, COLORREF mask);
    int GetImageCount() const { return int(fImages.size()); }
    // Overlay 1 to 15 names picture image.
    BOOL SetOverlayImage(int image, int overlay);
    SIZE GetImageSize() const { return SIZE{fWidth, fHeight}; }
    // The picture's pixels (0xAARRGGBB); empty for an index that names none.
    std::vector<uint32_t> GetPixels(int image) const;

    // Draws picture image with its top left at point: its clear pixels keep what is under them;
    // ILD_SELECTED blends it half with the highlight colour; an overlay index in the style
    // (INDEXTOOVERLAYMASK) draws that overlay's picture over it. FALSE for a bad index.
    BOOL Draw(CDC* dc, int image, POINT point, UINT style) const;

private:
    int fWidth = 0, fHeight = 0;
    std::vector<std::vector<uint32_t>> fImages;
    int fOverlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
