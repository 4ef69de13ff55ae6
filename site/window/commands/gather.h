#pragma once
// Gathering the local files a site links to from outside its folder into its resources folder,
// and the counts of outside URLs that the menus, the statistics and command 10 read.

#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {
class TSiteURL;
}

void RecountOutsideURLs();
// The counts of the last recount.
void GetOutsideCounts(int& gatherable, int& external, int* local = nullptr);
void GatherAll();
void GatherSelected(const TZQArray<TURLHandle>& urls);
// NULL gathers every gatherable file. Answers true when the gather action succeeded.
bool GatherURLs(const TZQArray<TSiteURL*>* list);
