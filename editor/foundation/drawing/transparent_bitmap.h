#pragma once
// A bitmap drawn with one colour transparent (pure blue), through a monochrome mask: the icons
// of icon elements and the pictures of extensions.

#include <stdint.h>

#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/types.h"

class CBitmap;
class CDC;

class TTransparentBitmap {
public:
    // The colour that lets what lies below show through.
    static constexpr COLORREF kTransparentColor = 0x00FF0000;

    // Takes the image, which it then owns, and builds its mask.
    explicit TTransparentBitmap(CBitmap* image);
    // The bitmap resource id of the resource module; without it the bitmap draws nothing.
    explicit TTransparentBitmap(uint32_t resourceId);
    TTransparentBitmap(const TTransparentBitmap&) = delete;
    TTransparentBitmap& operator=(const TTransparentBitmap&) = delete;
    ~TTransparentBitmap();

    TPoint GetSize() const { return TPoint(width, height); }
    // Draws the image at the point, its pixels of the transparent colour left out; the
    // context's colours are put back. Returns 0 when there is no image to draw.
    int Draw(CDC* dc, const TPoint& where);

private:
    void BuildMask();

    CBitmap* image;
    CBitmap* mask = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
