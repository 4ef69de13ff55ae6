#pragma once
// A site folder read into the site tree with the file-status cache on, as the site window reads it.

#include <string>

#include "site/Kernel/site_url.h"

inline TSiteURL* LoadSiteFolder(const std::string& folder) {
    TURL::SetUseCache(1);
    TSiteURL* root = TSiteURL::CreateURL(("file://" + folder + "/").c_str(), nullptr);
    long count = 0;
    int locked = 0;
    root->LoadLinksByDirectory(count, locked, nullptr, 0);
    TURL::SetUseCache(0);
    return root;
}
