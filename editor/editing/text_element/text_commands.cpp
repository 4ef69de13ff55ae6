// The kernel command table of the text element: the status of each code for a range and the
// action that carries it out.

#include <memory>

#include "editor/editing/actions/attribute_actions.h"
#include "editor/editing/actions/style_actions.h"
#include "editor/editing/commands/command_codes.h"
#include "editor/editing/text_element/edit_text_element.h"
#include "editor/editing/text_element/typing_command_action.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/model/elements/style_action.h"
#include "editor/model/fonts/font_face_action.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/style_undo.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/styled_text.h"

namespace {

// The values written to TCommandStatus::mark for a checked and an unchecked item.
enum : int32_t { kChecked = 18, kUnchecked = 0 };

// The style bits of 1001/1 to 1001/12.
constexpr int32_t kStyleBitOfItem[13] = {0,      0x0001, 0x0002, 0x0004, 0x2000, 0x0080, 0x0040,
                                         0x0020, 0x1000, 0x0800, 0x0400, 0x0100, 0x8000};
// The character sets of 0x03FF7011 to 0x03FF7018.
constexpr int32_t kCharsetOfItem[8] = {1, 3, 4, 5, 7, 8, 9, 10};
// The paragraph-format item checked for each format 0 to 8, and for list kinds 1 to 6.
constexpr int32_t kFormatItem[9] = {4, 5, 6, 12, 11, 10, 9, 8, 7};
// Entry 0 is unused; list kinds 1 to 6 check items 13 to 18.
constexpr int32_t kListItem[7] = {0, 13, 14, 15, 16, 17, 18};

// The style bits a text uses at all.
constexpr int32_t kAllStyleBits = 0x1FFFF;

// A code holds its group in the high 16 bits and its item in the low 16: 0x03FF7012 is group 1023,
// item 0x7012.
int32_t Group(long code) { return int32_t(code >> 16); }
int32_t Item(long code) { return int32_t(code & 0xFFFF); }

// Items 0x7011 to 0x7018 index kCharsetOfItem by item - 0x7011.
bool IsCharsetCode(long code) { return Group(code) == 1023 && Item(code) >= 0x7011 && Item(code) <= 0x7018; }

}  // namespace

// Does nothing for a null change or a text that fails IsClass(6). The element's charset is current
// during the call, the range is clamped to the text, and StylesChanged runs afterwards.
void TEditTextElement::ApplyStyleChange(const TAttribute* change, const TRangeSpecifier& range, TUndoList* undo) {
    TText* text = GetText();
    if (!change || !text->IsClass(6))
        return;
    TCharsetSetter script(GetCharset());
    const TRangeSpecifier r = Clamped(range);
    ApplyTextStyleChange(this, text, change, r.start, r.end, undo);
    StylesChanged();
}

// Writes status fields only for the codes it recognises; for any other code the caller's values
// are left as they were.
void TEditTextElement::GetCommandStatus(long code, const TRangeSpecifier& range, TCommandStatus& status) {
    TCharsetSetter script(GetCharset());
    const TRangeSpecifier r = Clamped(range);
    TText* text = GetText();
    const bool styled = text->IsClass(6) != 0;
    TCharStyleInfo info;
    // Fills info only for a styled text; otherwise info keeps its constructed values. The face
    // name is freed at once because only bits and colours are read here.
    auto readInfo = [&] {
        if (styled)
            static_cast<TStyledText*>(text)->GetCharStyleInfo(r.start, r.end, info);
        delete[] info.faceName;
        info.faceName = nullptr;
    };
    const int32_t group = Group(code), item = Item(code);
    if (group == 1001 && item == 0) {
        status.enabled = 1;
        readInfo();
        // bitsNowhere holds the bits absent from the whole range, so its complement is the bits
        // present somewhere. The item is plain when no bit other than kLinkStyle is present
        // anywhere.
        const bool noBits = (~info.bitsNowhere & kAllStyleBits & ~kLinkStyle) == 0;
        // The colour counts as plain when it is not mixed and is either unset or the colour
        // table's default entry.
        const bool noColour = !info.mixedColours && (!info.colour || info.colour == TColorTable::GetEntry());
        status.mark = styled && noBits && noColour ? kChecked : kUnchecked;
    } else if (group == 1001 && item >= 1 && item <= 12) {
        status.enabled = 1;
        readInfo();
        const int32_t bit = kStyleBitOfItem[item];
        // Checked only when the item's bit is set over every character of the range.
        status.mark = styled && (info.bitsEverywhere & bit) == bit ? kChecked : kUnchecked;
    } else if (group == 1001 && item >= 13 && item <= 16) {
        status.enabled = 1;
    } else if (group == 1004 && (item == 18 || item == 19)) {
        status.enabled = 1;
    } else if (group == 1005 && item == 3) {
        readInfo();
        // Enabled when the link bit is present anywhere in the range.
        status.enabled = styled && (~info.bitsNowhere & kLinkStyle) != 0;
    } else if (group == 1005 && item == 33) {
        status.enabled = 1;
    } else if (group == 1010 && (item == 1 || item == 2)) {
        status.enabled = 1;
    } else if (group == 1010 && item >= 4 && item <= 18) {
        status.enabled = styled;
        if (!styled)
            return;
        long paraStart = 0, paraEnd = 0;
        text->GetParagraphRange(r.start, paraStart, paraEnd);
        // A range that runs past the paragraph holding its start, and is not a caret, leaves the
        // mark untouched.
        if (r.end > paraEnd && r.end > r.start)
            return;
        TStyleRefPair pair;
        text->GetParaStyleAt(r.start, pair);
        auto* style = static_cast<TParaStyle*>(pair.GetStyleObject());
        // With no paragraph style object, kParagraphKind is used.
        const int32_t format = style ? style->GetKind() : kParagraphKind;
        int32_t checkedItem = -1;
        if (format >= 0 && format <= 8) {
            checkedItem = kFormatItem[format];
        } else if (format == kListItemKind) {
            const int32_t data = GetListData(pair.GetBundle());
            int32_t kind = data & 0xFF;
            // The low byte of the list data gives the kind, except that 6 in both of the two low
            // bytes is checked as kind 5.
            if ((data & 0xFF) == 6 && ((data >> 8) & 0xFF) == 6)
                kind = 5;
            if (kind >= 1 && kind <= 6)
                checkedItem = kListItem[kind];
        }
        status.mark = item == checkedItem ? kChecked : kUnchecked;
    } else if (IsCharsetCode(code)) {
        status.enabled = 1;
        // Checked when the current charset, which is the element's own here, equals the item's
        // entry.
        status.mark = GetCurrentCharset() == kCharsetOfItem[item - 0x7011] ? kChecked : kUnchecked;
    }
}

// Style codes build a TStyleAction. On a range it is returned unapplied for posting; on a caret it
// is applied at once and a TNullCommandAction is returned. Every other code builds its own action
// or goes to the base class. All actions get the range clamped to the text.
TCommandAction* TEditTextElement::DoCommand(long code, const TRangeSpecifier& range, intptr_t argument) {
    const TRangeSpecifier r = Clamped(range);
    const int32_t group = Group(code), item = Item(code);
    std::unique_ptr<TStyleAction> style;
    if (group == 1001 && item == 0)
        style = std::make_unique<TStyleAction>(this, code, 0, TStyleAction::kToggleBits, 0, r);
    else if (group == 1001 && item >= 1 && item <= 12)
        style = std::make_unique<TStyleAction>(this, code, kStyleBitOfItem[item], TStyleAction::kToggleBits, 0, r);
    else if (group == 1001 && item >= 14 && item <= 16)
        style = std::make_unique<TStyleAction>(this, code, 0, TStyleAction::kChangeSize, 0, r);
    else if (group == 1001 && item >= 17 && item <= 29)
        style = std::make_unique<TStyleAction>(this, CommandCode(1001, 16), 0, TStyleAction::kChangeSize,
                                               item - 23, r);
    else if (group == 1005 && item == 3)
        style = std::make_unique<TStyleAction>(this, code, kLinkStyle, TStyleAction::kClearBits, 0, r);
    if (style) {
        // Only a caret goes on to immediate application.
        if (r.start != r.end)
            return style.release();
        // On a caret the style is the one the next typed character takes: at once, no undo.
        if (TDrawingPort* port = GetWindowPort())
            HideCaret(port);
        style->Do();
        // The manager, if any, broadcasts kManagerSelectionChanged after the caret style has
        // changed.
        if (TManagerElement* manager = GetManager())
            manager->BroadcastMessage(kManagerSelectionChanged, manager);
        return new TNullCommandAction;
    }
    if (code == kTypingCommand)
        return new TTypingCommandAction(this);
    if (group == 1001 && item == 13) {
        // An argument of 0 means the colour table's default entry; otherwise the argument is read
        // as a TColorEntry pointer.
        auto* colour = argument ? reinterpret_cast<TColorEntry*>(argument) : TColorTable::GetEntry();
        return new TTextColorAction(this, code, colour, r);
    }
    if (group == 1010 && (item == 1 || item == 2))
        return new TAlignmentStyleAction(this, code, r);
    if (group == 1010 && item >= 4 && item <= 18)
        return GetText()->IsClass(8) ? new TFormatCommandAction(this, code) : nullptr;
    if (IsCharsetCode(code))
        return new TChangeCharsetAction(this, kCharsetOfItem[item - 0x7011]);
    // Without an argument this code goes to the base class.
    if (group == 1005 && item == 33 && argument) {
        // The face name comes as bytes and goes to the action as 16-bit characters.
        const auto* bytes = reinterpret_cast<const unsigned char*>(argument);
        std::vector<unsigned short> name;
        // Each byte is widened to one 16-bit unit, and the name ends with a 0 unit.
        for (; *bytes; ++bytes)
            name.push_back(*bytes);
        name.push_back(0);
        return new TFontFaceAction(this, name.data(), r);
    }
    // All other codes go to TTextElement::DoCommand with the clamped range.
    return TTextElement::DoCommand(code, r, argument);
}
