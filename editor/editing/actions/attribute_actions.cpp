/*
 * Implements the attribute-swap actions and the character-set move. A TChangeAttributeAction owns
 * one bundle, the one not in use. Each Swap detaches the place's current bundle, installs the held
 * one and keeps the detached one, so one call serves Do, Undo and Redo. The colour subclass
 * changes only where the swap happens. The charset action rescripts the text, remaps its fonts and
 * then stamps the current charset on the element.
 */
#include "editor/editing/actions/attribute_actions.h"

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/fonts/rescript.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/managers/manager_element.h"

TChangeAttributeAction::TChangeAttributeAction(THTMLElement* target, TAttributeBundle* bundle, long command)
    : TCommandAction(target, command), fHeld(bundle) {
    if (!bundle)
        throw kThrownMissingOrBadState;
}

TChangeAttributeAction::~TChangeAttributeAction() { delete fHeld; }

void TChangeAttributeAction::Swap() {
    THTMLElement* place = Place();
    if (!place)
        return;
    // The old bundle is detached before the held one goes in, so the action can keep it for the
    // next swap.
    TAttributeBundle* current = place->DetachAttributes();
    place->SetAttributes(fHeld);
    fHeld = current;
    place->Invalidate();
}

void TChangeAttributeAction::Commit(int) {
    delete fHeld;
    fHeld = nullptr;
}

TChangeColorAttributeAction::TChangeColorAttributeAction(THTMLElement* target, TAttributeBundle* bundle,
                                                         long command)
    : TChangeAttributeAction(target, bundle, command) {}

THTMLElement* TChangeColorAttributeAction::Place() const {
    // The page's top element is the first element of the root manager.
    THTMLElement* element = fTarget;
    // Climbs containers and stops at the element whose container is a TManagerElement, or at the
    // topmost element when no container is one.
    while (element && element->GetContainer() && !dynamic_cast<TManagerElement*>(element->GetContainer()))
        element = element->GetContainer();
    return element;
}

TChangeCharsetAction::TChangeCharsetAction(TEditTextElement* element, int32_t charset)
    : TCommandAction(element, kChangeCharsetCommand), fCharset(charset) {
    fChangesDocument = 1;
}

void TChangeCharsetAction::Do(TRangeSpecifier& range) {
    auto* element = static_cast<TEditTextElement*>(fTarget);
    if (!element)
        return;
    const TRangeSpecifier kept = range;
    // same is 1 only when the element's charset already maps to the current script.
    const int same = CharsetToScript(element->GetCharset()) == GetCurrentScript();
    RescriptText(element->GetText(), same);
    RemapFonts(element->GetText());
    element->SetCharset(GetCurrentCharset());
    // The caret goes to 0 before styles are redone; the old range comes back only when the script
    // was already current.
    range = TRangeSpecifier(0, 0);
    element->StylesChanged();
    if (same)
        range = kept;
}
