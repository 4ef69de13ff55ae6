#pragma once
// TTextElement, the element that shows a styled text with its own text view. Text editing
// builds it; the element tree asks it which element is embedded at an offset of its text.

#include "editor/foundation/text/script_services.h"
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
    // The charset of the text; a new element's is the one current when it is made.
    int32_t GetCharset() const { return fCharset; }
    void SetCharset(int32_t charset) { fCharset = charset; }
    // The characters or styles of the text changed: its lines are laid out again.
    virtual void StylesChanged() {}

private:
    int32_t fCharset = TScriptServices::Get().GetCurrentCharset();
};
