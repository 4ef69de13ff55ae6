/*
 * Bridges handle-based GDI objects to Qt: each function finds the handle in the drawing layer's
 * tables and reads or replaces the Qt value inside. When the lookup finds nothing, it returns an
 * empty or default value, or FALSE.
 */
#include "platform/win32/src/qt_gdi.h"

#include "platform/win32/src/font_private.h"
#include "platform/win32/src/gdi_private.h"

HDC CreateImageDC(QImage* image) {
    HDC handle = DcCreate(DcKind::Image, 96, false);
    DcLookup(handle)->image = image;
    return handle;
}

BOOL SetImageDCImage(HDC handle, QImage* image) {
    DeviceContext* dc = DcLookup(handle);
    // Only image contexts hold an image, so every other kind is refused.
    if (!dc || dc->kind != DcKind::Image)
        return FALSE;
    dc->image = image;
    return TRUE;
}

QRegion RegionOf(HRGN handle) {
    auto region = GdiLookupAs<GdiRegion>(handle, OBJ_REGION);
    return region ? region->region : QRegion();
}

BOOL SetRegionOf(HRGN handle, const QRegion& area) {
    auto region = GdiLookupAs<GdiRegion>(handle, OBJ_REGION);
    if (!region)
        return FALSE;
    region->region = area;
    return TRUE;
}

QFont QFontOf(HFONT handle) {
    auto font = GdiLookupAs<GdiFont>(handle, OBJ_FONT);
    GdiFontFace* face = font ? FaceOf(*font) : nullptr;
    return face ? face->font : QFont();
}
