/*
 * Expands atom_list.h into the name table in the same order as the enum, so each built-in atom's
 * number indexes its name; the static checks pin the count, sample numbers and configuration keys.
 */
#include "doclib/support/core/atom_names.h"

#include "doclib/include/qk_configuration.h"

const char* const kBuiltInAtomNames[kBuiltInAtomCount] = {
#define QK_ATOM(name, text) text,
#include "doclib/support/core/atom_list.h"
#undef QK_ATOM
};

static_assert(kBuiltInAtomCount == 696, "the built-in atoms are a fixed set");
static_assert(kQKAtomRect == 79 && kQKAtomA == 305 && kQKAtomNonFullScreenPageMode == 695,
              "built-in atoms keep their numbers");
static_assert(kQKAtomCanEdit == QKConfigCanEdit && kQKAtomProduct == QKConfigProduct,
              "the published configuration keys are built-in atoms");
