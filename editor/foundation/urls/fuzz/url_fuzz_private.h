#pragma once
// What the URL fuzz entries share: reading every text and part a URL gives, and a run that
// leaves the URL and handle tables empty after it.

#include <string>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"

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

// Runs the work, a thrown long code (such as kURLTooLong) being the texts' own error, then
// empties the tables as the program does at exit. Returns 0.
template <class Work>
int RunWithTables(Work&& work) {
    try {
        work();
    } catch (long) {
    }
    TURLHandle::NukeTable();
    TURL::Done();
    return 0;
}

}  // namespace url_fuzz
