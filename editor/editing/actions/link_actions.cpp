/*
 * Implements the link actions as style actions that set the link style bit with an HREF bundle. Do
 * styles the range, but first inserts link text when the range is only a caret. Undo then removes
 * that text and keeps it in fLinkText, and Redo puts it back before restyling.
 * MakeLinkTargetAction builds the same action with a bundle that carries the present HREF and the
 * TARGET change.
 */
#include "editor/editing/actions/link_actions.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/elements/html_element.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/text.h"

namespace {

// HREF to the URL, when it is valid.
TAttributeBundle* LinkBundleOf(const TURLHandle& url) {
    // An invalid URL gives a null bundle.
    if (!url.IsValid())
        return nullptr;
    auto* bundle = new TAttributeBundle;
    // The HREF value is a heap copy of the URL, passed as intptr_t.
    bundle->SetAttribute(kAttrHREF, kURLKind, reinterpret_cast<intptr_t>(new TURLHandle(url)));
    return bundle;
}

}  // namespace

TCreateLinkAction::TCreateLinkAction(TEditTextElement* target, const TURLHandle& url, const TRangeSpecifier& range)
    : TStyleAction(target, kMakeLinkCommand, kLinkStyle, kSetBits, 0, range), fURL(url) {
    SetBundle(LinkBundleOf(url), 1);
}

TCreateLinkAction::TCreateLinkAction(TEditTextElement* target, TAttributeBundle* bundle, long command,
                                     const TRangeSpecifier& range)
    : TStyleAction(target, command, kLinkStyle, kSetBits, 0, range) {
    if (bundle)
        if (TAttribute* href = bundle->GetAttribute(kAttrHREF))
            if (href->GetKind() == kURLKind)
                fURL = href->GetURL();
    SetBundle(bundle, 1);
}

TCreateLinkAction::~TCreateLinkAction() { delete fLinkText; }

TEditTextElement* TCreateLinkAction::Element() const { return static_cast<TEditTextElement*>(fTarget); }

// Tries the title first, then the file path for a file URL whose type is not 'anch', then the
// URL's string form, and otherwise gives an empty string.
std::string TCreateLinkAction::LinkTextOf(const TURLHandle& url) {
    TToken title = url.GetTitle();
    if (title.GetString() && *title.GetString())
        return title.GetString();
    TURL* target = url.GetURL();
    if (target && url.GetType() != 'anch' && target->IsFile(1))
        if (const char* path = url.GetAsFilename(1))
            return path;
    const char* text = url.GetAsString(1);
    return text ? text : "";
}

void TCreateLinkAction::KeepOffObjects(TRangeSpecifier& range) const {
    // Acts only on a one-character range in embedding text. A non-image object there collapses the
    // range to a caret after it, so Do inserts link text instead; for example, 5..6 becomes 6..6.
    if (range.end - range.start != 1 || !dynamic_cast<TEmbeddingText*>(Element()->GetText()))
        return;
    THTMLElement* embedded = Element()->GetElementAt(range.start);
    if (embedded && !embedded->IsImage())
        range.start = range.end;
}

void TCreateLinkAction::InsertLinkText(TRangeSpecifier& range) {
    std::string text = LinkTextOf(fURL);
    // Each char becomes one 16-bit rune; the mask keeps a signed char's byte value in 0..255.
    std::vector<unsigned short> runes(text.begin(), text.end());
    for (unsigned short& rune : runes)
        rune &= 0xFF;
    std::unique_ptr<TText> removed(Element()->ReplaceWithRunes(runes.data(), long(runes.size()), range));
    // Replacing a caret should remove at most a terminator; removing more throws 2L.
    if (removed && removed->GetLength() > (removed->HasTerminator() ? 1 : 0))
        throw 2L;
    // The range now covers the inserted runes: a caret at 10 and 7 runes give 10..17.
    range.end = range.start + int32_t(runes.size());
    fInserted = true;
}

void TCreateLinkAction::Do(TRangeSpecifier& range) {
    // Starts from the range given at construction, not the caller's, and hands the final range
    // back.
    TRangeSpecifier r = fRange;
    KeepOffObjects(r);
    if (r.IsCaret())
        InsertLinkText(r);
    fRange = r;
    TStyleAction::Do();
    range = r;
}

// When link text was inserted, Undo removes that text and keeps it for Redo, instead of unstyling
// it.
void TCreateLinkAction::Undo(TRangeSpecifier& range) {
    if (!fInserted) {
        TStyleAction::Undo();
        return;
    }
    TRangeSpecifier r = fRange;
    delete fLinkText;
    fLinkText = Element()->ReplaceText(nullptr, r);
}

void TCreateLinkAction::Redo(TRangeSpecifier& range) {
    TRangeSpecifier r = range;
    KeepOffObjects(r);
    // The kept text is reinserted at the start of the range before the style is applied again.
    if (fInserted) {
        r.end = r.start;
        std::unique_ptr<TText> removed(Element()->ReplaceText(fLinkText, r));
        delete fLinkText;
        fLinkText = nullptr;
    }
    fRange = r;
    TStyleAction::Redo();
}

// The kept link text is dropped only when the command ended undone.
void TCreateLinkAction::Commit(int undone) {
    if (undone) {
        delete fLinkText;
        fLinkText = nullptr;
    }
}

TCommandAction* MakeLinkTargetAction(TEditTextElement* target, const char* newTarget, const TRangeSpecifier& range) {
    TText* text = target ? target->GetText() : nullptr;
    if (!text)
        return nullptr;
    TStyleRefPair pair;
    text->GetCharStyleAt(range.start, pair);
    TAttributeBundle* present = pair.GetBundle();
    TAttribute* href = present ? present->GetAttribute(kAttrHREF) : nullptr;
    // Without an HREF at the range start there is no link to retarget.
    if (!href)
        return nullptr;
    TAttribute* oldTarget = present->GetAttribute(kAttrTARGET);
    const char* oldText = oldTarget ? oldTarget->GetText() : nullptr;
    // No change, and so no action, when both targets are absent or the texts are equal.
    if ((!newTarget && !oldText) || (newTarget && oldText && std::strcmp(newTarget, oldText) == 0))
        return nullptr;
    auto* bundle = new TAttributeBundle;
    // The new bundle carries the present HREF together with either the new TARGET or a removal
    // mark.
    bundle->SetAttribute(href);
    if (newTarget)
        bundle->SetText(kAttrTARGET, newTarget, kCopyText);
    else
        bundle->SetAttribute(kAttrTARGET, kRemovalKind, 0);
    return new TCreateLinkAction(target, bundle, kLinkTargetCommand, range);
}
