#include "editor/model/elements/icon_element.h"

#include <memory>
#include <unordered_map>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/objects/thrown_codes.h"

namespace {

// An icon's bitmap, made once for every element that shows it: pages hold thousands of icon
// elements (each unknown tag or entity is one) and most draw none of the time.
TTransparentBitmap* IconBitmap(int32_t iconId) {
    static unsigned madeFor = 0;
    static std::unordered_map<int32_t, std::unique_ptr<TTransparentBitmap>> bitmaps;
    TIconBitmapSource* source = TIconBitmapSource::Get();
    if (!source)
        throw kThrownUnsupportedOrOutOfRange;
    if (TIconBitmapSource::Generation() != madeFor) {
        bitmaps.clear();
        madeFor = TIconBitmapSource::Generation();
    }
    std::unique_ptr<TTransparentBitmap>& bitmap = bitmaps[iconId];
    if (!bitmap)
        bitmap.reset(source->MakeIconBitmap(iconId));
    return bitmap.get();
}

}  // namespace

TIconElement::TIconElement(int32_t iconId) : TGraphicElement(0), fIconId(iconId) {
    fAlignment = 6;
    fInset = 2;
    TPoint size = IconBitmap(iconId)->GetSize();
    fWidth = size.x + 2 * fInset + 1;
    fHeight = size.y + 2 * fInset;
}

void TIconElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    TRect b;
    GetBounds(b);
    port->DrawTransparentBitmap(IconBitmap(GetIconId()), TPoint(b.left + fInset, b.top + fInset));
    TGraphicElement::Draw(port, clip, selection);
}

int TIconElement::Matches(THTMLElement* other, int32_t options) {
    return TGraphicElement::Matches(other, options) &&
           static_cast<TIconElement*>(other)->GetIconId() == GetIconId();
}
