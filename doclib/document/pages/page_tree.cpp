/*
 * Reads and edits a PDF-style page tree of object-layer dictionaries, where intermediate nodes
 * hold a Kids array and a Count and each dictionary kid points back through Parent. Lookups either
 * descend from the root by subtracting kid counts or climb Parent links, summing the counts of
 * earlier siblings. PDPageTreeRecount rebuilds Count, Type and Parent with an explicit stack and a
 * set of expanded object numbers. Insertion descends the same way, splitting any node of ten or
 * more kids before entering it, then adds one to each Count up to the root. Removal decrements
 * Counts upward and drops emptied non-root ancestors; walks stop at kMaxDepth levels and raise
 * pdErrBadPageTree on malformed trees.
 */
#include "doclib/document/pages/page_tree.h"

#include <string.h>

#include "doclib/document/documents/pd_values.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/objects/obx_values.h"

namespace {

// Only a dictionary or stream carrying Kids is intermediate; anything else, null included, counts
// as one page.
bool HasKids(ObxObj node) {
  int32_t type = ObxObjGetType(node);
  return (type == ObxTypeDict || type == ObxTypeStream) && ObxDictKnown(node, kQKAtomKids);
}

// Each entry is visited twice: first to push its kids, then, with expanded set, to store its Count
// and add it to its parent's entry.
struct RecountEntry {
  ObxObj node;
  int32_t parent;  // index of the entry that pushed it, -1 for the root
  int32_t count;
  bool expanded;
};

// The indirect nodes already expanded, by object number.
struct NodeSet {
  // Bit number % 8 of byte number / 8 is set once that object number has been expanded.
  uint8_t* bits;
  uint32_t bytes;
};

// True when the node was in the set already.
bool TestAndAdd(NodeSet* set, ObxObj node) {
  if (!ObxObjIsIndirect(node)) return false;
  uint32_t number = ObxObjGetNumber(node);
  if (number / 8 >= set->bytes) {
    // Grows to twice the bytes needed and zeroes the new tail: object 100 needs byte 12, so the
    // set gets 26 bytes.
    uint32_t bytes = (number / 8 + 1) * 2;
    set->bits = static_cast<uint8_t*>(QKreallocOrRaise(set->bits, bytes));
    memset(set->bits + set->bytes, 0, bytes - set->bytes);
    set->bytes = bytes;
  }
  bool was = set->bits[number / 8] & (1 << (number % 8));
  set->bits[number / 8] |= static_cast<uint8_t>(1 << (number % 8));
  return was;
}

}  // namespace

// A missing Count gives 1, while a stored 0 is taken as stale and makes the whole subtree be
// recounted before it is read again.
int32_t PDPageTreeGetCount(ObxObj node) {
  if (!HasKids(node)) return 1;
  ObxObj count = ObxDictGet(node, kQKAtomCount);
  if (ObxObjGetType(count) == ObxTypeNull) return 1;
  int32_t n = ObxIntegerValue(count);
  if (n != 0) return n;
  PDPageTreeRecount(node);
  return ObxIntegerValue(ObxDictGet(node, kQKAtomCount));
}

void PDPageTreeRecount(ObxObj root) {
  RecountEntry* volatile stack = nullptr;
  volatile int32_t capacity = 0;
  int32_t depth = 0;
  NodeSet seen{nullptr, 0};
  NodeSet* volatile seenPtr = &seen;
  QK_TRY
    ObxDoc* doc = ObxObjGetDoc(root);
    capacity = 64;
    stack = static_cast<RecountEntry*>(QKmallocOrRaise(capacity * sizeof(RecountEntry)));
    stack[depth++] = {root, -1, 0, false};
    while (depth > 0) {
      RecountEntry* top = &stack[depth - 1];
      ObxObj node = top->node;
      bool kids = HasKids(node);
      if (!ObxDictKnown(node, kQKAtomType))
        ObxDictPut(node, kQKAtomType, ObxNewName(doc, 0, kids ? kQKAtomPages : kQKAtomPage));
      if (!kids || top->expanded) {
        int32_t count = kids ? top->count : 1;
        if (kids) ObxDictPut(node, kQKAtomCount, ObxNewInteger(doc, 0, count));
        if (top->parent >= 0) stack[top->parent].count += count;
        depth--;
        continue;
      }
      top->expanded = true;
      // An indirect node expanded a second time means a cycle or a shared subtree, which would
      // otherwise be counted twice.
      if (TestAndAdd(seenPtr, node)) QKRaise(pdErrBadPageTree);
      ObxObj list = ObxDictGet(node, kQKAtomKids);
      if (ObxObjGetType(list) != ObxTypeArray) QKRaise(pdErrBadPageTree);
      // Kept as an index because the realloc below may move the stack and leave top pointing at
      // freed memory.
      int32_t self = depth - 1;
      int32_t n = ObxArrayLength(list);
      for (int32_t i = 0; i < n; i++) {
        ObxObj kid = ObxArrayGet(list, i);
        int32_t type = ObxObjGetType(kid);
        if (type != ObxTypeDict) {
          // A null or damaged kid still stands for one page.
          stack[self].count++;
          continue;
        }
        ObxDictPut(kid, kQKAtomParent, node);
        if (depth == capacity) {
          capacity = capacity * 2;
          stack = static_cast<RecountEntry*>(QKreallocOrRaise(stack, capacity * sizeof(RecountEntry)));
        }
        stack[depth++] = {kid, self, 0, false};
      }
    }
    QKfree(stack);
    QKfreeIfSet(seen.bits);
  QK_CATCH
    QKfreeIfSet(stack);
    QKfreeIfSet(seenPtr->bits);
    QK_RERAISE();
  QK_END_TRY
}

namespace {

// The count a parent adds for one of its kids: Count, 1 when absent or for a null kid.
int32_t KidCount(ObxObj kid) {
  if (ObxObjGetType(kid) != ObxTypeDict || !ObxDictKnown(kid, kQKAtomKids)) return 1;
  ObxObj count = ObxDictGet(kid, kQKAtomCount);
  return ObxObjGetType(count) == ObxTypeNull ? 1 : ObxIntegerValue(count);
}

ObxObj KidsOf(ObxObj node) {
  ObxObj kids = ObxDictGet(node, kQKAtomKids);
  if (ObxObjGetType(kids) != ObxTypeArray) QKRaise(pdErrBadPageTree);
  return kids;
}

// Pages under a tree are at most this deep: a deeper walk goes round a cycle.
constexpr int32_t kMaxDepth = 64;

// At each level it skips the kids whose pages all lie before n: with n = 25 and kid counts 10, 10,
// 10, before reaches 20 and kid 2 is taken. The leaf may be a null kid; outParent and outIndex
// stay untouched when root is itself a leaf.
ObxObj FindLeaf(ObxObj root, int32_t n, ObxObj* outParent, int32_t* outIndex) {
  ObxObj node = root;
  int32_t before = 0;
  for (int32_t depth = 0; HasKids(node); depth++) {
    if (depth == kMaxDepth) QKRaise(pdErrBadPageTree);
    ObxObj kids = KidsOf(node);
    int32_t length = ObxArrayLength(kids);
    int32_t i = 0;
    for (; i < length; i++) {
      ObxObj kid = ObxArrayGet(kids, i);
      int32_t count = KidCount(kid);
      if (before + count > n) break;
      before += count;
    }
    if (i == length) QKRaise(pdErrBadPageTree);
    *outParent = node;
    *outIndex = i;
    node = ObxArrayGet(kids, i);
  }
  return node;
}

void SetCount(ObxDoc* doc, ObxObj node, int32_t count) { ObxDictPut(node, kQKAtomCount, ObxNewInteger(doc, 0, count)); }

// A new node carrying the node's entries but Kids, with kids [from, to) of it under it; nothing
// in the tree changes, and a failure destroys what was made.
ObxObj NewSibling(ObxDoc* doc, ObxObj node, int32_t from, int32_t to) {
  ObxObj made = ObxNewNull();
  ObxObj* volatile sibling = &made;
  QK_TRY
    *sibling = ObxNewDict(doc, 1, 4);
    PDCopyDictEntries(node, *sibling, kQKAtomKids);
    ObxObj kids = ObxNewArray(doc, 0, 10);
    ObxDictPut(*sibling, kQKAtomKids, kids);
    ObxObj source = KidsOf(node);
    int32_t count = 0;
    for (int32_t i = from; i < to; i++) {
      ObxObj kid = ObxArrayGet(source, i);
      ObxArrayPut(kids, i - from, kid);
      count += KidCount(kid);
    }
    SetCount(doc, *sibling, count);
  QK_CATCH
    if (ObxObjGetType(*sibling) != ObxTypeNull) ObxObjDestroy(*sibling);
    QK_RERAISE();
  QK_END_TRY
  return made;
}

// The moved kids point to their new node; they had a Parent already, so nothing grows.
void Reparent(ObxObj node) {
  ObxObj kids = KidsOf(node);
  for (int32_t i = 0; i < ObxArrayLength(kids); i++) {
    ObxObj kid = ObxArrayGet(kids, i);
    if (ObxObjGetType(kid) == ObxTypeDict) ObxDictPut(kid, kQKAtomParent, node);
  }
}

// Every kid of the node gets a Parent and an intermediate node a Count, so that later steps
// only replace values. Neither changes what the tree holds.
void PrepareNode(ObxDoc* doc, ObxObj node) {
  if (!ObxDictKnown(node, kQKAtomCount)) SetCount(doc, node, PDPageTreeGetCount(node));
  ObxObj kids = KidsOf(node);
  for (int32_t i = 0; i < ObxArrayLength(kids); i++) {
    ObxObj kid = ObxArrayGet(kids, i);
    if (ObxObjGetType(kid) == ObxTypeDict && !ObxDictKnown(kid, kQKAtomParent)) ObxDictPut(kid, kQKAtomParent, node);
  }
}

// Splits a node of 10 or more kids; answers the node the walk goes on with.
ObxObj Split(ObxDoc* doc, ObxObj root, ObxObj node, int32_t f, int32_t* e) {
  // Outside the root, kids [5, length) move to a new sibling placed right after the node, so the
  // parent's total is unchanged. The root instead gets two new kids holding [0, 5) and [5,
  // length), keeping a single root. f is the insertion position and *e the end of this node's page
  // range.
  PrepareNode(doc, node);
  ObxObj kids = KidsOf(node);
  int32_t length = ObxArrayLength(kids);
  ObxObj parent = ObxDictGet(node, kQKAtomParent);
  bool isRoot = ObxObjEqual(node, root) || ObxObjGetType(parent) != ObxTypeDict;
  if (!isRoot) {
    PrepareNode(doc, parent);
    ObxObj sibling = NewSibling(doc, node, 5, length);
    ObxObj parentKids = KidsOf(parent);
    int32_t found = 0;
    while (found < ObxArrayLength(parentKids) && !ObxObjEqual(ObxArrayGet(parentKids, found), node)) found++;
    const volatile int32_t at = found;
    // Until the sibling is in the parent's Kids the tree is untouched, so a failure here only has
    // to destroy the sibling.
    QK_TRY
      ObxDictPut(sibling, kQKAtomParent, parent);
      ObxArrayInsert(parentKids, at + 1, sibling);
    QK_CATCH
      ObxObjDestroy(sibling);
      QK_RERAISE();
    QK_END_TRY
    // From here on values are only replaced or cut: nothing can fail half-way.
    Reparent(sibling);
    int32_t moved = ObxIntegerValue(ObxDictGet(sibling, kQKAtomCount));
    ObxArraySetLength(kids, 5);
    SetCount(doc, node, ObxIntegerValue(ObxDictGet(node, kQKAtomCount)) - moved);
    // The node now ends moved pages earlier. With *e = 40 and seven moved pages, f = 35 continues
    // in the sibling, whose range still ends at 40, and f = 30 stays in the node with *e = 33.
    if (f < *e - moved) {
      *e -= moved;
      return node;
    }
    return sibling;
  }
  ObxObj halves[2] = {NewSibling(doc, node, 0, 5), ObxNewNull()};
  ObxObj* volatile made = halves;
  QK_TRY
    made[1] = NewSibling(doc, node, 5, length);
    ObxDictPut(made[0], kQKAtomParent, node);
    ObxDictPut(made[1], kQKAtomParent, node);
  QK_CATCH
    ObxObjDestroy(made[0]);
    if (ObxObjGetType(made[1]) != ObxTypeNull) ObxObjDestroy(made[1]);
    QK_RERAISE();
  QK_END_TRY
  ObxObj first = halves[0];
  ObxObj second = halves[1];
  Reparent(first);
  Reparent(second);
  // Kids holds 10 or more slots: two fit without growing.
  ObxArraySetLength(kids, 0);
  ObxArrayPut(kids, 0, first);
  ObxArrayPut(kids, 1, second);
  return node;
}

}  // namespace

ObxObj PDPageTreeFindPage(ObxObj root, int32_t n) {
  if (n < 0 || n >= PDPageTreeGetCount(root)) QKRaise(genErrBadParm);
  ObxObj result = ObxNewNull();
  ObxObj* volatile found = &result;
  QK_TRY
    ObxObj parent = ObxNewNull();
    int32_t index = 0;
    ObxObj leaf = FindLeaf(root, n, &parent, &index);
    // The leaf is accepted only when climbing its Parent links gives n back, so a stale Parent, a
    // null kid or an error raised during the descent all yield null.
    if (ObxObjGetType(leaf) == ObxTypeDict && PDPageTreePageNum(leaf) == n) *found = leaf;
  QK_CATCH
  QK_END_TRY
  return result;
}

// Adds, at each level up, the counts of the kids listed before the node. A page third under a node
// that is the root's second kid, after a ten-page kid, gets 2 + 10 = 12. A page without a
// dictionary Parent gets -1.
int32_t PDPageTreePageNum(ObxObj page) {
  if (ObxObjGetType(page) != ObxTypeDict) return -1;
  ObxObj node = page;
  ObxObj parent = ObxDictGet(node, kQKAtomParent);
  if (ObxObjGetType(parent) != ObxTypeDict) return -1;
  int32_t number = 0;
  for (int32_t depth = 0; ObxObjGetType(parent) == ObxTypeDict; depth++) {
    if (depth == kMaxDepth) QKRaise(pdErrBadPageTree);
    ObxObj kids = KidsOf(parent);
    int32_t length = ObxArrayLength(kids);
    int32_t i = 0;
    for (; i < length; i++) {
      ObxObj kid = ObxArrayGet(kids, i);
      if (ObxObjEqual(kid, node)) break;
      number += KidCount(kid);
    }
    if (i == length) QKRaise(pdErrBadPageTree);
    node = parent;
    parent = ObxDictGet(node, kQKAtomParent);
  }
  return number;
}

namespace {

void InsertInto(ObxDoc* doc, ObxObj root, ObxObj page, int32_t after) {
  int32_t total = PDPageTreeGetCount(root);
  // f is the position the new page will take: after < 0 puts it first, and an after past the end
  // is clamped, so after = 40 in a 30-page tree gives f = 30, an append. e tracks the end of the
  // current node's page range.
  int32_t f = after < 0 ? 0 : (after + 1 <= total ? after + 1 : total);
  int32_t e = total;
  ObxObj node = root;
  for (int32_t depth = 0;; depth++) {
    if (depth == kMaxDepth || !HasKids(node)) QKRaise(pdErrBadPageTree);
    ObxObj kids = KidsOf(node);
    if (ObxArrayLength(kids) >= 10) {
      node = Split(doc, root, node, f, &e);
      kids = KidsOf(node);
    }
    PrepareNode(doc, node);
    int32_t length = ObxArrayLength(kids);
    if (length == 0) {
      ObxArrayInsert(kids, 0, page);
      break;
    }
    int32_t i = length - 1;
    ObxObj kid;
    // Walks back from the last kid, moving e to each kid's first page, until f falls at or after
    // it.
    for (;; i--) {
      kid = ObxArrayGet(kids, i);
      e -= KidCount(kid);
      if (f >= e || i == 0) break;
    }
    if (HasKids(kid)) {
      e += KidCount(kid);
      node = kid;
      continue;
    }
    // A leaf starting below f gets the page after it, otherwise before it. With leaves at 0, 1, 2
    // and f = 1, the scan stops at kid 1 with e = 1 and inserts at index 1.
    ObxArrayInsert(kids, e < f ? i + 1 : i, page);
    break;
  }
  ObxDictPut(page, kQKAtomParent, node);
  for (ObxObj up = node; ObxObjGetType(up) == ObxTypeDict; up = ObxDictGet(up, kQKAtomParent)) {
    SetCount(doc, up, ObxIntegerValue(ObxDictGet(up, kQKAtomCount)) + 1);
    if (ObxObjEqual(up, root)) break;
  }
}

}  // namespace

void PDPageTreeInsert(ObxDoc* doc, ObxObj root, ObxObj page, int32_t after) {
  if (HasKids(page)) QKRaise(genErrBadParm);
  bool hadParent = ObxDictKnown(page, kQKAtomParent);
  // The page's Parent slot is made before the tree changes, so the last steps only replace.
  ObxDictPut(page, kQKAtomParent, root);
  QK_TRY
    InsertInto(doc, root, page, after);
  QK_CATCH
    if (!hadParent) ObxDictRemove(page, kQKAtomParent);
    QK_RERAISE();
  QK_END_TRY
}

void PDPageTreeRemove(ObxObj page, QKBool destroy) {
  if (HasKids(page)) QKRaise(genErrBadParm);
  ObxDoc* doc = ObxObjGetDoc(page);
  // Check the way up first: every ancestor holds its kid and has a Count.
  ObxObj node = page;
  for (int32_t depth = 0;; depth++) {
    ObxObj parent = ObxDictGet(node, kQKAtomParent);
    if (ObxObjGetType(parent) != ObxTypeDict) break;
    if (depth == kMaxDepth || ObxArrayFind(KidsOf(parent), node) < 0) QKRaise(pdErrBadPageTree);
    if (!ObxDictKnown(parent, kQKAtomCount)) SetCount(doc, parent, PDPageTreeGetCount(parent));
    // Called for its recount, so that a Count of 0 is replaced by the real total before the
    // decrements below.
    PDPageTreeGetCount(parent);
    node = parent;
  }
  if (destroy && ObxDictKnown(page, kQKAtomContents)) {
    ObxObj contents = ObxDictGet(page, kQKAtomContents);
    ObxDictDetach(page, kQKAtomContents);
    ObxObjDestroyDeep(contents);
  }
  ObxObj parent = ObxDictGet(page, kQKAtomParent);
  ObxDictRemove(page, kQKAtomParent);
  ObxObj drop = page;
  bool dropping = true;
  // Decrements each ancestor's Count. An ancestor that falls to 0 and has a dictionary Parent is
  // removed from that parent on the next round, and destroyed when destroy is set. A page that was
  // the only kid of a node under the root therefore takes that node out of the root's Kids too.
  while (ObxObjGetType(parent) == ObxTypeDict) {
    if (dropping) {
      ObxArrayRemove(KidsOf(parent), drop);
      if (destroy && !ObxObjEqual(drop, page)) ObxObjDestroy(drop);
    }
    int32_t count = ObxIntegerValue(ObxDictGet(parent, kQKAtomCount));
    SetCount(doc, parent, count - 1);
    ObxObj up = ObxDictGet(parent, kQKAtomParent);
    dropping = count == 1 && ObxObjGetType(up) == ObxTypeDict;
    drop = parent;
    parent = up;
  }
  if (destroy) ObxObjDestroy(page);
}

// Builds ten kids a node, where span is the largest power of ten below n. So n = 1000 gives span
// 100, ten kids of a hundred pages each, and n = 25 gives kids holding 10, 10 and 5. Leaves are
// empty dictionaries, or nulls when makePages is 0. The recount then writes Type and Parent on the
// dictionaries and every Count.
void PDPageTreeBuild(ObxDoc* doc, ObxObj root, int32_t n, QKBool makePages) {
  struct Filler {
    static void Fill(ObxDoc* doc, ObxObj node, int32_t pages, int32_t span, bool makePages) {
      ObxDictPut(node, kQKAtomType, ObxNewName(doc, 0, kQKAtomPages));
      int32_t kidCount = (pages + span - 1) / span;
      ObxObj kids = ObxNewArray(doc, 0, kidCount);
      ObxDictPut(node, kQKAtomKids, kids);
      for (int32_t k = 0; k < kidCount; k++) {
        int32_t held = k == kidCount - 1 ? pages - span * k : span;
        if (span == 1) {
          ObxArrayPut(kids, k, makePages ? ObxNewDict(doc, 1, 8) : ObxNewNull());
          continue;
        }
        ObxObj kid = ObxNewDict(doc, 1, 4);
        ObxArrayPut(kids, k, kid);
        Fill(doc, kid, held, span / 10, makePages);
      }
    }
  };
  int32_t span = 1;
  for (int32_t m = n; m > 10; m /= 10) span *= 10;
  Filler::Fill(doc, root, n, span, makePages != 0);
  if (ObxDictKnown(root, kQKAtomKids)) SetCount(doc, root, 0);
  PDPageTreeRecount(root);
}

void PDPageTreeReplace(ObxObj root, int32_t n, ObxObj page) {
  ObxObj parent = ObxNewNull();
  int32_t index = 0;
  ObxObj old = FindLeaf(root, n, &parent, &index);
  ObxArrayPut(KidsOf(parent), index, page);
  ObxDictPut(page, kQKAtomParent, parent);
  if (ObxObjGetType(old) != ObxTypeNull) ObxObjDestroy(old);
}

ObxObj PDDictGetInheritedAttr(ObxObj node, QKAtom key) {
  // Gives up after kMaxDepth + 1 nodes, so a Parent cycle ends with a null answer instead of
  // looping.
  for (int32_t depth = 0; ObxObjGetType(node) == ObxTypeDict && depth <= kMaxDepth; depth++) {
    if (ObxDictKnown(node, key)) return ObxDictGet(node, key);
    node = ObxDictGet(node, kQKAtomParent);
  }
  return ObxNewNull();
}

QKBool PDDictHasInheritedAttr(ObxObj node, QKAtom key) {
  for (int32_t depth = 0; ObxObjGetType(node) == ObxTypeDict && depth <= kMaxDepth; depth++) {
    if (ObxDictKnown(node, key)) return 1;
    node = ObxDictGet(node, kQKAtomParent);
  }
  return 0;
}

void PDDictGetInheritedRect(ObxObj node, QKAtom key, FixedRect* outRect) {
  for (int32_t depth = 0; depth <= kMaxDepth; depth++) {
    // Raises pdErrBadPageTree when none of the first kMaxDepth + 1 nodes up the Parent chain
    // yields a rectangle.
    if (PDGetRectFromDict(node, key, outRect)) return;
    node = ObxDictGet(node, kQKAtomParent);
  }
  QKRaise(pdErrBadPageTree);
}
