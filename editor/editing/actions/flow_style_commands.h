#pragma once
// The style and attribute codes a page body, cell or caption answers beyond the text element's:
// paragraph alignment 1003/1 to 1003/3, picture alignment 1003/4 to 1003/8, an element's
// attributes (1005/5), the page colours (1005/8 + 3n), a break's CLEAR (1005/28, the argument
// the value) and the base font size (1005/32, the argument the size; page bodies only). The
// argument is the new bundle for the attribute codes (taken by the action).

#include <cstdint>

#include "editor/model/elements/selection_specifiers.h"

class TCommandAction;
class TEditTextElement;

// The new action (the caller's), or null for a code this table does not answer.
TCommandAction* DoFlowStyleCommand(TEditTextElement* element, long code, const TRangeSpecifier& range,
                                   intptr_t argument);
