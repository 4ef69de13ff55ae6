#pragma once
// What the URL fuzz entries share: reading every text and part a URL gives.

#include <string>

#include "editor/foundation/urls/url.h"

namespace url_fuzz {

inline void ReadParts(const TURL& url) {
    for (int resolved = 0; resolved <= 1; ++resolved) {
        url.GetEscapedString(resolved);
        url.GetAsString(resolved);
        url.GetAsFilename(resolved);
        url.GetServerString(resolved);
        url.GetHost(resolved);
        url.GetPortNumber(resolved);
        url.GetService(resolved);
        url.IsFile(resolved);
    }
    url.GetFilename();
    url.GetType();
    url.GetFile();
    url.GetQuery();
    url.GetAnchor();
    for (unsigned long i = 0; i < url.GetNumberOfPathComponents(); ++i)
        url.GetPathComponent(i);
    const TToken* tokens[64];
    TFieldMap map;
    url.GetExpandedTokens(tokens, 64, map, 0);
}

// The text of a URL answer, which may be null.
inline std::string Text(const char* answer) { return answer ? answer : ""; }

}  // namespace url_fuzz
