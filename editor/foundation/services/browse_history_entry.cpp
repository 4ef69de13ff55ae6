#include "editor/foundation/services/browse_history_entry.h"

#include <cstring>

TBrowseHistoryEntry::TBrowseHistoryEntry(const TURLHandle& inURL, const char* inTitle)
    : url(inURL), title(nullptr) {
    if (!inTitle)
        return;
    size_t length = strlen(inTitle);
    // Should the copy fail, the handle copy is released as the exception leaves.
    title = new char[length + 1];
    memcpy(title, inTitle, length + 1);
}

TBrowseHistoryEntry::~TBrowseHistoryEntry() { delete[] title; }

void TBrowseHistoryEntry::SetTitle(char* inTitle) {
    if (!inTitle)
        inTitle = new char[1]{0};
    delete[] title;
    title = inTitle;
}
