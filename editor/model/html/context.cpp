#include "editor/model/html/context.h"

TContext::TContext(TContext* parent) : fParent(parent), fClosing(0) {}

TContext::~TContext() = default;

void TContext::AddChild(TContext* child) {
    if (child) child->fParent = this;
}

void TContext::RemoveChild(TContext* child) {
    if (child && child->fParent == this) child->fParent = nullptr;
}

TPageParser* TContext::GetParser() { return fParent ? fParent->GetParser() : nullptr; }

void TContext::SetParser(TPageParser*) {}

int16_t TContext::GetTag() { return 0; }

int TContext::GetDepth() { return fParent ? fParent->GetDepth() : 0; }

void TContext::Begin() { fClosing = 0; }

int TContext::StartTag(int16_t code) { return fParent ? fParent->StartTag(code) : 1; }

int TContext::EndTag(int16_t code) { return fParent ? fParent->EndTag(code) : 1; }

void TContext::Text(const char* text) {
    if (fParent) fParent->Text(text);
}

TObject* TContext::Flush() { return nullptr; }

void TContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (fParent) fParent->UnknownTag(isEnd, name, attributeText);
}

void TContext::RawText(const char* text) {
    if (fParent) fParent->RawText(text);
}
