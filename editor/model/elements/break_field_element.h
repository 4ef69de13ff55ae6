#pragma once
// TBreakFieldElement, a line break with attributes (BR CLEAR=...): the flow below it clears the
// floating images on the sides its flags name.

#include "editor/model/elements/icon_element.h"

// Clear flags: bit 4 the left side, bit 8 the right one.
enum : uint32_t { kClearNone = 2, kClearLeft = 38, kClearRight = 42, kClearBoth = 46 };

class TBreakFieldElement : public TIconElement {
public:
    TBreakFieldElement();
    TBreakFieldElement(const TBreakFieldElement&) = default;

    // A CLEAR keyword code (5 LEFT, 7 RIGHT, 13 ALL), read back through the bundle.
    void SetClear(int32_t code);

    THTMLElement* Clone() const override { return new TBreakFieldElement(*this); }
    TElementKind GetKind() const override { return ElementKind("brek"); }
    int IsVisibleInPage() override { return 0; }
    void WriteTagStart(THTMLWriter& writer) override;
    void ReadAttributes(TAttributeBundle* bundle) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    uint32_t GetElementFlags() override { return fClearFlags; }
    void SetElementFlags(uint32_t flags) override { fClearFlags = flags; }

private:
    uint32_t fClearFlags = kClearBoth;
};
