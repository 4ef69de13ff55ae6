/*
 * Groups the keystrokes of one typing run into a single undoable action. Record tracks the stretch
 * the run has typed, from fTypedStart to fTypedEnd, and gathers into fSaved any text removed from
 * outside that stretch. Undo and Redo both call Swap, which exchanges the stretch with fSaved and
 * keeps what it removed, so each call reverses the one before. The waiting lead byte of a
 * double-byte character is shared by all actions and owned by one: another action's keystroke, or
 * the owner's commit or destruction, drops it.
 */
#include "editor/editing/text_element/typing_command_action.h"

#include <algorithm>
#include <memory>

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/commands/html_command.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/text.h"

namespace {

// 0 means no lead byte is waiting.
unsigned char gPendingLead = 0;
// The run the lead byte was typed in: a trail byte of another run does not complete it.
const TTypingCommandAction* gPendingOwner = nullptr;

}  // namespace

unsigned char TTypingCommandAction::GetPendingLeadByte() { return gPendingLead; }

void TTypingCommandAction::DropPendingLeadByte() {
    gPendingLead = 0;
    gPendingOwner = nullptr;
}

TTypingCommandAction::TTypingCommandAction(TEditTextElement* element) : TCommandAction(element, kTypingCommand) {
    if (!element || !element->GetText())
        throw kThrownUnsupportedOrOutOfRange;
}

TTypingCommandAction::~TTypingCommandAction() {
    delete fSaved;
    if (gPendingOwner == this)
        DropPendingLeadByte();
}

TEditTextElement* TTypingCommandAction::Element() const { return static_cast<TEditTextElement*>(fTarget); }

void TTypingCommandAction::Commit(int) {
    delete fSaved;
    fSaved = nullptr;
    if (gPendingOwner == this)
        DropPendingLeadByte();
}

// Accepts backspace, tab, line feed, return and every byte from 32 up, which takes in 127 and the
// high bytes of double-byte characters.
int TTypingCommandAction::AcceptsKey(const char& key) {
    const unsigned char c = static_cast<unsigned char>(key);
    return c == 8 || c == 9 || c == 10 || c == 13 || c >= 32;
}

void TTypingCommandAction::Record(const TRangeSpecifier& old, long count, TText* removed) {
    std::unique_ptr<TText> taken(removed);
    // Text removed from inside the typed stretch is the run's own typing and is freed; only text
    // from outside it is kept for undo. The stretch starts as 0x7FFFFFFF to -1, so the first
    // replacement always counts as outside.
    if (taken && (old.start < fTypedStart || old.end > fTypedEnd)) {
        if (!fSaved || fSaved->IsEmpty()) {
            delete fSaved;
            fSaved = taken.release();
        } else {
            const long removedLength = taken->GetLength() - (taken->HasTerminator() ? 1 : 0);
            // Backspacing past the stretch's start puts the removed text in front of what was
            // saved, and a forward delete past its end puts it behind; terminators are left out of
            // both lengths.
            const long at = old.start < fTypedStart ? 0 : fSaved->GetLength() - (fSaved->HasTerminator() ? 1 : 0);
            fSaved->ReplaceFromText(at, at, taken.get(), 0, removedLength);
        }
    }
    if (old.start < fTypedStart)
        fTypedStart = old.start;
    // The stretch follows the edit: with stretch 10..12, a backspace removing 9..10 makes it
    // 9..11, and typing one character at 12 makes it 10..13.
    if (old.end > fTypedEnd)
        fTypedEnd = old.start + count;
    else
        fTypedEnd += count - (old.end - old.start);
}

void TTypingCommandAction::Do(TRangeSpecifier& range) {
    if (range.start == range.end)
        return;
    const TRangeSpecifier old = range;
    TText* removed = Element()->ReplaceText(nullptr, range);
    Record(old, 0, removed);
    range.end = range.start;
    // The selection is already gone, so a backspace or delete right after this is consumed without
    // removing another character.
    fSelectionDeleted = 1;
}

void TTypingCommandAction::Insert(const unsigned short* runes, long count, TRangeSpecifier& range) {
    const TRangeSpecifier old = range;
    TText* removed = Element()->ReplaceWithRunes(runes, count, range);
    Record(old, count, removed);
    range.start = range.end;
    fSelectionDeleted = 0;
}

void TTypingCommandAction::TypeKey(long key, TRangeSpecifier& range) {
    TEditTextElement* element = Element();
    TText* text = element->GetText();
    const int32_t length = element->GetLength();
    // The range is held to the text before any offset is used.
    range.start = std::clamp(range.start, 0, length);
    range.end = std::clamp(range.end, range.start, length);
    if (gPendingOwner != this)
        DropPendingLeadByte();
    if (key == 8 || key == 127) {
        DropPendingLeadByte();
        if (fSelectionDeleted) {
            fSelectionDeleted = 0;
            return;
        }
        // With a caret, delete takes the next character and backspace the previous one; at the
        // text's end or start the range stays empty and nothing is removed.
        if (range.start == range.end) {
            if (key == 127 && range.end < length)
                ++range.end;
            else if (key == 8 && range.start > 0)
                --range.start;
        }
        if (range.start != range.end)
            Insert(nullptr, 0, range);
        else
            fSelectionDeleted = 0;
        return;
    }
    unsigned char c = static_cast<unsigned char>(key);
    if (c == 9)
        c = ' ';
    TCharsetSetter script(element->GetCharset());
    // A waiting lead byte pairs with a trail byte or is replaced by a new lead byte; with any
    // other byte it is dropped and the byte at hand is typed on its own.
    if (gPendingLead) {
        const unsigned char lead = gPendingLead;
        DropPendingLeadByte();
        if (IsTrailByte(c)) {
            // Lead byte in the high half, trail byte in the low: lead 0x81 and trail 0x40 make
            // 0x8140.
            const unsigned short rune = static_cast<unsigned short>(lead << 8 | c);
            Insert(&rune, 1, range);
            // The caret now sits after the inserted character, so range.start - 1 is the character
            // just typed.
            TakeScriptFont(range.start - 1);
            return;
        }
        // A lead byte without its trail byte is half a character: it is dropped.
        if (IsLeadByte(c)) {
            gPendingLead = c;
            gPendingOwner = this;
            return;
        }
    } else if (IsLeadByte(c)) {
        gPendingLead = c;
        gPendingOwner = this;
        return;
    }
    // In body and popm elements a space right after a space or tab is not typed, except in a
    // preformatted paragraph; range.start > 0 keeps the look-back inside the text.
    if (c == ' ' && (element->IsKind(ElementKind("body")) || element->IsKind(ElementKind("popm"))) && range.start > 0) {
        int kind = 0;
        text->GetParaKindRun(range.start, kind);
        const unsigned short before = text->GetChar(range.start - 1);
        if (kind != kPreformattedKind && (before == ' ' || before == 9))
            return;
    }
    const unsigned short rune = c;
    Insert(&rune, 1, range);
}

void TTypingCommandAction::TakeScriptFont(long at) {
    TEditTextElement* element = Element();
    TText* text = element->GetText();
    // Only text for which IsClass(6) holds is treated as styled here; an offset outside the text
    // changes nothing.
    if (!text->IsClass(6) || at < 0 || at >= element->GetLength())
        return;
    auto* style = static_cast<TStyledText*>(text)->GetCharStyle(at);
    TFont* font = style ? style->GetFont() : nullptr;
    // A font already of a double-byte script is left as it is.
    if (!font || IsDoubleByteScript(font->GetScript()))
        return;
    // The style stays; the font becomes the current script's, which can show the character.
    TFontSpec spec;
    TFont* scriptFont = GetBaseFont(&spec.fFamily);
    spec.fFont = scriptFont;
    spec.fMode = kSetMode;
    text->ApplyCharStyleChange(kFamilyChange, at, at + 1, spec, nullptr);
    element->Restyled(at, at + 1);
    TypingNoticeFlag() = 1;
}

void TTypingCommandAction::Swap() {
    TEditTextElement* element = Element();
    const long length = element->GetLength();
    // The text may have changed since the run: the stretch is held to the text.
    const long start = std::clamp(fTypedStart, 0L, length);
    const long end = std::clamp(fTypedEnd, start, length);
    TRangeSpecifier range{int32_t(start), int32_t(end)};
    // Swap owns the saved text from here and frees it after the replacement; what the replacement
    // removed becomes fSaved, and the stretch now spans the inserted text, ready for the next
    // swap.
    std::unique_ptr<TText> saved(fSaved);
    fSaved = nullptr;
    TText* removed = element->ReplaceText(saved.get(), range);
    fTypedStart = start;
    fTypedEnd = range.end;
    fSaved = removed;
}
