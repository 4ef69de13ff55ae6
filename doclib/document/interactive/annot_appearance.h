#pragma once
// What printing and the resource walks ask of annotations: the normal appearance and where it
// sits on the page; and the colour comparison of the annotation setters.

#include "doclib/include/pd_annot.h"

// The stream of AP's N: N itself, or N's entry for AS. False when there is none; never raises.
QKBool PDAnnotGetAppearance(PDAnnot annot, ObxObj* outStream);
// The matrix becomes the placement of the appearance followed by the matrix. Raises
// genErrBadParm when the annotation has no appearance.
void PDAnnotGetAppearanceMatrix(PDAnnot annot, FixedMatrix* matrix);
// True when each component of b lies within the tolerance of a's; raises genErrBadParm when
// the spaces differ.
QKBool PDColorValuesNear(const PDColorValue* a, const PDColorValue* b, Fixed tolerance);
