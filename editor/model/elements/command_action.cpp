#include "editor/model/elements/command_action.h"

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/graphic_element.h"

TCommandAction::TCommandAction(THTMLElement* target, long command) : fTarget(target), fCommand(command) {
    if (command != 0 && !target)
        throw kThrownMissingOrBadState;
}

TContainerCommandAction::TContainerCommandAction(THTMLElement* container, long command,
                                                 TCollectiblePtrArray* actions)
    : TCommandAction(container, command), fActions(actions) {}

TContainerCommandAction::~TContainerCommandAction() { delete fActions; }

void TContainerCommandAction::Do() {
    for (int i = 0; i < fActions->GetCount(); ++i)
        static_cast<TCommandAction*>(fActions->GetAt(i))->Do();
}

void TContainerCommandAction::Undo() {
    for (int i = fActions->GetCount() - 1; i >= 0; --i)
        static_cast<TCommandAction*>(fActions->GetAt(i))->Undo();
}

void TContainerCommandAction::Redo() {
    for (int i = 0; i < fActions->GetCount(); ++i)
        static_cast<TCommandAction*>(fActions->GetAt(i))->Redo();
}

void TContainerCommandAction::Commit(int flag) {
    for (int i = 0; i < fActions->GetCount(); ++i)
        static_cast<TCommandAction*>(fActions->GetAt(i))->Commit(flag);
}

TResizeAction::TResizeAction(TGraphicElement* element, const TRect& newBounds)
    : TCommandAction(element, 0), fNewBounds(newBounds) {
    element->GetBounds(fOldBounds);
}

void TResizeAction::Do() {
    auto* element = static_cast<TGraphicElement*>(fTarget);
    element->MoveTo(TPoint(fNewBounds.left, fNewBounds.top));
    element->SetSize(TPoint(fNewBounds.GetWidth(), fNewBounds.GetHeight()));
}

void TResizeAction::Undo() {
    auto* element = static_cast<TGraphicElement*>(fTarget);
    element->MoveTo(TPoint(fOldBounds.left, fOldBounds.top));
    element->SetSize(TPoint(fOldBounds.GetWidth(), fOldBounds.GetHeight()));
}
