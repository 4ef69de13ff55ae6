#pragma once
// TVerbatimContext: the base of the contexts that keep a construct exactly as it was written.
// While it is current, whitespace and entities stay as read, and every tag, comment and text
// is appended to its content as written. A nested construct of its own tag does not close it.

#include "editor/model/contexts/sub_context.h"

class TCheapText;

class TVerbatimContext : public TSubContext {
public:
    TVerbatimContext(int16_t tag, TBodyContext* body);
    ~TVerbatimContext() override;

    // Switches the parser to verbatim reading.
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;

    // The tag at hand as it was read, appended to *text (made when null).
    void AppendTagText(TCheapText** text);
    // The end tag that closes the construct: as read, or made when an enclosing end closed it.
    void AppendEndTag(TCheapText** text);
    // Appends the 8-bit text, making *text when null.
    static void Append(TCheapText** text, const char* s);
    // Appends "<" (or "</"), the name, the attribute text and ">".
    static void AppendTag(TCheapText** text, int isEnd, const char* name, const char* attributeText);

protected:
    // The construct's start tag, whose attributes its reading split: from its name and the
    // attribute text the body kept.
    void AppendStartTag(TCheapText** text);
    // Gives the parser its reading back.
    void EndVerbatim();

    TCheapText* fContent = nullptr;
    int fFreeStanding = 0;

private:
    int32_t fSavedCollapse = 0;
    int32_t fSavedDecode = 0;
    int32_t fNesting = 0;
};

// A construct that no element stands for here (an applet, a map, a form field, an object) is
// kept whole as an unknown element and written back as it was read.
class TKeptConstructContext : public TVerbatimContext {
public:
    TKeptConstructContext(int16_t tag, TBodyContext* body) : TVerbatimContext(tag, body) {}
    void Begin() override;
    TObject* Flush() override;
};
