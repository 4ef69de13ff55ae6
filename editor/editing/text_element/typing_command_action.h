#pragma once
// TTypingCommandAction, the action of the typing command: it absorbs every keystroke of a
// typing run in one text element, keeps the text the run removed, and undoes and redoes the
// whole run as one step by swapping the typed stretch with that text. Double-byte characters
// arrive as a lead byte and a trail byte; a lead byte waits, program-wide, for its trail byte
// and is dropped when none comes, so no half character reaches the text.

#include <cstdint>

#include "editor/model/elements/command_action.h"

class TEditTextElement;
class TText;

class TTypingCommandAction : public TCommandAction {
public:
    // A target without an editable text throws kThrownUnsupportedOrOutOfRange.
    explicit TTypingCommandAction(TEditTextElement* element);
    ~TTypingCommandAction() override;

    // Removes a selected range; the caret stays at its start.
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override { Swap(); }
    void Redo(TRangeSpecifier& range) override { Swap(); }
    // Frees the saved text and drops a lead byte still waiting.
    void Commit(int undone) override;
    // Backspace (8), delete (127), or a character byte; leaves the caret after the change.
    void TypeKey(long key, TRangeSpecifier& range) override;
    // 8, 9, 10, 13 and 32 to 255.
    int AcceptsKey(const char& key) override;
    virtual int IsBackspace(long key) const { return key == 8; }

    long GetTypedStart() const { return fTypedStart; }
    long GetTypedEnd() const { return fTypedEnd; }
    const TText* GetSavedText() const { return fSaved; }

    // The lead byte waiting for its trail byte, 0 for none.
    static unsigned char GetPendingLeadByte();
    // Focus lost, the window closed or the run ended: the waiting lead byte is dropped.
    static void DropPendingLeadByte();

private:
    TEditTextElement* Element() const;
    // Records a replacement of old by count characters that removed removed (taken).
    void Record(const TRangeSpecifier& old, long count, TText* removed);
    // Puts the saved text in place of the typed stretch and keeps what that removed.
    void Swap();
    void Insert(const unsigned short* runes, long count, TRangeSpecifier& range);
    // A double-byte character typed in a font of another script takes the current script's
    // font, and the keystroke tells the selection change.
    void TakeScriptFont(long at);

    TText* fSaved = nullptr;
    long fTypedStart = 0x7FFFFFFF;
    long fTypedEnd = -1;
    int fSelectionDeleted = 0;
};
