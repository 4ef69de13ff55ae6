/*
 * Builds undoable character-style changes. The base action keeps a range, an attribute carrying a
 * change record and its own undo list; it applies the record through the target's ApplyStyleChange
 * and undoes by restoring the list. TStyleAction makes the record from a command, bits, mode and
 * value. Its Do settles the set-or-clear mode, the size step or a link-removing attribute bundle
 * before the base applies the record, and a toggle first reads the bits at the range from the
 * target's text.
 */
#include "editor/model/elements/style_action.h"

#include "editor/model/elements/html_element.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/elements/undo_change.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/style_change.h"
#include "editor/model/text/text.h"

namespace {

// The bits that are not the link's or the raw text's: set or cleared with them, the colour they
// give goes too.
constexpr int32_t kColouringBits = kLinkStyle | kRawStyle;

int32_t BitsOf(const TStyleRefPair& pair) {
    auto* style = static_cast<TCharStyle*>(pair.GetStyleObject());
    return style ? style->GetValues().fBits : 0;
}

}  // namespace

TStyleChangeAction::TStyleChangeAction(THTMLElement* target, long command, TAttribute* change,
                                       const TRangeSpecifier& range)
    : TCommandAction(target, command), fRange(range), fCommand(change), fUndo(new TUndoList) {}

// The action owns the undo list and the attribute handed to it.
TStyleChangeAction::~TStyleChangeAction() {
    delete fUndo;
    delete fCommand;
}

void TStyleChangeAction::Do() {
    if (fTarget)
        fTarget->ApplyStyleChange(fCommand, fRange, fUndo);
}

void TStyleChangeAction::Undo() { fUndo->RestoreAll(); }

void TStyleChangeAction::Redo() {
    if (!fTarget)
        return;
    // A copy of the range goes in, so nothing ApplyStyleChange does to it reaches fRange; with no
    // undo list, nothing is recorded again.
    TRangeSpecifier range = fRange;
    fTarget->ApplyStyleChange(fCommand, range, nullptr);
}

namespace {

// The character change record of a style command, carried by its attribute (id 1, an object
// value, which owns it).
TAttribute* NewCharChange(long command, int32_t bits, int32_t mode, int32_t value) {
    auto* change = new TCharStyleChange;
    change->fSpec.fBits = bits;
    // The set-size command puts its value in fSize; any other size command becomes a step change
    // whose step Do fills in.
    if (mode == TStyleAction::kChangeSize) {
        if (command == kSizeSetCommand) {
            change->fKind = kRelativeSizeChange;
            change->fSpec.fSize = int16_t(value);
        } else {
            change->fKind = kSizeStepChange;
        }
    } else {
        change->fKind = kStyleBitsChange;
    }
    // Clearing the link or raw bit also drops their colour, e.g. kClearBits with kLinkStyle yields
    // kStyleBitsChange | kColorChange.
    if (mode == TStyleAction::kClearBits && (bits & kColouringBits))
        change->fKind |= kColorChange;
    return new TAttribute(kCharCommand, kObjectKind, reinterpret_cast<intptr_t>(change));
}

}  // namespace

TStyleAction::TStyleAction(THTMLElement* target, long command, int32_t bits, int32_t mode, int32_t value,
                           const TRangeSpecifier& range)
    : TStyleChangeAction(target, command, NewCharChange(command, bits, mode, value), range), fMode(mode) {}

TCharStyleChange* TStyleAction::Change() { return static_cast<TCharStyleChange*>(fCommand->GetObject()); }

const TCharStyleChange* TStyleAction::GetChange() const {
    return static_cast<const TCharStyleChange*>(fCommand->GetObject());
}

void TStyleAction::SetBundle(TAttributeBundle* bundle, int32_t changeKind) {
    fBundle = bundle;
    Change()->SetAttributeChange(changeKind, bundle);
}

int32_t TStyleAction::BitsAtRange() const {
    auto* element = dynamic_cast<TTextElement*>(fTarget);
    TText* text = element ? element->GetText() : nullptr;
    if (!text || text->GetLength() < 1)
        return 0;
    TStyleRefPair pair;
    long offset = 0;
    // The pending style at a caret counts only when it was kept for that very offset.
    if (fRange.IsCaret() && text->GetStyleToUse(pair, offset) && offset == fRange.start)
        return BitsOf(pair);
    // Otherwise a caret at 5 reads character 4 and one at 0 reads 0, a range reads its start, and
    // any offset past the text is clamped to the last character.
    long at = fRange.IsCaret() && fRange.start > 0 ? fRange.start - 1 : fRange.start;
    text->GetCharStyleAt(std::min<long>(at, text->GetLength() - 1), pair);
    return BitsOf(pair);
}

void TStyleAction::Do() {
    TCharStyleChange* change = Change();
    TFontSpec& spec = change->fSpec;
    if (spec.fBits != 0) {
        if (fMode == kSetBits) {
            spec.fMode = kSetMode;
        } else if (fMode == kToggleBits) {
            // Toggle clears when any requested bit is already on, else sets them all.
            spec.fMode = (BitsAtRange() & spec.fBits) ? kClearMode : kSetMode;
        } else {
            spec.fMode = kClearMode;
            if (spec.fBits & kLinkStyle) {
                // The link goes with its attributes.
                auto* bundle = fBundle ? fBundle : new TAttributeBundle;
                bundle->SetAttribute(kAttrHREF, kNoValueKind, 0);
                bundle->SetAttribute(kAttrTARGET, kNoValueKind, 0);
                SetBundle(bundle, kRemoveChange);
            }
        }
    } else if (fMode == kChangeSize) {
        // Smaller steps by -1 and bigger by +1; set-size keeps the value from construction.
        if (GetCommand() == kSizeSmallerCommand)
            spec.fSize = -1;
        else if (GetCommand() == kSizeBiggerCommand)
            spec.fSize = 1;
    } else if (fMode != kBundleOnly) {
        // Plain text: every style goes but the link.
        spec.fMode = kClearMode;
        spec.fBits = ~kLinkStyle;
    }
    TStyleChangeAction::Do();
}
