#pragma once
// The undoable actions of a drop into a page's text. A copy puts the dropped text in at the drop
// caret; a move first takes the dragged text out of its place (in this or another text), and a
// drop later in the same text lands where the caret was shown: its point moves back by the
// length taken out. At every moment the text belongs to one holder: the page, the source, or
// the action.

#include "editor/model/elements/command_action.h"

class TEditTextElement;
class TText;

// The command code of a drop: 1002/2.
constexpr long kDragDropCommand = (1002L << 16) | 2;

class TCopyDragAction : public TCommandAction {
public:
    // Takes the content; without one it throws 1L.
    TCopyDragAction(TEditTextElement* target, TText* content);
    ~TCopyDragAction() override;

    // The range must be a caret (2L otherwise); it becomes the dropped text.
    void Do(TRangeSpecifier& range) override;
    // Takes the dropped text out again; the range becomes the caret where it was.
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

    const TRangeSpecifier& GetInserted() const { return fInserted; }

protected:
    void Insert(TRangeSpecifier& range);
    void TakeOut(TRangeSpecifier& range);

    TEditTextElement* fTarget;
    TText* fContent;
    TRangeSpecifier fInserted;
};

class TMoveDragAction : public TCopyDragAction {
public:
    // The source must be given (1L otherwise).
    TMoveDragAction(TEditTextElement* target, TText* content, TEditTextElement* source, const TRangeSpecifier& range);
    ~TMoveDragAction() override;

    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override { Do(range); }
    void Commit(int undone) override;

private:
    TEditTextElement* fSource;
    TRangeSpecifier fSourceRange;
    TText* fRemoved = nullptr;
};
