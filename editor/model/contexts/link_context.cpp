#include "editor/model/contexts/link_context.h"

#include "editor/foundation/drawing/color_table.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"

namespace {

// The tags that stand inside a link; any other start tag closes it first.
bool StaysInLink(int16_t code) {
    return (code >= kCenterTag && code <= kBaseFontTag) || code == kAppletTag || code == kCommentTag ||
           code == kEmbedTag || (code >= kImageTag && code <= kPTag) || code == kInputTag ||
           code == kTextAreaTag || code == kNoEditTag || code == kSelectionTag;
}

// The link colour: fixed entry 1 of the colour table.
constexpr int kLinkColorEntry = 1;

}  // namespace

TLinkContext::TLinkContext(TBodyContext* body, TAttributeBundle* bundle, const char* tagName,
                           const char* attributeText)
    : TSubContext(body, kATag, bundle), fTagName(tagName ? tagName : ""),
      fAttributeText(attributeText ? attributeText : "") {}

void TLinkContext::Begin() {
    TSubContext::Begin();
    fStyleMark = fBody->GetStyleTop();
    fBody->PushStyle();
    TTextBuilder* builder = fBody->GetBuilder();
    fStart = builder ? builder->GetPosition() : 0;
    const TAttribute* href = fBundle ? fBundle->GetAttribute(kAttrHREF) : nullptr;
    if (builder && href && href->GetKind() == kURLKind) {
        builder->SetStyleBit(kLinkStyle, 1);
        builder->SetColor(TColorTable::GetFixedEntry(kLinkColorEntry));
        builder->SetLinkBundle(fBundle);
    }
}

void TLinkContext::Text(const char* text) {
    if (TTextBuilder* builder = fBody->GetBuilder(); builder && text)
        builder->AppendText(text, -1, 0);
}

TObject* TLinkContext::Flush() {
    fBody->PopStyle();
    TTextBuilder* builder = fBody->GetBuilder();
    if (fTagName.empty() || !builder)
        return nullptr;
    // A link closed by a block that holds only the white space before it holds nothing: the
    // space at the block's edge would go with the paragraph's end, and the link with it.
    if (!fEndTagRead && builder->GetPosition() == fStart + 1 && builder->GetText()->GetChar(fStart) == ' ')
        builder->RemoveLastChar();
    if (builder->GetPosition() != fStart)
        return nullptr;
    // No character carries the link: its tags are kept as written. One closed by a block keeps
    // its end tag, met later, as written too.
    fBody->UnknownTag(0, fTagName.c_str(), fAttributeText.c_str());
    if (fEndTagRead)
        fBody->UnknownTag(1, fTagName.c_str(), "");
    else
        fBody->KeepNextEndTagRaw(kATag);
    return nullptr;
}

int TLinkContext::StartTag(int16_t code) {
    if (StaysInLink(code))
        return fBody->StartTag(code);
    // Closing the link deletes this context and every context opened inside it, so the tag goes
    // to a context below the link and cannot come back here.
    TBodyContext* body = fBody;
    body->CloseLink(this);
    TPageParser* parser = body->GetParser();
    TContext* current = parser ? parser->GetCurrentContext() : nullptr;
    return current ? current->StartTag(code) : 1;
}

bool TLinkContext::EndsAroundLink(int16_t code) {
    if (FindEnclosing(code))
        return true;
    // An item's end goes to the list the item stands in.
    if (code >= kLITag && code <= kDDTag)
        for (TContext* c = fParent; c; c = c->GetParent())
            if (c->GetTag() >= kDirTag && c->GetTag() <= kDLTag)
                return true;
    return false;
}

int TLinkContext::EndTag(int16_t code) {
    if (code == kATag) {
        fEndTagRead = true;
        return fBody->EndTag(kATag);
    }
    if (code >= kCiteTag && code <= kBaseFontTag && code != kFontTag && fBody->GetStyleTop() <= fStyleMark)
        return fBody->EndTag(kATag);
    if ((code < kCiteTag || code > kBaseFontTag) && code != kSelectionTag && EndsAroundLink(code)) {
        // The end of a block or item opened around the link (</LI>) ends the link first, as a
        // block's start does: kept inside it, the end tag would stand in the link.
        TBodyContext* body = fBody;
        body->CloseLink(this);
        TPageParser* parser = body->GetParser();
        TContext* current = parser ? parser->GetCurrentContext() : nullptr;
        return current ? current->EndTag(code) : 1;
    }
    return fBody->EndTag(code);
}
