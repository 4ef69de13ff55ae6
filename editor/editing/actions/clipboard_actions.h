#pragma once
// The undoable actions behind Cut, Copy and Clear, and the action that inserts page content at
// a range. They edit only through their target's CopyRange and ReplaceRange, and reach the
// clipboard through the installed scrap. At every moment each element they made or took has
// one holder: the action, the scrap or the page.

#include "editor/model/elements/command_action.h"

class TCopyCommandAction : public TCommandAction {
public:
    TCopyCommandAction(THTMLElement* target, long command);
    ~TCopyCommandAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;
    // Undo only while nothing else changed the scrap since; Redo always.
    int CanUndo() override;

private:
    THTMLElement* fCopy = nullptr;
    THTMLElement* fPrevious = nullptr;
    uint32_t fScrapTime = 0;
    bool fUndone = false;
};

class TClearCommandAction : public TCommandAction {
public:
    TClearCommandAction(THTMLElement* target, long command);
    ~TClearCommandAction() override;

    // Leaves the caret where the cleared content began.
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

protected:
    // What the range held, out of the page; the action's.
    THTMLElement* fRemoved = nullptr;
    TRangeSpecifier fRange;
};

// A clear that also puts a copy of what it took on the scrap.
class TCutCommandAction : public TClearCommandAction {
public:
    TCutCommandAction(THTMLElement* target, long command);
    ~TCutCommandAction() override;

    void Do(TRangeSpecifier& range) override;
    // The content always comes back; the scrap gets its old element back only when nothing
    // changed it since.
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    void PutCopyOnScrap();

    THTMLElement* fPrevious = nullptr;
    uint32_t fScrapTime = 0;
};

class TInsertCommandAction : public TCommandAction {
public:
    // Takes the content; a null one throws 2L.
    TInsertCommandAction(THTMLElement* target, long command, THTMLElement* content);
    ~TInsertCommandAction() override;

    // The caret follows the inserted content (in a table the inserted range stays selected).
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    void Insert(TRangeSpecifier& range);

    THTMLElement* fContent;
    THTMLElement* fRemoved = nullptr;
    TRangeSpecifier fRange;
};

// Installs the maker of the managers' Cut, Copy, Paste and Clear actions.
void InstallClipboardActions();
