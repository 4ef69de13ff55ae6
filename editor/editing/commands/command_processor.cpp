/*
 * Keeps at most one command. Posting commits the previous one. A failed Execute abandons, deletes
 * and rethrows the new command. ToggleUndo flips the held command between done and undone.
 */
#include "editor/editing/commands/command_processor.h"

#include <memory>

#include "editor/editing/commands/command.h"

TCommandProcessor::~TCommandProcessor() { CommitCommand(); }

void TCommandProcessor::PostCommand(TCommand* command) {
    CommitCommand();
    if (!command)
        return;
    fCommand = command;
    try {
        command->Execute();
    } catch (...) {
        // An action that never completed offers no undo.
        fCommand = nullptr;
        // Cleared before Abandon and delete, so nothing held refers to the command freed below.
        fUndone = 0;
        try {
            command->Abandon();
        } catch (...) {
        }
        delete command;
        throw;
    }
}

void TCommandProcessor::CommitCommand() {
    // The fields are cleared before Commit runs, so a throwing Commit still frees the command and
    // leaves nothing held.
    std::unique_ptr<TCommand> command(fCommand);
    const int undone = fUndone;
    fCommand = nullptr;
    fUndone = 0;
    if (command)
        command->CallCommit(undone);
}

void TCommandProcessor::ToggleUndo() {
    if (!fCommand)
        return;
    if (fUndone)
        fCommand->PerformRedo();
    else
        fCommand->PerformUndo();
    fUndone = !fUndone;
}

bool TCommandProcessor::CanUndo() const { return fCommand && fCommand->GetAction()->CanUndo(); }

int TCommandProcessor::CanContinueTyping() const { return fCommand ? fCommand->CanContinueTyping() : 0; }

int TCommandProcessor::AcceptsKey(char key) const { return fCommand ? fCommand->AcceptsKey(key) : 0; }
