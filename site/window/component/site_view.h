#pragma once
// What a site display hears of changes to the site, and the component's list of registered
// displays, which the site operations tell in registration order.

#include <vector>

#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"

class CWnd;

class MSiteView {
public:
    virtual ~MSiteView();
    // Answering 0 makes the loader give the site up.
    virtual int SiteLoaded() = 0;
    virtual void URLsMoved(const TZQArray<TURLHandle>& moved, const TURLHandle& destination) = 0;
    virtual void URLRenamed(const TURLHandle& url) = 0;
    virtual void URLsDeleted(const TZQArray<TURLHandle>& urls) = 0;
    virtual void URLsUnlinked(const TZQArray<TURLHandle>& urls) = 0;
    virtual void URLsAdded(int missingLinksCurrent, const TZQArray<TURLHandle>& urls, CWnd* renameIn) = 0;
    virtual void URLReplaced(const TURLHandle& old, const TURLHandle& replacement) = 0;
    virtual void URLStatusChanged(const TURLHandle& url) = 0;
    virtual void URLReloaded(const TURLHandle& url) = 0;
    virtual void SettingsChanged() = 0;
    virtual void RefreshView() = 0;
    virtual void URLRetargeted(const TURLHandle& old, const TURLHandle& replacement) = 0;
    virtual void URLsGathered(const TURLHandle& folder) = 0;
    virtual void URLsLockChanged(const TZQArray<TURLHandle>& urls) = 0;
    virtual void URLsProcessed(const TZQArray<TURLHandle>& urls) = 0;
    virtual void ShowURLsCut(const TZQArray<TURLHandle>& urls, int normal) {}
    // The selection a context menu or a selection command is about; 0 when the view has none.
    // greyedCommands: NULL or command ids ended by 0 that show disabled.
    virtual int GetCommandContext(TURLHandle& focus, TURLHandle& target, TZQArray<TURLHandle>& selection,
                                  CWnd*& display, const int*& greyedCommands, int& viewCommands) {
        return 0;
    }
    virtual void DoViewCommand(int command) {}
};

void AddSiteView(MSiteView* view);
void RemoveSiteView(MSiteView* view);
// The registered views, in registration order.
const std::vector<MSiteView*>& SiteViews();

// Calls the operation on every registered view; a view that leaves the list while being told
// does not make the walk skip the next one.
template <typename Operation>
void TellSiteViews(Operation operation) {
    for (size_t i = 0; i < SiteViews().size(); ++i)
        operation(SiteViews()[i]);
}
