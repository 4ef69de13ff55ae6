#pragma once
// THorizontalRuleElement (HR): a rule across a percentage of the available width or a number of
// pixels, of a thickness, drawn as a shaded groove or a flat grey bar; resized by its right and
// bottom handles.

#include "editor/model/elements/graphic_element.h"

class THorizontalRuleElement : public TGraphicElement {
public:
    THorizontalRuleElement();
    THorizontalRuleElement(const THorizontalRuleElement&) = default;

    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    THTMLElement* Clone() const override { return new THorizontalRuleElement(*this); }
    TElementKind GetKind() const override { return ElementKind("hrul"); }
    void CalcSize(TPoint& size) override;
    void WriteTagStart(THTMLWriter& writer) override;
    void ReadAttributes(TAttributeBundle* bundle) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    void GetSize(TPoint& size) override;
    void GetMinimumSize(TPoint& size) override;
    void GetMaximumSize(TPoint& size) override;
    void SetSize(const TPoint& size) override;
    uint32_t GetElementFlags() override { return fElementFlags; }

    int32_t GetRuleWidth() const { return fRuleWidth; }
    int32_t GetRuleSize() const { return fRuleSize; }
    int IsShaded() const { return fShaded; }
    int IsWidthInPercent() const { return fWidthInPercent; }

private:
    int32_t fRuleWidth = 100;
    int32_t fRuleSize = 2;
    uint32_t fElementFlags = 67;
    int fShaded = 1;
    int fWidthInPercent = 1;
};
