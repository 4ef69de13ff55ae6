/*
 * Keeps visited pages as owned entries with a current index and a changed flag. Add cuts off the
 * entries after the current one before appending, the SetCurrent calls rewrite the current entry
 * and take its title buffer, and each indexed read goes through Entry's bounds check.
 */
#include "editor/embedding/browsing/browse_history.h"

#include <cstring>

namespace {

// Titles differ when either is absent or their bytes differ.
bool HistoryTitlesDiffer(const char* one, const char* other) {
    return !one || !other || std::strcmp(one, other) != 0;
}

}  // namespace

TBrowseHistory::TBrowseHistory() = default;

TBrowseHistory::~TBrowseHistory() = default;

TBrowseHistoryEntry& TBrowseHistory::Entry(int index) const {
    if (index < 0 || index >= GetCount())
        throw 2L;
    return *fEntries[static_cast<size_t>(index)];
}

TURLHandle TBrowseHistory::GetURLAt(int index) const { return Entry(index).GetURL(); }

const char* TBrowseHistory::GetTitleAt(int index) const {
    const char* title = Entry(index).GetTitle();
    return title ? title : "";
}

void TBrowseHistory::Add(const TURLHandle& url, const char* title) {
    // Example: with four entries and current 1, entries 2 and 3 are erased and the new entry lands
    // at index 2.
    if (fCurrent + 1 < GetCount())
        fEntries.erase(fEntries.begin() + (fCurrent + 1), fEntries.end());
    fEntries.push_back(std::make_unique<TBrowseHistoryEntry>(url, title));
    fCurrent = GetCount() - 1;
    fChanged = true;
}

void TBrowseHistory::SetCurrent(const TURLHandle& url, char* title) {
    if (fEntries.empty()) {
        // The buffer was handed over, so it is freed even when there is no entry to take it.
        delete[] title;
        return;
    }
    TBrowseHistoryEntry& entry = Entry(fCurrent);
    // A change is noted only when both the URL and the title differ; a null title on either side
    // counts as different.
    if (entry.GetURL() != url && HistoryTitlesDiffer(entry.GetTitle(), title))
        fChanged = true;
    entry.url = url;
    entry.SetTitle(title);
}

void TBrowseHistory::SetCurrentTitle(char* title) {
    if (fEntries.empty()) {
        delete[] title;
        return;
    }
    TBrowseHistoryEntry& entry = Entry(fCurrent);
    if (HistoryTitlesDiffer(entry.GetTitle(), title))
        fChanged = true;
    entry.SetTitle(title);
}

void TBrowseHistory::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        return;
    fEntries.erase(fEntries.begin() + index);
    // Zero on an empty list, the same as a new history.
    fCurrent = fEntries.empty() ? 0 : GetCount() - 1;
    fChanged = true;
}
