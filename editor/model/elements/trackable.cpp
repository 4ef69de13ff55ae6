/*
 * Constructors for the trackables: each is bound to a non-null element, and the selectable and
 * draggable use their manager as that element.
 */
#include "editor/model/elements/trackable.h"

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/managers/manager_element.h"

// Rejects null, so a selectable or draggable made without a manager throws here through the base.
THTMLTrackable::THTMLTrackable(THTMLElement* element) : fElement(element) {
    if (!element)
        throw kThrownMissingOrBadState;
}

THTMLSelectable::THTMLSelectable(TManagerElement* manager, int32_t mode, int32_t clickCount)
    : THTMLTrackable(manager), fManager(manager), fMode(mode), fClickCount(clickCount) {}

THTMLDraggable::THTMLDraggable(TManagerElement* manager) : THTMLTrackable(manager), fManager(manager) {}
