#pragma once
// TStyleAction: the undoable change of character style over a range of an element: style bits
// toggled, set or cleared, a size set or stepped, or only an attribute bundle applied. It hands
// its change record to the element's ApplyStyleChange with its undo list; undo restores the
// records last first, redo applies the change again without a list.

#include <cstdint>

#include "editor/model/elements/command_action.h"
#include "editor/model/elements/selection_specifiers.h"

class TAttribute;
class TAttributeBundle;
class TCharStyleChange;
class TUndoList;

// Command codes (group << 16 | item) of the style commands.
constexpr long StyleCommand(long group, long item) { return (group << 16) | item; }
constexpr long kSizeBiggerCommand = StyleCommand(1001, 14);
constexpr long kSizeSmallerCommand = StyleCommand(1001, 15);
constexpr long kSizeSetCommand = StyleCommand(1001, 16);
constexpr long kFontFaceCommand = StyleCommand(1005, 33);

// The base of the actions that apply one change record over a range with an undo list: Do
// applies with the list, Undo restores its records last first, Redo applies again without one.
class TStyleChangeAction : public TCommandAction {
public:
    ~TStyleChangeAction() override;
    void Do() override;
    void Undo() override;
    void Redo() override;

    const TAttribute* GetChangeAttribute() const { return fCommand; }
    const TRangeSpecifier& GetRange() const { return fRange; }

protected:
    // Takes the attribute that carries the change record.
    TStyleChangeAction(THTMLElement* target, long command, TAttribute* change, const TRangeSpecifier& range);

    TRangeSpecifier fRange;
    TAttribute* fCommand;
    TUndoList* fUndo;
};

class TStyleAction : public TStyleChangeAction {
public:
    enum : int32_t { kToggleBits = 0, kSetBits = 1, kClearBits = 2, kChangeSize = 3, kBundleOnly = 4 };

    // The range is the element's selection the action changes. Size codes take the value as
    // the size (the set-size command) or step by one.
    TStyleAction(THTMLElement* target, long command, int32_t bits, int32_t mode, int32_t value,
                 const TRangeSpecifier& range);
    void Do() override;

    // Takes the bundle (null for none), replacing the one held, with the attribute change kind.
    void SetBundle(TAttributeBundle* bundle, int32_t changeKind);

    int32_t GetMode() const { return fMode; }
    const TCharStyleChange* GetChange() const;

protected:
    TCharStyleChange* Change();

private:
    // The bits the range has where the toggle looks: the style to use at a caret that holds one
    // for its offset, else the character before the caret (the first at 0); the range's start.
    int32_t BitsAtRange() const;

    int32_t fMode;
    // The bundle the change applies (held by the change record), or null.
    TAttributeBundle* fBundle = nullptr;
};
