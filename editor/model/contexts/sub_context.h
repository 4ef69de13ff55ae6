#pragma once
// TSubContext: the base of the contexts nested in the body. While a page is read it formats what
// the body's builder produces inside its construct; while a page is written the styled-text
// writer pushes the same classes to write the construct's tags around its paragraphs.

#include <cstdint>

#include "editor/model/contexts/context.h"
#include "editor/model/text/char_style.h"

class TAttributeBundle;
class TBodyContext;
class THTMLWriter;

class TSubContext : public TContext {
public:
    // bundle: taken with a reference of its own (may be NULL).
    TSubContext(TBodyContext* body, int16_t tag, TAttributeBundle* bundle = nullptr);
    ~TSubContext() override;

    int16_t GetTag() override { return fTag; }

    // Closes open character markup, keeps the writer's base style, sets the paragraph flags from
    // the writer's text at its offset and writes the start tag.
    virtual void BeginWrite(THTMLWriter& writer, int32_t alignment);
    // Closes character markup, gives the writer its base style back and writes the end tag.
    virtual void EndWrite(THTMLWriter& writer);
    virtual void WriteStartTag(THTMLWriter&, int32_t) {}
    virtual void WriteEndTag(THTMLWriter&) {}

    TBodyContext* GetBodyContext() const { return fBody; }
    TAttributeBundle* GetBundle() const { return fBundle; }
    // Takes a reference of its own and releases the old bundle.
    void SetBundle(TAttributeBundle* bundle);

    // The flags of the paragraph BeginWrite met.
    int IsParagraphEmpty() const { return fParagraphEmpty; }
    int IsWholeText() const { return fWholeText; }
    int IsOnlyFreeStanding() const { return fOnlyFreeStanding; }
    void ClearOnlyFreeStanding() { fOnlyFreeStanding = 0; }

protected:
    TBodyContext* fBody;
    // The body's style-stack top when the construct began; -1 when made.
    int32_t fStyleMark;
    // Kept by subclasses.
    int32_t fSavedValue;
    int16_t fTag;
    TCharStyleValues fKeptStyle;
    int fParagraphEmpty;
    int fWholeText;
    int fOnlyFreeStanding;
    TAttributeBundle* fBundle;
};
