#pragma once
// TCommandProcessor holds one command: posting a new one commits and deletes the previous, so
// there is one level of undo, and Undo and Redo are one toggle on the held command.

class TCommand;

class TCommandProcessor {
public:
    TCommandProcessor() = default;
    // Commits (with its undone state) and deletes the held command.
    virtual ~TCommandProcessor();
    TCommandProcessor(const TCommandProcessor&) = delete;
    TCommandProcessor& operator=(const TCommandProcessor&) = delete;

    // Commits the held command, then executes and holds the new one, which the processor owns
    // from here on. When its Do throws, the command is abandoned (the document stays as it was)
    // and deleted, nothing is held, and the exception passes on to the caller, which shows it.
    void PostCommand(TCommand* command);
    // Ends the undo step: the held command is committed and deleted.
    void CommitCommand();
    // Undo when the held command is done, Redo when it is undone; nothing without one.
    void ToggleUndo();
    bool CanUndo() const;
    int IsUndone() const { return fUndone; }
    // Edit Undo and Edit Redo.
    bool CanUndoMenu() const { return CanUndo() && !fUndone; }
    bool CanRedoMenu() const { return fCommand && fUndone; }
    int CanContinueTyping() const;
    int AcceptsKey(char key) const;
    TCommand* GetCommand() const { return fCommand; }

private:
    TCommand* fCommand = nullptr;
    int fUndone = 0;
};
