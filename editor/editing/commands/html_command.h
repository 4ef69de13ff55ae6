#pragma once
// THTMLCommand runs an action against the element tree of a window: it makes the action's
// manager current, remembers the selection before and after, puts each back on undo and redo,
// keeps snapshots of the root's layout state, and extends a typing action key by key while the
// caret stays where typing left it.

#include "editor/editing/commands/command.h"
#include "editor/model/elements/selection_specifiers.h"

class TManagerElement;

// A root manager's layout state (whether invisible elements show), given back on undo and redo.
class TManagerSnapshot {
public:
    // A null manager throws kThrownMissingOrBadState.
    explicit TManagerSnapshot(TManagerElement* root);
    ~TManagerSnapshot();
    TManagerSnapshot(const TManagerSnapshot&) = delete;
    TManagerSnapshot& operator=(const TManagerSnapshot&) = delete;

    void Restore();

private:
    TManagerElement* fRoot;
    void* fState;
};

class THTMLCommand : public TCommand {
public:
    // The manager is the target's own, or its parent manager when the target is a manager that
    // is not current; without one throws kThrownMissingOrBadState.
    THTMLCommand(TCommandContext* context, TCommandAction* action);
    ~THTMLCommand() override;

    void TypeKey(long key) override;
    int CanContinueTyping() override;
    int AcceptsKey(const char& key) override { return fAction->AcceptsKey(key); }
    void Do() override;
    void Undo() override;
    void Redo() override;
    void Commit(long undone) override;
    // Puts back the selection of before Do.
    void Abandon() override;

    TManagerElement* GetManager() const { return fManager; }
    const TRangeSpecifier& GetSelectionBefore() const { return fBefore; }
    const TRangeSpecifier& GetSelectionAfter() const { return fAfter; }
    int IsTypingOpen() const { return fTypingOpen; }

private:
    bool IsTyping() const;
    // Sets the manager's selection, clamped to the manager's content.
    void Select(const TRangeSpecifier& range);
    // The same with drawing off.
    void SelectQuietly(const TRangeSpecifier& range);
    // Equal selections before and after still tell the listeners.
    void NoteSameSelection();
    void ShowSelection();
    void HideCaret();
    void DropSnapshot(TManagerSnapshot*& snapshot);

    TManagerElement* fManager;
    TManagerSnapshot* fBeforeSnapshot = nullptr;
    TManagerSnapshot* fAfterSnapshot = nullptr;
    TRangeSpecifier fBefore;
    TRangeSpecifier fAfter;
    TRangeSpecifier fTypingOrigin;
    int fTypingOpen = 1;
};

// Set by a keystroke that changed styles as well as text; the typing command then tells the
// selection change for that keystroke.
int& TypingNoticeFlag();
