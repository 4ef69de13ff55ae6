#pragma once
/* The library's basic types. Counts and lengths are 32-bit signed; booleans are 16-bit. */

#include <stddef.h>
#include <stdint.h>

#include "dorrick_api.h"

typedef int16_t QKBool;
typedef int32_t QKErrorCode;
/* An atom number; 0xFFFF means none. */
typedef uint16_t QKAtom;

#define QKAtomNone ((QKAtom)0xFFFF)
