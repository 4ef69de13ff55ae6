#pragma once
// TLinkContext: the text of an A HREF. Its characters carry the link style, the link colour and
// the link bundle; tags that cannot stand inside a link close it first.

#include "editor/model/contexts/sub_context.h"

class TLinkContext : public TSubContext {
public:
    // bundle: the link bundle (HREF, TARGET and the other attributes nested), counted here.
    TLinkContext(TBodyContext* body, TAttributeBundle* bundle);

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;
};
