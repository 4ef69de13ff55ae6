/*
 * Carries out a drop into a page's text as an undoable command action. The copy action owns its
 * content, inserts it at a caret and records the inserted range in fInserted. The move action
 * first takes the source range out, keeps the removed text in fRemoved, and then inserts. Undo
 * takes the inserted text out again; for a move it also puts the removed text back at the source
 * start. Redo inserts again at the recorded start, or repeats the whole move.
 */
#include "editor/shell/dragdrop/drag_actions.h"

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/text/text.h"

TCopyDragAction::TCopyDragAction(TEditTextElement* target, TText* content)
    : TCommandAction(target, kDragDropCommand), fTarget(target), fContent(content) {
    // A constructor that throws never reaches the destructor, so the content is deleted here.
    // Either way the action has taken charge of the content.
    if (content == nullptr || target == nullptr) {
        delete content;
        throw 1L;
    }
}

TCopyDragAction::~TCopyDragAction() { delete fContent; }

void TCopyDragAction::Insert(TRangeSpecifier& range) {
    // An empty range at the drop start: after ReplaceText, at.end marks the end of the inserted
    // text. The text ReplaceText returns is deleted.
    TRangeSpecifier at(range.start, range.start);
    delete fTarget->ReplaceText(fContent, at);
    fInserted = TRangeSpecifier(range.start, at.end);
    range = fInserted;
}

void TCopyDragAction::TakeOut(TRangeSpecifier& range) {
    TRangeSpecifier dropped = fInserted;
    delete fTarget->ReplaceText(nullptr, dropped);
    range = TRangeSpecifier(fInserted.start, fInserted.start);
}

void TCopyDragAction::Do(TRangeSpecifier& range) {
    if (range.start != range.end)
        throw 2L;
    Insert(range);
}

void TCopyDragAction::Undo(TRangeSpecifier& range) { TakeOut(range); }

void TCopyDragAction::Redo(TRangeSpecifier& range) {
    TRangeSpecifier at(fInserted.start, fInserted.start);
    Insert(at);
    range = at;
}

void TCopyDragAction::Commit(int) {}

TMoveDragAction::TMoveDragAction(TEditTextElement* target, TText* content, TEditTextElement* source,
                                 const TRangeSpecifier& range)
    : TCopyDragAction(target, content), fSource(source), fSourceRange(range) {
    if (source == nullptr)
        throw 1L;
}

TMoveDragAction::~TMoveDragAction() { delete fRemoved; }

void TMoveDragAction::Do(TRangeSpecifier& range) {
    if (range.start != range.end)
        throw 2L;
    TRangeSpecifier at = range;
    const int32_t length = fSourceRange.end - fSourceRange.start;
    // Taking the source out first pulls everything after it back by its length. Example: source
    // 0..4 with the caret at 10 inserts at 6, which is where the caret was shown.
    if (fTarget == fSource && at.start >= fSourceRange.end) {
        at.start -= length;
        at.end = at.start;
    }
    TRangeSpecifier taken = fSourceRange;
    TText* removed = fSource->ReplaceText(nullptr, taken);
    // Redo runs Do again, so text removed by an earlier run is freed before the new removal is
    // kept.
    delete fRemoved;
    fRemoved = removed;
    Insert(at);
    range = at;
}

void TMoveDragAction::Undo(TRangeSpecifier& range) {
    TakeOut(range);
    TRangeSpecifier back(fSourceRange.start, fSourceRange.start);
    // The removed text goes back at the source start, and the range becomes the source range
    // again.
    delete fSource->ReplaceText(fRemoved, back);
    delete fRemoved;
    fRemoved = nullptr;
    range = fSourceRange;
}

void TMoveDragAction::Commit(int undone) { TCopyDragAction::Commit(undone); }
