// The outside resource library ZYRORES: CMap programs and the character-type and code-range
// tables of the CJK character collections, found by kind and name.

#include <stdint.h>
#include <strings.h>

#include "doclib/include/qk_resources.h"

namespace {

struct Entry {
  const char* kind;
  const char* name;
  int32_t offset;
  int32_t length;
};

// Sorted by kind, then name, without regard to case.
const Entry kEntries[] = {
#include "zyrores_table.inc"
};

int Compare(const Entry& e, const char* kind, const char* name) {
  int order = strcasecmp(e.kind, kind);
  return order != 0 ? order : strcasecmp(e.name, name);
}

}  // namespace

extern "C" const uint8_t zyrores_data[];
asm(".section .rodata\n"
    ".balign 16\n"
    ".hidden zyrores_data\n"
    "zyrores_data:\n"
    ".incbin \"" ZYRORES_DATA "\"\n"
    ".previous\n");

const void* QKModuleFindResource(const char* kind, const char* name, int32_t* length) {
  if (kind == nullptr || name == nullptr) return nullptr;
  size_t low = 0, high = sizeof kEntries / sizeof kEntries[0];
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    int order = Compare(kEntries[mid], kind, name);
    if (order == 0) {
      if (length != nullptr) *length = kEntries[mid].length;
      return zyrores_data + kEntries[mid].offset;
    }
    if (order < 0) low = mid + 1;
    else high = mid;
  }
  return nullptr;
}
