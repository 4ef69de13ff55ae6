/*
 * Collects a construct's markup exactly as written into fContent while the parser has whitespace
 * collapsing and entity decoding switched off. Begin saves the parser's two settings before
 * switching them off, and EndVerbatim puts the saved values back, so Begin has to run first. Every
 * tag, comment, unknown tag and text that arrives meanwhile is appended as read. A start tag of
 * the context's own tag raises a nesting count, so only the matching end at depth zero reaches
 * TContext::EndTag. TKeptConstructContext writes the start tag at Begin; its Flush adds the end
 * tag, hands the text to a new TUnknownElement in the body and restores the parser.
 */
#include "editor/model/contexts/verbatim_context.h"

#include <cstring>

#include "editor/model/contexts/body_context.h"
#include "editor/model/elements/capsule_element.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/cheap_text.h"

namespace {

// A tag whose text opens with "<!--" is a comment marker; AppendTagText then closes it with "-->"
// and adds no attribute text.
bool IsMarker(const char* tagText) { return strncmp(tagText, "<!--", 4) == 0; }

}  // namespace

TVerbatimContext::TVerbatimContext(int16_t tag, TBodyContext* body) : TSubContext(body, tag) {}

TVerbatimContext::~TVerbatimContext() { delete fContent; }

void TVerbatimContext::Append(TCheapText** text, const char* s) {
    // The text is made, with room for 64, even when s is null or empty, so after any Append *text
    // is never null.
    if (!*text)
        *text = new TCheapText(64);
    if (!s || !*s)
        return;
    TCheapText piece(s, -1);
    // The piece goes in before the text's terminator when it has one, and the piece's own
    // terminator is left out.
    long at = (*text)->GetLength() - (*text)->HasTerminator();
    (*text)->Replace(at, at, piece.GetBuffer(), piece.GetLength() - piece.HasTerminator());
}

void TVerbatimContext::Begin() {
    TContext::Begin();
    // Read before reading changes anything; Flush passes it to InsertElement.
    fFreeStanding = fBody->IsAfterBreak();
    TPageParser* parser = fBody->GetParser();
    // These saved values are what EndVerbatim restores.
    fSavedCollapse = parser->GetCollapseWhitespace();
    fSavedDecode = parser->GetDecodeEntities();
    parser->SetCollapseWhitespace(0);
    parser->SetDecodeEntities(0);
}

void TVerbatimContext::EndVerbatim() {
    TPageParser* parser = fBody->GetParser();
    parser->SetCollapseWhitespace(fSavedCollapse);
    parser->SetDecodeEntities(fSavedDecode);
}

int TVerbatimContext::StartTag(int16_t code) {
    // Comments come without their delimiters, so "<!--" and "-->" are put back around the parser's
    // comment text.
    if (code == kCommentTag) {
        Append(&fContent, "<!--");
        Append(&fContent, fBody->GetParser()->GetCommentText());
        Append(&fContent, "-->");
        return 1;
    }
    // For "<map><map></map></map>" the inner start raises the count to 1, the first end brings it
    // back to 0 as plain text, and only the second end closes.
    if (code == fTag)
        ++fNesting;
    AppendTagText(&fContent);
    return 1;
}

int TVerbatimContext::EndTag(int16_t code) {
    // Only an end of the context's own tag at depth zero closes the construct; any other end is
    // kept as text.
    if (code == fTag && fNesting == 0)
        return TContext::EndTag(code);
    if (code == fTag)
        --fNesting;
    AppendTagText(&fContent);
    return 1;
}

void TVerbatimContext::Text(const char* text) {
    if (text)
        Append(&fContent, text);
}

void TVerbatimContext::AppendTag(TCheapText** text, int isEnd, const char* name, const char* attributeText) {
    Append(text, isEnd ? "</" : "<");
    Append(text, name);
    Append(text, attributeText);
    Append(text, ">");
}

void TVerbatimContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    AppendTag(&fContent, isEnd, name, attributeText);
}

void TVerbatimContext::RawText(const char* text) { Text(text); }

void TVerbatimContext::AppendStartTag(TCheapText** text) {
    TPageParser* parser = fBody->GetParser();
    // For kNoEditTag the start tag is written as a comment marker, "<!--" name "-->", with no
    // attribute text.
    Append(text, fTag == kNoEditTag ? "<!--" : "<");
    Append(text, parser->GetTagName());
    if (fTag != kNoEditTag)
        Append(text, fBody->GetSavedAttributeText());
    Append(text, fTag == kNoEditTag ? "-->" : ">");
}

void TVerbatimContext::AppendTagText(TCheapText** text) {
    TPageParser* parser = fBody->GetParser();
    const char* tagText = parser->GetTagText();
    // No tag text means nothing is appended, not even the closing ">".
    if (!tagText)
        return;
    Append(text, tagText);
    bool marker = IsMarker(tagText);
    if (!marker)
        Append(text, parser->GetAttributeText());
    Append(text, marker ? "-->" : ">");
}

void TVerbatimContext::AppendEndTag(TCheapText** text) {
    // When IsClosing is false, the end tag just read is appended as it stands; otherwise one is
    // built from fTag's name.
    if (!IsClosing()) {
        AppendTagText(text);
        return;
    }
    if (fTag == kNoEditTag) {
        Append(text, "<!--/");
        // The first three characters of the tag name are skipped here.
        Append(text, GetTagName(fTag) + 3);
        Append(text, "-->");
    } else {
        Append(text, "</");
        Append(text, GetTagName(fTag));
        Append(text, ">");
    }
}

void TKeptConstructContext::Begin() {
    TVerbatimContext::Begin();
    AppendStartTag(&fContent);
}

TObject* TKeptConstructContext::Flush() {
    AppendEndTag(&fContent);
    // The content passes to the element, and fContent is cleared so the destructor does not delete
    // it too.
    auto* element = new TUnknownElement;
    element->SetContent(fContent);
    fContent = nullptr;
    fBody->InsertElement(element, fFreeStanding);
    // Flush is where the parser gets its reading back, after the element is in place.
    EndVerbatim();
    return nullptr;
}
