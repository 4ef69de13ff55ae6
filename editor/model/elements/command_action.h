#pragma once
// TCommandAction, the base of the undoable actions that elements answer to commands, and the
// actions the element base makes itself: the null action, the container's compound action and
// a graphic element's resize. Text editing derives its typing, style and edit actions from it.

#include <cstdint>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/collectible.h"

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

// Owns the actions of a container's children and runs them in order (undo in reverse).
class TContainerCommandAction : public TCommandAction {
public:
    // Takes the array.
    TContainerCommandAction(THTMLElement* container, long command, TCollectiblePtrArray* actions);
    ~TContainerCommandAction() override;

    void Do() override;
    void Undo() override;
    void Redo() override;
    void Commit(int flag) override;

    TCollectiblePtrArray* GetActions() const { return fActions; }

private:
    TCollectiblePtrArray* fActions;
};

// Sets a graphic element's bounds; undo puts the old ones back.
class TResizeAction : public TCommandAction {
public:
    TResizeAction(TGraphicElement* element, const TRect& newBounds);
    void Do() override;
    void Undo() override;

    const TRect& GetNewBounds() const { return fNewBounds; }

private:
    TRect fOldBounds;
    TRect fNewBounds;
};
