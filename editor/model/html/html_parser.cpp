#include "editor/model/html/html_parser.h"

#include <cstring>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/stream_buffer.h"
#include "editor/model/html/character_reference.h"
#include "editor/model/html/tag_table.h"

namespace {

// The value of every attribute written without "=".
const char kNoValue[] = "";

constexpr int kLongestTagName = 15;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsEntityChar(int c) { return IsLetter(c) || IsDigit(c) || c == '#'; }
bool IsNameStart(int c) { return IsLetter(c) || c == '_' || c == '@' || c > 255; }
bool IsNameChar(int c, bool marker) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || (c == '-' && !marker);
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

THTMLParser::THTMLParser()
    : fBuffer(new char[kTextCapacity + 16]), fAllocated(kTextCapacity + 16), fCapacity(kTextCapacity),
      fCursor(0), fStream(nullptr), fCollapseWhitespace(0), fDecodeEntities(0), fEmitText(0),
      fQuoteAwareText(0), fJoinLineEnds(0), fEndSeen(0), fLastWasSpace(0), fHandingOn(0), fInConstruct(0), fInComment(0), fOpenQuote(0), fNameEnd(-1),
      fAttributeText(-1), fAttributesParsed(0), fUnreadCount(0), fRawEnd{} {
    fBuffer[0] = 0;
}

THTMLParser::~THTMLParser() { delete[] fBuffer; }

void THTMLParser::Tag(int16_t, int, const char*) {}

void THTMLParser::UnknownTag(int isEnd, const char* name, const char*) { Tag(-1, isEnd, name); }

void THTMLParser::Comment(const char*) {}

void THTMLParser::Text(const char*) {}

void THTMLParser::UnknownEntity(const char* text) { Text(text); }

int THTMLParser::ParseBytes(const char* bytes, int32_t length) {
    TInputStream stream(new TStreamBuffer(length, const_cast<char*>(bytes), length, 1));
    return Parse(&stream);
}

int THTMLParser::Parse(TInputStream* stream) {
    fStream = stream;
    fCursor = 0;
    fEndSeen = 0;
    fLastWasSpace = 0;
    fHandingOn = 0;
    fUnreadCount = 0;
    fRawEnd[0] = 0;
    EndConstruct();
    try {
        Run();
    } catch (long) {
        HandOnPending();
        throw;
    }
    return 1;
}

void THTMLParser::Run() {
    for (;;) {
        // Long texts go on in pieces; the buffer never fills while text is dropped, since
        // nothing is stored then.
        if (fCursor >= fCapacity) HandOnText();
        if (fRawEnd[0]) {
            ReadRawText();
            continue;
        }
        int c = ReadChar();
        if (c < 0) break;
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            if (!fEmitText) break;
            if (!fCollapseWhitespace)
                Put(char(c));
            else if (!fLastWasSpace)
                Put(' ');
            fLastWasSpace = 1;
            break;
        case '&':
            if (fEmitText) ReadEntity();
            break;
        case '<':
            ReadMarkup();
            break;
        default:
            if (!fEmitText) break;
            if (fQuoteAwareText && (c == '"' || c == '\'')) {
                ReadQuoted(c);
                break;
            }
            PutChar(c);
            fLastWasSpace = 0;
            break;
        }
    }
    if (fEmitText && fCursor > 0) HandOnText();
}

int THTMLParser::ReadChar() {
    for (;;) {
        int c = fUnreadCount ? fUnread[--fUnreadCount] : fStream ? fStream->GetChar() : -1;
        if (c < 0) {
            if (fEndSeen) throw kReadPastEnd;
            fEndSeen = 1;
            return -1;
        }
        if (c == '\r' && fJoinLineEnds) {
            int next = fUnreadCount ? fUnread[--fUnreadCount] : fStream ? fStream->GetChar() : -1;
            if (next != '\n') Unread(next);
            return '\n';
        }
        // A zero would end the text it lands in and cut off the rest: zeros are dropped.
        if (c != 0 && !(c > 255 && (c & 0xFF) == 0)) return c;
    }
}

void THTMLParser::Unread(int c) {
    if (c < 0) {
        // The end is read again, still as the first read past it.
        c = -1;
        fEndSeen = 0;
    }
    fUnread[fUnreadCount++] = c;
}

void THTMLParser::Put(char byte) {
    if (fCursor + 2 > fAllocated) Grow();
    fBuffer[fCursor++] = byte;
}

void THTMLParser::PutChar(int c) {
    // A double-byte character takes two bytes, lead byte first.
    if (c > 255) Put(char(c >> 8));
    Put(char(c));
}

void THTMLParser::Grow() {
    // Only a tag or comment outgrows the capacity: it is read whole.
    int32_t allocated = fAllocated * 2;
    char* buffer = new char[allocated];
    memcpy(buffer, fBuffer, size_t(fCursor));
    delete[] fBuffer;
    fBuffer = buffer;
    fAllocated = allocated;
}

void THTMLParser::HandOnText() {
    fBuffer[fCursor] = 0;
    fHandingOn = 1;
    Text(fBuffer);
    fHandingOn = 0;
    fCursor = 0;
}

void THTMLParser::HandOnPending() {
    if (fHandingOn || fCursor == 0) {
        fCursor = 0;
        return;
    }
    if (fNameEnd >= 0) {
        // The mark after the name goes, so the construct is handed on with all of its text.
        memmove(fBuffer + fNameEnd, fBuffer + fNameEnd + 1, size_t(fCursor - fNameEnd - 1));
        fCursor--;
    }
    // A construct cut by the end of the page is handed on closed, so that the page written
    // back is whole: a comment as a comment, a value's open quote closed.
    if (fOpenQuote) Put(char(fOpenQuote));
    fBuffer[fCursor] = 0;
    fHandingOn = 1;
    if (fInConstruct && fInComment) {
        EndConstruct();
        Comment(fBuffer + 4);
    } else if (fInConstruct) {
        int isEnd = fBuffer[1] == '/';
        EndConstruct();
        UnknownTag(isEnd, fBuffer + 1 + isEnd, "");
    } else {
        Text(fBuffer);
    }
    fHandingOn = 0;
    fCursor = 0;
}

void THTMLParser::ReadEntity() {
    int32_t amp = fCursor;
    Put('&');
    fLastWasSpace = 0;
    if (!fDecodeEntities) return;
    int c;
    while ((c = ReadChar()) >= 0 && IsEntityChar(c) && fCursor < fCapacity) Put(char(c));
    // A name ends at ";", at white space or at the end of the page (as a browser reads "&amp"
    // there); anything else leaves the & and its name as written.
    if (c >= 0 && c != ';' && !IsSpace(c)) {
        Unread(c);
        return;
    }
    fBuffer[fCursor] = 0;
    // Whitespace that ends a name is no part of it: it is read again as the text's own space;
    // the end is met again by the loop.
    if (c != ';')
        Unread(c);
    int value = ResolveCharacterReference(fBuffer + amp + 1);
    // A carriage return shows as a space (a line end is "&#10;"); as a character of the text it
    // would end a paragraph that no save writes back the same.
    if (value == '\r')
        value = ' ';
    if (value > 0) {
        fCursor = amp;
        Put(char(value));
        fLastWasSpace = IsSpace(value);
        return;
    }
    // An unknown name at the end stays in the text, handed on with it by the loop.
    if (c < 0)
        return;
    if (c == ';')
        Put(char(c));
    fBuffer[fCursor] = 0;
    if (amp > 0) {
        fBuffer[amp] = 0;
        fHandingOn = 1;
        Text(fBuffer);
        fHandingOn = 0;
        fBuffer[amp] = '&';
        memmove(fBuffer, fBuffer + amp, size_t(fCursor - amp + 1));
        fCursor -= amp;
    }
    fHandingOn = 1;
    UnknownEntity(fBuffer);
    fHandingOn = 0;
    fCursor = 0;
}

void THTMLParser::ReadQuoted(int quote) {
    PutChar(quote);
    fLastWasSpace = 0;
    int c;
    while ((c = ReadChar()) >= 0) {
        PutChar(c);
        if (c == quote) return;
    }
    Unread(c);
}

void THTMLParser::BeginRawText(const char* endTagName) {
    size_t n = 0;
    for (; endTagName && endTagName[n] && n + 1 < sizeof fRawEnd; n++) fRawEnd[n] = Upper(endTagName[n]);
    fRawEnd[n] = 0;
}

void THTMLParser::ReadRawText() {
    int c = ReadChar();
    if (c < 0) {
        Unread(c);
        EndRawTextAtEnd();
        return;
    }
    if (c != '<') {
        if (fEmitText) PutChar(c);
        fLastWasSpace = 0;
        return;
    }
    // Looks ahead for "</" and the end tag's name; what does not match stays text.
    int seen[sizeof fRawEnd + 1];
    int count = 0;
    int d = ReadChar();
    bool match = d == '/';
    if (match) {
        seen[count++] = d;
        for (const char* p = fRawEnd; *p && match; p++) {
            d = ReadChar();
            match = d >= 0 && d < 128 && Upper(char(d)) == *p;
            if (match) seen[count++] = d;
        }
        if (match) d = ReadChar();
        match = match && (d < 0 || IsSpace(d) || d == '/' || d == '>');
    }
    Unread(d);
    if (match) {
        while (count > 0) Unread(seen[--count]);
        fRawEnd[0] = 0;
        ReadMarkup();
        return;
    }
    if (fEmitText) {
        Put('<');
        for (int i = 0; i < count; i++) PutChar(seen[i]);
    }
}

void THTMLParser::EndRawTextAtEnd() {
    // The page ends inside a script or style sheet, which ends there for a browser: its end tag
    // is handed on as if it were written, so the construct is written back closed and the rest
    // of a saved page is never taken into it.
    char name[sizeof fRawEnd];
    memcpy(name, fRawEnd, sizeof name);
    fRawEnd[0] = 0;
    if (fEmitText && fCursor > 0) HandOnText();
    fCursor = 0;
    Put('<');
    Put('/');
    for (const char* p = name; *p; p++) Put(*p);
    int32_t nameLength = fCursor - 2;
    int16_t code = nameLength <= kLongestTagName ? LookUpName("", 2, nameLength) : -1;
    MarkName();
    fBuffer[fCursor] = 0;
    fInConstruct = 1;
    fHandingOn = 1;
    if (code < 0)
        UnknownTag(1, fBuffer + 2, fBuffer + fAttributeText);
    else
        Tag(code, 1, fBuffer + 2);
    fHandingOn = 0;
    EndConstruct();
}

void THTMLParser::ReadMarkup() {
    if (fEmitText && fCursor > 0) HandOnText();
    fCursor = 0;
    Put('<');
    fInConstruct = 1;
    int isEnd = 0;
    int c = ReadChar();
    if (c == '/') {
        isEnd = 1;
        Put('/');
        c = ReadChar();
    } else if (c == '!') {
        Put('!');
        int d = ReadChar();
        if (d == '-') {
            int e = ReadChar();
            if (e == '-') {
                Put('-');
                Put('-');
                ReadComment();
                return;
            }
            Unread(e);
        }
        Unread(d);
        // "!" is the name's first character: <!DOCTYPE> is looked up as "!DOCTYPE".
        ReadTag(0, 1);
        return;
    }
    if (c == '?') {
        Put('?');
        ReadProcessingInstruction();
        return;
    }
    if (!IsNameStart(c)) {
        // Not a tag: "<" (and "/") stay text.
        Unread(c);
        fInConstruct = 0;
        if (!fEmitText) fCursor = 0;
        fLastWasSpace = 0;
        return;
    }
    PutChar(c);
    ReadTag(isEnd, 1 + isEnd);
}

int16_t THTMLParser::LookUpName(const char* prefix, int32_t nameStart, int32_t nameLength) {
    char upper[kLongestTagName + 8];
    size_t n = strlen(prefix);
    memcpy(upper, prefix, n);
    for (int32_t i = 0; i < nameLength; i++) upper[n++] = Upper(fBuffer[nameStart + i]);
    upper[n] = 0;
    return GetTagCode(upper);
}

void THTMLParser::MarkName() {
    fNameEnd = fCursor;
    Put(0);
    fAttributeText = fCursor;
}

void THTMLParser::ReadTag(int isEnd, int32_t nameStart) {
    int c;
    while ((c = ReadChar()) >= 0 && IsNameChar(c, false)) Put(char(c));
    int32_t nameLength = fCursor - nameStart;
    int16_t code = -1;
    if (nameLength <= kLongestTagName && (IsSpace(c) || c == '>')) code = LookUpName("", nameStart, nameLength);
    MarkName();
    Unread(c);
    int32_t end = ReadBody(false, true, fAttributeText);
    fBuffer[end] = 0;
    fHandingOn = 1;
    if (code < 0) {
        UnknownTag(isEnd, fBuffer + nameStart, fBuffer + fAttributeText);
        fLastWasSpace = 0;
    } else {
        Tag(code, isEnd, fBuffer + nameStart);
    }
    fHandingOn = 0;
    EndConstruct();
}

void THTMLParser::ReadProcessingInstruction() {
    constexpr int32_t kNameStart = 1;  // the name keeps its "?": "?xml", "?php"
    int c;
    while ((c = ReadChar()) >= 0 && (IsNameChar(c, false) || c == ':')) Put(char(c));
    bool named = fCursor > kNameStart + 1;
    MarkName();
    Unread(c);
    // It ends at its "?>". The namespace declarations of word processors
    // (<?xml:namespace ... />) end at "/>" instead, which a script's quoted text does not.
    int previous = named ? 0 : '?';
    int quote = 0;
    for (;;) {
        c = ReadChar();
        if (c < 0) continue;  // the next read throws: the construct is unfinished
        if (c == '>' && (previous == '?' || (previous == '/' && !quote))) break;
        if (quote ? c == quote : c == '"' || c == '\'')
            quote = quote ? 0 : c;
        PutChar(c);
        previous = c;
    }
    fBuffer[fCursor] = 0;
    fHandingOn = 1;
    UnknownTag(0, fBuffer + kNameStart, fBuffer + fAttributeText);
    fLastWasSpace = 0;
    fHandingOn = 0;
    EndConstruct();
}

void THTMLParser::ReadComment() {
    constexpr int32_t kTextStart = 4;  // after "<!--"
    int c = ReadChar();
    if (c == '>') {
        // "<!-->" is an empty comment.
        fBuffer[kTextStart] = 0;
        fHandingOn = 1;
        Comment(fBuffer + kTextStart);
        fHandingOn = 0;
        EndConstruct();
        return;
    }
    int16_t code = -1;
    int isEnd = 0;
    int32_t nameStart = kTextStart;
    if (c >= 0 && !IsSpace(c) && c != '#' && c != '-') {
        // A marker comment: "<!--NOEDIT-->", "<!--/SELECTION-->".
        if (c == '/') {
            isEnd = 1;
            Put('/');
            nameStart++;
            c = ReadChar();
        }
        for (; c >= 0 && IsNameChar(c, true); c = ReadChar()) Put(char(c));
        int32_t nameLength = fCursor - nameStart;
        if (nameLength > 0 && nameLength <= kLongestTagName && (IsSpace(c) || c == '>' || c == '-'))
            code = LookUpName("!--", nameStart, nameLength);
        if (code == 24) code = -1;
    }
    Unread(c);
    if (code < 0) {
        // An ordinary comment; a name that is no marker is part of its text.
        fInComment = 1;
        int32_t end = ReadBody(true, false, kTextStart);
        fBuffer[end < kTextStart ? kTextStart : end] = 0;
        fHandingOn = 1;
        Comment(fBuffer + kTextStart);
    } else {
        MarkName();
        int32_t end = ReadBody(true, true, fAttributeText);
        fBuffer[end] = 0;
        fHandingOn = 1;
        Tag(code, isEnd, fBuffer + nameStart);
    }
    fHandingOn = 0;
    EndConstruct();
}

int32_t THTMLParser::ReadBody(bool comment, bool quotes, int32_t bodyStart) {
    // Closing hyphens of an ordinary comment may overlap the opening ones ("<!--->").
    int32_t firstHyphen = quotes ? bodyStart : 3;
    // The quote character of the value being read, 0 outside one.
    int inQuote = 0;
    bool afterEquals = false;
    int previous = 0;
    for (;;) {
        int c = ReadChar();
        if (c < 0) continue;  // the next read throws: the construct is unfinished
        if (inQuote) {
            PutChar(c);
            if (c == inQuote) inQuote = fOpenQuote = 0;
            previous = c;
            continue;
        }
        if (c == '>') {
            if (!comment) return fCursor;
            int32_t end = fCursor;
            while (end > bodyStart && IsSpace(fBuffer[end - 1])) end--;
            if (end - 2 >= firstHyphen && fBuffer[end - 1] == '-' && fBuffer[end - 2] == '-') return end - 2;
        } else if (quotes && (c == '"' || c == '\'') && afterEquals && previous != c) {
            // A value in either quote runs to its closing quote, a ">" inside it included.
            inQuote = fOpenQuote = c;
        }
        if (c == '=')
            afterEquals = true;
        else if (!IsSpace(c))
            afterEquals = false;
        PutChar(c);
        previous = c;
    }
}

void THTMLParser::EndConstruct() {
    fCursor = 0;
    fInConstruct = 0;
    fInComment = 0;
    fOpenQuote = 0;
    fNameEnd = -1;
    fAttributeText = -1;
    fAttributesParsed = 0;
    fAttributes.clear();
}

const char* THTMLParser::GetTagText() const {
    return fAttributeText >= 0 && !fAttributesParsed ? fBuffer : nullptr;
}

const char* THTMLParser::GetAttributeText() const {
    return fAttributeText >= 0 && !fAttributesParsed ? fBuffer + fAttributeText : nullptr;
}

int THTMLParser::HasNoValue(const char* value) { return value == kNoValue; }

void THTMLParser::SplitAttributes() {
    if (fAttributesParsed) return;
    fAttributesParsed = 1;
    if (fAttributeText < 0) return;
    char* p = fBuffer + fAttributeText;
    for (;;) {
        while (IsSpace(*p) || *p == '"' || *p == '\'') p++;
        if (!*p) return;
        char* name = p++;
        while (*p && !IsSpace(*p) && *p != '=') p++;
        char* nameEnd = p;
        while (IsSpace(*p)) p++;
        if (*p != '=') {
            *nameEnd = 0;
            fAttributes.push_back({name, const_cast<char*>(kNoValue)});
            continue;
        }
        *nameEnd = 0;
        p++;
        while (IsSpace(*p)) p++;
        char* value = p;
        char quote = *p == '"' || *p == '\'' ? *p : 0;
        if (quote) {
            value = ++p;
            while (*p && *p != quote) p++;
        } else {
            while (*p && !IsSpace(*p) && *p != '"' && *p != '\'') p++;
        }
        char* valueEnd = p;
        if (*p) p++;
        // Trailing copies of the quote (a double quote after an unquoted value) go.
        char trailing = quote ? quote : '"';
        while (valueEnd > value && valueEnd[-1] == trailing) valueEnd--;
        *valueEnd = 0;
        fAttributes.push_back({name, value});
    }
}

int THTMLParser::GetAttributeCount() {
    SplitAttributes();
    return int(fAttributes.size());
}

int THTMLParser::GetAttributeAt(int index, const char** name, const char** value) {
    SplitAttributes();
    if (index < 0 || size_t(index) >= fAttributes.size()) return 0;
    *name = fAttributes[size_t(index)].name;
    *value = fAttributes[size_t(index)].value;
    return 1;
}

const char* THTMLParser::GetAttributeValue(const char* upperName) {
    SplitAttributes();
    if (!upperName) return nullptr;
    for (const TParserAttribute& pair : fAttributes) {
        const char* a = pair.name;
        const char* b = upperName;
        while (*a && Upper(*a) == *b) a++, b++;
        if (!*a && !*b) return pair.value;
    }
    return nullptr;
}

void THTMLParser::PushEncoding(int32_t charset) {
    if (fStream) fStream->PushBuffer(new TEncoderBuffer(charset));
}

void THTMLParser::PopEncoding() {
    if (fStream) delete fStream->PopBuffer();
}
