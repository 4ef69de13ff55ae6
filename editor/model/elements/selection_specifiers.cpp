/*
 * Defines the selection managers draw when nothing is selected.
 */
#include "editor/model/elements/selection_specifiers.h"

const TSelectionSpecifier TSelectionSpecifier::kNoSelection(0, 0, kSelectionHidden);
