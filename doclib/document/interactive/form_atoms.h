#pragma once
// The atoms of interactive forms, registered at start-up and kept for the life of the library.

#include "doclib/include/qk_types.h"

enum PDFormAtomIndex {
#define PD_FORM_ATOM(name, text) kPDFormAtom##name,
#include "doclib/document/interactive/form_atom_list.h"
#undef PD_FORM_ATOM
  kPDFormAtomCount
};

// Registers the form atoms (adding those new to the atom table); raises only when out of memory.
void PDFormAtomsInit();
// The atom registered for the index; QKAtomNone before start-up.
QKAtom PDFormAtom(PDFormAtomIndex index);
