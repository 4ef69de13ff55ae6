#pragma once
/* Bookmarks: the document outline, a tree of titled items under the catalog's Outlines, each
   with an action. Count of an item: positive when it is open with that many visible
   descendants, negative when closed, absent or 0 for an item without visible descendants. Any
   object but null is a bookmark; null is the answer of a navigation that finds none. The
   library's own walks of the tree end on a damaged outline (a loop, a wrong Count, a missing
   Parent); a caller walking it with the calls below must watch for items met before. */

#include "pd_action.h"

typedef ObxObj PDBookmark;

/* Made, without making the document need a save, when the document has no outline. */
DORRICK_API PDBookmark PDDocGetBookmarkRoot(PDDoc doc);
DORRICK_API QKBool PDBookmarkIsValid(ObxObj obj);
DORRICK_API ObxObj PDBookmarkGetObxObj(PDBookmark bookmark);
/* Raises pdErrBadBookmark for null. */
DORRICK_API PDBookmark PDBookmarkFromObxObj(ObxObj obj);
DORRICK_API QKBool PDBookmarkEqual(PDBookmark a, PDBookmark b);

DORRICK_API PDBookmark PDBookmarkGetParent(PDBookmark bookmark);
DORRICK_API PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark);
DORRICK_API PDBookmark PDBookmarkGetLastChild(PDBookmark bookmark);
DORRICK_API PDBookmark PDBookmarkGetNext(PDBookmark bookmark);
DORRICK_API PDBookmark PDBookmarkGetPrev(PDBookmark bookmark);
DORRICK_API QKBool PDBookmarkHasChildren(PDBookmark bookmark);
/* 0 for a closed item. */
DORRICK_API int32_t PDBookmarkGetCount(PDBookmark bookmark);
DORRICK_API QKBool PDBookmarkIsOpen(PDBookmark bookmark);
/* 0 for the root and its children, 1 for theirs, and so on. */
DORRICK_API int32_t PDBookmarkGetIndent(PDBookmark bookmark);

/* Copies at most bufferSize - 1 bytes and a zero byte; without a buffer the length; 0 and the
   buffer untouched without a title. */
DORRICK_API int32_t PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, int32_t bufferSize);
DORRICK_API void PDBookmarkSetTitle(PDBookmark bookmark, const char* bytes, int32_t length);
/* Dest when present, else A. */
DORRICK_API PDAction PDBookmarkGetAction(PDBookmark bookmark);
/* A bare destination goes under Dest, an action dictionary under A; the other key goes. */
DORRICK_API void PDBookmarkSetAction(PDBookmark bookmark, PDAction action);

/* The new item must be in no tree. */
DORRICK_API void PDBookmarkAddNext(PDBookmark bookmark, PDBookmark newItem);
DORRICK_API void PDBookmarkAddPrev(PDBookmark bookmark, PDBookmark newItem);
/* As the parent's last child. */
DORRICK_API void PDBookmarkAddChild(PDBookmark parent, PDBookmark newItem);
DORRICK_API PDBookmark PDBookmarkAddNewSibling(PDBookmark bookmark, const char* title);
DORRICK_API PDBookmark PDBookmarkAddNewChild(PDBookmark bookmark, const char* title);
/* Takes the item and its subtree out of the tree; it keeps its children. */
DORRICK_API void PDBookmarkUnlink(PDBookmark bookmark);
/* Unlinks the item and destroys it with its subtree. */
DORRICK_API void PDBookmarkDestroy(PDBookmark bookmark);
/* Raises pdErrCannotOpenMoreBkMark when opening would show 32000 items or more. Never leaves
   the document needing a save. */
DORRICK_API void PDBookmarkSetOpen(PDBookmark bookmark, QKBool open);
/* Adds a subtree copied from elsewhere as the parent's last child, titled and aimed at the
   first page. */
DORRICK_API void PDBookmarkAddSubtree(PDBookmark parent, PDBookmark subtreeRoot, const char* title);
/* Depth-first from the bookmark: depth 0 tests it alone, -1 searches the whole subtree. */
DORRICK_API PDBookmark PDBookmarkGetByTitle(PDBookmark bookmark, const char* title, int32_t titleLength,
                                            int32_t depth);
