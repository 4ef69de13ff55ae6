#pragma once
// TDragDropHandler, the drag-and-drop handler of one root: it keeps a drop site for every
// manager registered in the root's tree, from the manager's Attach to its Detach.

#include <vector>

class TDropSite;
class TManagerElement;
class TRootManager;

class TDragDropHandler {
public:
    explicit TDragDropHandler(TRootManager* root) : fRoot(root) {}
    // Deletes the drop sites.
    ~TDragDropHandler();
    TDragDropHandler(const TDragDropHandler&) = delete;
    TDragDropHandler& operator=(const TDragDropHandler&) = delete;

    // Appends the manager's new drop site.
    void AddDropSite(TManagerElement* manager);
    // Deletes the manager's drop sites.
    void RemoveDropSite(TManagerElement* manager);

    TRootManager* GetRoot() const { return fRoot; }
    // The drop site of the manager, or null.
    TDropSite* FindDropSite(TManagerElement* manager) const;
    int CountDropSites() const { return int(fSites.size()); }

private:
    TRootManager* fRoot;
    std::vector<TDropSite*> fSites;
};
