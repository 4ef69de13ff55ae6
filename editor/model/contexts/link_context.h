#pragma once
// TLinkContext: the text of an A HREF. Its characters carry the link style, the link colour and
// the link bundle; tags that cannot stand inside a link close it first.

#include <string>

#include "editor/model/contexts/sub_context.h"

class TLinkContext : public TSubContext {
public:
    // bundle: the link bundle (HREF, TARGET and the other attributes nested), counted here.
    // tagName and attributeText: the start tag as written, kept when the link ends holding no
    // character (an icon link, or one around a block), so that it is written back as it was.
    TLinkContext(TBodyContext* body, TAttributeBundle* bundle, const char* tagName = nullptr,
                 const char* attributeText = nullptr);

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;

private:
    // The end tag closes a context opened around the link (an item, a block).
    bool EndsAroundLink(int16_t code);

    std::string fTagName;
    std::string fAttributeText;
    long fStart = 0;  // the builder's position at Begin
    bool fEndTagRead = false;
};
