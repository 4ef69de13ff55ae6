#pragma once
// gNoSelection, the one selection that stands for nothing selected and nothing drawn: 0..0 in
// mode 2. Managers select it to clear a selection; elements reset what they drew to it.

#include "editor/model/elements/selection_specifiers.h"

inline const TSelectionSpecifier& gNoSelection = TSelectionSpecifier::kNoSelection;
