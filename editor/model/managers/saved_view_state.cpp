/*
 * Holds one manager's view state for as long as it lives: it is taken through GetViewState on
 * construction, reapplied by Restore any number of times, and freed through FreeViewState on
 * destruction.
 */
#include "editor/model/managers/saved_view_state.h"

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/managers/manager_element.h"

namespace {

TManagerElement* Required(TManagerElement* manager) {
    if (!manager)
        throw kThrownMissingOrBadState;
    return manager;
}

}  // namespace

TSavedViewState::TSavedViewState(TManagerElement* inManager)
    : manager(Required(inManager)), state(manager->GetViewState()) {}

TSavedViewState::~TSavedViewState() { manager->FreeViewState(state); }

void TSavedViewState::Restore() { manager->SetViewState(state); }
