/*
 * Holds a tag's content, or a whole construct, as wide text that is written back as read.
 * Depending on the constructor, it is a plain text item, a tag with its attribute text stored
 * ahead of its content, or a collector of what comes between a start and an end tag. While it is
 * current, Begin turns the parser's whitespace collapsing off and Flush restores it. Tags, text
 * and unknown tags are appended as markup, and Write puts back the opening tag, the text and the
 * closing tag as the flags require.
 */
#include "editor/model/contexts/string_context.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/character_reference.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/cheap_text.h"

namespace {

bool IsWhite(unsigned short c) { return c == ' ' || (c >= 8 && c <= 13); }

// The characters before a text's terminator.
long CharsOf(const TText* text) { return text->HasTerminator() ? text->GetLength() - 1 : text->GetLength(); }

}  // namespace

TStringContext::TStringContext(int16_t code, int collapse)
    : fCode(code), fText(new TCheapText(16)), fFlags(kHasEndTagFlag | (collapse ? kCollapseFlag : 0)),
      fSavedCollapse(0) {}

TStringContext::TStringContext(int16_t code, const char* text)
    : fCode(code), fText(new TCheapText(text ? text : "", text ? long(strlen(text)) : 0)), fFlags(0),
      fSavedCollapse(0) {}

// The attributes and, for a tag with content, its closing ">" go into the text. So Write adds only
// the tag name in front, and Begin keeps this text.
TStringContext::TStringContext(int16_t code, TAttributeBundle* bundle, int hasContent)
    : fCode(code), fText(new TCheapText(32)),
      fFlags(kHoldsAttributesFlag | (hasContent ? kHasEndTagFlag : 0)), fSavedCollapse(0) {
    AppendAttributes(bundle);
    delete bundle;
    if (hasContent)
        Append(">");
}

TStringContext::TStringContext(const TStringContext& source)
    : TContext(nullptr), fCode(source.fCode), fText(new TCheapText(source.fText->GetLength())),
      fFlags(source.fFlags), fSavedCollapse(0) {
    fText->ReplaceFromText(0, 0, source.fText, 0, CharsOf(source.fText));
}

TStringContext::~TStringContext() { delete fText; }

TStringContext* TStringContext::NewScript(TPageParser* parser) {
    auto* bundle = new TAttributeBundle;
    parser->GetAttributes(bundle);
    return new TStringContext(kScriptTag, bundle, 1);
}

// Begin runs after the context is made current. Because a script context holds attributes, its
// text keeps the start tag, and the raw text is appended after it.
void TStringContext::ReadScriptText(TPageParser* parser) {
    parser->SetCurrentContext(this);
    Begin();
    parser->BeginRawText("SCRIPT");
}

void TStringContext::AppendAttributes(const TAttributeBundle* bundle) {
    if (!bundle)
        return;
    for (TAttribute* a = bundle->GetFirst(); a; a = a->GetNext()) {
        char* name = nullptr;
        char* value = nullptr;
        a->GetNameAndValue(&name, &value);
        Append(" ");
        Append(name ? name : "");
        if (value) {
            // Single quotes are used only when the value has a double quote and no single one, so
            // say "hi" is written as 'say "hi"'. Otherwise double quotes are used.
            const char* quote = strchr(value, '"') && !strchr(value, '\'') ? "'" : "\"";
            Append("=");
            Append(quote);
            // A value the reader decoded is encoded once again; one kept as written stays so.
            Append(a->GetID() ? EscapedAttributeValue(value, *quote).c_str() : value);
            Append(quote);
        }
        delete[] name;
        delete[] value;
    }
}

void TStringContext::Append(const char* text) {
    if (!text)
        return;
    TCheapText wide(text, long(strlen(text)));
    long at = CharsOf(fText);
    fText->ReplaceFromText(at, at, &wide, 0, CharsOf(&wide));
}

void TStringContext::Begin() {
    TContext::Begin();
    if (TPageParser* parser = GetParser()) {
        fSavedCollapse = parser->GetCollapseWhitespace();
        parser->SetCollapseWhitespace(0);
    }
    // A context that holds attributes keeps its text, which already holds its start tag. Any other
    // context starts empty.
    if (!(fFlags & kHoldsAttributesFlag))
        fText->Replace(0, CharsOf(fText), nullptr, 0);
}

TObject* TStringContext::Flush() {
    if (TPageParser* parser = GetParser())
        parser->SetCollapseWhitespace(fSavedCollapse);
    return nullptr;
}

int TStringContext::StartTag(int16_t code) {
    TPageParser* parser = GetParser();
    Append("<");
    Append(GetTagName(code));
    // Comments and NOEDIT are written as the tag name, the parser's comment text and "-->". Other
    // tags have their attributes read from the parser and written again.
    if (code == kCommentTag || code == kNoEditTag) {
        Append(parser ? parser->GetCommentText() : nullptr);
        Append("-->");
        return 1;
    }
    if (parser) {
        TAttributeBundle bundle;
        parser->GetAttributes(&bundle);
        AppendAttributes(&bundle);
    }
    Append(">");
    return 1;
}

int TStringContext::EndTag(int16_t code) {
    // The context's own end tag goes to the parent, which closes this context. With no parent the
    // tag is consumed.
    if (code == fCode)
        return fParent ? fParent->EndTag(code) : 1;
    Append("</");
    Append(GetTagName(code));
    Append(">");
    return 1;
}

void TStringContext::Text(const char* text) {
    if (!text)
        return;
    if (!(fFlags & kCollapseFlag)) {
        Append(text);
        return;
    }
    long length = CharsOf(fText);
    // Each run of whitespace becomes one space, and none is added at the start or after text that
    // ends in whitespace. With "a" held, "  b\n c" appends " b c". In a double-byte script a lead
    // byte followed by a trail byte becomes one character, so 0x82 0xA0 gives 0x82A0.
    bool lastWhite = length == 0 || IsWhite(fText->GetChar(length - 1));
    int doubleByte = IsDoubleByteScript();
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        unsigned short c = *p;
        if (IsWhite(c)) {
            if (!lastWhite)
                fText->InsertChar(CharsOf(fText), ' ');
            lastWhite = true;
            continue;
        }
        if (doubleByte && IsLeadByte(*p) && p[1] && IsTrailByte(p[1])) {
            c = (unsigned short)(*p << 8 | p[1]);
            p++;
        }
        fText->InsertChar(CharsOf(fText), c);
        lastWhite = false;
    }
}

void TStringContext::RawText(const char* text) {
    // A reference to a character the code page cannot hold: marked, so that the escaping of a
    // title writes it back as a reference and not as text.
    size_t length = text ? strlen(text) : 0;
    // Only a title's reference of 3 to 39 characters, running from "&" to ";", whose name gives a
    // code point above 0 is marked. Anything else is passed on as text.
    if (fCode == kTitleTag && length > 2 && length < 40 && text[0] == '&' && text[length - 1] == ';') {
        std::string name(text + 1, length - 2);
        if (long code = ReferenceCodePoint(name.c_str()); code > 0) {
            Text(UnheldCharacterMark(code).c_str());
            return;
        }
    }
    Text(text);
}

void TStringContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    Append(isEnd ? "</" : "<");
    Append(name);
    Append(attributeText);
    Append(">");
}

void TStringContext::RedecodeBytes(int32_t charset) {
    // Any character above 255 leaves the text as it is. So does a text with no character at or
    // above 0x80 and no escape. Otherwise the bytes are decoded again in the charset and replace
    // the text, which may come out shorter.
    long length = CharsOf(fText);
    std::string bytes;
    bool high = false;
    for (long i = 0; i < length; i++) {
        unsigned short c = fText->GetChar(i);
        if (c > 255)
            return;
        high = high || c >= 0x80 || c == 0x1B;  // ISO-2022-JP shifts with escapes
        bytes += char(c);
    }
    if (!high)
        return;
    TInputStream stream(new TStreamBuffer(int(bytes.size()), bytes.data(), int(bytes.size()), 1));
    stream.PushBuffer(new TEncoderBuffer(charset));
    std::vector<unsigned short> chars;
    for (int c; (c = stream.GetChar()) != -1;)
        chars.push_back((unsigned short)c);
    delete stream.PopBuffer();
    fText->Replace(0, length, chars.data(), long(chars.size()));
}

unsigned short* TStringContext::GetText() const {
    long length = CharsOf(fText);
    auto* text = new unsigned short[size_t(length) + 1];
    fText->CopyChars(text, 0, length);
    text[length] = 0;
    return text;
}

void TStringContext::Write(THTMLWriter& writer) {
    if (fCode != kPlainTextCode) {
        writer.Write("<", 1, 0);
        writer.Write(GetTagName(fCode), -1, 0);
        // The ">" after the name is written here only for a tag with content and no stored
        // attributes. With attributes it is already in the text, and for a tag without content it
        // comes last.
        if ((fFlags & kHasEndTagFlag) && !(fFlags & kHoldsAttributesFlag))
            writer.Write(fCode == kNoEditTag ? "-->" : ">", -1, 0);
    }
    long length = CharsOf(fText);
    if (length > 0) {
        // preformattedDepth is raised only around the text, and verbatim text is written without
        // escaping.
        writer.preformattedDepth++;
        writer.WriteWide(fText->GetBuffer(), int32_t(length), fFlags & kVerbatimFlag ? 0 : kEscaped);
        writer.preformattedDepth--;
    }
    if (fCode == kPlainTextCode)
        return;
    if (fFlags & kHasEndTagFlag) {
        if (fCode == kNoEditTag) {
            writer.Write("<!--/NOEDIT", -1, 0);
        } else {
            writer.Write("</", 2, 0);
            writer.Write(GetTagName(fCode), -1, 0);
        }
    }
    writer.Write(fCode == kCommentTag || fCode == kNoEditTag ? "-->" : ">", -1, 0);
}
