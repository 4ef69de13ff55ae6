/*
 * Compares and draws the placeholder of a missing image. Equality depends only on emptiness and
 * size. Draw frames the given rectangle and puts the missing-image picture near its bottom-right
 * corner.
 */
#include "editor/images/empty_image_handle.h"

#include <algorithm>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/drawing_state.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/foundation/drawing/transparent_bitmap.h"

int TEmptyImageHandle::IsEqual(const TAbstractImageHandle& other) const {
    return other.IsEmpty() && other.GetWidth() == width && other.GetHeight() == height;
}

namespace {

// The picture's bottom-right corner 6 pixels inside the rectangle's, but never left of the
// rectangle (then 10 pixels in) nor less than 15 pixels down.
TPoint PicturePosition(const TRect& rect, const TPoint& size) {
    // Example: a 100 x 50 rectangle at (0, 0) and a 16 x 16 picture give (78, 28); at 20 wide, x
    // would be -2, so it becomes 10.
    TPoint where(rect.right - 6 - size.x, rect.bottom - 6 - size.y);
    if (where.x < rect.left)
        where.x = rect.left + 10;
    where.y = std::max(where.y, rect.top + 15);
    return where;
}

}  // namespace

void TEmptyImageHandle::Draw(TDrawingPort* port, const TRect& rect) {
    TClipState clip(port);
    port->ClipToRect(rect);
    port->SetPenColor(TRGBColor::kWhite);
    port->DrawRect(rect, 0);
    TRect inner = rect;
    inner.Inset(TPoint(2, 2));
    port->SetPenColor(TRGBColor::kBlack);
    port->DrawRect(inner, 1);

    TTransparentBitmap picture(kMissingImageBitmap);
    const TPoint where = PicturePosition(rect, picture.GetSize());
    TRect within = rect;
    // The picture is clipped 1 pixel inside the rectangle so it never covers the white outer edge.
    within.Inset(TPoint(1, 1));
    port->ClipToRect(within);
    port->DrawTransparentBitmap(&picture, where);
}
