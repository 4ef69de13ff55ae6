#include "doclib/support/core/atom_names.h"

const char* const kBuiltInAtomNames[kBuiltInAtomCount] = {
#define QK_ATOM(name, text) text,
#include "doclib/support/core/atom_list.h"
#undef QK_ATOM
};

static_assert(kBuiltInAtomCount == 696, "the built-in atoms are a fixed set");
static_assert(kQKAtomRect == 79 && kQKAtomA == 305 && kQKAtomCanEdit == 358 &&
                  kQKAtomNonFullScreenPageMode == 695,
              "built-in atoms keep their numbers");
