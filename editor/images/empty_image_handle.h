#pragma once
// The handle of an image that is not there (no file, or one no reader accepts): it keeps only
// the size the element gives it and draws a placeholder box of that size.

#include "editor/images/image_handle.h"

// The picture in the placeholder's bottom-right corner.
constexpr uint32_t kMissingImageBitmap = 550;

class TEmptyImageHandle : public TAbstractImageHandle {
public:
    TEmptyImageHandle(int32_t inWidth, int32_t inHeight) : width(inWidth), height(inHeight) {}

    TAbstractImageHandle* Clone() const override { return new TEmptyImageHandle(width, height); }
    // Another empty handle of the same size.
    int IsEqual(const TAbstractImageHandle& other) const override;
    // A white box framed in black 2 pixels in, the missing-image picture in its corner.
    void Draw(TDrawingPort* port, const TRect& rect) override;
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    void AddListener(MListener*) override {}
    void RemoveListener(MListener*) override {}
    void BroadcastChange() override {}

private:
    int32_t width;
    int32_t height;
};
