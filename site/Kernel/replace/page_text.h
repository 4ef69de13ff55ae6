#pragma once
// The text of a page as its reader sees it, found in the page's bytes: the runs between tags,
// comments, declarations and character references, outside SCRIPT and STYLE. Each run knows
// whether it lies inside PRE (or LISTING, XMP, TEXTAREA), where white space is kept as written.

#include <cstddef>
#include <string>
#include <vector>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// HTML's white space in a page's text.
inline bool IsHTMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct TTextRun {
    size_t start;  // byte offsets into the page, [start, end)
    size_t end;
    bool keepsSpace;
};

// The page's text runs in order. A run ends at every tag, comment, declaration and character
// reference, so no run spans markup.
BREVANE_API std::vector<TTextRun> FindTextRuns(const std::string& page);

}  // namespace brevane
