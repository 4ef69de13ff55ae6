#pragma once
// The built-in atoms: a named constant per atom (kQKAtomLength is "Length") and the names in
// their fixed order, both expanded from atom_list.h.

#include <cstdint>

#include "doclib/include/qk_types.h"

enum QKBuiltInAtom : QKAtom {
#define QK_ATOM(name, text) kQKAtom##name,
#include "doclib/support/core/atom_list.h"
#undef QK_ATOM
  kQKBuiltInAtomEnd
};

constexpr int32_t kBuiltInAtomCount = kQKBuiltInAtomEnd;
extern const char* const kBuiltInAtomNames[kBuiltInAtomCount];
