#pragma once
/* Resources of a module. A module whose resources the library reads (the library itself, the
   module named in the start-up record, the separate resource library) exports this lookup. */

#include "qk_types.h"

/* The bytes of the resource of that kind and name (names match without regard to case), or
   null when the module has none; the bytes belong to the module. */
DORRICK_API const void* QKModuleFindResource(const char* kind, const char* name, int32_t* length);
