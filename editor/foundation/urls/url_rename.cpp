/*
 * Renames and moves URLs of the URL table. A URL is filed under a hash of its resolved text, so
 * every URL whose text changes, the URL and the URLs within it, is taken out first and filed again
 * after its hash is recomputed. A rename builds a copy with the new name, or uses a URL already
 * filed under it, moves the kids over, re-points every handle through ReplaceTableEntry and tells
 * open documents through the services given to SetOpenDocumentServices. A move keeps the same URL
 * object and only changes its parent.
 */
#include <vector>

#include "editor/foundation/urls/open_documents.h"
#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/foundation/urls/url_table.h"

namespace {

// Its callbacks are null until SetOpenDocumentServices fills them, so each call is checked first.
TOpenDocumentServices gDocuments;

void UpdateOpenDocumentPaths(TURL* url) {
    if (gDocuments.UpdateOpenDocumentPaths)
        gDocuments.UpdateOpenDocumentPaths(url);
}

// The URLs of the table below the URL: their resolved texts, and with them the hashes they are
// filed under, change with it.
std::vector<TURL*> TakeOutWhatLiesWithin(TURL* url) {
    std::vector<TURL*> within;
    TURLTable* table = TURL::GetURLTable();
    unsigned long index = 0;
    // The URLs are gathered first and taken out after the walk, so the table is not changed while
    // it is walked.
    while (TURL* u = static_cast<TURL*>(table->GetNextRecord(index))) {
        if (u != url && u->IsWithin(url))
            within.push_back(u);
    }
    for (TURL* u : within)
        TakeOutOfURLTable(u);
    return within;
}

void RefileAll(const std::vector<TURL*>& urls) {
    for (TURL* u : urls) {
        u->ComputeHashValue();
        PutIntoURLTable(u);
    }
}

}  // namespace

void SetOpenDocumentServices(const TOpenDocumentServices& services) { gDocuments = services; }

const TOpenDocumentServices& GetOpenDocumentServices() { return gDocuments; }

int TURL::RenameFile(const char* newName, int) {
    RenameTo(kRenameFile, newName);
    return 1;
}

int TURL::RenameDirectory(const char* newName, int) {
    RenameTo(kRenameDirectory, newName);
    return 1;
}

int TURL::RenameAnchor(const char* newName, int) {
    RenameTo(kRenameAnchor, newName);
    return 1;
}

void TURL::RenameTo(ERenamed what, const char* newName) {
    bool anchor = what == kRenameAnchor;
    std::vector<TURL*> within;
    // An anchor rename changes only the anchor, so the URLs within keep their texts and stay
    // filed.
    if (!anchor)
        within = TakeOutWhatLiesWithin(this);
    TakeOutOfURLTable(this);

    TURL* copy = new TURL(*this, nullptr);
    // The copy gets kids of its own below.
    copy->fKids.Resize(0);
    TURL* parent = copy->fParent;
    copy->fParent = nullptr;
    // Clearing fParent first lets SetParent enter the copy as a new kid of the same parent.
    copy->SetParent(parent);
    TToken oldAnchor = fAnchor;
    switch (what) {
    // File and folder names are %xx escaped; an anchor is stored as given.
    case kRenameFile: copy->fFile = TToken(EscapeFilename(newName)); break;
    case kRenameDirectory: {
        unsigned long count = copy->fPath.GetNumberOfValues();
        // A URL without path components has no folder name to change.
        if (count)
            copy->fPath[count - 1] = TToken(EscapeFilename(newName));
        break;
    }
    case kRenameAnchor: copy->fAnchor = TToken(newName); break;
    }
    copy->ComputeHashValue();

    // A URL of the new name may be in the table already: this one's handles then go to it.
    TURL* target = FindInURLTable(copy);
    if (target) {
        // The copy is detached from its parent before deletion.
        copy->SetParent(nullptr);
        delete copy;
    } else {
        PutIntoURLTable(copy);
        target = copy;
    }
    if (!anchor) {
        // Each SetParent moves the first kid out of fKids, so index 0 is taken until the list is
        // empty.
        while (fKids.GetNumberOfValues())
            fKids[0]->SetParent(target);
        RefileAll(within);
    }
    SetParent(nullptr);

    if (anchor && target->GetParent() && gDocuments.RenameAnchorInOpenDocuments)
        gDocuments.RenameAnchorInOpenDocuments(TURLHandle(target->GetParent()), oldAnchor, newName);
    // With handles this URL goes with the last of them; without, nothing holds it any more.
    bool held = fRefCount > 0;
    TURLHandle::ReplaceTableEntry(this, target);
    if (!anchor)
        UpdateOpenDocumentPaths(target);
    if (!held)
        delete this;
}

int TURL::MoveFile(TURL* newParent, int) {
    MoveTo(newParent);
    return 1;
}

int TURL::MoveDirectory(TURL* newParent, int) {
    MoveTo(newParent);
    UpdateOpenDocumentPaths(newParent);
    return 1;
}

void TURL::MoveTo(TURL* newParent) {
    std::vector<TURL*> moved = TakeOutWhatLiesWithin(this);
    TakeOutOfURLTable(this);
    SetParent(newParent);
    moved.push_back(this);
    RefileAll(moved);
}

int TURL::MergeURLs(TURL* other, int reparent, int) {
    // A URL within the other one is left as it is, and 1 is still answered.
    if (IsWithin(other))
        return 1;
    if (reparent)
        other->Reparent(this);
    TURLHandle::ReplaceTableEntry(other, this);
    return 1;
}
