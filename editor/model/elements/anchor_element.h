#pragma once
// TAnchorElement, a named place in the page (A NAME) that links can point at; it shows as an
// icon in edit mode and takes no room in the browsed page.

#include "editor/foundation/objects/token.h"
#include "editor/model/elements/icon_element.h"

class TAnchorElement : public TIconElement {
public:
    // A null name makes one that is unique for this session: the anchor string and the ticks.
    explicit TAnchorElement(const char* name);
    TAnchorElement(const TAnchorElement&) = default;

    // The NAME text; empty without NAME.
    TToken GetName();
    // "#name" under the document URL, for links to the anchor.
    TURLHandle GetAnchorURL(const TURLHandle& documentURL);

    int Matches(THTMLElement* other, int32_t options) override;
    THTMLElement* Clone() const override { return new TAnchorElement(*this); }
    TElementKind GetKind() const override { return ElementKind("anch"); }
    int IsVisibleInPage() override { return 0; }
    THTMLElement* GetNamedAnchor(const char* name) override;
    void WriteTagStart(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;
    void ReadAttributes(TAttributeBundle* bundle) override;
    // A page not yet saved has no URL to link the anchor by.
    int32_t GetIconId() const override;
};
