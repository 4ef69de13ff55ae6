#pragma once
// The contexts of the block constructs: headings, ADDRESS, BLOCKQUOTE, PRE and LISTING, and
// plain paragraphs. Read, they format the paragraphs the body's builder makes inside the block;
// written, they write the block's tags around its paragraphs. TParagraphContext only writes (the
// body reads P itself).

#include "editor/model/contexts/block_context.h"
#include "editor/model/text/para_style.h"

class TCharStyleValues;

// Headings, ADDRESS and PRE: a block with an alignment, written in one frame of DIV, ALIGN or
// CENTER by the alignment form.
class TAlignedBlockContext : public TBlockContext {
public:
    TAlignedBlockContext(int16_t tag, TBodyContext* body, int32_t alignment);

    // Block tags, lists and document tags are dropped inside the block (answer 0).
    int StartTag(int16_t code) override;
    // A character-style end tag that no start inside the block matches is kept as raw HTML.
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;

protected:
    // The tag name written ("H2", "ADDRESS", "PRE").
    virtual const char* GetWrittenName() const = 0;
    // The style the block's characters are written against.
    virtual void GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const = 0;
    virtual int WritesEmptyMark() const { return 1; }
    // The paragraph kind whose consecutive paragraphs have no space between them; -1 for none.
    virtual int32_t JoinedKind() const { return -1; }
    // Reading: the paragraph kind, its attributes and the alignment; style bits set on the text.
    void BeginBlock(int32_t kind, int32_t styleBit);
    void EndBlock();

    int32_t fAlignment;
    int32_t fAlignmentOutside = 1;
};

class THeaderContext : public TAlignedBlockContext {
public:
    // tag: 37 to 42 for H1 to H6.
    THeaderContext(int16_t tag, TBodyContext* body, int32_t alignment);
    void Begin() override;
    TObject* Flush() override;

protected:
    const char* GetWrittenName() const override;
    void GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const override;

private:
    int Level() const { return fTag - 36; }
};

class TAddressContext : public TAlignedBlockContext {
public:
    TAddressContext(TBodyContext* body, int32_t alignment);
    void Begin() override;
    TObject* Flush() override;

protected:
    const char* GetWrittenName() const override { return "ADDRESS"; }
    int32_t JoinedKind() const override { return kAddressKind; }
    void GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const override;
};

// PRE and LISTING; both are written as PRE.
class TPreformatContext : public TAlignedBlockContext {
public:
    // tag: 35 LISTING or 36 PRE.
    TPreformatContext(int16_t tag, TBodyContext* body, int32_t alignment);
    void Begin() override;
    TObject* Flush() override;
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;

protected:
    const char* GetWrittenName() const override { return "PRE"; }
    void GetBlockStyle(THTMLWriter& writer, TCharStyleValues& style) const override;
    int WritesEmptyMark() const override { return 0; }
    int32_t JoinedKind() const override { return kPreformattedKind; }

private:
    int fSavedCollapse = 0;
};

class TBlockQuoteContext : public TBlockContext {
public:
    explicit TBlockQuoteContext(TBodyContext* body);
    int GetDepth() override { return fDepth; }
    void Begin() override;
    TObject* Flush() override;
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;

private:
    int32_t fDepth = 0;
};

class TParagraphContext : public TBlockContext {
public:
    // ownParagraph 1: a P of its own, closed by an end tag; 0: a further paragraph of an item.
    explicit TParagraphContext(int ownParagraph);
    void WriteStartTag(THTMLWriter& writer, int32_t alignment) override;
    void WriteEndTag(THTMLWriter& writer) override;

private:
    int32_t fAlignment = 1;
    int fOwnParagraph;
};
