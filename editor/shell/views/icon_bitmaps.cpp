/*
 * Supplies icon bitmaps and installs one shared source of them. A positive id with a bitmap
 * resource yields that bitmap, and any other id yields a 12-pixel square with a grey frame and a
 * transparent inside.
 */
#include "editor/shell/views/icon_bitmaps.h"

#include "editor/foundation/drawing/transparent_bitmap.h"
#include "platform/win32/device_context.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/resources.h"

namespace {

constexpr int kIconSide = 12;

}  // namespace

TTransparentBitmap* TShellIconBitmaps::MakeIconBitmap(int32_t iconId) {
    if (iconId > 0 && AfxFindBitmap(UINT(iconId)) != nullptr)
        return new TTransparentBitmap(uint32_t(iconId));
    // A grey frame around a transparent inside.
    auto* image = new CBitmap;
    image->CreateBitmap(kIconSide, kIconSide, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(image);
    dc.FillSolidRect(0, 0, kIconSide, kIconSide, RGB(128, 128, 128));
    dc.FillSolidRect(1, 1, kIconSide - 2, kIconSide - 2, TTransparentBitmap::kTransparentColor);
    // The bitmap is selected out again so it is no longer held by the memory DC when that DC is
    // destroyed at return.
    dc.SelectObject(old);
    return new TTransparentBitmap(image);
}

void TShellIconBitmaps::InstallForProgram() {
    // The source is a function-local static, so repeated calls install the same object.
    static TShellIconBitmaps icons;
    TIconBitmapSource::Install(&icons);
}
