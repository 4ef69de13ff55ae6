#include "doclib/document/pages/page_tree.h"

#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/objects/obx_values.h"

namespace {

bool HasKids(ObxObj node) {
  int32_t type = ObxObjGetType(node);
  return (type == ObxTypeDict || type == ObxTypeStream) && ObxDictKnown(node, kQKAtomKids);
}

struct RecountEntry {
  ObxObj node;
  int32_t parent;  // index of the entry that pushed it, -1 for the root
  int32_t count;
  bool expanded;
};

// The indirect nodes already expanded, by object number.
struct NodeSet {
  uint8_t* bits;
  uint32_t bytes;
};

// True when the node was in the set already.
bool TestAndAdd(NodeSet* set, ObxObj node) {
  if (!ObxObjIsIndirect(node)) return false;
  uint32_t number = ObxObjGetNumber(node);
  if (number / 8 >= set->bytes) {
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
      if (TestAndAdd(seenPtr, node)) QKRaise(pdErrBadPageTree);
      ObxObj list = ObxDictGet(node, kQKAtomKids);
      if (ObxObjGetType(list) != ObxTypeArray) QKRaise(pdErrBadPageTree);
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
