// Reads the input as a page and replaces a text in it in both modes: the runs found lie in
// order within the page, and a replacement by the text itself gives back every byte.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "site/Kernel/replace/page_text.h"
#include "site/Kernel/replace/string_replace.h"
#include "testing/fuzz_entry.h"

namespace page_text_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
    std::string page(reinterpret_cast<const char*>(data), size);
    size_t last = 0;
    for (const TTextRun& run : FindTextRuns(page)) {
        if (run.start < last || run.end <= run.start || run.end > page.size())
            std::abort();
        last = run.end;
    }
    // The first bytes, up to a blank, are the search text.
    size_t blank = page.find_first_of(" \t\n\r<", 1);
    std::string search = page.substr(0, std::min<size_t>(blank, ReplaceInfo::kTextSize - 1));
    for (int textOnly = 0; textOnly < 2; ++textOnly) {
        ReplaceInfo info;
        SetReplaceInfo(info, search.c_str(), search.c_str(), textOnly);
        std::string out;
        ReplaceInBytes(info, page, out);
        if (!textOnly && out != page)
            std::abort();
        SetReplaceInfo(info, search.c_str(), "", textOnly);
        if (ReplaceInBytes(info, page, out) && out.size() >= page.size())
            std::abort();
    }
    return 0;
}

FUZZ_ENTRY("page_text", FuzzCorpus::kNone);

}  // namespace page_text_fuzz
