/*
 * Gives the flow typed access to its structure text and decides whether a press starts an anchor
 * drag; the drag itself runs through the installed runner, so with none installed every press
 * answers false.
 */
#include "editor/model/managers/embedded_text_element.h"

#include "editor/foundation/services/input_event.h"
#include "editor/model/text/structure_text.h"

TEmbeddedTextElement::TEmbeddedTextElement(TStructureText* text) : TTextFlowElement(text) {}

TStructureText* TEmbeddedTextElement::GetStructureText() const {
    return static_cast<TStructureText*>(GetText());
}

bool TEmbeddedTextElement::TrackAnchorDrag(TEmbeddedTextElement* body, const TMouseEvent& event) {
    if (!body)
        return false;
    // The unit under the press, whichever side of its middle the press lies.
    TRangeSpecifier range;
    body->PointToRange(event.where, range);
    // Tries the unit at the range's start, then the one before it; e.g. start 5 tries 5 then 4,
    // while start 0 tries only 0.
    for (long offset : {long(range.start), long(range.start) - 1}) {
        THTMLElement* element = offset >= 0 ? body->GetElementAt(offset) : nullptr;
        if (!element || element->GetKind() != ElementKind("anch"))
            continue;
        TRect bounds;
        element->GetBounds(bounds);
        if (event.where.x >= bounds.left && event.where.x < bounds.right && event.where.y >= bounds.top &&
            event.where.y < bounds.bottom)
            return RunnerSlot() && RunnerSlot()(body, element, event);
    }
    return false;
}
