#pragma once
// TCommandAction, the base of the undoable actions that elements answer to commands, and the
// actions the element base makes itself: the null action, the container's compound action and
// a graphic element's resize. Text editing derives its typing, style and edit actions from it.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/collectible.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/selection_specifiers.h"

class TGraphicElement;
class THTMLElement;

class TCommandAction : public TCollectible {
public:
    // Throws kThrownMissingOrBadState when a command id is given without a target.
    TCommandAction(THTMLElement* target, long command);

    virtual void Do() {}
    virtual void Undo() {}
    virtual void Redo() { Do(); }
    virtual void Commit(int) {}
    virtual int CanUndo() { return 1; }
    // Typing into the action's target: handled or not.
    virtual int TypeKey(int /*key*/, int /*modifiers*/) { return 0; }
    virtual int AcceptsKey(int /*key*/, int /*modifiers*/) { return 0; }
    // The steps a command runs, on the range it selects: Do leaves in it the range to select
    // afterwards, Undo gets that range, Redo the range selected before Do. Actions that do not
    // read the range keep the steps above.
    virtual void Do(TRangeSpecifier&) { Do(); }
    virtual void Undo(TRangeSpecifier&) { Undo(); }
    virtual void Redo(TRangeSpecifier&) { Redo(); }
    // One more keystroke of a typing action, leaving in the range the caret after it; an
    // action that does not type throws kThrownUnsupportedOrOutOfRange.
    virtual void TypeKey(long, TRangeSpecifier&) { throw kThrownUnsupportedOrOutOfRange; }
    virtual int AcceptsKey(const char&) { return 0; }

    THTMLElement* GetTarget() const { return fTarget; }
    long GetCommand() const { return fCommand; }
    int ChangesDocument() const { return fChangesDocument; }

protected:
    THTMLElement* fTarget;
    long fCommand;
    int fChangesDocument = 1;
};

// Answered where a press was handled without a change.
class TNullCommandAction : public TCommandAction {
public:
    TNullCommandAction() : TCommandAction(nullptr, 0) {}
    void Redo() override {}
};

// Owns the actions of a container's children, in child order, and runs each with the command's
// range shifted to its child; Do leaves in the range the total the children's ranges cover.
class TContainerCommandAction : public TCommandAction {
public:
    // Takes the array; a null one throws kThrownMissingOrBadState.
    TContainerCommandAction(THTMLElement* container, long command, TCollectiblePtrArray* actions);
    ~TContainerCommandAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    // Every sub-action is committed, then the array goes.
    void Commit(int flag) override;

    TCollectiblePtrArray* GetActions() const { return fActions; }

private:
    // A child that no longer accepts its range throws kThrownUnsupportedOrOutOfRange; the
    // sub-actions before it have run.
    template <typename Step>
    void EachChildRange(const TRangeSpecifier& range, Step step);

    TCollectiblePtrArray* fActions;
};

// The code of a resize: 1002/1.
constexpr long kResizeCommand = (1002L << 16) | 1;
// No element grows beyond this in either direction.
constexpr int32_t kLargestElementSize = 32767;

// Gives a graphic element the size of the held bounds and holds the bounds it had, so Do, Undo
// and Redo are one swap. The size is kept within the element's minimum and maximum and within
// 1 .. kLargestElementSize, whatever a drag or a typed value asked.
class TResizeAction : public TCommandAction {
public:
    TResizeAction(TGraphicElement* element, const TRect& newBounds);
    void Do() override { Swap(); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

    // The bounds the next swap applies.
    const TRect& GetHeldBounds() const { return fBounds; }
    // The size the bounds ask, within the limits.
    static TPoint ClampedSize(TGraphicElement& element, const TRect& bounds);

private:
    void Swap();

    TRect fBounds;
};
