#pragma once
// TFeedthroughParser: copies a page while each link-bearing attribute may be changed or left
// out. Everything the copy does not change is written as it was read, byte for byte: text,
// comments, declarations, and every tag and attribute (its case, quotes and spacing) whose
// links stay. A changed value is written in quotes that its content cannot end.
//
// The copy follows the tokenizer through what its input stream answered: TFeedthroughInput
// keeps the characters read since the copy last wrote, so a tag that changes is found among
// them by its length and edited there. A page whose characters the copy cannot follow ends the
// parse with kUnfollowedPage and nothing of it is used.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/foundation/text/stream.h"
#include "editor/model/html/html_parser.h"
#include "site/Kernel/brevane_api.h"
#include "site/Kernel/links/link_tags.h"
#include "site/Kernel/links/page_charset.h"

inline namespace brevane {

constexpr long kUnfollowedPage = 32010;

// The input of a copy; owns its source buffer.
class BREVANE_API TFeedthroughInput : public TInputStream {
public:
    explicit TFeedthroughInput(TStreamBuffer* source);

    int GetChar() override;

    // What GetChar answered since the copy last wrote: bytes, or 16-bit runes under a decoder.
    std::vector<uint16_t> fRead;
};

class BREVANE_API TFeedthroughParser : public THTMLParser {
public:
    // Text is kept: the tokenizer reports every run of it.
    TFeedthroughParser();

    // The stream must be a TFeedthroughInput; any other ends at once with kUnfollowedPage.
    int Parse(TInputStream* stream) override;
    // Copies bytes the caller keeps.
    int CopyBytes(const char* bytes, int32_t length);

    void Tag(int16_t code, int isEnd, const char* name) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void Comment(const char* text) override;
    void Text(const char* text) override;

    // The value of a link attribute (writable), the attribute's name and the tag code: answers
    // the value itself to keep it, another text to put in its place, or NULL to leave the
    // attribute out.
    virtual const char* FilterURL(char* value, const char* name, int tag);
    virtual void Write(const char* bytes, size_t length);
    // The output's character set changes at a META CONTENT-TYPE.
    virtual void BeginEncoding(int32_t code);
    virtual void EndEncoding();

    // The decoders on the page's input; the parse ends them all.
    TPageDecoding& GetDecoding() { return fDecoding; }

protected:
    // One change to the attribute text of the tag at hand: [start, end) becomes text.
    struct TEdit {
        int32_t start;
        int32_t end;
        std::string text;
    };
    struct TAttributeSpan {
        const char* name;
        const char* value;  // NULL for an attribute written without "="
        int32_t nameStart;
        int32_t valueStart;
        int32_t valueEnd;  // after the closing quote, when there is one
        char quote;
    };

    // The start tag at hand, read before its attributes are split; SCRIPT and STYLE content
    // is read as text from here.
    void BeginTag(int16_t code, const char* name);
    // The first attribute of the name (upper case) that has a value; NULL for none.
    const TAttributeSpan* FindAttribute(const char* upperName) const;
    // The tag as read; the tag left out (text before it stays).
    void WriteTagAsRead() { WritePending(0); }
    void DropTag();
    // Every link attribute through FilterURL, then the tag with its changes.
    void WriteFilteredTag(int16_t code);
    // The links of a value through FilterURL, decoded as browsers read them and written back
    // in the page's form; with bases, each link is read from the old base (a CODEBASE) and
    // written from the new one.
    void FilterValue(const TAttributeSpan& span, EURLList form, int tag, const std::string* oldBase,
                     const std::string* newBase, std::vector<TEdit>& edits);
    void WriteEditedTag(std::vector<TEdit> edits);

    void ReplaceValue(const TAttributeSpan& span, const std::string& value, std::vector<TEdit>& edits) const;
    void RemoveAttribute(const TAttributeSpan& span, std::vector<TEdit>& edits) const;
    // The answer of FilterURL for a value, NULL when the value stays; *drop set when the
    // attribute is to go.
    const char* Filter(const char* value, const char* name, int tag, bool* drop);

    std::vector<TAttributeSpan> fSpans;
    std::string fTagName;     // as written
    std::string fHead;        // "<", "/" for an end tag, the name as written
    std::string fAttributes;  // the attribute text as written
    std::string fFiltered;    // the buffer FilterURL gets
    TPageDecoding fDecoding;

private:
    // Writes what was read except the last keep characters.
    void WritePending(size_t keep);
    // The first of the tag's characters among those read, checked against the tokenizer's text
    // of the tag: bytes gets their bytes, at where each of the tokenizer's bytes lies in them.
    size_t FindTag(std::string& bytes, std::vector<size_t>& at) const;
    void WriteRead(size_t from, size_t to);
    void SwitchOutput(const char* content);

    TFeedthroughInput* fInput = nullptr;
};

}  // namespace brevane
