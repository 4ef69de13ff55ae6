/*
 * Gives parse contexts their default behaviour: each event (tags, text, unknown tags, raw text)
 * and each query (parser, depth) climbs the parent chain until a context that overrides it
 * answers, and the root answers 1 or NULL. SetParent keeps fNesting one more than the parent's.
 * CloseUpTo pops the parser's current context again and again, letting Close run the end-tag
 * handling first.
 */
#include "editor/model/contexts/context.h"

#include "editor/model/html/page_parser.h"

TContext::TContext(TContext* parent) : fParent(nullptr), fClosing(0), fNesting(0) { SetParent(parent); }

TContext::~TContext() = default;

void TContext::SetParent(TContext* parent) {
    fParent = parent;
    // The nesting is computed only when this context is linked; children already linked to it keep
    // their old count if this context is later given another parent.
    fNesting = parent ? parent->fNesting + 1 : 0;
}

void TContext::AddChild(TContext* child) {
    if (child)
        child->SetParent(this);
}

void TContext::RemoveChild(TContext* child) {
    if (child && child->fParent == this)
        child->SetParent(nullptr);
}

TPageParser* TContext::GetParser() { return fParent ? fParent->GetParser() : nullptr; }

void TContext::SetParser(TPageParser*) {}

int16_t TContext::GetTag() { return 0; }

int TContext::GetDepth() { return fParent ? fParent->GetDepth() : 0; }

void TContext::Begin() { fClosing = 0; }

int TContext::StartTag(int16_t code) { return fParent ? fParent->StartTag(code) : 1; }

int TContext::EndTag(int16_t code) { return fParent ? fParent->EndTag(code) : 1; }

void TContext::Text(const char* text) {
    if (fParent)
        fParent->Text(text);
}

TObject* TContext::Flush() { return nullptr; }

void TContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (fParent)
        fParent->UnknownTag(isEnd, name, attributeText);
}

void TContext::RawText(const char* text) {
    if (fParent)
        fParent->RawText(text);
}

TContext* TContext::FindEnclosing(int16_t code) {
    for (TContext* c = fParent; c; c = c->fParent)
        if (c->GetTag() == code)
            return c;
    return nullptr;
}

void TContext::Close() {
    fClosing = 1;
    EndTag(GetTag());
}

void TContext::CloseUpTo(TContext* context) {
    TPageParser* parser = GetParser();
    if (!parser)
        return;
    // The loop stops at a context with no parent, at context itself, or at context's parent; with
    // context NULL it runs until the outermost context is current.
    for (TContext* current = parser->GetCurrentContext();
         current && current->fParent && current != context && (!context || current != context->fParent);
         current = parser->GetCurrentContext()) {
        current->Close();
        // Close may already have popped the context through its own EndTag; then the loop reads
        // the new current one. Otherwise the context is flushed here, its result discarded, its
        // parent made current, and the context deleted.
        if (parser->GetCurrentContext() != current)
            continue;
        TContext* parent = current->fParent;
        delete current->Flush();
        parser->SetCurrentContext(parent);
        delete current;
    }
}
