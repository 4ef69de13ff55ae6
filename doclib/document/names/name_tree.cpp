// Look-up in name trees: Kids searched by their Limits, leaves by their Names pairs.
#include "doclib/include/pd_dest.h"

#include <string.h>

#include "doclib/support/core/atom_names.h"

namespace {

// Deeper than any tree that a file can fill; a deeper walk is a loop through Kids.
constexpr int32_t kMaxDepth = 64;

// Orders the key against a limit as the tree's keys are sorted: bytes unsigned, and a key that
// is the start of a longer one before it. (Ordering by the common length alone would count
// "page.2" inside [(page.25) (page.3)] and send the search past the kid that holds it.)
int32_t CompareKey(const char* key, int32_t keyLength, ObxObj limit) {
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(limit, &length);
  int32_t n = keyLength < length ? keyLength : length;
  int32_t order = memcmp(key, bytes, static_cast<size_t>(n));
  if (order != 0) return order;
  return keyLength < length ? -1 : keyLength > length ? 1 : 0;
}

ObxObj FindKid(ObxObj kids, const char* key, int32_t keyLength) {
  int32_t low = 0, high = ObxArrayLength(kids) - 1;
  while (low <= high) {
    int32_t middle = (low + high) / 2;
    ObxObj kid = ObxArrayGet(kids, middle);
    ObxObj limits = ObxDictGet(kid, kQKAtomLimits);
    if (CompareKey(key, keyLength, ObxArrayGet(limits, 0)) < 0)
      high = middle - 1;
    else if (CompareKey(key, keyLength, ObxArrayGet(limits, 1)) > 0)
      low = middle + 1;
    else
      return kid;
  }
  return ObxNewNull();
}

ObxObj FindInLeaf(ObxObj names, const char* key, int32_t keyLength) {
  int32_t count = ObxArrayLength(names);
  for (int32_t i = 0; i + 1 < count; i += 2) {
    int32_t length = 0;
    const uint8_t* bytes = ObxStringValue(ObxArrayGet(names, i), &length);
    if (length == keyLength && memcmp(bytes, key, static_cast<size_t>(length)) == 0) return ObxArrayGet(names, i + 1);
  }
  return ObxNewNull();
}

}  // namespace

ObxObj PDNameTreeLookup(ObxObj nameTree, const char* key, int32_t keyLength) {
  ObxObj node = nameTree;
  for (int32_t depth = 0; ObxObjGetType(node) != ObxTypeNull && depth < kMaxDepth; depth++) {
    ObxObj kids = ObxDictGet(node, kQKAtomKids);
    if (ObxObjGetType(kids) == ObxTypeNull) {
      ObxObj names = ObxDictGet(node, kQKAtomNames);
      return ObxObjGetType(names) == ObxTypeNull ? ObxNewNull() : FindInLeaf(names, key, keyLength);
    }
    node = FindKid(kids, key, keyLength);
  }
  return ObxNewNull();
}
