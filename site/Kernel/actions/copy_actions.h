#pragma once
// Copying files and folders into a folder of the site, and gathering the local files outside
// the site that its pages use into a folder of it. A copy gets a free name, is read into the
// model, and its links that leave the copied material are rewritten to reach what the source's
// reached; a gathered file is copied so, and every page that used it then uses the copy.

#include <string>

#include "editor/foundation/objects/zq_array.h"
// The exported arrays, not copies of their code of this file's own.
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/tree/site_action.h"

inline namespace brevane {

class BREVANE_API TSiteCopyAction : public TSiteAction {
public:
    TSiteCopyAction(const TZQArray<TSiteURL*>& sources, TSiteURL* folder);
    TSiteCopyAction(const TSiteCopyAction&) = default;
    TSiteCopyAction& operator=(const TSiteCopyAction&) = default;
    ~TSiteCopyAction() override = default;

    // Answers 1 when at least one copy was made.
    int Do(int quiet) override;
    // noSummary: no alert after a failed copy (the gather tells of it itself).
    virtual int DoProgress(TCompoundProgressIndicator* progress, int noSummary);
    // The copies made; stopped, when given, gets 1 when the user stopped the copying.
    void GetCopies(TZQArray<TSiteURL*>& copies, int* stopped) const;
    // Why the last copy failed; empty when none did.
    const std::string& GetFailure() const { return fFailure; }

protected:
    TSiteURL* Copy(TSiteURL* source, TCompoundProgressIndicator* progress);
    // The new path of a copy of the source in the target folder, a new heap text; null when
    // the copy could not be made.
    char* CreateDiskCopy(TSiteURL* source, TCompoundProgressIndicator* progress);
    // Among the source's kids (kids set) or links, the one that lies from the current source
    // as url lies from the current copy.
    TSiteURL* GetRelativeMatch(TSiteURL* url, TSiteURL* source, int kids);
    // Re-points the copy's links that leave the copied material where the source's lead.
    void Fixup(TSiteURL* copy, TSiteURL* source);

    // The gather copies through a copy action of its own, quiet as it is.
    friend class TSiteGatherAction;
    TZQArray<TSiteURL*> fSources;
    TURL* fTarget;
    TZQArray<TSiteURL*> fCopies;
    TSiteURL* fCopy = nullptr;
    TSiteURL* fSource = nullptr;
    int fStopped = 0;
    int fQuiet = 0;
    std::string fFailure;
};

class BREVANE_API TSiteGatherAction : public TSiteAction {
public:
    TSiteGatherAction(TSiteURL* root, TSiteURL* folder);
    TSiteGatherAction(const TSiteGatherAction&) = default;
    TSiteGatherAction& operator=(const TSiteGatherAction&) = default;
    ~TSiteGatherAction() override = default;

    // A file outside the root, present, of the file service, not a folder, anchor or query,
    // that a page of the root uses (or one of its kids is used so).
    static int IsGatherable(TSiteURL* root, TSiteURL* url);
    static long CountGatherableLocalExternals(TSiteURL* root);

    // Answers 1 when every file to gather was gathered; 0 when the user stopped it or a file
    // could not be copied (the copies made stay, and the pages not yet changed keep using the
    // files outside).
    int Do(int quiet) override;
    // list, when given, names the externals to gather.
    virtual int DoProgress(TCompoundProgressIndicator* progress, const TZQArray<TSiteURL*>* list);
    void GetNewExternals(TZQArray<TSiteURL*>& externals) const { externals = fNewExternals; }
    const std::string& GetFailure() const { return fFailure; }

protected:
    static int HasInternalReferences(TSiteURL* root, TSiteURL* url);
    static void CollectGatherableLocalExternals(TSiteURL* root, TZQArray<TSiteURL*>& list);

    TSiteURL* fRoot;
    TSiteURL* fFolder;
    TZQArray<TSiteURL*> fNewExternals;
    int fQuiet = 0;
    std::string fFailure;
};

}  // namespace brevane
