#include "site/Kernel/links/html_url_collector.h"

#include "site/Kernel/links/fixup_url_parser.h"
#include "site/Kernel/links/map_url_collector.h"
#include "site/Kernel/links/web_node_parser.h"
#include "site/Kernel/pdf/pdf_url_collector.h"

inline namespace brevane {

void THTMLURLCollector::CollectURLs(TCompoundProgressIndicator* progress) {
    TWebNodeParser parser(this);
    parser.ReadPage(progress);
}

void THTMLURLCollector::FixupURLs(int) {
    if (!CheckFile())
        return;
    TFixupURLParser parser(this);
    parser.Rewrite();
}

void THTMLURLCollector::DeleteURLs(int) {
    // The same check as fixing: a file that exists only in another case is left alone.
    if (!CheckFile())
        return;
    TDeleteAnchorParser parser(this);
    parser.Rewrite();
}

void InstallLinkCollectors() {
    delete SetURLCollector('html', new THTMLURLCollector);
    delete SetURLCollector('imap', new TMapURLCollector);
    delete SetURLCollector('pdf ', new TPDFURLCollector);
}

}  // namespace brevane
