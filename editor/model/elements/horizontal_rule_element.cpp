/*
 * Draws a horizontal rule as a shaded groove or a flat grey bar and converts between its HR
 * attributes and its size. The width is either a percent of the room the layout offers or a pixel
 * count, and the thickness is its SIZE; CalcSize and GetSize turn these into bounds with the inset
 * on every side, and SetSize turns dragged bounds back into them. ReadAttributes and
 * WriteAttributesToBundle map the same fields to and from the bundle, leaving out values at their
 * defaults.
 */
#include "editor/model/elements/horizontal_rule_element.h"

#include <algorithm>
#include <cmath>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/styled_text.h"

namespace {

// Element flag bit set while the width is a percent.
enum : uint32_t { kPercentFlag = 0x40 };
constexpr int32_t kDefaultSize = 2;
// Caps on a percent width read from a page, on a SIZE read from a page, and on a SIZE set by
// dragging.
constexpr int32_t kMostPercent = 200;
constexpr int32_t kMostReadSize = 700;
constexpr int32_t kMostSetSize = 500;

}  // namespace

// With the default inset of 4 the height starts at 12.
THorizontalRuleElement::THorizontalRuleElement() : TGraphicElement(kRightHandles | kBottomHandles) {
    fWidth = 30000;
    fHeight = 2 * fInset + 4;
}

void THorizontalRuleElement::Draw(TDrawingPort* port, const TRegion& clip,
                                  const TSelectionSpecifier& selection) {
    TRect r;
    GetBounds(r);
    r.Inset(TPoint(fInset + 1, fInset + 1));
    // Colour changes are undone before the selection decoration is drawn over the rule.
    port->SaveState();
    if (fShaded) {
        --r.right;
        --r.bottom;
        // Light from the top left: white above and to the left, dark grey below and to the right.
        port->SetPenColor(TRGBColor(0xFFFF, 0xFFFF, 0xFFFF));
        port->DrawLine(TRect(r.left, r.top, r.right, r.top));
        port->DrawLine(TRect(r.left, r.top, r.left, r.bottom));
        port->SetPenColor(TRGBColor(0x5555, 0x5555, 0x5555));
        port->DrawLine(TRect(r.left, r.bottom, r.right, r.bottom));
        port->DrawLine(TRect(r.right, r.bottom, r.right, r.top));
    } else {
        port->SetBackColor(TRGBColor(0x9696, 0x9696, 0x9696));
        port->FillRectWithBackColor(r, 0);
    }
    port->RestoreState();
    TGraphicElement::Draw(port, clip, selection);
}

void THorizontalRuleElement::CalcSize(TPoint& size) {
    int32_t a = 2 * fInset;
    // A percent width takes that share of the room left after the insets: with size.x 608 and an
    // inset of 4, a 50 percent rule is lround(600 * 50 * 0.01) = 300 wide and the element 308; a
    // pixel width adds 2. The height is the SIZE plus 2 plus the insets.
    int32_t w = fWidthInPercent ? int32_t(std::lround((size.x - a) * fRuleWidth * 0.01)) : fRuleWidth + 2;
    size = TPoint(a + w, a + fRuleSize + 2);
}

// A rule is centred unless its paragraph is aligned to a side; only the sides are written.
void THorizontalRuleElement::WriteTagStart(THTMLWriter& writer) {
    writer.Write("<HR", -1, 0);
    // Without text there is no paragraph to read the alignment from, so only "<HR" is written.
    if (!writer.text)
        return;
    int32_t alignment = writer.text->GetParaStyle(writer.offset)->GetValues().fAlignment;
    if (alignment == kLeftAlign)
        writer.Write(" ALIGN=LEFT", -1, 0);
    else if (alignment == kRightAlign)
        writer.Write(" ALIGN=RIGHT", -1, 0);
}

void THorizontalRuleElement::ReadAttributes(TAttributeBundle* bundle) {
    // A missing WIDTH means 100 percent. Percent widths are capped at 200; pixel widths are taken
    // as read.
    if (TAttribute* width = bundle->GetAttribute(kAttrWIDTH)) {
        fRuleWidth = int32_t(width->GetLong());
        fWidthInPercent = width->GetKind() == kPercentKind;
    } else {
        fRuleWidth = 100;
        fWidthInPercent = 1;
    }
    if (fWidthInPercent)
        fRuleWidth = std::min(fRuleWidth, kMostPercent);
    fElementFlags = fWidthInPercent ? fElementFlags | kPercentFlag : fElementFlags & ~kPercentFlag;
    TAttribute* size = bundle->GetAttribute(kAttrSIZE);
    // Default thickness 2, capped at 700.
    fRuleSize = std::min(size ? int32_t(size->GetLong()) : kDefaultSize, kMostReadSize);
    int wasShaded = fShaded;
    fShaded = !bundle->GetAttribute(kAttrNOSHADE);
    TGraphicElement::ReadAttributes(bundle);
    UpdateSize();
    // A change of shading alone does not change the size, so it needs its own repaint.
    if (fShaded != wasShaded)
        Invalidate();
}

void THorizontalRuleElement::WriteAttributesToBundle(TAttributeBundle* bundle) {
    // Values at their defaults (100 percent wide, SIZE 2, shaded) are removed so they are not
    // written; an existing NOSHADE attribute is left as it is.
    if (fWidthInPercent && fRuleWidth == 100)
        bundle->RemoveAttribute(kAttrWIDTH);
    else
        bundle->SetAttribute(kAttrWIDTH, fWidthInPercent ? kPercentKind : kIntegerKind, fRuleWidth);
    if (fRuleSize == kDefaultSize)
        bundle->RemoveAttribute(kAttrSIZE);
    else
        bundle->SetAttribute(kAttrSIZE, kIntegerKind, fRuleSize);
    if (fShaded)
        bundle->RemoveAttribute(kAttrNOSHADE);
    else if (!bundle->GetAttribute(kAttrNOSHADE))
        bundle->SetAttribute(kAttrNOSHADE, kNoValueKind, 0);
    TGraphicElement::WriteAttributesToBundle(bundle);
}

// A percent rule answers its minimum size; a pixel rule its width plus insets and 2, at the
// minimum height. With inset 4 and width 200 that is (210, 12).
void THorizontalRuleElement::GetSize(TPoint& size) {
    int32_t a = 2 * fInset;
    if (fWidthInPercent)
        GetMinimumSize(size);
    else
        size = TPoint(fRuleWidth + a + 2, a + 4);
}

void THorizontalRuleElement::GetMinimumSize(TPoint& size) { size = TPoint(2 * fInset + 7, 2 * fInset + 4); }

void THorizontalRuleElement::GetMaximumSize(TPoint& size) {
    GetMaxSize(size);
    // 502 is the set-size cap of 500 plus the 2 CalcSize adds, plus insets, so the tallest drag
    // gives SIZE 500.
    size.y = 2 * fInset + 502;
}

void THorizontalRuleElement::SetSize(const TPoint& size) {
    int32_t a = 2 * fInset;
    if (fWidthInPercent) {
        TPoint available;
        GetMaxSize(available);
        // No room to measure against: the rule spans it all.
        int32_t room = available.x - a;
        // With available width 608 and inset 4 the room is 600, so a drag to 308 gives 50 percent;
        // the result is clamped to 1..100 although reading allows 200.
        int32_t percent = room > 0 ? int32_t(std::lround((size.x - a) * 100.0 / room)) : 100;
        fRuleWidth = std::clamp(percent, 1, 100);
    } else {
        // The pixel width reverses CalcSize: width minus insets minus 2.
        fRuleWidth = size.x - a - 2;
    }
    // The thickness is the height minus insets and 2, kept within 1..500.
    fRuleSize = std::clamp(size.y - a - 2, 1, kMostSetSize);
    TGraphicElement::SetSize(size);
}
