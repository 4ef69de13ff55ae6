/*
 * Counts the URLs of an open site that lie outside its folder, and gathers the outside local files
 * into the editor's resources folder. RecountOutsideURLs walks the external and local
 * pseudo-folder hierarchies with their updaters and stores three counts in file globals.
 * GetOutsideCounts reads those globals without recounting, so the counts are those of the last
 * recount. GatherAll and GatherSelected first check that the site folder still exists, then
 * GatherURLs gets the folder from the editor, announces it to the views if it was just made, and
 * runs the gather action under a progress indicator.
 */
#include "site/window/commands/gather.h"

#include <filesystem>

#include "site/Kernel/actions/copy_actions.h"
#include "site/Kernel/progress.h"
#include "site/Kernel/site_url.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/component/site_session.h"
#include "site/window/component/site_view.h"

namespace {
enum { kGatheringString = 10 };
enum { kEditorResourcesFolder = 11 };

// All three counts are zero before the first recount, and are reset to zero whenever a recount
// finds no site open.
long gExternal = 0, gLocal = 0, gGatherable = 0;

// Counts 1 for each node that has any references, then recurses through the kids the updater
// accepts. Kids come through GetKid, so a single-kid chain is counted only at its end.
long OutsideCount(TURL* url, CUpdater& updater) {
    long count = static_cast<TSiteURL*>(url)->GetNumberOfRefs(0, 1) ? 1 : 0;
    CString label;
    for (unsigned i = 0; i < updater.CountKids(url); ++i)
        if (TURL* kid = updater.GetKid(url, i, label); kid && updater.Accept(kid))
            count += OutsideCount(kid, updater);
    return count;
}
}  // namespace

void RecountOutsideURLs() {
    gExternal = gLocal = gGatherable = 0;
    if (!IsSiteOpen())
        return;
    CExternalNodeUpdater external;
    gExternal = OutsideCount(SiteRootURL()->FindExternalURLs(), external);
    CLocalNodeUpdater local;
    gLocal = OutsideCount(TSiteURL::CreateURL(kLocalFolder, nullptr), local);
    gGatherable = TSiteGatherAction::CountGatherableLocalExternals(SiteRootURL());
}

void GetOutsideCounts(int& gatherable, int& external, int* local) {
    gatherable = static_cast<int>(gGatherable);
    external = static_cast<int>(gExternal);
    if (local)
        *local = static_cast<int>(gLocal);
}

void GatherAll() {
    if (!CheckSiteFolderGone())
        GatherURLs(nullptr);
}

void GatherSelected(const TZQArray<TURLHandle>& urls) {
    if (CheckSiteFolderGone())
        return;
    TZQArray<TSiteURL*> list;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i)
        list.Append(static_cast<TSiteURL*>(urls[i].GetURL()));
    GatherURLs(&list);
}

bool GatherURLs(const TZQArray<TSiteURL*>* list) {
    if (!IsSiteOpen())
        return false;
    CString path;
    intptr_t made = CallEditor(kEditorResourcesFolder, reinterpret_cast<intptr_t>(&path));
    // An empty path means the editor gave no folder, and nothing is gathered.
    if (path.IsEmpty())
        return false;
    // The path is made absolute and normalised before it becomes the file URL for the folder.
    std::string full = std::filesystem::absolute(path.GetString()).lexically_normal();
    TSiteURL* folder = MakeSiteURL(FileURLText(full, true).c_str());
    TURLHandle folderHandle(folder);
    // A nonzero answer is taken to mean the folder was just made. It is then loaded and announced
    // to the views as a new URL before the gather runs.
    if (made) {
        long count = 0;
        int locked = 0;
        folder->LoadLinksByDirectory(count, locked, nullptr, 0);
        TZQArray<TURLHandle> added;
        added.Append(folderHandle);
        TellSiteViews([&](MSiteView* view) { view->URLsAdded(1, added, nullptr); });
    }
    CString title;
    title.LoadString(kGatheringString);
    TSiteGatherAction action(SiteRootURL(), folder);
    TCompoundProgressIndicator progress(title, 1, 1, nullptr, 60);
    // When the action fails, the function returns false and the views are not told.
    if (!action.DoProgress(&progress, list))
        return false;
    TellSiteViews([&](MSiteView* view) { view->URLsGathered(folderHandle); });
    // The files gathered may link to further outside files; without the gather dialog they
    // are left for a later gather.
    return true;
}
