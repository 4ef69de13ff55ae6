#pragma once
// Moving files and folders of a site into another folder, and renaming a file, a folder or an
// anchor. Both check the request, ask before links change, run the site-tree operation that
// changes the disk, the model and every referring file, and tell the editor what moved or was
// renamed once it has.

#include "editor/foundation/objects/zq_array.h"
// The exported arrays, not copies of their code of this file's own.
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/tree/site_action.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {

class BREVANE_API TSiteMoveAction : public TSiteAction {
public:
    TSiteMoveAction(TSiteURL* source, TSiteURL* folder);
    TSiteMoveAction(const TZQArray<TSiteURL*>& sources, TSiteURL* folder);
    TSiteMoveAction(const TSiteMoveAction&) = default;
    TSiteMoveAction& operator=(const TSiteMoveAction&) = default;
    ~TSiteMoveAction() override = default;

    // Answers 0 when a check refused the move or the user declined; 1 otherwise, also when an
    // item could not be moved (GetMovedURLs tells what moved).
    int Do(int quiet) override;
    // The URLs that moved, in order, at their new places.
    void GetMovedURLs(TZQArray<TURLHandle>& moved) const { moved = fMoved; }

private:
    TZQArray<TSiteURL*> fSources;
    TURL* fTarget;
    TZQArray<TURLHandle> fMoved;
};

class BREVANE_API TSiteRenameAction : public TSiteAction {
public:
    // The new name is not escaped; it stays the caller's.
    TSiteRenameAction(TSiteURL* url, char* newName);
    TSiteRenameAction(const TSiteRenameAction&) = default;
    TSiteRenameAction& operator=(const TSiteRenameAction&) = default;
    ~TSiteRenameAction() override = default;

    // Answers 1 when the URL has its new name, else 0. The editor hears of the rename only
    // once it is made.
    int Do(int quiet) override;

    // 1 when the name can only name an entry of the URL's own folder: not empty, no separator,
    // not "." or "..".
    static int NamesAnEntry(const char* name);

private:
    char* fNewName;
    TURL::ENodeType fType;
};

}  // namespace brevane
