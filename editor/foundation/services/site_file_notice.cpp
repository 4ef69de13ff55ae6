#include "editor/foundation/services/site_file_notice.h"

#include <string>

#include "editor/foundation/services/component_call.h"
#include "editor/foundation/urls/url_handle.h"

void NotifySiteOfFile(int code, const TURLHandle& url) {
    std::string copy;
    try {
        const char* path = url.GetAsFilename(1);
        copy = path ? path : "";
    } catch (long) {
        // A name too long to build names no file the site knows.
    }
    if (copy.empty())
        return;
    CallComponent("Vandrel", kSiteFileNoticeCommand, code, reinterpret_cast<intptr_t>(copy.c_str()));
}
