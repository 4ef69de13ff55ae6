/*
 * Keeps a counted reference to a nested construct's attribute bundle and brackets the writing of
 * its paragraphs. BeginWrite closes open character markup, saves the writer's base style in
 * fKeptStyle, measures the paragraph at the writer's offset into three flags and then calls the
 * subclass's WriteStartTag. EndWrite must follow its BeginWrite: it gives the writer back the
 * style BeginWrite saved before calling WriteEndTag.
 */
#include "editor/model/contexts/sub_context.h"

#include "editor/model/elements/graphic_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/embedding_text.h"

TSubContext::TSubContext(TBodyContext* body, int16_t tag, TAttributeBundle* bundle)
    : fBody(body), fStyleMark(-1), fSavedValue(0), fTag(tag), fParagraphEmpty(0), fWholeText(0),
      fOnlyFreeStanding(0), fBundle(nullptr) {
    SetBundle(bundle);
}

TSubContext::~TSubContext() { SetBundle(nullptr); }

// The new bundle gains its reference before the old one loses its own, so passing the bundle
// already held never drops it to zero in between.
void TSubContext::SetBundle(TAttributeBundle* bundle) {
    if (bundle)
        bundle->AddReference();
    if (fBundle)
        fBundle->RemoveReference();
    fBundle = bundle;
}

void TSubContext::BeginWrite(THTMLWriter& writer, int32_t alignment) {
    writer.CloseStyles();
    writer.GetBaseStyle(fKeptStyle);
    fParagraphEmpty = fWholeText = fOnlyFreeStanding = 0;
    if (TStyledText* text = writer.text) {
        long start = writer.offset;
        long length = text->GetLength();
        long end = start;
        // The paragraph runs from the offset up to its first separator, or to the text's end.
        while (end < length && !IsParaSeparator(text->GetChar(end)))
            end++;
        fParagraphEmpty = end == start;
        // With "ab" at offset 0, end is 2 and length 2, so 2 >= 1 holds; with "ab" plus a closing
        // separator, end 2 >= 3 - 1 still holds.
        fWholeText = start == 0 && end >= length - 1;
        // An empty paragraph counts as not free-standing; the loop stops at the first character
        // that is not an embedding of a free-standing element.
        int freeStanding = end > start;
        for (long i = start; i < end && freeStanding; i++) {
            TElementMark* mark = text->IsEmbeddingAt(i) ? text->GetMarkAt(i) : nullptr;
            freeStanding = mark && mark->GetElement() && mark->GetElement()->IsFreeStanding();
        }
        fOnlyFreeStanding = freeStanding;
    }
    WriteStartTag(writer, alignment);
}

void TSubContext::EndWrite(THTMLWriter& writer) {
    writer.CloseStyles();
    writer.SetBaseStyle(fKeptStyle);
    WriteEndTag(writer);
}
