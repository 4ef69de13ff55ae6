#pragma once
// THTMLParser: the HTML tokenizer. It reads a page's character stream and hands start and end
// tags (by tag code), unknown tags (by name), comments, text runs and unknown entities to its
// hooks, which are empty here; TPageParser routes them to the parse contexts.

#include <cstdint>
#include <vector>

class TInputStream;

// Thrown when the stream is read past its end twice (a page that ends inside a tag, a quoted
// value or a comment).
constexpr long kReadPastEnd = 32000;

class THTMLParser {
public:
    // Every reading mode off.
    THTMLParser();
    virtual ~THTMLParser();
    THTMLParser(const THTMLParser&) = delete;
    THTMLParser& operator=(const THTMLParser&) = delete;

    // Reads the whole stream and answers 1. A long code thrown by the reading or by a hook ends
    // it: the construct at hand is handed on first, closed (an unfinished comment as a comment,
    // an unfinished tag as an unknown tag holding all its text, an open quote closed), then the
    // code is thrown on. A page that ends inside raw text ends it with its end tag. The stream
    // is not owned.
    virtual int Parse(TInputStream* stream);
    // A tag of the tag table (a marker comment too: 74 and 75); name as written.
    virtual void Tag(int16_t code, int isEnd, const char* name);
    // A tag whose name is not in the table (a processing instruction too, named with its "?");
    // the base calls Tag with code -1.
    virtual void UnknownTag(int isEnd, const char* name, const char* attributeText);
    // The text between "<!--" and the closing "--".
    virtual void Comment(const char* text);
    virtual void Text(const char* text);
    // An entity or a character reference that does not stand for a character of the page's code
    // page, from its "&" to its end character; the base hands it to Text.
    virtual void UnknownEntity(const char* text);

    // Parse over bytes the caller keeps (a fuzz entry, a pasted text).
    int ParseBytes(const char* bytes, int32_t length);

    // The texts and pairs of the tag at hand, valid during the hook that reports it.
    // "<" and the tag name, NULL once the attributes are split.
    const char* GetTagText() const;
    // What follows the name, NULL once the attributes are split.
    const char* GetAttributeText() const;
    // Split the attribute text into pairs (once per tag).
    int GetAttributeCount();
    // 0 for an index out of range.
    int GetAttributeAt(int index, const char** name, const char** value);
    // The value of the first pair whose upper-cased name is upperName, NULL for none.
    const char* GetAttributeValue(const char* upperName);
    // The value of an attribute written without "=" (told by address: NAME="1" has a value).
    static int HasNoValue(const char* value);

    // Puts a decoder of the charset on the stream for the rest of the page, and takes it off.
    void PushEncoding(int32_t charset);
    void PopEncoding();

    // Reading modes; contexts save and restore them around their constructs.
    int GetCollapseWhitespace() const { return fCollapseWhitespace; }
    void SetCollapseWhitespace(int on) { fCollapseWhitespace = on; }
    int GetDecodeEntities() const { return fDecodeEntities; }
    void SetDecodeEntities(int on) { fDecodeEntities = on; }
    int GetEmitText() const { return fEmitText; }
    void SetEmitText(int on) { fEmitText = on; }
    int GetQuoteAwareText() const { return fQuoteAwareText; }
    void SetQuoteAwareText(int on) { fQuoteAwareText = on; }
    // Whether whitespace that follows collapses into the last character stored.
    void SetLastWasSpace(int on) { fLastWasSpace = on; }
    int GetJoinLineEnds() const { return fJoinLineEnds; }
    void SetJoinLineEnds(int on) { fJoinLineEnds = on; }
    // From the next character on, everything up to "</" endTagName (any case, then whitespace,
    // "/", ">" or the end) is text as written: no tags, comments or entities, no collapsing.
    // The end tag is then read as a tag and the mode ends. For SCRIPT and STYLE content.
    void BeginRawText(const char* endTagName);
    int IsReadingRawText() const { return fRawEnd[0] != 0; }

    static constexpr int32_t kTextCapacity = 30000;

private:
    struct TParserAttribute {
        char* name;
        char* value;
    };

    void Run();
    int ReadChar();
    void Unread(int c);
    void Put(char byte);
    void PutChar(int c);
    void Grow();
    void HandOnText();
    void HandOnPending();
    void ReadEntity();
    void ReadQuoted(int quote);
    void ReadRawText();
    void EndRawTextAtEnd();
    void ReadMarkup();
    void ReadTag(int isEnd, int32_t nameStart);
    void ReadComment();
    // <?xml ...?>, <?php ... ?>: handed on as an unknown tag whose name starts with "?" and whose
    // attribute text runs to the closing ">".
    void ReadProcessingInstruction();
    // Stores a tag's (or a marker's) attribute text up to its end; answers where the text ends.
    int32_t ReadBody(bool comment, bool quotes, int32_t bodyStart);
    int16_t LookUpName(const char* prefix, int32_t nameStart, int32_t nameLength);
    void MarkName();
    void EndConstruct();
    void SplitAttributes();

    char* fBuffer;
    int32_t fAllocated;
    int32_t fCapacity;
    int32_t fCursor;
    TInputStream* fStream;
    int fCollapseWhitespace;
    int fDecodeEntities;
    int fEmitText;
    int fQuoteAwareText;
    int fJoinLineEnds;
    int fEndSeen;
    int fLastWasSpace;
    // A hook is being called: what the buffer holds has been handed on.
    int fHandingOn;
    // The buffer holds a tag or comment being read.
    int fInConstruct;
    // ... an ordinary comment.
    int fInComment;
    // The quote of the value being read in the construct, 0 outside one.
    int fOpenQuote;
    // Offsets in the buffer, -1 when no construct is at hand.
    int32_t fNameEnd;
    int32_t fAttributeText;
    int fAttributesParsed;
    std::vector<TParserAttribute> fAttributes;
    // Characters read ahead and given back, the last one on top.
    int fUnread[24];
    int fUnreadCount;
    char fRawEnd[16];
};
