#pragma once
// TTextElement, the element that shows a styled text with its own text view. Text editing
// builds it; the element tree asks it which element is embedded at an offset of its text.

#include "editor/model/elements/html_element.h"

class TText;

class TTextElement : public THTMLElement {
public:
    // The element anchored at the offset, or null.
    virtual THTMLElement* GetElementAt(int32_t offset) = 0;
    // The text shown, or null when there is none.
    virtual TText* GetText() const { return nullptr; }
    // Every text element is of kind 'text' besides its own.
    int IsKind(TElementKind kind) const override { return kind == ElementKind("text") || kind == GetKind(); }
};
