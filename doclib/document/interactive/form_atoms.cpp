/*
 * Turns each name of the shared atom list into an atom, in a table indexed by the enum built from
 * that same list. Lookups answer QKAtomNone until PDFormAtomsInit has run.
 */
#include "doclib/document/interactive/form_atoms.h"

#include "doclib/include/qk_atoms.h"

namespace {

const char* const kFormAtomNames[kPDFormAtomCount] = {
#define PD_FORM_ATOM(name, text) text,
#include "doclib/document/interactive/form_atom_list.h"
#undef PD_FORM_ATOM
};

QKAtom gFormAtoms[kPDFormAtomCount];
bool gRegistered;

}  // namespace

void PDFormAtomsInit() {
  for (int i = 0; i < kPDFormAtomCount; ++i) gFormAtoms[i] = QKAtomFromString(kFormAtomNames[i]);
  gRegistered = true;
}

QKAtom PDFormAtom(PDFormAtomIndex index) { return gRegistered ? gFormAtoms[index] : QKAtomNone; }
