/*
 * Keeps the root's drop sites in a vector. AddDropSite appends the site a manager makes, and the
 * handler owns each site, deleting it when its manager is removed or when the handler is
 * destroyed.
 */
#include "editor/model/managers/drag_drop_handler.h"

#include <algorithm>

#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/manager_element.h"

TDragDropHandler::~TDragDropHandler() {
    for (TDropSite* site : fSites)
        delete site;
}

void TDragDropHandler::AddDropSite(TManagerElement* manager) {
    if (manager)
        fSites.push_back(manager->MakeDropSite());
}

void TDragDropHandler::RemoveDropSite(TManagerElement* manager) {
    // Moves the manager's sites to the tail while the other sites keep their order; they are
    // deleted before erase drops their pointers.
    auto gone = std::stable_partition(fSites.begin(), fSites.end(),
                                      [&](TDropSite* site) { return site->GetManager() != manager; });
    for (auto it = gone; it != fSites.end(); ++it)
        delete *it;
    fSites.erase(gone, fSites.end());
}

TDropSite* TDragDropHandler::FindDropSite(TManagerElement* manager) const {
    auto it = std::find_if(fSites.begin(), fSites.end(),
                           [&](TDropSite* site) { return site->GetManager() == manager; });
    return it == fSites.end() ? nullptr : *it;
}
