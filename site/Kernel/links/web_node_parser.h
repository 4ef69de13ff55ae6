#pragma once
// TWebNodeParser: the collect parser that builds the site tree, reporting a page's links,
// anchors, title and frame sets to the page's collector. Server-side includes are not links of
// the site.

#include "site/Kernel/links/collect_url_parser.h"

inline namespace brevane {

class TCompoundProgressIndicator;
class THTMLURLCollector;

class BREVANE_API TWebNodeParser : public TCollectURLParser {
public:
    explicit TWebNodeParser(THTMLURLCollector* collector) : fCollector(collector) {}

    // Reads the collector's file in the pages' character set, reporting to the progress
    // indicator; a page that cannot be opened throws its error as a long.
    void ReadPage(TCompoundProgressIndicator* progress);

    void Comment(const char*) override {}
    void FoundURL(const char* url, int tag) override;
    void FoundName(const char* name, int tag) override;
    void FoundId(const char* id, int tag) override;
    void FoundTitle(const char* title) override;
    void FoundFrameSet() override;

private:
    THTMLURLCollector* fCollector;
};

}  // namespace brevane
