#pragma once
// The style and attribute codes a page body, cell or caption answers beyond the text element's:
// paragraph alignment 1003/1 to 1003/3 (a null action where the paragraphs have it already),
// inserting a given element (1004/7, 1014/2), an element's attributes (1005/5) and the page colours
// (1005/8 + 3n), make link (1005/2, the argument a TURLHandle*) and link target (1005/41, the
// argument the new TARGET text, null to remove it). The argument is the new bundle for the
// attribute codes (taken by the action).

#include <cstdint>

#include "editor/model/elements/selection_specifiers.h"

class TCommandAction;

// Insert the element given as the argument (taken by the action): as an object (an image gets
// BORDER 0) and as it stands; and the table command that is never available (a beep).
constexpr long kInsertObjectCommand = (1004L << 16) | 7;
constexpr long kInsertElementCommand = (1014L << 16) | 2;
constexpr long kUnavailableTableCommand = (1007L << 16) | 12;
class TEditTextElement;

// The new action (the caller's), or null for a code this table does not answer.
TCommandAction* DoFlowStyleCommand(TEditTextElement* element, long code, const TRangeSpecifier& range,
                                   intptr_t argument);
