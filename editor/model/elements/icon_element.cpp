#include "editor/model/elements/icon_element.h"

#include <memory>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/objects/thrown_codes.h"

namespace {

std::unique_ptr<TTransparentBitmap> MakeBitmap(int32_t iconId) {
    TIconBitmapSource* source = TIconBitmapSource::Get();
    if (!source)
        throw kThrownUnsupportedOrOutOfRange;
    return std::unique_ptr<TTransparentBitmap>(source->MakeIconBitmap(iconId));
}

}  // namespace

TIconElement::TIconElement(int32_t iconId) : TGraphicElement(0), fIconId(iconId) {
    fAlignment = 6;
    fInset = 2;
    TPoint size = MakeBitmap(iconId)->GetSize();
    fWidth = size.x + 2 * fInset + 1;
    fHeight = size.y + 2 * fInset;
}

void TIconElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    std::unique_ptr<TTransparentBitmap> bitmap = MakeBitmap(GetIconId());
    TRect b;
    GetBounds(b);
    port->DrawTransparentBitmap(bitmap.get(), TPoint(b.left + fInset, b.top + fInset));
    TGraphicElement::Draw(port, clip, selection);
}

int TIconElement::Matches(THTMLElement* other, int32_t options) {
    return TGraphicElement::Matches(other, options) &&
           static_cast<TIconElement*>(other)->GetIconId() == GetIconId();
}
