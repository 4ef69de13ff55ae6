/*
 * A root manager whose managed element is a text. After a reformat that hides invisible elements,
 * a selection is shrunk to a caret at its start if any of its offsets holds an embedded element
 * that no longer shows in the page. The cursor shape depends on edit mode.
 */
#include "editor/model/managers/text_manager.h"

#include "editor/foundation/drawing/cursor_shapes.h"
#include "editor/model/elements/text_element.h"

void TTextManager::Reformat(int showInvisible) {
    const int wasShowing = fShowInvisible;
    TRootManager::Reformat(showInvisible);
    // Only the switch from showing to hiding, on the current manager with a tree, needs the check.
    if (showInvisible || !wasShowing || !IsCurrentManager() || !GetSubTree())
        return;
    // An element that no longer shows cannot stay selected.
    TRangeSpecifier selection = GetSelectionSpecifier();
    TTextElement* text = GetTextElement(TInsertionSpecifier(selection.start, selection.lean));
    for (int32_t offset = selection.start; text && offset < selection.end; ++offset) {
        THTMLElement* element = text->GetElementAt(offset);
        if (element && !element->IsVisibleInPage()) {
            SetSelection(TRangeSpecifier(selection.start, selection.start, selection.lean));
            return;
        }
    }
}

void TTextManager::SetDefaultCursor() { SetCursorShape(IsEditMode() ? 1 : 0); }
