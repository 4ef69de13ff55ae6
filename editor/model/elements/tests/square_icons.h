#pragma once
// An icon source for tests and benchmarks: every icon a blank 16 by 16 square.

#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/model/elements/element_services.h"
#include "platform/win32/device_context.h"

class TSixteenSquareIcons : public TIconBitmapSource {
public:
    TTransparentBitmap* MakeIconBitmap(int32_t) override {
        auto* image = new CBitmap;
        image->CreateBitmap(16, 16, 1, 32, nullptr);
        return new TTransparentBitmap(image);
    }
};
