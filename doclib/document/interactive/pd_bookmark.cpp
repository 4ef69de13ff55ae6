// Bookmarks: navigation of the outline tree, linking and unlinking items, titles, open state,
// the upkeep of Count, actions, subtrees and search by title.
#include "doclib/include/pd_bookmark.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/interactive/action_dict.h"
#include "doclib/document/interactive/key_change.h"
#include "doclib/include/pd_text_xlate.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/obx_values.h"

namespace {

// Upper bound on the visible count below the root. Opening or adding beyond it raises
// pdErrCannotOpenMoreBkMark.
constexpr int32_t kMaxVisible = 32000;
// The sibling and parent links that each insert resets and each unlink removes.
const QKAtom kLinks[] = {kQKAtomNext, kQKAtomPrev, kQKAtomParent};

bool IsNull(ObxObj obj) { return ObxObjGetType(obj) == ObxTypeNull; }

// A null bookmark reads every key as null, so walking past the edge of the tree keeps giving null.
ObxObj Get(PDBookmark b, QKAtom key) { return IsNull(b) ? ObxNewNull() : ObxDictGet(b, key); }

void Put(ObxObj dict, QKAtom key, ObxObj value) { ObxDictPut(dict, key, value); }

// Gives the key a null value when it is absent, so that a later put only replaces a value.
void Ensure(ObxObj dict, QKAtom key) {
  if (!ObxDictKnown(dict, key)) ObxDictPut(dict, key, ObxNewNull());
}

// Count as stored, sign included. It is positive or 0 for an open item, giving its visible
// descendants, and negative for a closed one, giving its hidden descendants. It is 0 when absent.
int32_t RawCount(ObxObj b) {
  ObxObj count = ObxDictGet(b, kQKAtomCount);
  return IsNull(count) ? 0 : ObxIntegerValue(count);
}

// A walk over the items of a document takes no more steps than the document has objects:
// any more and it goes round a loop.
int32_t StepsIn(ObxObj b) { return ObxDocObjectCount(ObxObjGetDoc(b)) + 1; }

// The number of different items on the way from the node through the key until null, also when
// the way ends in a loop (Floyd's walk: the meeting point, then the loop's start and length).
int32_t ChainLength(ObxObj node, QKAtom key) {
  // Example: for a→b→c→b, slow and fast meet at c. Walking from a and from c together meets at b
  // after start = 1. The loop b, c has length 2, so the result is 3.
  if (IsNull(node)) return 0;
  ObxObj slow = node, fast = node;
  for (;;) {
    fast = ObxDictGet(fast, key);
    if (IsNull(fast)) break;
    fast = ObxDictGet(fast, key);
    if (IsNull(fast)) break;
    slow = ObxDictGet(slow, key);
    if (ObxObjEqual(slow, fast)) {
      int32_t start = 0;
      for (slow = node; !ObxObjEqual(slow, fast); start++) {
        slow = ObxDictGet(slow, key);
        fast = ObxDictGet(fast, key);
      }
      int32_t loop = 1;
      for (fast = ObxDictGet(slow, key); !ObxObjEqual(slow, fast); loop++) fast = ObxDictGet(fast, key);
      return start + loop;
    }
  }
  int32_t length = 0;
  for (; !IsNull(node); length++) node = ObxDictGet(node, key);
  return length;
}

// The visible count of every open item from the node up changes by delta; a closed item takes
// the change into its hidden count and ends the walk.
void AdjustCounts(ObxObj node, int32_t delta) {
  // Each step rewrites one Count. An open ancestor gains delta, while a closed one grows its
  // negative count by delta and ends the walk, since nothing above it shows hidden items. Example:
  // adding a childless item under a closed parent with Count -2 makes it -3 and leaves the
  // grandparent alone. Count 0 is treated as open. ChainLength caps the steps, so a loop of Parent
  // links still ends.
  if (IsNull(node)) return;
  ObxDoc* doc = ObxObjGetDoc(node);
  for (int32_t steps = ChainLength(node, kQKAtomParent); steps > 0; steps--) {
    int32_t c = RawCount(node);
    Put(node, kQKAtomCount, ObxNewInteger(doc, 0, c >= 0 ? c + delta : c - delta));
    if (c < 0) return;
    node = ObxDictGet(node, kQKAtomParent);
  }
}

// The topmost ancestor. The walk is bounded by ChainLength, so a loop of Parent links cannot trap
// it.
PDBookmark RootOf(PDBookmark b) {
  for (int32_t steps = ChainLength(b, kQKAtomParent); steps > 1; steps--) b = ObxDictGet(b, kQKAtomParent);
  return b;
}

// A null title matches only length 0.
bool SameBytes(ObxObj title, const char* bytes, int32_t length) {
  int32_t have = 0;
  const uint8_t* text = IsNull(title) ? nullptr : ObxStringValue(title, &have);
  return have == length && (length == 0 || memcmp(text, bytes, static_cast<size_t>(length)) == 0);
}

// A title marked as two-byte text (FE FF or FF FE) under a host encoding ends at two zero bytes.
int32_t TitleLength(const char* title) {
  auto* b = reinterpret_cast<const uint8_t*>(title);
  bool marked = (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE);
  // Without a host encoding, or without the mark, the title ends at its first zero byte.
  if (PDGetHostEncoding() == 0 || !marked) return static_cast<int32_t>(strlen(title));
  int32_t n = 0;
  while (b[n] != 0 || b[n + 1] != 0) n++;
  return n;
}

template <class Work>
void ChangeBookmarkKey(ObxObj obj, QKAtom key, Work&& work) {
  PDChangeKey(PDNotifyBookmarkWillChange<ObxObj>, PDNotifyBookmarkDidChange<ObxObj>, obj, key, work);
}

// The new item holds only Title and is linked by the caller.
PDBookmark NewItem(PDBookmark near, const char* title) {
  ObxDoc* doc = ObxObjGetDoc(near);
  ObxObj item = ObxNewDict(doc, 1, 3);
  Put(item, kQKAtomTitle, ObxNewString(doc, 0, title, TitleLength(title)));
  return item;
}

// Destroys the item and its subtree, children before the item itself. steps is shared by the whole
// recursion and drops by one for each child visited, so a loop of Next links stops once the
// document's object count is spent. An error leaves that item's object in place and is raised
// after its did notice.
void DestroyWithin(PDBookmark b, int32_t* steps) {
  PDNotifyWillDestroyBookmark(b);
  volatile QKErrorCode error = 0;
  QK_TRY
    PDBookmarkUnlink(b);
    // The children are taken off first, so a child that leads back here finds none.
    ObxObj child = ObxDictGet(b, kQKAtomFirst);
    ObxDictRemove(b, kQKAtomFirst);
    ObxDictRemove(b, kQKAtomLast);
    while (!IsNull(child) && --*steps > 0) {
      ObxObj next = ObxDictGet(child, kQKAtomNext);
      DestroyWithin(child, steps);
      child = next;
    }
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  PDNotifyDidDestroyBookmark(b, error);
  if (error != 0) QKRaise(error);
  ObxObjDestroy(b);
}

struct Visit {
  ObxObj node;
  // Levels still to descend below this item; -1 means no limit.
  int32_t depth;
  bool top;  // the item the search began at: its siblings are not searched
};

// Pre-order through an explicit stack, each item once: a damaged tree can be deep or loop. An
// item met before is marked in `met`, one bit an object number.
struct SearchState {
  // stack is a growable array of capacity room, doubled as needed. met holds one bit for each
  // object number below objects; numbers at or above objects are skipped.
  Visit* stack;
  size_t room;
  uint8_t* met;
  uint32_t objects;
};

// Not inlined: the caller keeps what it finds across an exception frame.
[[gnu::noinline]] void Search(PDBookmark b, const char* title, int32_t length, int32_t depth, SearchState* s,
                              PDBookmark* out) {
  size_t top = 0;
  Visit* stack = s->stack;
  uint8_t* met = s->met;
  stack[top++] = {b, depth, true};
  while (top > 0) {
    // Each visit pushes at most two entries, so two free slots keep the pushes below in range.
    if (top + 2 > s->room) {
      s->stack = stack = static_cast<Visit*>(QKreallocOrRaise(stack, sizeof(Visit) * s->room * 2));
      s->room *= 2;
    }
    Visit v = stack[--top];
    if (IsNull(v.node)) continue;
    if (ObxObjIsIndirect(v.node)) {
      uint32_t n = ObxObjGetNumber(v.node);
      // An indirect item that is out of range or already met is skipped, which ends loops. Direct
      // items are never marked.
      if (n >= s->objects || (met[n / 8] & (1 << n % 8)) != 0) continue;
      met[n / 8] |= static_cast<uint8_t>(1 << n % 8);
    }
    if (SameBytes(ObxDictGet(v.node, kQKAtomTitle), title, length)) {
      *out = v.node;
      return;
    }
    // Next is pushed before First, so First is popped first: children come before later siblings,
    // which gives pre-order.
    if (!v.top) stack[top++] = {ObxDictGet(v.node, kQKAtomNext), v.depth, false};
    if (v.depth == -1 || v.depth > 0)
      stack[top++] = {ObxDictGet(v.node, kQKAtomFirst), v.depth == -1 ? -1 : v.depth - 1, false};
  }
}

// Not inlined: the caller keeps what it makes across an exception frame.
[[gnu::noinline]] void TitleAndAim(PDBookmark parent, PDBookmark root, const char* title, int32_t count, ObxObj* dest, ObxObj* text) {
  // Gives root the destination array [null 0 0 fixedOne] and the title, then sets the parent's
  // Count. dest and text are written out before they are put, so the caller can destroy them after
  // a failure.
  ObxDoc* doc = ObxObjGetDoc(parent);
  Ensure(root, kQKAtomDest);
  Ensure(root, kQKAtomTitle);
  *dest = ObxNewArray(doc, 0, 4);
  ObxArrayPut(*dest, 0, ObxNewNull());
  ObxArrayPut(*dest, 1, ObxNewFixed(doc, 0, 0));
  ObxArrayPut(*dest, 2, ObxNewFixed(doc, 0, 0));
  ObxArrayPut(*dest, 3, ObxNewFixed(doc, 0, fixedOne));
  *text = ObxNewString(doc, 0, title, static_cast<int32_t>(strlen(title)));
  Put(root, kQKAtomDest, *dest);
  Put(root, kQKAtomTitle, *text);
  Put(parent, kQKAtomCount, ObxNewInteger(doc, 0, count));
}

// Takes the subtree out of the parent again after its title or destination failed.
void TakeBack(PDBookmark parent, PDBookmark root) {
  // PDBookmarkAddChild appended root, so root is the parent's last child, and its first child only
  // when it is the only one. The keys added by TitleAndAim and by the linking are then stripped.
  ObxObj prev = ObxDictGet(root, kQKAtomPrev);
  if (ObxObjEqual(ObxDictGet(parent, kQKAtomFirst), root)) {
    ObxDictRemove(parent, kQKAtomFirst);
    ObxDictRemove(parent, kQKAtomLast);
  } else if (ObxObjEqual(ObxDictGet(parent, kQKAtomLast), root)) {
    Put(prev, kQKAtomNext, ObxNewNull());
    Put(parent, kQKAtomLast, prev);
  }
  ObxDictRemove(root, kQKAtomDest);
  ObxDictRemove(root, kQKAtomTitle);
  for (QKAtom key : kLinks) ObxDictRemove(root, key);
}

// Errors during cleanup are swallowed, so the error from TitleAndAim is the one raised.
void AddToSubtree(PDBookmark parent, PDBookmark root, const char* title, int32_t count) {
  ObxObj dest = ObxNewNull(), text = ObxNewNull();
  QK_TRY
    TitleAndAim(parent, root, title, count, &dest, &text);
  QK_CATCH
    QK_TRY
      TakeBack(parent, root);
    QK_CATCH
    QK_END_TRY
    ObxObjDestroy(dest);
    ObxObjDestroy(text);
    QK_RERAISE();
  QK_END_TRY
}

// h is the subtree root's Count and m the parent's. The root must carry a positive count, and h +
// m must stay below kMaxVisible. The parent's Count ends as m + h + 1, counting the root and its h
// visible items. Example: m = 5 and h = 3 give 9.
void AddSubtreeChecked(PDBookmark parent, PDBookmark root, const char* title) {
  if (IsNull(root)) QKRaise(pdErrBadBookmark);
  int32_t h = RawCount(root), m = RawCount(parent);
  if (h + m > kMaxVisible - 1) QKRaise(pdErrCannotOpenMoreBkMark);
  if (h <= 0) QKRaise(pdErrBookmarksError);
  PDBookmarkAddChild(parent, root);
  AddToSubtree(parent, root, title, m + h + 1);
}

}  // namespace

// The root is cached in doc->outlines after the first call. When the catalog has no Outlines
// dictionary, an empty one with Count 0 is made and stored. The dirty flag is put back as it was,
// so asking for the root does not mark the document changed.
PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
  PDDocCheckValid(doc);
  if (!IsNull(doc->outlines)) return doc->outlines;
  ObxObj outlines = ObxDictGet(doc->catalog, kQKAtomOutlines);
  if (ObxObjGetType(outlines) == ObxTypeDict) return doc->outlines = outlines;
  ObxDoc* obx = doc->obxDoc;
  QKBool dirty = ObxDocIsDirty(obx);
  QK_TRY
    ObxObj root = ObxNewDict(obx, 1, 2);
    Put(root, kQKAtomCount, ObxNewInteger(obx, 0, 0));
    Put(root, kQKAtomType, ObxNewName(obx, 0, kQKAtomOutlines));
    Put(doc->catalog, kQKAtomOutlines, root);
    doc->outlines = root;
  QK_CATCH
    ObxDocSetDirty(obx, dirty);
    QK_RERAISE();
  QK_END_TRY
  ObxDocSetDirty(obx, dirty);
  return doc->outlines;
}

QKBool PDBookmarkIsValid(ObxObj obj) { return !IsNull(obj); }
ObxObj PDBookmarkGetObxObj(PDBookmark bookmark) { return bookmark; }

PDBookmark PDBookmarkFromObxObj(ObxObj obj) {
  if (IsNull(obj)) QKRaise(pdErrBadBookmark);
  return obj;
}

QKBool PDBookmarkEqual(PDBookmark a, PDBookmark b) { return ObxObjEqual(a, b); }
PDBookmark PDBookmarkGetParent(PDBookmark bookmark) { return Get(bookmark, kQKAtomParent); }
PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark) { return Get(bookmark, kQKAtomFirst); }
PDBookmark PDBookmarkGetLastChild(PDBookmark bookmark) { return Get(bookmark, kQKAtomLast); }
PDBookmark PDBookmarkGetNext(PDBookmark bookmark) { return Get(bookmark, kQKAtomNext); }
PDBookmark PDBookmarkGetPrev(PDBookmark bookmark) { return Get(bookmark, kQKAtomPrev); }
QKBool PDBookmarkHasChildren(PDBookmark bookmark) { return !IsNull(Get(bookmark, kQKAtomFirst)); }

// A closed item's negative Count reads as 0, so this gives the visible count only.
int32_t PDBookmarkGetCount(PDBookmark bookmark) {
  ObxObj count = Get(bookmark, kQKAtomCount);
  if (IsNull(count)) return 0;
  int32_t c = ObxIntegerValue(count);
  return c > 0 ? c : 0;
}

// An item whose Count is 0, such as one without children, reads as closed.
QKBool PDBookmarkIsOpen(PDBookmark bookmark) { return PDBookmarkGetCount(bookmark) > 0; }

// Counts the ancestors above the parent, so the root's children have indent 0. Example: for
// root→A→B, B's parent A has the chain A, root of length 2, so B's indent is 1.
int32_t PDBookmarkGetIndent(PDBookmark bookmark) {
  int32_t parents = ChainLength(Get(bookmark, kQKAtomParent), kQKAtomParent);
  return parents > 0 ? parents - 1 : 0;
}

int32_t PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, int32_t bufferSize) {
  ObxObj title = Get(bookmark, kQKAtomTitle);
  if (IsNull(title)) return 0;
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(title, &length);
  return PDCopyOutText(bytes, length, buffer, bufferSize);
}

void PDBookmarkSetTitle(PDBookmark bookmark, const char* bytes, int32_t length) {
  ChangeBookmarkKey(bookmark, kQKAtomTitle, [&] {
    // An unchanged title still sends both notices but stores nothing.
    if (SameBytes(ObxDictGet(bookmark, kQKAtomTitle), bytes, length)) return;
    ObxObj title = ObxNewString(ObxObjGetDoc(bookmark), 0, bytes, length);
    QK_TRY
      Put(bookmark, kQKAtomTitle, title);
    QK_CATCH
      ObxObjDestroy(title);
      QK_RERAISE();
    QK_END_TRY
  });
}

PDAction PDBookmarkGetAction(PDBookmark bookmark) { return PDActionGetFromDict(bookmark); }

void PDBookmarkSetAction(PDBookmark bookmark, PDAction action) {
  ChangeBookmarkKey(bookmark, kQKAtomA, [&] { PDActionSetInDict(bookmark, action); });
}

// Links newItem directly after bookmark. Every key that is about to change is ensured before any
// link is rewritten. The parent's counts grow by newItem's visible count plus one for newItem
// itself.
void PDBookmarkAddNext(PDBookmark bookmark, PDBookmark newItem) {
  ObxObj next = ObxDictGet(bookmark, kQKAtomNext), parent = ObxDictGet(bookmark, kQKAtomParent);
  for (QKAtom key : kLinks) Put(newItem, key, ObxNewNull());
  if (!IsNull(parent)) Ensure(parent, kQKAtomLast);
  if (!IsNull(next)) Ensure(next, kQKAtomPrev);
  Ensure(bookmark, kQKAtomNext);
  Put(newItem, kQKAtomNext, next);
  Put(newItem, kQKAtomParent, parent);
  if (!IsNull(next)) Put(next, kQKAtomPrev, newItem);
  Put(bookmark, kQKAtomNext, newItem);
  Put(newItem, kQKAtomPrev, bookmark);
  // The parent's Last moves only when newItem goes at the end.
  if (!IsNull(parent) && IsNull(next)) Put(parent, kQKAtomLast, newItem);
  AdjustCounts(parent, PDBookmarkGetCount(newItem) + 1);
  PDNotifyDidAddBookmark(parent);
}

void PDBookmarkAddPrev(PDBookmark bookmark, PDBookmark newItem) {
  ObxObj prev = ObxDictGet(bookmark, kQKAtomPrev), parent = ObxDictGet(bookmark, kQKAtomParent);
  for (QKAtom key : kLinks) Put(newItem, key, ObxNewNull());
  if (!IsNull(parent)) Ensure(parent, kQKAtomFirst);
  if (!IsNull(prev)) Ensure(prev, kQKAtomNext);
  Ensure(bookmark, kQKAtomPrev);
  Put(newItem, kQKAtomPrev, prev);
  Put(newItem, kQKAtomParent, parent);
  if (!IsNull(prev)) Put(prev, kQKAtomNext, newItem);
  Put(bookmark, kQKAtomPrev, newItem);
  Put(newItem, kQKAtomNext, bookmark);
  if (!IsNull(parent) && IsNull(prev)) Put(parent, kQKAtomFirst, newItem);
  AdjustCounts(parent, PDBookmarkGetCount(newItem) + 1);
  PDNotifyDidAddBookmark(parent);
}

void PDBookmarkAddChild(PDBookmark parent, PDBookmark newItem) {
  // A parent without children first gets null First and Last.
  if (!ObxDictKnown(parent, kQKAtomFirst)) {
    Put(parent, kQKAtomFirst, ObxNewNull());
    Put(parent, kQKAtomLast, ObxNewNull());
  }
  Put(newItem, kQKAtomParent, ObxNewNull());
  ObxObj last = ObxDictGet(parent, kQKAtomLast);
  if (!IsNull(last)) {
    Ensure(last, kQKAtomNext);
    Ensure(newItem, kQKAtomPrev);
    Ensure(newItem, kQKAtomNext);
    Put(last, kQKAtomNext, newItem);
    Put(newItem, kQKAtomPrev, last);
    Put(newItem, kQKAtomNext, ObxNewNull());
  } else {
    Put(parent, kQKAtomFirst, newItem);
  }
  Put(parent, kQKAtomLast, newItem);
  Put(newItem, kQKAtomParent, parent);
  AdjustCounts(parent, PDBookmarkGetCount(newItem) + 1);
  PDNotifyDidAddBookmark(newItem);
}

PDBookmark PDBookmarkAddNewSibling(PDBookmark bookmark, const char* title) {
  PDBookmark item = NewItem(bookmark, title);
  PDBookmarkAddNext(bookmark, item);
  PDNotifyDidCreateBookmark(item);
  return item;
}

PDBookmark PDBookmarkAddNewChild(PDBookmark bookmark, const char* title) {
  PDBookmark item = NewItem(bookmark, title);
  PDBookmarkAddChild(bookmark, item);
  PDNotifyDidCreateBookmark(item);
  return item;
}

// Counts are adjusted before the links change, while Parent is still set. The neighbours are
// joined and the parent's First or Last is moved past the item; the item's Next, Prev and Parent
// are removed, but its children stay attached.
void PDBookmarkUnlink(PDBookmark bookmark) {
  ObxObj next = ObxDictGet(bookmark, kQKAtomNext), prev = ObxDictGet(bookmark, kQKAtomPrev),
         parent = ObxDictGet(bookmark, kQKAtomParent);
  AdjustCounts(parent, -(PDBookmarkGetCount(bookmark) + 1));
  if (!IsNull(next)) Put(next, kQKAtomPrev, prev);
  if (!IsNull(prev)) Put(prev, kQKAtomNext, next);
  if (!IsNull(parent)) {
    if (ObxObjEqual(ObxDictGet(parent, kQKAtomFirst), bookmark)) Put(parent, kQKAtomFirst, next);
    if (ObxObjEqual(ObxDictGet(parent, kQKAtomLast), bookmark)) Put(parent, kQKAtomLast, prev);
  }
  for (QKAtom key : kLinks) ObxDictRemove(bookmark, key);
}

void PDBookmarkDestroy(PDBookmark bookmark) {
  int32_t steps = StepsIn(bookmark);
  DestroyWithin(bookmark, &steps);
}

// The sign of Count is the open state, and opening or closing flips it. Count 0 counts as open, so
// both requests leave it alone. Opening is refused when the root's count plus |c| would reach
// kMaxVisible. Example: closing an item with Count 4 stores -4 and takes 4 from each open
// ancestor. The dirty flag is restored, so this does not mark the document changed.
void PDBookmarkSetOpen(PDBookmark bookmark, QKBool open) {
  int32_t c = RawCount(bookmark);
  if (open ? c >= 0 : c <= 0) return;
  if (open && RawCount(RootOf(bookmark)) - c >= kMaxVisible) QKRaise(pdErrCannotOpenMoreBkMark);
  ObxDoc* doc = ObxObjGetDoc(bookmark);
  QKBool dirty = ObxDocIsDirty(doc);
  ChangeBookmarkKey(bookmark, kQKAtomCount, [&] {
    QK_TRY
      Put(bookmark, kQKAtomCount, ObxNewInteger(doc, 0, -c));
      AdjustCounts(ObxDictGet(bookmark, kQKAtomParent), -c);
    QK_CATCH
      ObxDocSetDirty(doc, dirty);
      QK_RERAISE();
    QK_END_TRY
    ObxDocSetDirty(doc, dirty);
  });
}

// The whole change is announced as a change of the parent's Count.
void PDBookmarkAddSubtree(PDBookmark parent, PDBookmark subtreeRoot, const char* title) {
  ChangeBookmarkKey(parent, kQKAtomCount, [&] { AddSubtreeChecked(parent, subtreeRoot, title); });
}

// depth -1 searches the whole subtree. Otherwise the search goes down at most depth levels below
// the start, and 0 means the start item only. The answer is null when no title matches, and both
// buffers are freed on every path.
PDBookmark PDBookmarkGetByTitle(PDBookmark bookmark, const char* title, int32_t titleLength, int32_t depth) {
  if (IsNull(bookmark)) return bookmark;
  SearchState s{nullptr, 64, nullptr, static_cast<uint32_t>(StepsIn(bookmark))};
  PDBookmark found = ObxNewNull();
  QK_TRY
    s.stack = static_cast<Visit*>(QKmallocOrRaise(sizeof(Visit) * s.room));
    s.met = static_cast<uint8_t*>(QKcallocOrRaise(s.objects / 8 + 1, 1));
    Search(bookmark, title, titleLength, depth, &s, &found);
  QK_CATCH
    QKfreeIfSet(s.met);
    QKfreeIfSet(s.stack);
    QK_RERAISE();
  QK_END_TRY
  QKfree(s.met);
  QKfree(s.stack);
  return found;
}
