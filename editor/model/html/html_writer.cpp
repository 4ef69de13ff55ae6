#include "editor/model/html/html_writer.h"

#include <cstring>
#include <type_traits>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/entity_table.h"

namespace {

// Set at start and after every line end, cleared by WriteIndent; shared by every writer.
bool gAtLineStart = true;

const char kSpaces[] = "                                        ";  // 40: twenty levels

bool IsWrapSpace(unsigned c) { return c == ' ' || (c >= 8 && c <= 13); }

bool IsLineBreak(unsigned c) { return c == 0 || c == '\n' || c == '\f' || c == '\r'; }

// A character the escaping may turn into an entity reference.
bool IsEscapable(unsigned c) { return IsDoubleByteScript() ? c <= 127 : c <= 255; }

template <class Char>
int32_t LengthOf(const Char* text, int32_t length) {
    if (length >= 0)
        return length;
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

}  // namespace

THTMLWriter::THTMLWriter(TOutputStream* inStream)
    : stream(inStream), selectionMarkers(TPreferences::GetSaveSelectionComments()),
      sizeForm(TPreferences::GetSourceTextSize()) {
    SetLineEnd(TPreferences::GetLineBreak());
}

THTMLWriter::THTMLWriter(const THTMLWriter& outer)
    : preformattedDepth(outer.inheritedDepth), inheritedDepth(outer.inheritedDepth),
      defaultAlignment(outer.defaultAlignment), baseFontSize(outer.baseFontSize), stream(outer.stream),
      baseURL(outer.baseURL), column(outer.column), indentLevel(outer.indentLevel),
      selectionMarkers(outer.selectionMarkers), sizeForm(outer.sizeForm) {
    memcpy(lineEnd, outer.lineEnd, sizeof lineEnd);
}

void THTMLWriter::SetLineEnd(int mode) {
    strcpy(lineEnd, mode == kLineEndCR ? "\r" : mode == kLineEndLF ? "\n" : "\r\n");
}

bool THTMLWriter::IsAtLineStart() { return gAtLineStart; }

void THTMLWriter::LineEnd() {
    stream->PutString(lineEnd);
    column = 0;
    gAtLineStart = true;
}

void THTMLWriter::Put(unsigned short c) {
    stream->PutChar(c);
    ++column;
}

void THTMLWriter::WriteEntity(const char* name) {
    stream->PutChar('&');
    stream->PutString(name);
    stream->PutChar(';');
    column += int32_t(strlen(name)) + 2;
}

void THTMLWriter::NewLine() { LineEnd(); }

void THTMLWriter::EndLine() {
    if (column != 0 && preformattedDepth <= 0)
        LineEnd();
}

void THTMLWriter::AddIndent(int32_t delta) {
    indentLevel += delta;
    if (indentLevel < 0)
        indentLevel = 0;
}

void THTMLWriter::WriteIndent() {
    if (column == 0 && preformattedDepth == 0 && indentLevel >= 1 && indentLevel <= 20) {
        stream->PutString(kSpaces + (40 - 2 * indentLevel));
        column = 1;
    }
    gAtLineStart = false;
}

template <class Char>
void THTMLWriter::WriteEach(const Char* text, int32_t length, int flags) {
    for (int32_t i = 0; i < length; ++i) {
        unsigned c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        const char* name = nullptr;
        if ((flags & kBreaksAsBR) && (c == '\r' || c == '\n')) {
            stream->PutString("<BR>");
            LineEnd();
        } else if ((flags & kWrapAtSpace) && PastWrapColumn() && IsWrapSpace(c))
            LineEnd();
        else if ((flags & kEscaped) && IsEscapable(c) &&
                 (name = GetEntityName(static_cast<unsigned short>(c))))
            WriteEntity(name);
        else if (c == '\r' || c == '\n')
            LineEnd();
        else
            Put(static_cast<unsigned short>(c));
    }
}

void THTMLWriter::Write(const char* text, int32_t length, int flags) {
    length = LengthOf(text, length);
    if ((flags & kWrapBefore) && PastWrapColumn())
        LineEnd();
    if (gAtLineStart)
        WriteIndent();
    if (flags & kQuoted)
        Put('"');
    if (!(flags & (kWrapAtSpace | kEscaped | kBreaksAsBR))) {
        for (int32_t i = 0; i < length; ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            if (b == '\r' || b == '\n')
                LineEnd();
            else if (i + 1 < length && IsLeadByte(b) &&
                     IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
                Put(static_cast<unsigned short>(b << 8 | static_cast<unsigned char>(text[i + 1])));
                ++i;
            } else
                Put(b);
        }
    } else
        WriteEach(text, length, flags);
    if (flags & kQuoted)
        Put('"');
    if ((flags & kWrapAfter) && PastWrapColumn())
        LineEnd();
}

void THTMLWriter::WriteWide(const unsigned short* text, int32_t length, int flags) {
    length = LengthOf(text, length);
    if ((flags & kWrapBefore) && PastWrapColumn())
        LineEnd();
    if (gAtLineStart)
        WriteIndent();
    if (flags & kQuoted)
        Put('"');
    WriteEach(text, length, flags);
    if (flags & kQuoted)
        Put('"');
    if ((flags & kWrapAfter) && PastWrapColumn())
        LineEnd();
}

void THTMLWriter::WriteChar(unsigned short c, int flags) {
    if ((flags & kBreaksAsBR) && IsLineBreak(c)) {
        stream->PutString("<BR>");
        LineEnd();
        return;
    }
    if (PastWrapColumn()) {
        if ((flags & kWrapAtSpace) && IsWrapSpace(c)) {
            LineEnd();
            return;
        }
        if (flags & kWrapBefore)
            LineEnd();
    }
    const char* name = nullptr;
    if ((flags & kEscaped) && IsEscapable(c) && (name = GetEntityName(c))) {
        if (gAtLineStart)
            WriteIndent();
        WriteEntity(name);
    } else if (c == '\r' || c == '\n')
        LineEnd();
    else {
        if (gAtLineStart)
            WriteIndent();
        Put(c);
    }
    if ((flags & kWrapAfter) && PastWrapColumn())
        LineEnd();
}

void THTMLWriter::WriteNumber(int32_t number) {
    if (gAtLineStart)
        WriteIndent();
    int32_t before = stream->GetPosition();
    stream->Print(kTypeInt, number);
    column += stream->GetPosition() - before;
}

int THTMLWriter::WriteAttributes(const TAttributeBundle* bundle, const TURLHandle* base) {
    for (const TAttribute* a = bundle->GetFirst(); a; a = a->GetNext()) {
        if (a->GetID() == kAttrBASEFONTBUNDLE || a->GetID() == kAttrBASEFONTINDEX)
            continue;
        if (a->GetKind() == kBundleKind)
            WriteAttributes(static_cast<const TAttributeBundle*>(a), base);
        else
            WriteAttribute(a, base);
    }
    return 0;
}

// A URL is written as the user gave it, in the quote it does not hold, so that no character of
// it can end the value; a value holding both quotes has them and its ampersands escaped.
void THTMLWriter::WriteURLValue(const char* text) {
    if (!strchr(text, '"')) {
        Write(text, -1, kQuoted);
        return;
    }
    if (!strchr(text, '\'')) {
        Write("'", 1, 0);
        Write(text, -1, 0);
        Write("'", 1, 0);
        return;
    }
    Put('"');
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '&')
            WriteEntity(*p == '"' ? "quot" : "amp");
        else
            Write(p, 1, 0);
    }
    Put('"');
}

void THTMLWriter::WriteAttribute(const TAttribute* attribute, const TURLHandle* base) {
    WriteChar(' ', kWrapBefore | kWrapAtSpace | kWrapAfter);
    uint16_t id = attribute->GetID();
    int32_t kind = attribute->GetKind();
    const char* name = id ? GetAttributeName(id) : nullptr;
    if (name && *name) {
        Write(name, -1, kEscaped);
        if (kind != kNoValueKind)
            WriteChar('=', 0);
    }
    if (kind == kNoValueKind)
        return;
    if (kind == kURLKind) {
        const char* text = attribute->GetURL().GetRelativeTo(base ? base->GetURL() : nullptr);
        WriteURLValue(text ? text : "");
        return;
    }
    if (kind == kIntegerKind) {
        const char* keyword = nullptr;
        auto code = static_cast<int16_t>(attribute->GetLong());
        if (id == kAttrALIGN || id == kAttrVALIGN)
            keyword = KeywordName(code, kAlignKeywords, 12);
        else if (id == kAttrCLEAR)
            keyword = KeywordName(code, kClearKeywords, 3);
        else if (id == kAttrSHAPE)
            keyword = KeywordName(code, kShapeKeywords, 6);
        if (keyword) {
            Write(keyword, -1, kQuoted | kEscaped);
            return;
        }
    }
    int flags = id ? kQuoted | kEscaped : 0;
    if (kind == kTextKind || kind == kBorrowedTextKind)
        Write(attribute->GetText(), -1, flags);
    else
        WriteWide(attribute->GetWideText(), -1, flags);
}
