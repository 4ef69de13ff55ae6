#pragma once
// TCommand, one undoable step: an action and the context of the document it changes. The
// command owns its action. THTMLCommand (html_command.h) runs an action against a window's
// element tree and puts the selections back on undo and redo.

#include "editor/model/elements/command_action.h"

class TCommandContext;

class TCommand {
public:
    // Takes the action; a null one throws kThrownMissingOrBadState. The context is not owned.
    TCommand(TCommandContext* context, TCommandAction* action);
    // Deletes the action.
    virtual ~TCommand();
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    // A plain command does not type: throws kThrownFailure.
    virtual void TypeKey(long key);
    virtual int CanContinueTyping() { return 0; }
    virtual int AcceptsKey(const char&) { return 0; }
    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Commit(long undone);
    // After a Do that threw: puts back what the command changed around the action (the
    // selection) so that the document is as it was; the action is told it was not done.
    virtual void Abandon();

    // Do, then the context learns that the document changed. Exceptions of the action pass on.
    void Execute();
    void PerformUndo();
    void PerformRedo();
    void CallCommit(long undone) { Commit(undone); }

    TCommandAction* GetAction() const { return fAction; }
    TCommandContext* GetContext() const { return fContext; }

protected:
    // The context learns that the action changed the document, when it did.
    void NoteChange();

    TCommandContext* fContext;
    TCommandAction* fAction;
};
