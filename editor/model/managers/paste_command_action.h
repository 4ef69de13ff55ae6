#pragma once
// The paste actions of a manager: TPasteCommandAction puts a copy of the clipboard's element in
// place of the manager's selection; a page manager's TPasteWYSIWYGCommandAction first turns
// pasted page source into page text.

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/selection_specifiers.h"

class THTMLElement;
class TManagerElement;
class TPageManager;

class TPasteCommandAction : public TCommandAction {
public:
    // Takes a copy of the element on the clipboard scrap; none when the scrap holds nothing.
    TPasteCommandAction(TManagerElement* manager, long command);
    ~TPasteCommandAction() override;

    // The selection gives way to a copy of the element; undo puts the selection back.
    void Do() override;
    void Undo() override;
    void Redo() override { Do(); }

    // The element to paste, the action's own; null when there is nothing to paste.
    THTMLElement* GetElement() const { return fElement; }
    // Takes the element; the one before is the caller's.
    void SetElement(THTMLElement* element) { fElement = element; }

protected:
    TManagerElement* GetManager() const;

private:
    THTMLElement* fElement;
    // What the paste replaced, and the range the pasted copy took.
    THTMLElement* fReplaced = nullptr;
    TRangeSpecifier fPastedRange;
};

class TPasteWYSIWYGCommandAction : public TPasteCommandAction {
public:
    // Throws kThrownMissingOrBadState when there is nothing to paste.
    explicit TPasteWYSIWYGCommandAction(TPageManager* manager);
    ~TPasteWYSIWYGCommandAction() override = default;
};
