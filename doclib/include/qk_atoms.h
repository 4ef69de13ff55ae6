#pragma once
/* Atoms: small numbers that stand for one text each, so that comparing names is comparing
   numbers. Atoms 0 to 695 are built-in names in a fixed order; later ones are numbered in the
   order of first use, at most 16320 in all. Texts are compared bytewise, case-sensitively. */

#include "qk_types.h"

/* The text's atom, added when it has none (raising genErrNoMemory past the limit). */
DORRICK_API QKAtom QKAtomFromString(const char* text);
/* True when the text has an atom; stores the atom, or QKAtomNone, through atom when given. */
DORRICK_API QKBool QKAtomExistsForString(const char* text, QKAtom* atom);
/* The atom's text, owned by the library until shut-down; the empty text for QKAtomNone
   (and for a number that is no atom). */
DORRICK_API const char* QKAtomGetString(QKAtom atom);
