#pragma once
// The page tree: counting, finding and changing the page dictionaries under the catalog's Pages
// node. Page numbers are 0-based.

#include "doclib/include/obx_objects.h"

// 1 for a leaf; else its Count (1 when absent); a Count of 0 recounts the subtree first.
int32_t PDPageTreeGetCount(ObxObj node);
// Rebuilds Type, Parent and Count in the whole subtree. A node reached twice (a cycle through
// Kids, or a node shared by two parents) raises pdErrBadPageTree.
void PDPageTreeRecount(ObxObj root);
// The page dictionary of page n, or null when the walk does not reach a dictionary that is
// page n. A number outside the tree raises genErrBadParm.
ObxObj PDPageTreeFindPage(ObxObj root, int32_t n);
// -1 for a node without a Parent (the root among them).
int32_t PDPageTreePageNum(ObxObj page);
// Puts the page after page `after` (-1: before the first), splitting nodes of 10 or more kids on
// the way down. A failure leaves the same pages in the same order: the page is not in the tree,
// and a node split on the way stays split with its pages and counts whole.
void PDPageTreeInsert(ObxDoc* doc, ObxObj root, ObxObj page, int32_t after);
// Takes the leaf out, and every node it leaves empty. The tree is checked before anything
// changes, so a bad tree raises and stays as it was.
void PDPageTreeRemove(ObxObj page, QKBool destroy);
// Fills an empty root with a balanced tree of n pages (new empty page dictionaries when asked).
void PDPageTreeBuild(ObxDoc* doc, ObxObj root, int32_t n, QKBool makePages);
// Puts the page in the place of leaf n and destroys the old leaf.
void PDPageTreeReplace(ObxObj root, int32_t n, ObxObj page);
// The node's value of the key, else its nearest ancestor's; null when none holds it.
ObxObj PDDictGetInheritedAttr(ObxObj node, QKAtom key);
QKBool PDDictHasInheritedAttr(ObxObj node, QKAtom key);
// Raises obxErrExpectedDict when no node holds the key.
void PDDictGetInheritedRect(ObxObj node, QKAtom key, FixedRect* outRect);
