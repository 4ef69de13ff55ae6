#pragma once
// The style and attribute codes a page body, cell or caption answers beyond the text element's:
// paragraph alignment 1003/1 to 1003/3, an element's attributes (1005/5) and the page colours
// (1005/8 + 3n), make link (1005/2, the argument a TURLHandle*) and link target (1005/41, the
// argument the new TARGET text, null to remove it). The argument is the new bundle for the
// attribute codes (taken by the action).

#include <cstdint>

#include "editor/model/elements/selection_specifiers.h"

class TCommandAction;
class TEditTextElement;

// The new action (the caller's), or null for a code this table does not answer.
TCommandAction* DoFlowStyleCommand(TEditTextElement* element, long code, const TRangeSpecifier& range,
                                   intptr_t argument);
