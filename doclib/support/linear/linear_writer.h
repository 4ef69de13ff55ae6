#pragma once
// The linearized save: the first-page section with its hint stream before the rest, every object
// written twice, once to measure it and once into the file.

#include "doclib/support/linear/linear_plan.h"
#include "doclib/support/xref/document_save.h"

// Writes the whole file, both cross-reference sections included, in the plan's order. The hint
// stream and its Length object stay in the document until the plan is freed.
void ObxDocSaveLinearized(ObxDoc* doc, QKStm* out, const char* header, ObxLinearPlan* plan, ObxSaveProgress& progress);
