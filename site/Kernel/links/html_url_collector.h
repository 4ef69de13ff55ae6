#pragma once
// THTMLURLCollector: the URL collector of HTML pages. Collecting reads the page with
// TWebNodeParser; fixing and deleting links rewrite it with TFixupURLParser and
// TDeleteAnchorParser, both only on a file that exists in exactly the case its URL spells.

#include "site/Kernel/tree/url_collector.h"

inline namespace brevane {

class BREVANE_API THTMLURLCollector : public TURLCollector {
public:
    THTMLURLCollector() { Reset(1); }

    // Reads the page in the pages' character set, reporting to the progress indicator; a page
    // that cannot be opened throws its error as a long.
    void CollectURLs(TCompoundProgressIndicator* progress) override;
    void FixupURLs(int unused) override;
    void DeleteURLs(int unused) override;
};

// Puts the HTML and map-file collectors in the table of collectors (the library loads).
BREVANE_API void InstallLinkCollectors();

}  // namespace brevane
