/*
 * Implements the clipboard actions on top of two helpers that wrap the target's CopyRange and
 * ReplaceRange. Copy and Cut trade elements with the scrap and record its time, so a later change
 * by anyone else can be detected. Clear and Cut keep what they removed, and Insert keeps what it
 * replaced, for Undo. Commit drops whatever the action still holds once the command is final.
 * InstallClipboardActions chains a maker that builds these actions for the managers' commands.
 */
#include "editor/editing/actions/clipboard_actions.h"

#include <memory>

#include "editor/model/elements/html_element.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/manager_actions.h"
#include "editor/model/managers/manager_element.h"

namespace {

// Every clipboard step needs the scrap, so a missing one throws kThrownMissingOrBadState.
TScrap& ClipScrap() {
    TScrap* scrap = TScrap::Get();
    if (!scrap)
        throw kThrownMissingOrBadState;
    return *scrap;
}

// The taken element leaves the scrap and becomes the caller's; it may be null.
THTMLElement* ClipTakeScrap() { return ClipScrap().TakeScrapElement(TDragFormat::kLocalHTML); }

// The scrap takes the element; with nothing to take, it gets nothing.
void ClipSetScrap(THTMLElement* element) {
    if (element)
        ClipScrap().SetScrapElement(TDragFormat::kLocalHTML, element);
}

// Takes what the range holds out of the target: a copy of it is answered, and the range is left
// empty where it began.
THTMLElement* ClipRemove(THTMLElement* target, TRangeSpecifier& range) {
    // A caret range holds nothing, so there is no copy; replacing with null empties the range.
    std::unique_ptr<THTMLElement> removed(range.IsCaret() ? nullptr : target->CopyRange(range));
    target->ReplaceRange(nullptr, range);
    return removed.release();
}

// Puts the element (taken; may be null) in place of the range, which then covers it; answers a
// copy of what the range held.
THTMLElement* ClipReplace(THTMLElement* target, TRangeSpecifier& range, THTMLElement* element) {
    std::unique_ptr<THTMLElement> held(element);
    // The copy is made before the replace, while the range still holds the old content; for a
    // caret it is null.
    std::unique_ptr<THTMLElement> removed(range.IsCaret() ? nullptr : target->CopyRange(range));
    target->ReplaceRange(held.get(), range);
    held.release();
    return removed.release();
}

// Answers cut, copy, clear and paste; any other kind goes to the maker that was installed before
// it.
class ClipActionMaker : public TManagerActionMaker {
public:
    explicit ClipActionMaker(TManagerActionMaker* next) : fNext(next) {}

    TCommandAction* MakeAction(TManagerActionKind kind, TManagerElement* target, long command,
                               intptr_t argument) override {
        switch (kind) {
        case TManagerActionKind::kCut: return new TCutCommandAction(target, command);
        case TManagerActionKind::kCopy: return new TCopyCommandAction(target, command);
        case TManagerActionKind::kClear: return new TClearCommandAction(target, command);
        case TManagerActionKind::kPaste: {
            TScrap* scrap = TScrap::Get();
            THTMLElement* element = scrap ? scrap->PeekScrapElement(TDragFormat::kLocalHTML) : nullptr;
            // Paste inserts a clone, so the scrap keeps its own element; an empty scrap gives no
            // action.
            return element ? new TInsertCommandAction(target, command, element->Clone()) : nullptr;
        }
        default: return fNext ? fNext->MakeAction(kind, target, command, argument) : nullptr;
        }
    }

private:
    TManagerActionMaker* fNext;
};

}  // namespace

TCopyCommandAction::TCopyCommandAction(THTMLElement* target, long command) : TCommandAction(target, command) {
    fChangesDocument = 0;
}

TCopyCommandAction::~TCopyCommandAction() {
    delete fCopy;
    delete fPrevious;
}

// The copy is made before the scrap is touched. The scrap's old element is then taken and kept,
// the copy goes on, and the scrap time is recorded for CanUndo.
void TCopyCommandAction::Do(TRangeSpecifier& range) {
    std::unique_ptr<THTMLElement> copy(fTarget->CopyRange(range));
    fPrevious = ClipTakeScrap();
    fCopy = copy.release();
    ClipSetScrap(fCopy);
    fScrapTime = ClipScrap().GetScrapTime();
    fUndone = false;
}

// The copy comes back to the action and the old element returns to the scrap.
void TCopyCommandAction::Undo(TRangeSpecifier&) {
    fCopy = ClipTakeScrap();
    ClipSetScrap(fPrevious);
    fScrapTime = ClipScrap().GetScrapTime();
    fUndone = true;
}

void TCopyCommandAction::Redo(TRangeSpecifier&) {
    fPrevious = ClipTakeScrap();
    ClipSetScrap(fCopy);
    fScrapTime = ClipScrap().GetScrapTime();
    fUndone = false;
}

// Undone: fCopy is the action's and fPrevious is on the scrap; done: the reverse.
void TCopyCommandAction::Commit(int undone) {
    // The other one is on the scrap and belongs to it.
    if (undone) {
        delete fCopy;
    } else {
        delete fPrevious;
    }
    fCopy = nullptr;
    fPrevious = nullptr;
}

int TCopyCommandAction::CanUndo() {
    if (fUndone)
        return 1;
    TScrap* scrap = TScrap::Get();
    return scrap && scrap->GetScrapTime() == fScrapTime ? 1 : 0;
}

TClearCommandAction::TClearCommandAction(THTMLElement* target, long command) : TCommandAction(target, command) {}

TClearCommandAction::~TClearCommandAction() { delete fRemoved; }

// Removal works on a copy of the range, so the caller's start survives. fRange keeps the whole
// original range for Undo, and the caller's range collapses to its start.
void TClearCommandAction::Do(TRangeSpecifier& range) {
    TRangeSpecifier cleared = range;
    THTMLElement* removed = ClipRemove(fTarget, cleared);
    delete fRemoved;
    fRemoved = removed;
    fRange = range;
    range.end = range.start;
}

// The content goes back at a caret at the original start and lean. A caret copies nothing, so the
// deleted result is null, and the page now holds what fRemoved held.
void TClearCommandAction::Undo(TRangeSpecifier&) {
    TRangeSpecifier at(fRange.start, fRange.start, fRange.lean);
    THTMLElement* back = fRemoved;
    fRemoved = nullptr;
    delete ClipReplace(fTarget, at, back);
}

// Redo clears whatever the caller's range covers now, without moving that range.
void TClearCommandAction::Redo(TRangeSpecifier& range) {
    TRangeSpecifier copy = range;
    THTMLElement* removed = ClipRemove(fTarget, copy);
    delete fRemoved;
    fRemoved = removed;
}

void TClearCommandAction::Commit(int) {
    delete fRemoved;
    fRemoved = nullptr;
}

TCutCommandAction::TCutCommandAction(THTMLElement* target, long command) : TClearCommandAction(target, command) {}

TCutCommandAction::~TCutCommandAction() { delete fPrevious; }

// The scrap gets a clone; fRemoved stays the action's so Undo can put it back.
void TCutCommandAction::PutCopyOnScrap() {
    ClipSetScrap(fRemoved ? fRemoved->Clone() : nullptr);
    fScrapTime = ClipScrap().GetScrapTime();
}

void TCutCommandAction::Do(TRangeSpecifier& range) {
    // Called first so that a missing scrap throws before the page is changed.
    ClipScrap();
    TClearCommandAction::Do(range);
    fPrevious = ClipTakeScrap();
    PutCopyOnScrap();
}

void TCutCommandAction::Undo(TRangeSpecifier& range) {
    TClearCommandAction::Undo(range);
    TScrap& scrap = ClipScrap();
    // An unchanged scrap time means the cut copy is still on the scrap. It is then replaced by the
    // old element, or removed when there was none. Otherwise someone else changed the scrap, and
    // the old element is just dropped.
    if (scrap.GetScrapTime() == fScrapTime) {
        if (fPrevious) {
            ClipSetScrap(fPrevious);  // deletes the cut copy
        } else {
            delete scrap.TakeScrapElement(TDragFormat::kLocalHTML);
        }
    } else {
        delete fPrevious;
    }
    fPrevious = nullptr;
    fScrapTime = scrap.GetScrapTime();
}

void TCutCommandAction::Redo(TRangeSpecifier& range) {
    TClearCommandAction::Redo(range);
    fPrevious = ClipTakeScrap();
    PutCopyOnScrap();
}

void TCutCommandAction::Commit(int undone) {
    TClearCommandAction::Commit(undone);
    delete fPrevious;
    fPrevious = nullptr;
}

TInsertCommandAction::TInsertCommandAction(THTMLElement* target, long command, THTMLElement* content)
    : TCommandAction(target, command), fContent(content) {
    if (!fContent)
        throw 2L;
}

TInsertCommandAction::~TInsertCommandAction() {
    delete fContent;
    delete fRemoved;
}

// fContent is cleared before the replace so the element has one holder; it is restored if the
// replace throws.
void TInsertCommandAction::Insert(TRangeSpecifier& range) {
    THTMLElement* content = fContent;
    fContent = nullptr;
    THTMLElement* removed = nullptr;
    try {
        removed = ClipReplace(fTarget, range, content);
    } catch (...) {
        fContent = content;  // refused: still the action's
        throw;
    }
    delete fRemoved;
    fRemoved = removed;
}

void TInsertCommandAction::Do(TRangeSpecifier& range) {
    Insert(range);
    // fRange covers the inserted content, which is what Undo replaces.
    fRange = range;
    if (fTarget->GetKind() != ElementKind("tabl"))
        range.start = range.end;
}

// What goes back into fContent is a copy of the inserted content, which Redo inserts again.
void TInsertCommandAction::Undo(TRangeSpecifier&) {
    TRangeSpecifier inserted = fRange;
    THTMLElement* back = fRemoved;
    fRemoved = nullptr;
    THTMLElement* content = ClipReplace(fTarget, inserted, back);
    delete fContent;
    fContent = content;
}

// A copy of the caller's range is used, so Redo leaves the caller's range untouched.
void TInsertCommandAction::Redo(TRangeSpecifier& range) {
    TRangeSpecifier copy = range;
    Insert(copy);
}

void TInsertCommandAction::Commit(int) {
    delete fContent;
    delete fRemoved;
    fContent = nullptr;
    fRemoved = nullptr;
}

// Installs only once while its maker is still the current one; otherwise it wraps whichever maker
// is current.
void InstallClipboardActions() {
    static ClipActionMaker* installed = nullptr;
    if (installed && TManagerActionMaker::Get() == installed)
        return;
    installed = new ClipActionMaker(TManagerActionMaker::Get());
    TManagerActionMaker::Install(installed);
}
