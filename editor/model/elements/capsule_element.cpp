/*
 * Owns one TCheapText of raw HTML and writes it as its attribute text between a tag start and end
 * that are empty by default; the comment element wraps it in "<!--" and "-->". ExchangeContent
 * lets TChangeCommentAction trade its copied text with the element's, so Do, Undo and Redo are
 * each the same swap. Commit then deletes whichever text the action holds.
 */
#include "editor/model/elements/capsule_element.h"

#include <memory>

#include "editor/model/html/html_writer.h"
#include "editor/model/text/cheap_text.h"

namespace {

enum : int32_t { kCommentIcon = 541, kUnknownTagIcon = 576 };
// The kernel's change-comment command.
constexpr long kChangeCommentCommand = (1005L << 16) | 5;
constexpr long kTextNotCopied = 2;

}  // namespace

TCheapText* TCapsuleElement::CopyText(const TText* text) {
    long length = text->GetLength();
    // The buffer is one longer than length; CopyChars fills the first length characters.
    std::unique_ptr<unsigned short[]> chars(new unsigned short[size_t(length) + 1]);
    text->CopyChars(chars.get(), 0, length);
    return new TCheapText(chars.get(), length);
}

int TCapsuleElement::SameText(const TCheapText* a, const TCheapText* b) {
    // When one is null they are equal only if both are.
    if (!a || !b)
        return a == b;
    long length = a->GetLength();
    if (b->GetLength() != length)
        return false;
    for (long i = 0; i < length; ++i)
        if (a->GetChar(i) != b->GetChar(i))
            return false;
    return true;
}

TCapsuleElement::TCapsuleElement(const TCapsuleElement& source)
    : TIconElement(source), fContent(source.fContent ? CopyText(source.fContent) : nullptr) {}

TCapsuleElement::~TCapsuleElement() { delete fContent; }

// The old content is deleted here, not handed back.
void TCapsuleElement::SetContent(TCheapText* content) { delete ExchangeContent(content); }

TCheapText* TCapsuleElement::ExchangeContent(TCheapText* content) {
    TCheapText* old = fContent;
    fContent = content;
    return old;
}

int TCapsuleElement::Matches(THTMLElement* other, int32_t options) {
    return TIconElement::Matches(other, options) &&
           SameText(fContent, static_cast<TCapsuleElement*>(other)->fContent);
}

int TCapsuleElement::WriteAttributes(THTMLWriter& writer) {
    if (fContent)
        writer.WriteWide(fContent->GetBuffer(), int32_t(fContent->GetLength() - fContent->HasTerminator()),
                         0);
    return 1;
}

TCommentElement::TCommentElement() : TCapsuleElement(kCommentIcon) {}

void TCommentElement::WriteTagStart(THTMLWriter& writer) { writer.Write("<!--", -1, 0); }

void TCommentElement::WriteTagEnd(THTMLWriter& writer) { writer.Write("-->", -1, 0); }

TUnknownElement::TUnknownElement() : TCapsuleElement(kUnknownTagIcon) {}

TUnknownInputElement::TUnknownInputElement() : TCapsuleElement(kUnknownTagIcon) {}

TChangeCommentAction::TChangeCommentAction(TCapsuleElement* element, const TText* text)
    : TCommandAction(element, kChangeCommentCommand), fText(nullptr) {
    // A null text throws kTextNotCopied before anything is copied.
    if (!text)
        throw kTextNotCopied;
    fText = TCapsuleElement::CopyText(text);
}

TChangeCommentAction::~TChangeCommentAction() { delete fText; }

void TChangeCommentAction::Commit(int) {
    delete fText;
    fText = nullptr;
}

void TChangeCommentAction::Swap() {
    // After Do the action holds the element's earlier text; Undo swaps it back.
    fText = static_cast<TCapsuleElement*>(fTarget)->ExchangeContent(fText);
    fTarget->Invalidate();
}
