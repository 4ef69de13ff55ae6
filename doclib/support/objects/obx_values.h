#pragma once
// Object-value operations the library keeps to itself.

#include "doclib/support/objects/obx_storage.h"

uint32_t ObxObjGetNumber(ObxObj obj);
uint32_t ObxObjGetHashKey(ObxObj obj);
void ObxIntegerSetValue(ObxObj obj, int32_t value);
void ObxObjMarkChanged(ObxObj obj);
int32_t ObxArrayFind(ObxObj array, ObxObj value);
void ObxArraySetLength(ObxObj array, int32_t length);
void ObxArrayGetFixeds(ObxObj array, Fixed* outValues, int32_t n);
void ObxDictDetach(ObxObj dict, QKAtom key);
void ObxObjDestroyDeep(ObxObj obj);
void ObxObjDestroyTree(ObxObj obj, int32_t depth);

// The object a parse reads into: the composites dropped with it take their old slots again.
struct ObxParseRoot {
  bool indirect;
  uint32_t number;
};
// A direct composite made from contents already built by the parser, counted and loaded, with
// the given location; root is null when the text belongs to no entry.
ObxObj ObxNewDirectFromContents(ObxDoc* doc, const ObxParseRoot* root, uint32_t type, void* contents, int32_t location);
// Records the container of a direct composite value. Strict: the value may have no container yet.
void ObxLinkValue(ObxObj container, ObxObj value, bool strict);
void ObxUnlinkValue(ObxObj value);
