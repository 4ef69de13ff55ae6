/*
 * Keeps the registered views in a function-local static list, and a view removes itself when
 * destroyed.
 */
#include "site/window/component/site_view.h"

#include <algorithm>

namespace {
std::vector<MSiteView*>& Views() {
    static std::vector<MSiteView*> views;
    return views;
}
}  // namespace

MSiteView::~MSiteView() { RemoveSiteView(this); }

void AddSiteView(MSiteView* view) { Views().push_back(view); }

void RemoveSiteView(MSiteView* view) {
    auto& views = Views();
    // Removes every occurrence, since adding does not check for duplicates.
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

const std::vector<MSiteView*>& SiteViews() { return Views(); }
