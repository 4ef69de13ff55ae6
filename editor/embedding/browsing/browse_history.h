#pragma once
// A page window's back and forward list in browse mode: the pages it showed, oldest first, the
// one shown now, and whether anything changed since the content view last looked.

#include <memory>
#include <vector>

#include "editor/foundation/services/browse_history_entry.h"
#include "editor/foundation/urls/url_handle.h"

class TBrowseHistory {
public:
    TBrowseHistory();
    ~TBrowseHistory();
    TBrowseHistory(const TBrowseHistory&) = delete;
    TBrowseHistory& operator=(const TBrowseHistory&) = delete;

    int GetCount() const { return static_cast<int>(fEntries.size()); }
    int GetCurrentIndex() const { return fCurrent; }
    // Unchecked: the caller passes an index below the count.
    void SetCurrentIndex(int index) { fCurrent = index; }
    // Throws the long 2 for an index outside the list.
    TURLHandle GetURLAt(int index) const;
    // The history's own text, empty for none; throws the long 2 for an index outside the list.
    const char* GetTitleAt(int index) const;

    // Drops every entry after the current one and appends the URL with a copy of the title (NULL
    // for none), which becomes current.
    void Add(const TURLHandle& url, const char* title);
    // The current entry takes the URL and the title buffer (new[], now the history's; NULL
    // becomes an empty text). Nothing happens without entries.
    void SetCurrent(const TURLHandle& url, char* title);
    void SetCurrentTitle(char* title);
    // Deletes the entry; the last one becomes current. An index outside the list changes nothing.
    void RemoveAt(int index);

    bool HasChanged() const { return fChanged; }
    void ClearChanged() { fChanged = false; }

private:
    TBrowseHistoryEntry& Entry(int index) const;

    std::vector<std::unique_ptr<TBrowseHistoryEntry>> fEntries;
    int fCurrent = 0;
    bool fChanged = false;
};
