#pragma once
// The copy parsers that rewrite a page on disk for its collector: TFixupURLParser moves every
// link the job changes, TDeleteAnchorParser removes the page's links to the job's URL.

#include <string>

#include "site/Kernel/links/feedthrough_parser.h"

inline namespace brevane {

class TURLCollector;

class BREVANE_API TFixupURLParser : public TFeedthroughParser {
public:
    explicit TFixupURLParser(TURLCollector* collector) : fCollector(collector) {}

    // Rewrites the collector's file in place through the safe replacement: the page is read in
    // the pages' character set and copied; a page that cannot be read, copied or written
    // throws the error as a long and stays as it was.
    void Rewrite();

    // The value without its white space and enclosing quote: an anchor (NAME of A, ID of
    // any tag) through RenameAnchorName, any other link through TranslateURL.
    const char* FilterURL(char* value, const char* name, int tag) override;
    // Bytes while the character set is Roman, else the characters to the output's encoder.
    void Write(const char* bytes, size_t length) override;
    void BeginEncoding(int32_t code) override;
    void EndEncoding() override;

protected:
    TURLCollector* fCollector;

private:
    TOutputStream* fOutput = nullptr;
    int fEncoders = 0;
    std::string fClean;
};

// Link tags (A, AREA, BASE, LINK, SHAPE, APPLET with its PARAMs, EMBED, IMG) whose link names
// the target go with their end tags; the text between stays. A FRAME keeps its tag and loses
// SRC. Every other attribute naming the target goes alone: a BODY or FORM keeps its tags, its
// other attributes and its content.
class BREVANE_API TDeleteAnchorParser : public TFixupURLParser {
public:
    using TFixupURLParser::TFixupURLParser;

    void Tag(int16_t code, int isEnd, const char* name) override;

private:
    int IsTargetValue(const char* value) const;

    int16_t fRemoving = 0;
};

}  // namespace brevane
