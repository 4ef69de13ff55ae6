#pragma once
// The page-content cache's notification receivers: they keep cached content from outliving
// its page, its document or the page contents it was parsed from.

void PDEContentNotifyInit();
void PDEContentNotifyTerm();
