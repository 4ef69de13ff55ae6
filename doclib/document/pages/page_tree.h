#pragma once
// The page tree: counting, finding and changing the page dictionaries under the catalog's Pages
// node. Page numbers are 0-based.

#include "doclib/include/obx_objects.h"

// 1 for a leaf; else its Count (1 when absent); a Count of 0 recounts the subtree first.
int32_t PDPageTreeGetCount(ObxObj node);
// Rebuilds Type, Parent and Count in the whole subtree. A node reached twice (a cycle through
// Kids, or a node shared by two parents) raises pdErrBadPageTree.
void PDPageTreeRecount(ObxObj root);
