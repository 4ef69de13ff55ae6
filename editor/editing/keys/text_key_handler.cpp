/*
 * Arrow, Home/End and page keys move the selection through the edit text element found at the
 * selection's start, and the manager takes the moved range. When there is no such element, or the
 * key is not one of these, only Home and End act, by scrolling the manager. InstallTextKeyHandlers
 * hands TKeyHandler a maker that builds a TRootTextKeyHandler for a manager.
 */
#include "editor/editing/keys/text_key_handler.h"

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/managers/manager_element.h"

namespace {

TKeyHandler* MakeRootTextKeyHandler(TManagerElement* manager) { return new TRootTextKeyHandler(manager); }

}  // namespace

void InstallTextKeyHandlers() { TKeyHandler::InstallMaker(MakeRootTextKeyHandler); }

int TTextKeyHandler::ScrollForKey(int32_t key) {
    TManagerElement* manager = GetManager();
    if (!manager || (key != kHomeKey && key != kEndKey))
        return 0;
    TRect bounds;
    manager->GetBounds(bounds);
    // With bounds left 10, top 0 and bottom 400, Home scrolls to (10, 0, 15, 5) and End to (10,
    // 395, 15, 400).
    const int32_t top = key == kHomeKey ? bounds.top : bounds.bottom - 5;
    manager->ScrollRectIntoView(TRect(bounds.left, top, bounds.left + 5, top + 5), 0);
    return 1;
}

int TTextKeyHandler::HandleKey(int32_t key, int32_t modifiers) {
    TManagerElement* manager = GetManager();
    if (!manager)
        return 0;
    TRangeSpecifier range;
    manager->GetSelection(range);
    // The element is looked up at the selection's start with its lean; anything that is not a
    // TEditTextElement makes the cast yield null.
    auto* text = dynamic_cast<TEditTextElement*>(manager->GetTextElement(TInsertionSpecifier(range.start, range.lean)));
    if (!text)
        return ScrollForKey(key);
    int moved = 0;
    switch (key) {
    case kHomeKey:
    case kEndKey: moved = text->MoveToLineEnd(range, key == kHomeKey, modifiers); break;
    case kLeftKey:
    case kRightKey: moved = text->MoveHorizontally(range, key == kLeftKey, modifiers); break;
    case kUpKey:
    case kDownKey: moved = text->MoveVertically(range, key == kUpKey, modifiers); break;
    case kPageUpKey:
    case kPageDownKey: {
        TRect visible;
        try {
            manager->GetVisibleArea(visible);
        } catch (long) {
            manager->GetBounds(visible);
        }
        TPoint scrolled;
        if (!text->MovePage(range, key == kPageUpKey, modifiers, visible, scrolled))
            return 0;
        // A page move scrolls by the amount MovePage reports and then sets the selection with
        // SetSelection, unlike the other moves, which go through ChangeSelection.
        manager->ScrollBy(scrolled);
        manager->SetSelection(range);
        return 1;
    }
    default: return ScrollForKey(key);
    }
    // A zero from the element means the range did not move: the handler answers 0 and leaves the
    // selection as it was.
    if (!moved)
        return 0;
    manager->ChangeSelection(range);
    return 1;
}
