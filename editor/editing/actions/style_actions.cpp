/*
 * Builds the text colour, alignment and paragraph format actions. Colour and alignment wrap a
 * change object in an attribute and hand it to TStyleChangeAction, which does the work over the
 * range. The format action works on the structure text itself. It keeps the paragraphs it replaced
 * in fSaved until Undo puts them back or Commit or Redo frees them.
 */
#include "editor/editing/actions/style_actions.h"

#include <memory>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/foundation/drawing/color_table.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/style_change.h"
#include "editor/model/text/structure_text.h"

namespace {

// A command code holds the group in its high 16 bits and the item in its low ones; for example,
// 1003/2 is 1003 shifted left by 16, plus 2.
constexpr long Code(long group, long item) { return (group << 16) | item; }

// The attribute holds the change object by its pointer value under the given id.
TAttribute* CarryChange(uint16_t id, TObject* change) {
    return new TAttribute(id, kObjectKind, reinterpret_cast<intptr_t>(change));
}

}  // namespace

namespace {

TAttribute* ColourChange(TColorEntry* colour) {
    auto* change = new TCharStyleChange;
    change->fKind = kColorChange;
    // Both null and the colour table's default entry clear the colour rather than set it.
    if (!colour || colour == TColorTable::GetEntry()) {
        change->fSpec.fMode = kClearMode;
    } else {
        change->fSpec.fMode = kSetMode;
        change->fSpec.fColor = colour;
    }
    return CarryChange(kCharCommand, change);
}

TAttribute* AlignmentChange(long command) {
    auto* change = new TParaStyleChange(kAlignmentValue, int32_t(command));
    change->fValues.fAlignment = TAlignmentStyleAction::AlignmentOf(command);
    change->fValues.fPointSize = 12;
    return CarryChange(kParaCommand, change);
}

}  // namespace

TTextColorAction::TTextColorAction(THTMLElement* target, long command, TColorEntry* colour,
                                   const TRangeSpecifier& range)
    : TStyleChangeAction(target, command, ColourChange(colour), range) {}

// Only 1003/1 and 1003/2 match exactly; any other code, from any group, gives right.
int32_t TAlignmentStyleAction::AlignmentOf(long command) {
    if (command == Code(1003, 1))
        return kLeftAlign;
    if (command == Code(1003, 2))
        return kCentreAlign;
    return kRightAlign;
}

TAlignmentStyleAction::TAlignmentStyleAction(THTMLElement* target, long command, const TRangeSpecifier& range)
    : TStyleChangeAction(target, command, AlignmentChange(command), range) {}

// For example, 1010/6 gives kKinds[2], which is 2. 1010/15 gives list kind 3 and returns
// kListItemKind. 1010/3 or 1010/19 gives -1.
int32_t TFormatCommandAction::KindOf(long command, int32_t& listKind) {
    listKind = 0;
    if ((command >> 16) != 1010)
        return -1;
    const long item = command & 0xFFFF;
    // 1010/4 to 1010/12: P, PRE, ADDRESS, then H6 down to H1.
    static const int32_t kKinds[] = {0, 1, 2, 8, 7, 6, 5, 4, 3};
    if (item >= 4 && item <= 12)
        return kKinds[item - 4];
    if (item >= 13 && item <= 18) {
        listKind = int32_t(item - 12);
        return kListItemKind;
    }
    return -1;
}

TFormatCommandAction::TFormatCommandAction(TEditTextElement* target, long command) : TCommandAction(target, command) {
    const int32_t kind = KindOf(command, fListKind);
    // For a code that is no format, fMask stays 0, so Do returns without changing anything.
    if (kind >= 0) {
        fValues.fKind = kind;
        fMask = kParaKindValue;
    }
}

TFormatCommandAction::~TFormatCommandAction() { delete fSaved; }

TEditTextElement* TFormatCommandAction::Element() const { return static_cast<TEditTextElement*>(fTarget); }

void TFormatCommandAction::Do(TRangeSpecifier& range) {
    TEditTextElement* element = Element();
    TText* text = element ? element->GetText() : nullptr;
    // Only a text of class 8 is cast to a structure text and formatted; for any other text Do
    // changes nothing.
    if (!text || !text->IsClass(8) || !fMask)
        return;
    auto* structure = static_cast<TStructureText*>(text);
    // The range is recorded here because Undo ignores the range it is given.
    fStart = range.start;
    fEnd = range.end;
    // Frees the copy from an earlier Do. The structure call returns a fresh copy of the changed
    // paragraphs and sets fRelayoutFrom.
    delete fSaved;
    if (fValues.fKind == kListItemKind) {
        TAttribute listData(kAttrLISTDATA, kIntegerKind, fListKind);
        fSaved = structure->MakeList(fStart, fEnd, fValues, &listData, fRelayoutFrom);
    } else {
        fSaved = structure->SetParagraphFormat(fStart, fEnd, fMask, fValues, fRelayoutFrom);
    }
    element->FormatChanged();
    element->Restyled(fRelayoutFrom, fEnd);
    element->Invalidate();
}

void TFormatCommandAction::Undo(TRangeSpecifier&) {
    TEditTextElement* element = Element();
    if (!element || !fSaved)
        return;
    TText* text = element->GetText();
    // Puts the saved paragraphs back over fStart to fEnd, using all of the copy except its last
    // character.
    text->ReplaceFromText(fStart, fEnd, fSaved, 0, fSaved->GetLength() - 1);
    // Restyles from fRelayoutFrom only when the position after it starts a paragraph; otherwise it
    // restyles from fStart.
    const long from = text->IsParaStart(fRelayoutFrom + 1) ? fRelayoutFrom : fStart;
    element->Restyled(from, fEnd);
    element->Invalidate();
}

// Clears fSaved and runs Do on a copy of the range, so the caller's range is left unchanged.
void TFormatCommandAction::Redo(TRangeSpecifier& range) {
    delete fSaved;
    fSaved = nullptr;
    TRangeSpecifier copy = range;
    Do(copy);
}

void TFormatCommandAction::Commit(int) {
    delete fSaved;
    fSaved = nullptr;
}
