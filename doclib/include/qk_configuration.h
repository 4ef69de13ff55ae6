#pragma once
/* The library's configuration table: values kept under atom keys by the support layer. */

#include "qk_types.h"

/* Built-in atoms of the keys the support layer sets at start-up. */
#define QKConfigCanEdit ((QKAtom)358)  /* 1 */
#define QKConfigProduct ((QKAtom)359)  /* the product name text */

/* The value stored under the key, or -1 when the key is absent. */
DORRICK_API intptr_t QKGetConfiguration(QKAtom key);
