#pragma once
// One entry of a content view's back-and-forward list: the URL of a page it showed and the
// title the page had.

#include "editor/foundation/urls/url_handle.h"

class TBrowseHistoryEntry {
public:
    // Keeps a copy of the handle and, when given, of the title; the caller keeps its text.
    TBrowseHistoryEntry(const TURLHandle& url, const char* title);
    ~TBrowseHistoryEntry();
    TBrowseHistoryEntry(const TBrowseHistoryEntry&) = delete;
    TBrowseHistoryEntry& operator=(const TBrowseHistoryEntry&) = delete;

    // Takes over the text (allocated with new[]) and deletes the one held; null becomes an empty
    // title of its own.
    void SetTitle(char* title);

    const TURLHandle& GetURL() const { return url; }
    const char* GetTitle() const { return title; }

    TURLHandle url;
    char* title;
};
