#pragma once
// TStringContext: a construct kept as HTML text (a comment, a TITLE, a SCRIPT, a META or LINK
// tag, unknown tags and stray text) that is written back as it was read. The head keeps its
// items this way, the file context the comments and scripts outside HEAD and BODY.

#include <cstdint>

#include "editor/model/contexts/context.h"

class TAttributeBundle;
class TCheapText;
class THTMLWriter;

// Flags of a string context.
enum : int32_t {
    kTopLevelFlagsMask = 0xFF,     // the file context's flags when a top-level item was read
    kCollapseFlag = 0x200,         // whitespace of appended text collapses
    kHasEndTagFlag = 0x400,        // the start tag is closed with ">" and the end tag written
    kVerbatimFlag = 0x800,         // written without escaping
    kHoldsAttributesFlag = 0x1000  // the text starts with the start tag's attributes
};

// The tag code of plain kept text.
constexpr int16_t kPlainTextCode = -1;

class TStringContext : public TContext {
public:
    // An empty construct to be read; its end tag is written.
    TStringContext(int16_t code, int collapse);
    // Holds text as given.
    TStringContext(int16_t code, const char* text);
    // The bundle's attributes as the text; the bundle is deleted. With content the start tag is
    // closed in the text and an end tag follows.
    TStringContext(int16_t code, TAttributeBundle* bundle, int hasContent);
    TStringContext(const TStringContext& source);
    ~TStringContext() override;

    int16_t GetTag() override { return fCode; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    TObject* Flush() override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;
    virtual void Write(THTMLWriter& writer);

    // The SCRIPT tag at hand with its attributes. It always holds its text and end tag, even
    // with SRC: a SCRIPT written without its end tag would make the rest of the page script.
    static TStringContext* NewScript(TPageParser* parser);
    // Becomes current and reads the script text as written, up to its end tag.
    void ReadScriptText(TPageParser* parser);

    // " NAME=value" for each attribute, the value quoted.
    void AppendAttributes(const TAttributeBundle* bundle);
    void Append(const char* text);
    // A new 16-bit copy the caller deletes.
    // Text read before the page named its charset holds the page's bytes one by one: they are
    // read again through the decoder of that charset.
    void RedecodeBytes(int32_t charset);
    unsigned short* GetText() const;
    const TCheapText* GetContent() const { return fText; }

    int32_t GetFlags() const { return fFlags; }
    void SetFlags(int32_t flags) { fFlags = flags; }

private:
    int16_t fCode;
    TCheapText* fText;
    int32_t fFlags;
    // The parser's whitespace collapsing while this context is current.
    int fSavedCollapse;
};
