#include "editor/model/contexts/cookie_context.h"

#include <cstring>
#include <string>

#include "editor/model/contexts/body_context.h"
#include "editor/model/elements/cookie_element.h"
#include "editor/model/elements/extension_pictures.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/cheap_text.h"

namespace {

void Append(TCheapText*& text, const char* s) {
    if (!text)
        text = new TCheapText(64);
    if (!s || !*s)
        return;
    TCheapText piece(s, -1);
    long at = text->GetLength() - text->HasTerminator();
    text->Replace(at, at, piece.GetBuffer(), piece.GetLength() - piece.HasTerminator());
}

bool IsMarker(const char* tagText) { return strncmp(tagText, "<!--", 4) == 0; }

}  // namespace

TCookieContext::TCookieContext(int16_t tag, TBodyContext* body, int raw, TAttributeBundle* bundle)
    : TSubContext(body, tag), fStartBundle(bundle), fRaw(raw) {}

TCookieContext::~TCookieContext() {
    delete fStartBundle;
    delete fContent;
    delete fElement;
}

void TCookieContext::Begin() {
    TContext::Begin();
    fElement = new TCookieElement;
    fFreeStanding = fBody->IsAfterBreak();
    TPageParser* parser = fBody->GetParser();
    // Reading the start tag split its attributes: its text comes from its name and from the
    // attribute text the body kept.
    const char* name = parser->GetTagName() ? parser->GetTagName() : "";
    if (fRaw) {
        Append(fContent, "<");
        Append(fContent, name);
        Append(fContent, fBody->GetSavedAttributeText());
        Append(fContent, ">");
    } else {
        std::string start = std::string(fTag == kNoEditTag ? "<!--" : "<") + name;
        start += IsMarker(start.c_str()) ? "-->" : ">";
        fElement->SetStartText(new TCheapText(start.c_str(), -1));
        if (TAttributeBundle* bundle = fStartBundle) {
            fStartBundle = nullptr;
            if (bundle->GetAttribute(kAttrSRC)) {
                TGraphicElement* image = fBody->MakeImage(bundle);
                fElement->SetImage(dynamic_cast<TImageElement*>(image));
                if (image && !dynamic_cast<TImageElement*>(image))
                    delete image;
            } else {
                TAttribute* guid = bundle->GetAttribute(kAttrEXTGUID);
                fElement->SetAttributes(bundle);
                TExtensionPictures* pictures = TExtensionPictures::Get();
                int32_t index = guid && pictures ? pictures->GetExtensionIndex(guid->GetText()) : -1;
                if (index != -1)
                    fElement->SetExtensionIcon(index);
            }
        }
    }
    // Inside the block, whitespace and entities stay exactly as written.
    fSavedCollapse = parser->GetCollapseWhitespace();
    fSavedDecode = parser->GetDecodeEntities();
    parser->SetCollapseWhitespace(0);
    parser->SetDecodeEntities(0);
}

int TCookieContext::StartTag(int16_t code) {
    if (code == kCommentTag) {
        const char* text = fBody->GetParser()->GetCommentText();
        Append(fContent, "<!--");
        Append(fContent, text);
        Append(fContent, "-->");
        return 1;
    }
    AppendTagText(&fContent);
    return 1;
}

int TCookieContext::EndTag(int16_t code) {
    if (code == fTag)
        return TContext::EndTag(code);
    AppendTagText(&fContent);
    return 1;
}

void TCookieContext::Text(const char* text) {
    if (!text)
        return;
    Append(fContent, text);
}

void TCookieContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    Text("<");
    if (isEnd)
        Text("/");
    Text(name);
    Text(attributeText);
    Text(">");
}

void TCookieContext::RawText(const char* text) { Text(text); }

TObject* TCookieContext::Flush() {
    if (fRaw) {
        AppendEndTag(&fContent);
    } else {
        TCheapText* end = nullptr;
        AppendEndTag(&end);
        fElement->SetEndText(end);
    }
    if (fContent) {
        fElement->SetContent(fContent);
        fContent = nullptr;
    }
    fBody->InsertElement(fElement, fFreeStanding);
    fElement = nullptr;
    TPageParser* parser = fBody->GetParser();
    parser->SetCollapseWhitespace(fSavedCollapse);
    parser->SetDecodeEntities(fSavedDecode);
    return nullptr;
}

void TCookieContext::AppendTagText(TCheapText** text) {
    TPageParser* parser = fBody->GetParser();
    const char* tagText = parser->GetTagText();
    if (!tagText)
        return;
    Append(*text, tagText);
    bool marker = IsMarker(tagText);
    if (!marker)
        Append(*text, parser->GetAttributeText());
    Append(*text, marker ? "-->" : ">");
}

void TCookieContext::AppendEndTag(TCheapText** text) {
    if (!IsClosing()) {
        AppendTagText(text);
        return;
    }
    if (fTag == kNoEditTag) {
        Append(*text, "<!--/");
        Append(*text, GetTagName(fTag) + 3);
        Append(*text, "-->");
    } else {
        Append(*text, "</");
        Append(*text, GetTagName(fTag));
        Append(*text, ">");
    }
}
