#pragma once
// TCookieContext: collects a NOEDIT block or a MARQUEE exactly as written while the body is read,
// with whitespace and entities left alone, into one cookie element of the text.

#include "editor/model/contexts/sub_context.h"

class TCheapText;
class TCookieElement;

class TCookieContext : public TSubContext {
public:
    // raw 1 keeps the whole construct, its own tags included, in the content (MARQUEE); 0 keeps
    // the markers apart from it (NOEDIT). bundle: the start tag's attributes, taken.
    TCookieContext(int16_t tag, TBodyContext* body, int raw, TAttributeBundle* bundle);
    ~TCookieContext() override;

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;

    // The tag at hand as it was read, appended to *text (made when null).
    void AppendTagText(TCheapText** text);
    // The end marker that closes the block: as read, or made when an enclosing end closed it.
    void AppendEndTag(TCheapText** text);

private:
    TCookieElement* fElement = nullptr;
    TCheapText* fContent = nullptr;
    TAttributeBundle* fStartBundle;  // owned until Begin hands it on
    int32_t fSavedCollapse = 0;
    int32_t fSavedDecode = 0;
    int fRaw;
    int fFreeStanding = 0;
};
