#pragma once
// TMinatureElement, the miniature ('icon') that stands for an entry of the pasteboard; the
// shell builds it. Its CloneIfKind answers a copy of the element it shows.

#include "editor/model/elements/icon_element.h"

class TMinatureElement : public TIconElement {
public:
    using TIconElement::TIconElement;

    TElementKind GetKind() const override { return ElementKind("icon"); }

    // The element the miniature stands for; it stays the miniature's.
    virtual THTMLElement* GetShownElement() const = 0;
};
