/*
 * Carries out the page-level undoable actions: picture alignment, a break's CLEAR, the base font
 * size, the base target and the form attributes. Most of these actions keep one held value and
 * swap it with the live one, so one Swap serves Do, Undo and Redo, and each call flips the state
 * back. The action owns the held value until Commit frees it; the form bundle is instead released
 * through its reference count. The picture and break actions find their element at the range's
 * start and lay out only that one unit again after the change.
 */
#include "editor/editing/actions/page_actions.h"

#include <algorithm>

#include "editor/editing/text_element/edit_text_element.h"
#include <cstring>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/head_context.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/style_change.h"

namespace {

// The element the range selects alone: exactly one unit holding an embedded element.
TGraphicElement* PageSoleElement(THTMLElement* flow, const TRangeSpecifier& range) {
    // Only an edit text element can hold embedded elements. The range must be exactly one unit,
    // say 5 to 6, so a caret or a wider selection gives null and the alignment swap does nothing.
    auto* text = dynamic_cast<TEditTextElement*>(flow);
    if (!text || range.end != range.start + 1)
        return nullptr;
    return dynamic_cast<TGraphicElement*>(text->GetElementAt(range.start));
}

// Restyles just the unit at range.start, capped at the text's length, so a range that starts at
// the end restyles an empty span; other kinds of flow are left alone.
void PageRelayout(THTMLElement* flow, const TRangeSpecifier& range) {
    if (auto* text = dynamic_cast<TEditTextElement*>(flow))
        text->Restyled(range.start, std::min<long>(range.start + 1, text->GetLength()));
}

// The copy is made with new[] and freed with delete[] by the base target action; null stays null,
// and a held null is how a removed target is kept.
char* PageCopyText(const char* text) {
    if (!text)
        return nullptr;
    char* copy = new char[strlen(text) + 1];
    strcpy(copy, text);
    return copy;
}

// Takes the size from the bundle's BASEFONTINDEX, else 3. The change object carries both the new
// and the old size, and the returned attribute holds it by pointer.
TAttribute* PageBaseFontChange(TAttributeBundle* bundle, int32_t oldSize) {
    const TAttribute* index = bundle ? bundle->GetAttribute(kAttrBASEFONTINDEX) : nullptr;
    const int32_t size = index ? int32_t(index->GetInteger()) : 3;
    return new TAttribute(3, kObjectKind, reinterpret_cast<intptr_t>(new TBaseFontChange(size, oldSize)));
}

}  // namespace

// Picture alignment.

TAlignGraphicAction::TAlignGraphicAction(TEditTextElement* target, long command)
    : TCommandAction(target, command), fValue(AlignmentOf(command)) {}

// Only codes of group 1003 count. For example, 1003/5 gives 3, while 1003/9 or any code of another
// group gives 0.
int32_t TAlignGraphicAction::AlignmentOf(long command) {
    if ((command >> 16) != 1003)
        return 0;
    switch (command & 0xFFFF) {
    case 4: return 1;
    case 5: return 3;
    case 6: return 6;
    case 7: return 8;
    case 8: return 9;
    default: return 0;
    }
}

// The held value and the element's value trade places, so after Do fValue holds the old alignment
// and the next Undo puts it back. With no sole element nothing changes and fValue keeps its value.
void TAlignGraphicAction::Swap(const TRangeSpecifier& range) {
    TGraphicElement* element = PageSoleElement(fTarget, range);
    if (!element)
        return;
    const int32_t old = element->GetAlignment();
    element->SetAlignment(fValue);
    fValue = old;
    PageRelayout(fTarget, range);
}

// Break clearing.

TChangeMarginBreakAction::TChangeMarginBreakAction(TEditTextElement* target, int32_t clear)
    : TCommandAction(target, kChangeBreakClearCommand), fClear(clear) {}

// fSaved holds a copy of the CLEAR from before Do, or null when the break had none.
TChangeMarginBreakAction::~TChangeMarginBreakAction() { delete fSaved; }

// Throws rather than returning null, so Do and Undo only ever work on a break at range.start.
THTMLElement* TChangeMarginBreakAction::BreakAt(const TRangeSpecifier& range) const {
    auto* text = dynamic_cast<TEditTextElement*>(fTarget);
    THTMLElement* element = text ? text->GetElementAt(range.start) : nullptr;
    if (!element || element->GetKind() != ElementKind("brek"))
        throw kThrownUnsupportedOrOutOfRange;
    return element;
}

void TChangeMarginBreakAction::Reinstall(THTMLElement* element, TAttributeBundle* bundle, const TRangeSpecifier& range) {
    element->SetAttributes(bundle);
    PageRelayout(fTarget, range);
}

// Drops any saved value first, so a Redo that runs Do again records the CLEAR of that moment.
void TChangeMarginBreakAction::Do(TRangeSpecifier& range) {
    THTMLElement* element = BreakAt(range);
    delete fSaved;
    fSaved = nullptr;
    // The bundle is detached, changed and then set back; a break with no bundle gets a fresh one.
    TAttributeBundle* bundle = element->DetachAttributes();
    if (!bundle)
        bundle = new TAttributeBundle;
    // Saves a copy because the bundle's own attribute is overwritten on the next line.
    if (const TAttribute* clear = bundle->GetAttribute(kAttrCLEAR))
        fSaved = new TAttribute(*clear);
    bundle->SetAttribute(kAttrCLEAR, kIntegerKind, fClear);
    Reinstall(element, bundle, range);
}

// Restores the saved CLEAR, or removes CLEAR when the break had none before Do, so a break that
// started bare ends bare.
void TChangeMarginBreakAction::Undo(TRangeSpecifier& range) {
    THTMLElement* element = BreakAt(range);
    TAttributeBundle* bundle = element->DetachAttributes();
    if (!bundle)
        bundle = new TAttributeBundle;
    if (fSaved)
        bundle->SetAttribute(kAttrCLEAR, kIntegerKind, fSaved->GetInteger());
    else
        bundle->RemoveAttribute(kAttrCLEAR);
    Reinstall(element, bundle, range);
}

// After a commit there is no undo, so the saved value is freed.
void TChangeMarginBreakAction::Commit(int) {
    delete fSaved;
    fSaved = nullptr;
}

// Base font.

TChangeBaseFontAttributeAction::TChangeBaseFontAttributeAction(THTMLElement* body, TAttributeBundle* bundle,
                                                               int32_t oldSize, const TRangeSpecifier& range)
    : TStyleChangeAction(body, kChangeBaseFontCommand, PageBaseFontChange(bundle, oldSize), range), fHeld(bundle) {
    // A null bundle throws, so an action that is built always holds a bundle for its first Swap.
    if (!bundle)
        throw kThrownMissingOrBadState;
}

TChangeBaseFontAttributeAction::~TChangeBaseFontAttributeAction() { delete fHeld; }

// Clones the body's bundle, so the body keeps its own attributes until Do swaps them. The size is
// clamped, so 9 becomes 7 and 0 becomes 1.
TAttributeBundle* TChangeBaseFontAttributeAction::BundleForSize(THTMLElement* body, int32_t size) {
    TAttributeBundle* own = body ? body->GetAttributes() : nullptr;
    auto* bundle = own ? static_cast<TAttributeBundle*>(own->Clone()) : new TAttributeBundle;
    bundle->SetAttribute(kAttrBASEFONTINDEX, kIntegerKind, std::clamp(size, 1, 7));
    return bundle;
}

// The body's bundle and the held one trade places. A body with no bundle leaves a fresh empty one
// held, so the next swap still has something to install.
void TChangeBaseFontAttributeAction::Swap() {
    TAttributeBundle* current = fTarget->DetachAttributes();
    fTarget->SetAttributes(fHeld);
    fHeld = current ? current : new TAttributeBundle;
}

// Each step swaps the body's bundle first and then runs the matching step of the style change, so
// the bundle and the character styles move together.
void TChangeBaseFontAttributeAction::Do() {
    Swap();
    TStyleChangeAction::Do();
}

void TChangeBaseFontAttributeAction::Undo() {
    Swap();
    TStyleChangeAction::Undo();
}

void TChangeBaseFontAttributeAction::Redo() {
    Swap();
    TStyleChangeAction::Redo();
}

// The base class commits first; after that the bundle kept for undo is no longer needed and is
// freed.
void TChangeBaseFontAttributeAction::Commit(int undone) {
    TStyleChangeAction::Commit(undone);
    delete fHeld;
    fHeld = nullptr;
}

// Base target.

TChangeBaseTargetAttributeAction::TChangeBaseTargetAttributeAction(THTMLElement* body, THeadContext* head,
                                                                   const char* target)
    : TCommandAction(body, kChangeBaseTargetCommand), fHead(head), fHeld(PageCopyText(target)) {}

// fHeld comes from PageCopyText, so it is freed with delete[].
TChangeBaseTargetAttributeAction::~TChangeBaseTargetAttributeAction() { delete[] fHeld; }

// Without a head nothing is swapped and the held text stays as it is.
void TChangeBaseTargetAttributeAction::Swap() {
    if (!fHead)
        return;
    // The head gives up its base target. A target of the no-value kind counts as none, so it is
    // held as null.
    TAttribute* current = fHead->TakeBaseTarget();
    char* now = current && current->GetKind() != kNoValueKind ? PageCopyText(current->GetText()) : nullptr;
    delete current;
    // A held text becomes a new TARGET attribute, while a held null leaves the head without one.
    // For example, with "main" held and "top" in the head, the swap leaves "main" in the head and
    // "top" held, and the next swap reverses this.
    if (fHeld) {
        auto* target = new TAttribute(kAttrTARGET);
        target->SetText(fHeld, kCopyText);
        fHead->SetBaseTarget(target);
    }
    delete[] fHeld;
    fHeld = now;
}

void TChangeBaseTargetAttributeAction::Commit(int) {
    delete[] fHeld;
    fHeld = nullptr;
}

// Form attributes.

TChangeFormAttributeAction::TChangeFormAttributeAction(THTMLElement* body, TFileContext* file, TAttributeBundle* bundle)
    : TCommandAction(body, kChangeFormCommand), fFile(file), fHeld(bundle) {
    if (!bundle)
        throw kThrownMissingOrBadState;
}

// The file context counts its references to the form bundle: a bundle let go is released.
TChangeFormAttributeAction::~TChangeFormAttributeAction() {
    // Only the held bundle is released here; the bundle in the file context's slot stays with the
    // file context.
    if (fHeld)
        fHeld->RemoveReference();
}

// Without a file context the swap is skipped and the bundle stays held.
void TChangeFormAttributeAction::Swap() {
    if (!fFile)
        return;
    // Swapping through the slot pointer trades the two bundles directly, so Do, Undo and Redo
    // change no reference counts.
    TAttributeBundle** slot = fFile->GetFormSlot();
    std::swap(*slot, fHeld);
}

// Releases the bundle held for undo, which after Do is the form's previous bundle.
void TChangeFormAttributeAction::Commit(int) {
    if (fHeld)
        fHeld->RemoveReference();
    fHeld = nullptr;
}
