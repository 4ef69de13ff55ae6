#pragma once
// TCollectURLParser: reads a page and reports every link, anchor name, title and frame set it
// holds to its hooks, which are empty here. Content of SCRIPT and STYLE is text, as browsers
// read it, so a link written inside a script is not one of the page's.

#include <string>

#include "editor/model/html/html_parser.h"
#include "site/Kernel/brevane_api.h"
#include "site/Kernel/links/page_charset.h"

inline namespace brevane {

class BREVANE_API TCollectURLParser : public THTMLParser {
public:
    TCollectURLParser() = default;

    int Parse(TInputStream* stream) override;
    void Tag(int16_t code, int isEnd, const char* name) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    // Server-side includes: the file or command of an "#exec" or "#include".
    void Comment(const char* text) override;
    void Text(const char* text) override;

    // A link and the code of the tag it came from (the comment's for an include).
    virtual void FoundURL(const char* url, int tag);
    // The NAME of an A tag.
    virtual void FoundName(const char* name, int tag);
    // The ID of any tag, which is an anchor as a NAME of A is.
    virtual void FoundId(const char* id, int tag);
    // Once per TITLE, with its white space collapsed and its entities resolved.
    virtual void FoundTitle(const char* title);
    virtual void FoundFrameSet();

    // The decoders on the page's input; the parse ends them all.
    TPageDecoding& GetDecoding() { return fDecoding; }

protected:
    void EndTitle();
    // Every link and anchor of the tag's attributes, decoded as browsers read them; the tag's
    // name as written, its code -1 when the tag table lacks it.
    void CollectAttributes(int16_t code, const char* tagName);
    // The value of the tag's attribute, NULL when it is absent or written without "=".
    const char* Value(const char* upperName);

    TInputStream* fInput = nullptr;
    int fCapturingTitle = 0;
    std::string fTitle;
    TPageDecoding fDecoding;
};

}  // namespace brevane
