#pragma once
// TPageParser: the tokenizer as the page reader uses it. It keeps the page's base URL and the
// current parse context, routes every tag, text and comment to that context, and turns the
// attributes of the tag at hand into typed attribute bundles.

#include <cstdint>
#include <string>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/html/html_parser.h"
#include "editor/model/html/tag_codes.h"

class TAttributeBundle;
class TContext;
class TInputStream;
class TObject;

// Shown when a long code ends a parse: the shell ends the busy cursor and shows alert 623.
using TParseAlert = void (*)(long code);
// The shell installs its alert at start-up; NULL shows none. Answers the previous one.
TParseAlert SetParseAlert(TParseAlert alert);

class TPageParser : public THTMLParser {
public:
    // Collapses whitespace, decodes entities, hands text on and joins line ends.
    TPageParser();
    ~TPageParser() override;

    // Reads the page into the contexts, the outermost being fileContext (not owned), and answers
    // what its Flush answers (owned by the caller). A long code thrown while reading ends the
    // parse: what was read is kept (the construct at hand goes on closed, or as text),
    // the alert is shown, the file context is flushed, and WasReadInPart answers 1 until the next
    // parse. A document read in part must not be saved over its file as if it were whole: the
    // reader keeps the flag with the document, and saving it asks first or saves elsewhere.
    TObject* Parse(TInputStream* stream, const TURLHandle& baseURL, TContext* fileContext);
    int WasReadInPart() const { return fReadInPart; }
    // Whether a page read in the Latin charset without a charset label, whose bytes are UTF-8
    // with at least one character beyond ASCII, is read as UTF-8 (as browsers read it); on by
    // default. Pasted source keeps the charset of the page it goes into.
    void SetDetectUTF8(int on) { fDetectUTF8 = on; }
    // Whether the stream's bytes are such a page; the stream is sought back to its start.
    static int IsUnlabelledUTF8(TInputStream* stream);
    // The long code that ended the last parse, when WasReadInPart.
    long GetStopCode() const { return fStopCode; }

    void Tag(int16_t code, int isEnd, const char* name) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void Comment(const char* text) override;
    void Text(const char* text) override;
    void UnknownEntity(const char* text) override;

    // Appends the attributes of the tag at hand to bundle, typed.
    void GetAttributes(TAttributeBundle* bundle);
    // Replaces, in place, each entity of an attribute value that stands for a character of the
    // page's code page by that character; the others stay as written.
    static void DecodeEntities(char* text);
    // The value with every reference decoded once: one to a character the code page cannot hold
    // becomes the reader's mark of that character (see UnheldCharacterMark).
    static std::string DecodedValue(const char* text);

    const TURLHandle& GetBaseURL() const { return fBaseURL; }
    // During the report of a comment: its text; of a tag: its name as written. NULL otherwise.
    const char* GetCommentText() const { return fCommentText; }
    const char* GetTagName() const { return fTagName; }

    TContext* GetCurrentContext() const { return fCurrent; }
    void SetCurrentContext(TContext* context) { fCurrent = context; }
    // The context's parent becomes the current context, it becomes current and begins.
    void PushContext(TContext* context);

private:
    using THTMLParser::Parse;

    TURLHandle fBaseURL;
    const char* fCommentText;
    const char* fTagName;
    TContext* fCurrent;
    long fStopCode;
    int fReadInPart;
    int fDetectUTF8;
};
