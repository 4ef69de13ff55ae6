/*
 * Wraps a copy of a page's flow text in an editable text element, so edits never touch the page's
 * own text. The destructor frees the embedded elements that copy holds, and WriteSelection passes
 * the copy to the HTML writer.
 */
#include "editor/shell/views/page_body.h"

#include "editor/model/html/html_writer.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/text/styled_text.h"

TPageBody::TPageBody(const TBodyElement& page) : TEditTextElement(CopyFlowText(page.GetText()), 1) {
    SetCharset(page.GetCharset());
}

TPageBody::TPageBody(const TPageBody& other) : TEditTextElement(other) {
    // The view's copy of the text still names the other body's elements.
    GetView().SetText(CopyFlowText(GetText()));
}

TPageBody::~TPageBody() { DeleteFlowElements(GetText()); }

int TPageBody::IsKind(TElementKind kind) const {
    return kind == ElementKind("body") || TEditTextElement::IsKind(kind);
}

int TPageBody::CanAccept(TElementKind kind) {
    return kind == ElementKind("url ") || kind == ElementKind("imag") || kind == ElementKind("anch") ||
           TEditTextElement::CanAccept(kind);
}

int TPageBody::WriteSelection(THTMLWriter& writer, int) {
    TText* text = GetText();
    // Any other class of text, or no text, writes nothing and returns 0.
    if (text == nullptr || !text->IsClass(6))
        return 0;
    writer.WriteStyledText(static_cast<TStyledText*>(text), this);
    return 1;
}
