/*
 * Paste actions that own a clone of the clipboard's local HTML element, taken when the action is
 * made. Do replaces the manager's selection with a further clone, keeping a copy of what the
 * selection held and the range the paste took. Undo puts a clone of that copy back over that range
 * and reselects it, and Redo repeats Do. The page variant converts page source once at
 * construction, so each Do pastes the converted element.
 */
#include "editor/model/managers/paste_command_action.h"

#include <memory>

#include "editor/model/elements/html_element.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/page_manager.h"

namespace {

// The clipboard keeps its element, so that it can be pasted again: the action pastes a copy.
THTMLElement* CopyOfClipboardElement() {
    // Without a scrap, or with no local HTML element on it, the action gets null, which Do and the
    // page constructor turn into kThrownMissingOrBadState.
    TScrap* scrap = TScrap::Get();
    THTMLElement* element = scrap ? scrap->PeekScrapElement(TDragFormat::kLocalHTML) : nullptr;
    return element ? element->Clone() : nullptr;
}

}  // namespace

TPasteCommandAction::TPasteCommandAction(TManagerElement* manager, long command)
    : TCommandAction(manager, command), fElement(CopyOfClipboardElement()) {}

TPasteCommandAction::~TPasteCommandAction() {
    delete fElement;
    delete fReplaced;
}

TManagerElement* TPasteCommandAction::GetManager() const { return static_cast<TManagerElement*>(fTarget); }

void TPasteCommandAction::Do() {
    if (!fElement)
        throw kThrownMissingOrBadState;
    TManagerElement* manager = GetManager();
    TRangeSpecifier range;
    manager->GetSelection(range);
    // A redo drops the copy kept by the previous Do; a caret selection replaced nothing, so the
    // copy stays null.
    delete fReplaced;
    fReplaced = range.IsCaret() ? nullptr : manager->CopyRange(range);
    // A copy that the manager refuses stays ours.
    std::unique_ptr<THTMLElement> copy(fElement->Clone());
    manager->ReplaceRange(copy.get(), range);
    copy.release();
    fPastedRange = range;
    // The caret goes to the end of the pasted range.
    manager->ChangeSelection(TRangeSpecifier(range.end, range.end));
}

void TPasteCommandAction::Undo() {
    TManagerElement* manager = GetManager();
    TRangeSpecifier range = fPastedRange;
    // Cloned again so the kept copy survives for a later redo and undo; null when the paste
    // replaced a caret.
    std::unique_ptr<THTMLElement> replaced(fReplaced ? fReplaced->Clone() : nullptr);
    manager->ReplaceRange(replaced.get(), range);
    replaced.release();
    manager->ChangeSelection(range);
}

TPasteWYSIWYGCommandAction::TPasteWYSIWYGCommandAction(TPageManager* manager)
    : TPasteCommandAction(manager, kPasteCommand) {
    if (!GetElement())
        throw kThrownMissingOrBadState;
    // ConvertPastedSource deletes the source when it converts it, so its answer replaces the
    // pointer without deleting the old one here.
    SetElement(manager->ConvertPastedSource(GetElement()));
}
