#pragma once
// TBodyContext: reads the body of a page into one structure text through the styled-text
// builder. Each body tag changes the character style, breaks or formats a paragraph, makes an
// embedded element, opens a nested context, or is kept as raw HTML in an unknown element.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/contexts/context.h"
#include "editor/model/text/char_style.h"

class TAttributeBundle;
class TFileContext;
class TFont;
class TGraphicElement;
struct TFontChange;
class TStructureText;
class TTextBuilder;

// Kinds of the last paragraph break.
enum : int32_t { kNoBlockBreak = 0, kBlockOpened = 1, kParagraphEnded = 2, kBlockClosed = 3 };

// While off, unknown tags, raw text and tags kept as raw HTML are dropped (a converter import
// turns it off for one read); every Flush of a body context turns it on again.
void SetKeepUnknownMarkup(int on);
int GetKeepUnknownMarkup();

class TBodyContext : public TContext {
public:
    explicit TBodyContext(TContext* parent);
    ~TBodyContext() override;

    TPageParser* GetParser() override { return fParser; }
    int16_t GetTag() override { return 60; }
    int GetDepth() override { return 0; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    // Finishes the text; answers NULL (DetachResult hands the text over).
    TObject* Flush() override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;
    // An INPUT of a type without an element, kept whole.
    virtual void UnknownInputTag(int isEnd, const char* name, const char* attributeText);

    // A new structure text for the current charset, with the base font of size 3.
    void NewText();
    // The finished text, the caller's (flushed first when still being built).
    TStructureText* DetachResult();
    // Takes the bundle and releases the pending one.
    void SetAttributes(TAttributeBundle* bundle);
    // The BODY tag's attributes (a new empty bundle when none), the caller's.
    TAttributeBundle* TakeAttributes();
    TAttributeBundle* GetPendingAttributes() const { return fPendingAttributes; }

    void PushContext(TContext* context);
    // Whether a context opened now would lie deeper than the page's model holds; a tag that
    // would open one is then kept as written, and so is its end tag.
    int IsNestedTooDeep() const;
    // Keeps the start tag at hand as written, and its end tag when it comes.
    void KeepTagAsWritten(int16_t code);
    // Ends a link as its end tag would, with every context opened inside it; the link is deleted.
    void CloseLink(TContext* link);
    // Flushes the context and makes its parent current; the caller deletes it.
    void PopContext(TContext* context);
    void PushStyle();
    void PopStyle();
    int32_t GetStyleTop() const { return int32_t(fStyleStack.size()); }
    void BreakParagraph(int32_t type, int32_t spacingKind, int force);
    void SetFontSize(int size);
    // The nearest enclosing file context; throws long 2 without one.
    TFileContext* GetFileContext();
    // Makes the image of an IMG (or INPUT TYPE=image) tag from the bundle, which it takes.
    TGraphicElement* MakeImage(TAttributeBundle* bundle);
    TGraphicElement* MakeFormField(TAttributeBundle* bundle);
    // Inserts the element (the builder's text takes it); free-standing right after a break.
    void InsertElement(TGraphicElement* element, int freeStanding);
    // The element made next is free-standing: the last break ended a paragraph or a block.
    int IsAfterBreak() const { return fLastBreakType == kParagraphEnded || fLastBreakType == kBlockClosed; }

    TTextBuilder* GetBuilder() const { return fBuilder; }
    int32_t GetTextCharset() const { return fTextCharset; }
    int GetBaseFontSize() const { return fBaseFontSize; }
    int GetCurrentFontSize() const { return fCurrentFontSize; }
    int32_t GetCurrentAlignment() const { return fCurrentAlignment; }
    int32_t GetDefaultAlignment() const { return fDefaultAlignment; }
    // The alignment paragraphs take where nothing aligns them (a header cell's are centred);
    // the paragraph being built takes it too.
    void SetDefaultAlignment(int32_t alignment);
    int GetCentreDepth() const { return fCentreDepth; }
    int IsContentStarted() const { return fContentStarted; }
    // The attribute text of the tag at hand as written, kept before its attributes were split.
    const char* GetSavedAttributeText() const { return fSavedAttributeText.c_str(); }
    // The next end tag of the code is kept as written, as the end of a construct kept so.
    void KeepNextEndTagRaw(int16_t code);

    // Takes the end tag of a tag kept as written (keeping it too) and answers 1; else counts
    // the end tag and answers 0.
    int EndsKeptTag(int16_t code);

private:
    struct TSavedStyle {
        TCharStyleValues style;
        TAttributeBundle* link;  // counted (shared with the builder), or NULL
    };

    // Keeps the tag at hand as raw HTML from its saved attribute text.
    void KeepTagRaw(int isEnd);
    void HandleFont(int16_t code);
    void ApplyFontChange(const TFontChange& change);
    void HandleBaseFont();
    void HandleLink();
    void HandleDiv();
    void HandleParagraph();
    void HandleForm();
    void HandleRule();
    void HandleBreak();
    void SetBuilderAlignment(int32_t alignment);
    void SetBuilderFontSize(int size);
    void MakeText(int size);
    void SetTextBaseSize(int size);
    // The HTML size of the characters appended next.
    int BuilderFontSize() const;
    // A start tag of a construct another part of the editor reads: through its maker.
    int OpenMadeContext(int16_t code, TAttributeBundle* bundle, int32_t alignment);
    void HandleBlock(int16_t code);
    int32_t BuilderAlignment() const;
    // What EndTag does once the tag counter let the end tag through.
    int HandleEndTag(int16_t code);
    // A start tag kept as written whose end tag is kept too.
    void KeepTagRawWithEnd(int16_t code);
    // Whether the start tag would open a context that may hold others.
    int OpensNestingContext(int16_t code) const;
    // The innermost link open above the body, or NULL.
    TContext* FindOpenLink() const;
    void EndLinkContext(TContext* link);

    TAttributeBundle* fPendingAttributes;
    TStructureText* fResult;
    long fLastBreakPosition;
    int32_t fLastBreakType;
    int32_t fTagCounters[79];
    TPageParser* fParser;
    std::string fSavedAttributeText;
    TTextBuilder* fBuilder;
    TFont* fCurrentFont;
    int fBaseFontSize;
    int fCurrentFontSize;
    int fContentStarted;
    int32_t fCurrentAlignment;
    int32_t fDefaultAlignment;
    std::vector<TSavedStyle> fStyleStack;
    int fCentreDepth;
    int fSvgDepth = 0;  // kept SVG elements open: a TITLE in them is the drawing's, kept as written
    int fSelectionSeen;
    int32_t fTextCharset;
};
