#pragma once
// TTextElement, the element that shows a styled text with its own text view. Text editing
// builds it; the element tree asks it which element is embedded at an offset of its text.

#include "editor/model/elements/html_element.h"

class TTextElement : public THTMLElement {
public:
    // The element anchored at the offset, or null.
    virtual THTMLElement* GetElementAt(int32_t offset) = 0;
};
