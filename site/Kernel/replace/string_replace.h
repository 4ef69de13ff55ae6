#pragma once
// Search and replace of one text over the HTML pages of a site: the request record, and the
// replacement within one page's bytes that TSiteURL::ReplaceString and its two page searches
// (site_url.h) run.
//
// Raw mode matches anywhere in the bytes. Text-only mode matches only in the page's text
// (replace/page_text.h): a run of white space in the search text matches any run of white
// space there, except inside PRE, where it matches only itself. In both modes only the matched
// bytes change; every other byte of the page stays as it was.

#include <cstdint>
#include <string>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

struct ReplaceInfo {
    static constexpr size_t kTextSize = 255;
    char searchText[kTextSize];       // NUL-terminated; case matters
    char replacementText[kTextSize];  // NUL-terminated
    int32_t textOnly;                 // 0: raw mode
};

// Fills a request; texts longer than the record holds are cut.
BREVANE_API void SetReplaceInfo(ReplaceInfo& info, const char* search, const char* replacement, int textOnly);

// The page's bytes with every match of the request replaced, left to right, none overlapping
// another; answers the number of matches. An empty search text matches nothing.
BREVANE_API unsigned long ReplaceInBytes(const ReplaceInfo& info, const std::string& page, std::string& out);

// What the last ReplaceString could not do, naming the pages: those write-protected that hold
// the text, or the page whose rewrite failed (then nothing was changed). Empty after a success.
BREVANE_API const std::string& GetReplaceMessage();

}  // namespace brevane
