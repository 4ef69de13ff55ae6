#include "site/Kernel/links/feedthrough_parser.h"

#include <algorithm>
#include <cstring>

#include "site/Kernel/links/link_tags.h"

inline namespace brevane {

namespace {

// More than the tokenizer reads ahead and gives back before it reports a run of text, so the
// start of the next tag is never written with the text.
constexpr size_t kLookBehind = 32;

// The bytes a character read takes in the tokenizer's texts: zeros are dropped, a double-byte
// character is its lead and trail bytes.
size_t Weight(uint16_t c) {
    if (c == 0 || (c > 255 && (c & 0xFF) == 0))
        return 0;
    return c > 255 ? 2 : 1;
}

void AppendBytes(std::string& out, uint16_t c) {
    if (c > 255)
        out += char(c >> 8);
    out += char(c);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value in quotes it cannot end. The tokenizer ends a tag at a ">" inside single quotes,
// so single quotes serve only a value without one.
std::string Quoted(const std::string& value, char quote) {
    bool hasDouble = value.find('"') != std::string::npos;
    bool singleFits = value.find('\'') == std::string::npos && value.find('>') == std::string::npos;
    if (quote == '\'' && singleFits)
        return "'" + value + "'";
    if (!hasDouble)
        return "\"" + value + "\"";
    if (singleFits)
        return "'" + value + "'";
    std::string escaped = "\"";
    for (char c : value)
        escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    return escaped + "\"";
}

}  // namespace

TFeedthroughInput::TFeedthroughInput(TStreamBuffer* source) : TInputStream(source) {}

int TFeedthroughInput::GetChar() {
    int c = TInputStream::GetChar();
    if (c >= 0)
        fRead.push_back(uint16_t(c));
    return c;
}

TFeedthroughParser::TFeedthroughParser() { SetEmitText(1); }

int TFeedthroughParser::Parse(TInputStream* stream) {
    fInput = dynamic_cast<TFeedthroughInput*>(stream);
    if (!fInput)
        throw kUnfollowedPage;
    fInput->fRead.clear();
    int answer = THTMLParser::Parse(stream);
    WritePending(0);
    fDecoding.EndAll();
    return answer;
}

int TFeedthroughParser::CopyBytes(const char* bytes, int32_t length) {
    TFeedthroughInput input(new TStreamBuffer(length, const_cast<char*>(bytes), length, 1));
    return Parse(&input);
}

void TFeedthroughParser::Tag(int16_t code, int isEnd, const char* name) {
    if (isEnd || code == kTagDOCTYPE || code == kTagNOEDIT || code == kTagSELECTION) {
        WriteTagAsRead();
        return;
    }
    BeginTag(code, name);
    WriteFilteredTag(code);
}

void TFeedthroughParser::UnknownTag(int isEnd, const char* name, const char*) {
    if (!isEnd)
        if (const char* end = RawTextEndTag(-1, name))
            BeginRawText(end);
    WriteTagAsRead();
}

void TFeedthroughParser::Comment(const char*) { WritePending(0); }

void TFeedthroughParser::Text(const char*) { WritePending(kLookBehind); }

const char* TFeedthroughParser::FilterURL(char* value, const char*, int) { return value; }

void TFeedthroughParser::Write(const char*, size_t) {}

void TFeedthroughParser::BeginEncoding(int32_t) {}

void TFeedthroughParser::EndEncoding() {}

void TFeedthroughParser::BeginTag(int16_t code, const char* name) {
    if (const char* end = RawTextEndTag(code, name))
        BeginRawText(end);
    fHead = GetTagText();
    const char* base = GetAttributeText();
    fAttributes = base;
    fSpans.clear();
    const char* attribute;
    const char* value;
    for (int i = 0; GetAttributeAt(i, &attribute, &value); ++i) {
        TAttributeSpan span{
            attribute, value, int32_t(attribute - base), -1, int32_t(attribute - base + strlen(attribute)),
            0};
        if (!HasNoValue(value)) {
            span.valueStart = int32_t(value - base);
            span.valueEnd = span.valueStart + int32_t(strlen(value));
            char before = span.valueStart > 0 ? fAttributes[size_t(span.valueStart - 1)] : 0;
            if (before == '"' || before == '\'') {
                span.quote = before;
                if (size_t(span.valueEnd) < fAttributes.size() &&
                    fAttributes[size_t(span.valueEnd)] == before)
                    ++span.valueEnd;
            }
        } else {
            span.value = nullptr;
        }
        fSpans.push_back(span);
    }
}

const TFeedthroughParser::TAttributeSpan* TFeedthroughParser::FindAttribute(const char* upperName) const {
    for (const TAttributeSpan& span : fSpans)
        if (span.value && IsName(span.name, upperName))
            return &span;
    return nullptr;
}

const char* TFeedthroughParser::Filter(const char* value, const char* name, int tag, bool* drop) {
    fFiltered.assign(value);
    const char* answer = FilterURL(fFiltered.data(), name, tag);
    *drop = answer == nullptr;
    if (!answer || answer == fFiltered.data() || strcmp(answer, value) == 0)
        return nullptr;
    return answer;
}

void TFeedthroughParser::ReplaceValue(const TAttributeSpan& span, const std::string& value,
                                      std::vector<TEdit>& edits) const {
    int32_t start = span.valueStart - (span.quote ? 1 : 0);
    edits.push_back({start, span.valueEnd, Quoted(value, span.quote)});
}

void TFeedthroughParser::RemoveAttribute(const TAttributeSpan& span, std::vector<TEdit>& edits) const {
    int32_t start = span.nameStart;
    while (start > 0 && IsSpace(fAttributes[size_t(start - 1)]))
        --start;
    // Stray quotes right after a value belong to no attribute; they go with it.
    int32_t end = span.valueEnd;
    while (size_t(end) < fAttributes.size() &&
           (fAttributes[size_t(end)] == '"' || fAttributes[size_t(end)] == '\''))
        ++end;
    edits.push_back({start, end, ""});
}

void TFeedthroughParser::WriteFilteredTag(int16_t code) {
    std::vector<TEdit> edits;
    EMetaKind meta = EMetaKind::kOther;
    const char* contentType = nullptr;
    const TAttributeSpan* classFile = nullptr;
    const TAttributeSpan* codebase = nullptr;
    for (const TAttributeSpan& span : fSpans) {
        if (!span.value)
            continue;
        bool drop = false;
        if (code == kTagAPPLET && IsName(span.name, "CODE")) {
            classFile = classFile ? classFile : &span;
        } else if (code == kTagAPPLET && IsName(span.name, "CODEBASE")) {
            codebase = codebase ? codebase : &span;
        } else if (code == kTagMETA && IsName(span.name, "HTTP-EQUIV")) {
            meta = MetaKind(span.value);
        } else if (code == kTagMETA && IsName(span.name, "CONTENT")) {
            if (meta == EMetaKind::kContentType)
                contentType = span.value;
            const char* url = meta == EMetaKind::kRefresh ? RefreshURL(span.value) : nullptr;
            if (!url)
                continue;
            const char* answer = Filter(url, "CONTENT", code, &drop);
            if (answer || drop)
                ReplaceValue(span, std::string(span.value, size_t(url - span.value)) + (answer ? answer : ""),
                             edits);
        } else if (IsURLAttribute(code, span.name)) {
            const char* answer = Filter(span.value, span.name, code, &drop);
            if (drop)
                RemoveAttribute(span, edits);
            else if (answer)
                ReplaceValue(span, answer, edits);
        }
    }
    if (classFile) {
        bool drop = false;
        std::string joined = JoinAppletURL(codebase ? codebase->value : nullptr, classFile->value);
        const char* answer = Filter(joined.c_str(), "CODE", code, &drop);
        if (drop) {
            RemoveAttribute(*classFile, edits);
            if (codebase)
                RemoveAttribute(*codebase, edits);
        } else if (answer) {
            std::string url = answer;
            size_t slash = url.rfind('/');
            std::string folder = slash == std::string::npos ? "./" : url.substr(0, slash + 1);
            std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
            if (file != classFile->value)
                ReplaceValue(*classFile, file, edits);
            if (codebase && folder != codebase->value)
                ReplaceValue(*codebase, folder, edits);
            else if (!codebase && folder != "./")
                edits.push_back(
                    {classFile->valueEnd, classFile->valueEnd, " CODEBASE=" + Quoted(folder, '"')});
        }
    }
    // The switch follows the tag, which is still written in the old character set.
    std::string content = contentType ? contentType : "";
    WriteEditedTag(std::move(edits));
    if (contentType)
        SwitchOutput(content.c_str());
}

void TFeedthroughParser::SwitchOutput(const char* content) {
    TCharsetSwitch change = SwitchCharset(content);
    if (change.endDecoding) {
        fDecoding.End();
        EndEncoding();
    }
    if (change.beginDecoding) {
        fDecoding.Begin(fInput, change.code);
        BeginEncoding(change.code);
    }
}

size_t TFeedthroughParser::FindTag(std::string& bytes, std::vector<size_t>& at) const {
    const std::string expected = fHead + fAttributes + '>';
    const std::vector<uint16_t>& read = fInput->fRead;
    size_t start = read.size(), seen = 0;
    while (start > 0 && seen < expected.size())
        seen += Weight(read[--start]);
    if (seen != expected.size())
        throw kUnfollowedPage;
    bytes.clear();
    at.clear();
    for (size_t i = start; i < read.size(); ++i) {
        size_t first = bytes.size();
        AppendBytes(bytes, read[i]);
        for (size_t k = 0; k < Weight(read[i]); ++k)
            at.push_back(first + k);
    }
    for (size_t k = 0; k < at.size(); ++k)
        if (bytes[at[k]] != expected[k])
            throw kUnfollowedPage;
    return start;
}

void TFeedthroughParser::DropTag() {
    std::string bytes;
    std::vector<size_t> at;
    size_t start = FindTag(bytes, at);
    WriteRead(0, start);
    fInput->fRead.clear();
}

void TFeedthroughParser::WriteEditedTag(std::vector<TEdit> edits) {
    if (edits.empty()) {
        WriteTagAsRead();
        return;
    }
    std::string read;
    std::vector<size_t> at;
    size_t start = FindTag(read, at);
    WriteRead(0, start);
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.start < b.start; });
    std::string tag;
    size_t cursor = 0;
    for (const TEdit& edit : edits) {
        size_t from = at[fHead.size() + size_t(edit.start)], to = at[fHead.size() + size_t(edit.end)];
        if (from < cursor)
            continue;  // an edit inside one already made
        tag.append(read, cursor, from - cursor);
        tag += edit.text;
        cursor = to;
    }
    tag.append(read, cursor, std::string::npos);
    Write(tag.data(), tag.size());
    fInput->fRead.clear();
}

void TFeedthroughParser::WritePending(size_t keep) {
    if (!fInput)
        return;
    std::vector<uint16_t>& read = fInput->fRead;
    if (read.size() <= keep)
        return;
    size_t end = read.size() - keep;
    WriteRead(0, end);
    read.erase(read.begin(), read.begin() + std::ptrdiff_t(end));
}

void TFeedthroughParser::WriteRead(size_t from, size_t to) {
    if (from >= to)
        return;
    std::string bytes(2 * (to - from), '\0');
    char* out = bytes.data();
    for (const uint16_t* c = fInput->fRead.data() + from; c < fInput->fRead.data() + to; ++c) {
        if (*c > 255)
            *out++ = char(*c >> 8);
        *out++ = char(*c);
    }
    Write(bytes.data(), size_t(out - bytes.data()));
}

}  // namespace brevane
