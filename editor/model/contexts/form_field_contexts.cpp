/*
 * Reads the contents of SELECT and TEXTAREA into a form field from the installed TFormFieldMaker.
 * Begin saves the parser's whitespace collapsing and sets it: on for a SELECT, off for a TEXTAREA.
 * Tags and text then build option lines or area text until the closing tag. Flush makes the field
 * and calls InsertField, which inserts it, then any kept tags as unknown elements, and restores
 * the collapsing, so SaveCollapse must come first.
 */
#include "editor/model/contexts/form_field_contexts.h"

#include <cstring>

#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/form_field_maker.h"
#include "editor/model/contexts/verbatim_context.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/cheap_text.h"

namespace {

// Inserts the n bytes just before the text's terminator, if it has one, so the terminator stays
// last.
void AppendTo(TText& text, const char* s, long n) {
    TCheapText piece(s, n);
    long at = text.GetLength() - text.HasTerminator();
    text.Replace(at, at, piece.GetBuffer(), piece.GetLength() - piece.HasTerminator());
}

}  // namespace

// A null bundle becomes an empty one, so the field is always given a bundle; this context deletes
// it unless a maker took it.
TFormFieldContext::TFormFieldContext(int16_t tag, TBodyContext* body, TAttributeBundle* bundle)
    : TSubContext(body, tag), fFieldBundle(bundle ? bundle : new TAttributeBundle) {}

TFormFieldContext::~TFormFieldContext() { delete fFieldBundle; }

void TFormFieldContext::SaveCollapse(int on) {
    TPageParser* parser = fBody->GetParser();
    fSavedCollapse = parser->GetCollapseWhitespace();
    parser->SetCollapseWhitespace(on);
}

void TFormFieldContext::KeepTag(int isEnd) {
    TPageParser* parser = fBody->GetParser();
    TCheapText* kept = nullptr;
    // Without the written tag text, the tag is rebuilt from its name alone and its attributes are
    // lost.
    if (parser->GetTagText()) {
        TVerbatimContext::Append(&kept, parser->GetTagText());
        TVerbatimContext::Append(&kept, parser->GetAttributeText());
        TVerbatimContext::Append(&kept, ">");
    } else {
        TVerbatimContext::AppendTag(&kept, isEnd, parser->GetTagName(), "");
    }
    fKeptTags.emplace_back(kept);
}

// Kept tags follow the field in the order they were met and are released to their elements, so the
// list is cleared.
void TFormFieldContext::InsertField(TGraphicElement* field) {
    fBody->InsertElement(field, 0);
    for (std::unique_ptr<TCheapText>& tag : fKeptTags) {
        auto* element = new TUnknownElement;
        element->SetContent(tag.release());
        fBody->InsertElement(element, 0);
    }
    fKeptTags.clear();
    TPageParser* parser = fBody->GetParser();
    // The field is not whitespace, so a following space is not dropped as a repeat.
    parser->SetLastWasSpace(0);
    parser->SetCollapseWhitespace(fSavedCollapse);
}

TSelectContext::TSelectContext(TBodyContext* body, TAttributeBundle* bundle)
    : TFormFieldContext(kSelectTag, body, bundle) {}

TSelectContext::~TSelectContext() {
    for (TAttribute* value : fValues)
        delete value;
}

void TSelectContext::Begin() {
    TContext::Begin();
    fOptionText = std::make_unique<TGapText>(64);
    fOptionCount = fClosedOptions = 0;
    SaveCollapse(1);
}

int TSelectContext::StartTag(int16_t code) {
    if (code != kOptionTag) {
        KeepTag(0);
        return 1;
    }
    // The option before this one ends its line.
    for (; fClosedOptions < fOptionCount; ++fClosedOptions)
        AppendTo(*fOptionText, "\r", 1);
    ++fOptionCount;
    TAttributeBundle option;
    fBody->GetParser()->GetAttributes(&option);
    TAttribute* value = option.GetAttribute(kAttrVALUE);
    // VALUE is removed from the option's temporary bundle so it outlives it; fValues owns it until
    // the destructor.
    fValues.push_back(value ? option.Remove(value) : nullptr);
    fSelected.push_back(option.GetAttribute(kAttrSELECTED) != nullptr);
    return 1;
}

int TSelectContext::EndTag(int16_t code) {
    if (code == kSelectTag)
        return TContext::EndTag(code);
    // The end of an OPTION is dropped, since option lines end only when the next OPTION starts.
    if (code != kOptionTag)
        KeepTag(1);
    return 1;
}

void TSelectContext::Text(const char* text) {
    // Text before the first OPTION is dropped.
    if (!text || fOptionCount == 0 || fClosedOptions == fOptionCount)
        return;
    long n = long(strlen(text));
    // Collapsing leaves at most one trailing space; it is trimmed, so "Red " gives the line "Red".
    if (n > 0 && text[n - 1] == ' ')
        --n;
    AppendTo(*fOptionText, text, n);
}

TObject* TSelectContext::Flush() {
    std::vector<const TAttribute*> values(fValues.begin(), fValues.end());
    TGraphicElement* field = nullptr;
    if (TFormFieldMaker* maker = TFormFieldMaker::Get()) {
        field = maker->MakePopupMenu(*fOptionText, fSelected, values, fFieldBundle);
        // The maker took the bundle, so the destructor must not delete it; without a maker only
        // the kept tags are inserted.
        fFieldBundle = nullptr;
    }
    InsertField(field);
    return nullptr;
}

TTextAreaContext::TTextAreaContext(TBodyContext* body, TAttributeBundle* bundle)
    : TFormFieldContext(kTextAreaTag, body, bundle) {}

TTextAreaContext::~TTextAreaContext() { delete fText; }

void TTextAreaContext::Begin() {
    TContext::Begin();
    fText = new TCheapText(64);
    SaveCollapse(0);
}

int TTextAreaContext::StartTag(int16_t code) {
    TPageParser* parser = fBody->GetParser();
    // A comment goes into the area's text as written, with its delimiters.
    if (code == kCommentTag) {
        TVerbatimContext::Append(&fText, "<!--");
        TVerbatimContext::Append(&fText, parser->GetCommentText());
        TVerbatimContext::Append(&fText, "-->");
        return 1;
    }
    UnknownTag(0, parser->GetTagName(), parser->GetAttributeText());
    return 1;
}

int TTextAreaContext::EndTag(int16_t code) {
    if (code == kTextAreaTag)
        return TContext::EndTag(code);
    UnknownTag(1, fBody->GetParser()->GetTagName(), "");
    return 1;
}

void TTextAreaContext::Text(const char* text) { TVerbatimContext::Append(&fText, text); }

void TTextAreaContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    TVerbatimContext::AppendTag(&fText, isEnd, name, attributeText);
}

void TTextAreaContext::RawText(const char* text) { Text(text); }

TObject* TTextAreaContext::Flush() {
    TGraphicElement* field = nullptr;
    if (TFormFieldMaker* maker = TFormFieldMaker::Get()) {
        field = maker->MakeTextArea(*fText, fFieldBundle);
        fFieldBundle = nullptr;
    }
    InsertField(field);
    return nullptr;
}
