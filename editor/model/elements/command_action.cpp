/*
 * Undoable element actions. A non-zero command needs a target. The compound action re-bases the
 * command's range on each child by the child's offset in the container and runs the child actions
 * in order. The resize action swaps a clamped size for the current bounds, so each step is the
 * same swap.
 */
#include "editor/model/elements/command_action.h"

#include <algorithm>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/container_element.h"
#include "editor/model/elements/graphic_element.h"

TCommandAction::TCommandAction(THTMLElement* target, long command) : fTarget(target), fCommand(command) {
    // Command 0 may come without a target, as the null action does.
    if (command != 0 && !target)
        throw kThrownMissingOrBadState;
}

TContainerCommandAction::TContainerCommandAction(THTMLElement* container, long command,
                                                 TCollectiblePtrArray* actions)
    : TCommandAction(container, command), fActions(actions) {
    if (!actions)
        throw kThrownMissingOrBadState;
}

TContainerCommandAction::~TContainerCommandAction() { delete fActions; }

template <typename Step>
void TContainerCommandAction::EachChildRange(const TRangeSpecifier& range, Step step) {
    auto* container = static_cast<THTMLContainerElement*>(fTarget);
    for (int i = 0; fActions && i < fActions->GetCount(); ++i) {
        auto* action = static_cast<TCommandAction*>(fActions->GetAt(i));
        THTMLElement* child = action->GetTarget();
        // A child that left the container, or that no longer accepts its range, stops the step.
        if (!child || child->GetContainer() != fTarget)
            throw kThrownUnsupportedOrOutOfRange;
        // The child's start within the container's range is the sum of the lengths of the children
        // before it.
        const int32_t offset = container->GetChildOffset(child);
        TRangeSpecifier own(range);
        // With a range of 10..15 and a child offset of 8, the child gets 2..7.
        own.start -= offset;
        own.end -= offset;
        if (!child->ClampRange(own))
            throw kThrownUnsupportedOrOutOfRange;
        step(action, own);
    }
}

void TContainerCommandAction::Do(TRangeSpecifier& range) {
    int32_t total = 0;
    EachChildRange(range, [&](TCommandAction* action, TRangeSpecifier& own) {
        action->Do(own);
        // If two children leave ranges of 3 and 4 characters, total is 7, and the range ends at
        // start + 7.
        total += own.end - own.start;
    });
    range.end = range.start + total;
}

void TContainerCommandAction::Undo(TRangeSpecifier& range) {
    EachChildRange(range, [](TCommandAction* action, TRangeSpecifier& own) { action->Undo(own); });
}

void TContainerCommandAction::Redo(TRangeSpecifier& range) {
    EachChildRange(range, [](TCommandAction* action, TRangeSpecifier& own) { action->Redo(own); });
}

void TContainerCommandAction::Commit(int flag) {
    for (int i = 0; fActions && i < fActions->GetCount(); ++i)
        static_cast<TCommandAction*>(fActions->GetAt(i))->Commit(flag);
    // Once committed the array is gone, and later steps find no sub-actions to run.
    delete fActions;
    fActions = nullptr;
}

TResizeAction::TResizeAction(TGraphicElement* element, const TRect& newBounds)
    : TCommandAction(element, kResizeCommand), fBounds(newBounds) {}

TPoint TResizeAction::ClampedSize(TGraphicElement& element, const TRect& bounds) {
    TPoint minimum, maximum;
    element.GetMinimumSize(minimum);
    element.GetMaximumSize(maximum);
    // Edges from a drag far outside the window may be a width apart that overflows 32 bits.
    auto fit = [](int64_t size, int32_t lo, int32_t hi) {
        // The minimum is at least 1 and the maximum at least that minimum; with a minimum of 10
        // and a maximum of 200, a dragged width of 4000000000, computed in 64 bits, becomes 200.
        lo = std::clamp(lo, 1, kLargestElementSize);
        hi = std::clamp(hi, lo, kLargestElementSize);
        return int32_t(std::clamp<int64_t>(size, lo, hi));
    };
    return TPoint(fit(int64_t(bounds.right) - bounds.left, minimum.x, maximum.x),
                  fit(int64_t(bounds.bottom) - bounds.top, minimum.y, maximum.y));
}

void TResizeAction::Swap() {
    auto* element = static_cast<TGraphicElement*>(fTarget);
    TRect current;
    element->GetBounds(current);
    // Only the size is applied; the layout places the element.
    element->SetSize(ClampedSize(*element, fBounds));
    // The bounds before this swap become the ones the next swap applies.
    fBounds = current;
}
