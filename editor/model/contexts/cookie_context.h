#pragma once
// TCookieContext: collects a NOEDIT block or a MARQUEE exactly as written while the body is read,
// with whitespace and entities left alone, into one cookie element of the text.

#include "editor/model/contexts/verbatim_context.h"

class TCookieElement;

class TCookieContext : public TVerbatimContext {
public:
    // raw 1 keeps the whole construct, its own tags included, in the content (MARQUEE); 0 keeps
    // the markers apart from it (NOEDIT). bundle: the start tag's attributes, taken.
    TCookieContext(int16_t tag, TBodyContext* body, int raw, TAttributeBundle* bundle);
    ~TCookieContext() override;

    void Begin() override;
    TObject* Flush() override;

private:
    TCookieElement* fElement = nullptr;
    TAttributeBundle* fStartBundle;  // owned until Begin hands it on
    int fRaw;
};
