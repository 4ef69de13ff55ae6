/*
 * Implements the base command. It owns its action and forwards commit and abandon to it. After
 * each Do, Undo or Redo it tells the context the document changed, but only when the action says
 * it changes the document.
 */
#include "editor/editing/commands/command.h"

#include "editor/editing/commands/command_context.h"
#include "editor/foundation/objects/thrown_codes.h"

TCommand::TCommand(TCommandContext* context, TCommandAction* action) : fContext(context), fAction(action) {
    if (!action)
        throw kThrownMissingOrBadState;
}

TCommand::~TCommand() { delete fAction; }

void TCommand::TypeKey(long) { throw kThrownFailure; }

void TCommand::Commit(long undone) { fAction->Commit(int(undone)); }

// Abandon commits the action as undone, passing 1.
void TCommand::Abandon() { fAction->Commit(1); }

void TCommand::NoteChange() {
    if (fAction->ChangesDocument() && fContext)
        fContext->SetModified(1);
}

void TCommand::Execute() {
    Do();
    NoteChange();
}

void TCommand::PerformUndo() {
    Undo();
    NoteChange();
}

void TCommand::PerformRedo() {
    Redo();
    NoteChange();
}
