#pragma once
// TPageBody, the body of a page as its window edits it: the editing kernel's text element over a
// copy of the page's structure text (with copies of its embedded elements), which the page's
// saves write as the page's body.

#include "editor/editing/text_element/edit_text_element.h"

class TBodyElement;

class TPageBody : public TEditTextElement {
public:
    // A copy of the page's text, laid out in its charset.
    explicit TPageBody(const TBodyElement& page);
    TPageBody(const TPageBody& other);
    ~TPageBody() override;

    THTMLElement* Clone() const override { return new TPageBody(*this); }
    // A page body holds text and what flows in it; its own kind stays the text element's, since
    // the model takes an element of kind 'body' for its own body element.
    int IsKind(TElementKind kind) const override;
    int CanAccept(TElementKind kind) override;
    // The styled text with its markup and embedded elements, as the page's body is written.
    int WriteSelection(THTMLWriter& writer, int whole) override;
};
