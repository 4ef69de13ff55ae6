#include "site/Kernel/links/web_node_parser.h"

#include <string>

#include "editor/foundation/text/file_stream.h"
#include "editor/foundation/text/script_services.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/links/link_tags.h"
#include "site/Kernel/progress_stream.h"

inline namespace brevane {

void TWebNodeParser::ReadPage(TCompoundProgressIndicator* progress) {
    TFileInputStreamWithProgress in(progress, long(fCollector->GetFileSize()), fCollector->GetFileName(), 0);
    int32_t code = BeginPageCharset();
    if (int error = in.GetOpenError())
        throw static_cast<long>(error);
    if (code != kLatinCharset)
        GetDecoding().Begin(&in, code);
    Parse(&in);
}

void TWebNodeParser::FoundURL(const char* url, int) { fCollector->AddLink(CleanLinkText(url).c_str()); }

void TWebNodeParser::FoundName(const char* name, int tag) {
    if (tag != kTagA)
        return;
    std::string anchor = name;
    if (!anchor.empty() && anchor.front() == '"')
        anchor.erase(0, 1);
    if (!anchor.empty() && anchor.back() == '"')
        anchor.pop_back();
    fCollector->AddAnchor(anchor.c_str());
}

void TWebNodeParser::FoundId(const char* id, int) {
    std::string anchor = CleanLinkText(id);
    if (!anchor.empty())
        fCollector->AddAnchor(anchor.c_str());
}

void TWebNodeParser::FoundTitle(const char* title) { fCollector->SetTitle(title); }

void TWebNodeParser::FoundFrameSet() { fCollector->MarkFrameSet(); }

}  // namespace brevane
