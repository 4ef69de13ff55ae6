/*
 * Collects a raw-text block verbatim from its start tag to its end tag. The constructor writes the
 * start tag into the text. Begin has the parser read raw text up to fName's end tag, and Finish
 * ends the block. In the body the block then becomes an unknown element; in the head it is left to
 * the parent as an item.
 */
#include "editor/model/contexts/raw_block_context.h"

#include <cstring>
#include <strings.h>

#include "editor/model/contexts/body_context.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/text/cheap_text.h"

TRawBlockContext::TRawBlockContext(TBodyContext* body, int16_t code, const char* name,
                                   const char* attributeText)
    : TStringContext(code, ""), fBody(body), fName{} {
    // A longer name is cut to 15 characters, and since fName was zeroed it stays terminated.
    strncpy(fName, name ? name : "", sizeof fName - 1);
    SetFlags(kHoldsAttributesFlag | kVerbatimFlag);
    TStringContext::UnknownTag(0, fName, attributeText);
}

void TRawBlockContext::Begin() {
    TStringContext::Begin();
    if (TPageParser* parser = GetParser())
        parser->BeginRawText(fName);
}

int TRawBlockContext::StartTag(int16_t) {
    // Only reached once the page ended inside the text.
    return 1;
}

int TRawBlockContext::EndTag(int16_t code) {
    TPageParser* parser = GetParser();
    // A text cut by the end of the page gets its end tag, so that the saved page is whole.
    if (IsClosing())
        Finish(fName);
    else if (code == GetTag())
        Finish(parser && parser->GetTagName() ? parser->GetTagName() : fName);
    return 1;
}

void TRawBlockContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    // The name is compared without regard to case, which also ends blocks whose name has no tag
    // code.
    if (isEnd && name && strcasecmp(name, fName) == 0) {
        TStringContext::UnknownTag(1, name, attributeText);
        Finish(nullptr);
        return;
    }
    TStringContext::UnknownTag(isEnd, name, attributeText);
}

void TRawBlockContext::Finish(const char* endName) {
    if (endName)
        TStringContext::UnknownTag(1, endName, "");
    if (!fBody) {
        Flush();
        if (TPageParser* parser = GetParser())
            parser->SetCurrentContext(fParent);
        return;
    }
    fBody->PopContext(this);
    const TCheapText* text = GetContent();
    auto* element = new TUnknownElement;
    auto* content = new TCheapText(text->GetLength());
    content->ReplaceFromText(0, 0, text, 0, text->GetLength() - 1);
    element->SetContent(content);
    fBody->InsertElement(element, 1);
    // The context is deleted here, so nothing may use it after Finish returns.
    delete this;
}
