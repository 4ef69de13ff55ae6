/*
 * Runs a command action against a manager's element tree while saving and putting back the view
 * state and selection around it. Do records the selection before and after, snapshots the root
 * manager's view state on both sides, and follows the current manager if the action moved it. Undo
 * restores the after snapshot and selects fAfter before undoing, then selects fBefore. Redo
 * restores the before snapshot and selects fBefore before redoing, then selects fAfter. TypeKey
 * widens a typing command's ranges as keys arrive, and two scope guards switch drawing and
 * broadcasting off around selection changes.
 */
#include "editor/editing/commands/html_command.h"

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/commands/command_context.h"
#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/managers/manager_element.h"

namespace {

// Drawing off on a port for a scope.
class TPreventDraw {
public:
    // Remembers whether drawing was on, so the destructor puts back that state rather than forcing
    // it on; with no port nothing changes.
    explicit TPreventDraw(TDrawingPort* port) : fPort(port), fWas(port ? port->IsDrawingEnabled() : 1) {
        if (fPort)
            fPort->SetDrawingEnabled(0);
    }
    ~TPreventDraw() {
        if (fPort)
            fPort->SetDrawingEnabled(fWas);
    }
    TPreventDraw(const TPreventDraw&) = delete;
    TPreventDraw& operator=(const TPreventDraw&) = delete;

private:
    TDrawingPort* fPort;
    int fWas;
};

// A manager's broadcasting off for a scope.
class TQuietBroadcaster {
public:
    // When quiet is false no manager is kept, so neither the constructor nor the destructor
    // touches fBroadcasting.
    TQuietBroadcaster(TManagerElement* manager, bool quiet) : fManager(quiet ? manager : nullptr) {
        if (fManager) {
            fWas = fManager->fBroadcasting;
            fManager->fBroadcasting = 0;
        }
    }
    ~TQuietBroadcaster() {
        if (fManager)
            fManager->fBroadcasting = fWas;
    }
    TQuietBroadcaster(const TQuietBroadcaster&) = delete;
    TQuietBroadcaster& operator=(const TQuietBroadcaster&) = delete;

private:
    TManagerElement* fManager;
    int fWas = 1;
};

// A target that is not a manager gives its own manager. A manager target is used itself only when
// current, otherwise its parent is used. A null action or target gives null, which the
// THTMLCommand constructor refuses.
TManagerElement* ManagerOf(TCommandAction* action) {
    THTMLElement* target = action ? action->GetTarget() : nullptr;
    if (!target)
        return nullptr;
    if (!target->IsKind(ElementKind("mngr")))
        return target->GetManager();
    auto* manager = static_cast<TManagerElement*>(target);
    return manager->IsCurrentManager() ? manager : manager->GetParentManager();
}

}  // namespace

// A process-wide flag that TypeKey reads to decide whether a key is plain, and clears after each
// key.
int& TypingNoticeFlag() {
    static int flag = 0;
    return flag;
}

// The view state is freed through the same root in the destructor, so the root must outlive the
// snapshot.
TManagerSnapshot::TManagerSnapshot(TManagerElement* root) : fRoot(root) {
    if (!root)
        throw kThrownMissingOrBadState;
    fState = root->GetViewState();
}

TManagerSnapshot::~TManagerSnapshot() { fRoot->FreeViewState(fState); }

void TManagerSnapshot::Restore() { fRoot->SetViewState(fState); }

THTMLCommand::THTMLCommand(TCommandContext* context, TCommandAction* action)
    : TCommand(context, action), fManager(ManagerOf(action)) {
    if (!fManager)
        throw kThrownMissingOrBadState;
}

THTMLCommand::~THTMLCommand() {
    DropSnapshot(fBeforeSnapshot);
    DropSnapshot(fAfterSnapshot);
}

void THTMLCommand::DropSnapshot(TManagerSnapshot*& snapshot) {
    delete snapshot;
    snapshot = nullptr;
}

bool THTMLCommand::IsTyping() const { return fAction->GetCommand() == kTypingCommand; }

void THTMLCommand::Select(const TRangeSpecifier& range) {
    // A selection remembered before the text changed is held to the text as it is now.
    TRangeSpecifier clamped = range;
    fManager->ClampRange(clamped);
    fManager->SetSelection(clamped);
}

void THTMLCommand::SelectQuietly(const TRangeSpecifier& range) {
    TPreventDraw quiet(fManager->GetWindowPort());
    Select(range);
}

void THTMLCommand::NoteSameSelection() { fManager->BroadcastMessage(kManagerSelectionChanged, fManager); }

void THTMLCommand::ShowSelection() {
    if (fManager->IsEditMode())
        fManager->ScrollSelectionIntoView();
}

void THTMLCommand::HideCaret() { fManager->HideCaret(fManager->GetWindowPort()); }

void THTMLCommand::Do() {
    if (!fManager->IsCurrentManager())
        fManager->MakeCurrent();
    // A repeated Do drops the old snapshot first, so only the latest is held.
    DropSnapshot(fBeforeSnapshot);
    fBeforeSnapshot = new TManagerSnapshot(fManager->GetRootManager());
    HideCaret();
    ShowSelection();
    fManager->GetSelection(fBefore);
    fAfter = fBefore;
    if (IsTyping())
        fTypingOrigin = fBefore;
    TManagerElement* root = fManager->GetRootManager();
    // The action moves fAfter to its new selection; fBefore keeps the old one for Undo.
    fAction->Do(fAfter);
    // The action may have made another manager current; later steps follow that one.
    if (TManagerElement* current = root->GetCurrentManager())
        fManager = current;
    // An unchanged selection is not set again, but listeners are still told of it.
    if (fAfter != fBefore)
        SelectQuietly(fAfter);
    else
        NoteSameSelection();
    DropSnapshot(fAfterSnapshot);
    // Taken after the action, so Undo can put the view back to how it looked just after Do.
    fAfterSnapshot = new TManagerSnapshot(fManager->GetRootManager());
    ShowSelection();
}

void THTMLCommand::Abandon() {
    // The action is told it was not done before the view and selection are put back; errors while
    // putting them back are swallowed.
    TCommand::Abandon();
    try {
        if (fBeforeSnapshot)
            fBeforeSnapshot->Restore();
        SelectQuietly(fBefore);
    } catch (...) {
    }
}

void THTMLCommand::Undo() {
    fManager->MakeCurrent();
    // The after snapshot is used once and dropped; Redo takes a fresh one.
    if (fAfterSnapshot) {
        fAfterSnapshot->Restore();
        DropSnapshot(fAfterSnapshot);
    }
    HideCaret();
    Select(fAfter);
    TManagerElement* root = fManager->GetRootManager();
    TRangeSpecifier after = fAfter;
    // A copy goes to the action, so fAfter itself stays for Redo.
    fAction->Undo(after);
    if (TManagerElement* current = root->GetCurrentManager())
        fManager = current;
    {
        TPreventDraw quiet(fManager->GetWindowPort());
        // A typing command returns to the selection from before its Do, which TypeKey never
        // changes, rather than to fBefore.
        if (IsTyping()) {
            Select(fTypingOrigin);
            fTypingOpen = 0;
        } else {
            // After clearing the shapes of an image manager, range 0..1 is selected. fBefore is
            // overwritten, so a later Redo starts from it too.
            if (fAction->GetCommand() == kClearShapesCommand &&
                (fManager->GetKind() == ElementKind("imag") || fManager->GetKind() == ElementKind("imgr")))
                fBefore = TRangeSpecifier(0, 1);
            Select(fBefore);
        }
    }
    if (fBefore == fAfter)
        NoteSameSelection();
    ShowSelection();
}

void THTMLCommand::Redo() {
    fManager->MakeCurrent();
    if (fBeforeSnapshot)
        fBeforeSnapshot->Restore();
    HideCaret();
    Select(fBefore);
    TManagerElement* root = fManager->GetRootManager();
    TRangeSpecifier before = fBefore;
    fAction->Redo(before);
    if (TManagerElement* current = root->GetCurrentManager())
        fManager = current;
    {
        TPreventDraw quiet(fManager->GetWindowPort());
        // Typing ends with a caret at the end of the typed range: fAfter 5..9 gives 9..9.
        if (IsTyping())
            Select(TRangeSpecifier(fAfter.end, fAfter.end));
        else
            Select(fAfter);
    }
    if (fBefore == fAfter)
        NoteSameSelection();
    DropSnapshot(fAfterSnapshot);
    fAfterSnapshot = new TManagerSnapshot(fManager->GetRootManager());
    ShowSelection();
}

// The snapshots serve only the open undo step; committing frees them.
void THTMLCommand::Commit(long undone) {
    TCommand::Commit(undone);
    DropSnapshot(fBeforeSnapshot);
    DropSnapshot(fAfterSnapshot);
}

// Typing continues only in the same active, current manager, with typing still open and a caret at
// either end of fAfter.
int THTMLCommand::CanContinueTyping() {
    if (!fManager->IsCurrentManager() || !fManager->IsActive() || !IsTyping() || !fTypingOpen)
        return 0;
    TRangeSpecifier selection;
    fManager->GetSelection(selection);
    if (selection.start != selection.end)
        return 0;
    return selection.start == fAfter.start || selection.start == fAfter.end;
}

void THTMLCommand::TypeKey(long key) {
    const long code = fAction->GetCommand();
    if (code != kTypingCommand && code != kClearShapesCommand)
        throw kThrownUnsupportedOrOutOfRange;
    HideCaret();
    TRangeSpecifier current;
    fManager->GetSelection(current);
    const TRangeSpecifier old = current;
    fAction->TypeKey(key, current);
    NoteChange();
    // A plain key leaves a caret at or after where it was, with no notice pending, and its
    // selection change is not broadcast.
    const bool plain = old.IsCaret() && current.IsCaret() && current.start >= old.start && !TypingNoticeFlag();
    {
        TQuietBroadcaster quiet(fManager, plain);
        // The ranges grow to cover all typing. A caret that moved before fBefore.start pulls it
        // back, and one before fAfter.start replaces fAfter. Otherwise fAfter's end follows:
        // fAfter 5..5 with the caret at 8 gives 5..8.
        if (current.start < fBefore.start)
            fBefore.start = current.start;
        if (current.start < fAfter.start)
            fAfter = current;
        else
            fAfter.end = current.end;
        // The caret goes to the end of the range the action returned.
        current.start = current.end;
        SelectQuietly(current);
    }
    TypingNoticeFlag() = 0;
    ShowSelection();
}
