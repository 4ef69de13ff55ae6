/*
 * Copies a page through the HTML tokenizer by writing back the very characters its input stream
 * returned. TFeedthroughInput records each character read in fRead, and text, comment and
 * untouched tag callbacks flush that record through WritePending. For a start tag, BeginTag
 * records its head, attribute text and attribute offsets. WriteFilteredTag then runs the link
 * attributes through Filter and FilterURL, collecting TEdits against the attribute text.
 * WriteEditedTag finds the tag's characters at the end of fRead with FindTag and writes them with
 * the edits spliced in; each flush removes what it wrote from fRead.
 */
#include "site/Kernel/links/feedthrough_parser.h"

#include <algorithm>
#include <cstring>

#include "site/Kernel/links/attribute_value.h"
#include "site/Kernel/links/link_tags.h"

inline namespace brevane {

namespace {

// More than the tokenizer reads ahead and gives back before it reports a run of text, so the
// start of the next tag is never written with the text.
constexpr size_t kLookBehind = 32;

// The bytes a character read takes in the tokenizer's texts: zeros are dropped, a double-byte
// character is its lead and trail bytes.
size_t Weight(uint16_t c) {
    // Example: 97 weighs 1, 0x8140 weighs 2, and 0x4100, above 255 with a zero low byte, weighs 0
    // like a plain zero.
    if (c == 0 || (c > 255 && (c & 0xFF) == 0))
        return 0;
    return c > 255 ? 2 : 1;
}

// Unlike Weight, this writes bytes even for a zero-weight value; FindTag's at table simply has no
// entry for them.
void AppendBytes(std::string& out, uint16_t c) {
    if (c > 255)
        out += char(c >> 8);
    out += char(c);
}

// The value in quotes it cannot end. The tokenizer ends a tag at a ">" inside single quotes,
// so single quotes serve only a value without one.
std::string Quoted(const std::string& value, char quote) {
    bool hasDouble = value.find('"') != std::string::npos;
    bool singleFits = value.find('\'') == std::string::npos && value.find('>') == std::string::npos;
    // The caller's own quote is kept whenever it fits. Examples: a"b asked for in single quotes
    // stays 'a"b'; a>b asked for in single quotes becomes "a>b"; a"b' fits neither and reaches the
    // escaping below as "a&quot;b'".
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

// The new link with the %xx escapes of characters that the old link wrote as they are written
// as they are too, as the page writes them (the site core's texts escape "&", say); never the
// ones that would part or end the link.
std::string KeepLiteral(const std::string& link, const std::string& old) {
    auto hex = [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - '0'; };
    auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    std::string out;
    for (size_t i = 0; i < link.size(); ++i) {
        // An escape needs two hex digits after the %. Example: a%26b against an old link a&b gives
        // a&b, while a%2Fb stays escaped because / is on the list, and so does any escape whose
        // character the old link lacks.
        if (link[i] == '%' && i + 2 < link.size() && isHex(link[i + 1]) && isHex(link[i + 2])) {
            char c = char(hex(link[i + 1]) * 16 + hex(link[i + 2]));
            bool keeps = c > ' ' && c < 127 && !std::strchr("%/?#\"'<>,", c);
            if (keeps && old.find(c) != std::string::npos) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += link[i];
    }
    return out;
}

}  // namespace

TFeedthroughInput::TFeedthroughInput(TStreamBuffer* source) : TInputStream(source) {}

// Only characters actually returned are recorded; a negative answer adds nothing.
int TFeedthroughInput::GetChar() {
    int c = TInputStream::GetChar();
    if (c >= 0)
        fRead.push_back(uint16_t(c));
    return c;
}

TFeedthroughParser::TFeedthroughParser() { SetEmitText(1); }

// Only a TFeedthroughInput carries the fRead record the copy writes from, so any other stream is
// refused before anything is read.
int TFeedthroughParser::Parse(TInputStream* stream) {
    fInput = dynamic_cast<TFeedthroughInput*>(stream);
    if (!fInput)
        throw kUnfollowedPage;
    fInput->fRead.clear();
    int answer = THTMLParser::Parse(stream);
    // Whatever the last callbacks left unwritten, such as the kLookBehind characters held back
    // after trailing text, goes out now.
    WritePending(0);
    fDecoding.EndAll();
    return answer;
}

int TFeedthroughParser::CopyBytes(const char* bytes, int32_t length) {
    TFeedthroughInput input(new TStreamBuffer(length, const_cast<char*>(bytes), length, 1));
    return Parse(&input);
}

void TFeedthroughParser::Tag(int16_t code, int isEnd, const char* name) {
    // These tags are never filtered, so they are flushed as read without BeginTag.
    if (isEnd || code == kTagDOCTYPE || code == kTagNOEDIT || code == kTagSELECTION) {
        WriteTagAsRead();
        return;
    }
    BeginTag(code, name);
    WriteFilteredTag(code);
}

void TFeedthroughParser::UnknownTag(int isEnd, const char* name, const char*) {
    // Processing instructions, nameless tags and tags without tokenizer text are written as read;
    // the rest are filtered with code -1, so only checks that go by the tag's written name can
    // match.
    if (isEnd || !name || name[0] == '?' || !GetTagText()) {
        WriteTagAsRead();
        return;
    }
    BeginTag(-1, name);
    WriteFilteredTag(-1);
}

// The comment has been read in full when reported, so everything read so far is flushed.
void TFeedthroughParser::Comment(const char*) { WritePending(0); }

// The last kLookBehind characters stay in fRead, so that FindTag can still find the next tag
// there.
void TFeedthroughParser::Text(const char*) { WritePending(kLookBehind); }

// Keeping every value is the default, so a bare parser copies the page unchanged.
const char* TFeedthroughParser::FilterURL(char* value, const char*, int) { return value; }

void TFeedthroughParser::Write(const char*, size_t) {}

void TFeedthroughParser::BeginEncoding(int32_t) {}

void TFeedthroughParser::EndEncoding() {}

void TFeedthroughParser::BeginTag(int16_t code, const char* name) {
    if (const char* end = RawTextEndTag(code, name))
        BeginRawText(end);
    fTagName = name ? name : "";
    // fHead and fAttributes are what FindTag expects the tag's characters to spell, followed by a
    // >.
    fHead = GetTagText();
    const char* base = GetAttributeText();
    fAttributes = base;
    fSpans.clear();
    const char* attribute;
    const char* value;
    // Offsets are taken against the attribute text, so each pointer from GetAttributeAt must point
    // into it. Example: for ' href="a.html"' nameStart is 1, valueStart 7, and valueEnd 13 moves
    // to 14 past the closing quote.
    for (int i = 0; GetAttributeAt(i, &attribute, &value); ++i) {
        // Without a value, valueStart stays -1 and valueEnd is the end of the name.
        TAttributeSpan span{
            attribute, value, int32_t(attribute - base), -1, int32_t(attribute - base + strlen(attribute)),
            0};
        if (!HasNoValue(value)) {
            span.valueStart = int32_t(value - base);
            span.valueEnd = span.valueStart + int32_t(strlen(value));
            // A value counts as quoted when a quote precedes it; the closing quote is counted only
            // if the same quote follows.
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
    // NULL sets *drop; the buffer itself, or any text equal to the value, means keep and answers
    // NULL, so an in-place change to the buffer counts as keeping.
    if (!answer || answer == fFiltered.data() || strcmp(answer, value) == 0)
        return nullptr;
    return answer;
}

void TFeedthroughParser::ReplaceValue(const TAttributeSpan& span, const std::string& value,
                                      std::vector<TEdit>& edits) const {
    // The edit runs from the opening quote through valueEnd, past the closing quote, so Quoted's
    // new quotes replace the old ones and an unquoted value gains quotes.
    int32_t start = span.valueStart - (span.quote ? 1 : 0);
    edits.push_back({start, span.valueEnd, Quoted(value, span.quote)});
}

void TFeedthroughParser::RemoveAttribute(const TAttributeSpan& span, std::vector<TEdit>& edits) const {
    // Spaces before the name go with it. Example: removing href from '<a href=x>' leaves '<a>'.
    int32_t start = span.nameStart;
    while (start > 0 && IsTagSpace(fAttributes[size_t(start - 1)]))
        --start;
    // Stray quotes right after a value belong to no attribute; they go with it.
    int32_t end = span.valueEnd;
    while (size_t(end) < fAttributes.size() &&
           (fAttributes[size_t(end)] == '"' || fAttributes[size_t(end)] == '\''))
        ++end;
    edits.push_back({start, end, ""});
}

void TFeedthroughParser::FilterValue(const TAttributeSpan& span, EURLList form, int tag, const std::string* oldBase,
                                     const std::string* newBase, std::vector<TEdit>& edits) {
    // URLSpans finds the links in the decoded text; RawStart and RawEnd map decoded offsets back
    // for the splice below.
    TAttributeValue value(span.value);
    const std::string& text = value.GetText();
    std::vector<std::pair<size_t, size_t>> links = URLSpans(text, form);
    bool rebase = oldBase && *oldBase != *newBase;
    // The decoded ranges that change, in order, with their new texts.
    struct TChange {
        size_t start, end;
        std::string text;
    };
    std::vector<TChange> changes;
    size_t dropped = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        auto [start, end] = links[i];
        std::string link = text.substr(start, end - start);
        // With a base, FilterURL sees the link resolved from the old base rather than as written.
        std::string joined = oldBase ? ResolveFromFolder(*oldBase, CleanLinkText(link.c_str())) : link;
        bool drop = false;
        const char* answer = Filter(joined.c_str(), span.name, tag, &drop);
        if (drop) {
            ++dropped;
            // The entry goes with what parts it from the next one, or, last, from the one before.
            if (i + 1 < links.size()) {
                changes.push_back({start, links[i + 1].first, ""});
            } else {
                // Example: in srcset 'a.png 1x, b.png 2x', dropping b.png (start 10) finds the
                // comma at 8, so [8, end) goes and 'a.png 1x' stays; other forms cut from the
                // previous link's end.
                bool commas = form == EURLList::kSrcset || form == EURLList::kCommas;
                size_t comma = start > 0 ? text.rfind(',', start - 1) : std::string::npos;
                size_t from = i == 0 ? start : commas && comma != std::string::npos ? comma : links[i - 1].second;
                changes.push_back({from, text.size(), ""});
            }
            continue;
        }
        if (!answer && !rebase)
            continue;
        // A replacement keeps the old link's literal characters; a rebased link starts from its
        // cleaned, resolved text.
        std::string now = answer ? KeepLiteral(answer, link) : CleanLinkText(joined.c_str());
        if (oldBase) {
            now = RelativeToFolder(now, *newBase);
            if (now.empty())
                continue;  // no text from the new folder names it; the link stays as written
            // A link FilterURL kept stays as written when, read from the new base, it names what
            // its original text already did.
            if (!answer && ResolveFromFolder(*newBase, now) == ResolveFromFolder(*newBase, CleanLinkText(link.c_str())))
                continue;
        }
        changes.push_back({form == EURLList::kOne ? 0 : start, form == EURLList::kOne ? text.size() : end, now});
    }
    if (changes.empty())
        return;
    // All links dropped: the attribute goes instead of being left empty.
    if (dropped == links.size()) {
        RemoveAttribute(span, edits);
        return;
    }
    std::string raw = value.GetRaw(), out;
    size_t cursor = 0;
    // The cursor keeps ranges from overlapping, and an empty range inserts at its start; untouched
    // raw text, entities included, is copied as written.
    for (const TChange& change : changes) {
        size_t from = std::max(value.RawStart(change.start), cursor);
        size_t to = std::max(change.start < change.end ? value.RawEnd(change.end) : from, from);
        out += raw.substr(cursor, from - cursor) + value.Encode(change.text);
        cursor = to;
    }
    out += raw.substr(cursor);
    ReplaceValue(span, out, edits);
}

// Attributes are taken in written order: HTTP-EQUIV counts for CONTENT only if written before it,
// and the first CODE and CODEBASE win.
void TFeedthroughParser::WriteFilteredTag(int16_t code) {
    std::vector<TEdit> edits;
    EMetaKind meta = EMetaKind::kOther;
    const char* contentType = nullptr;
    const TAttributeSpan* classFile = nullptr;
    const TAttributeSpan* codebase = nullptr;
    std::vector<const TAttributeSpan*> fromCodebase;
    bool hasCodebase = code == kTagAPPLET || IsName(fTagName.c_str(), "OBJECT");
    for (const TAttributeSpan& span : fSpans) {
        if (!span.value)
            continue;
        if (code == kTagAPPLET && IsName(span.name, "CODE")) {
            classFile = classFile ? classFile : &span;
        } else if (hasCodebase && IsName(span.name, "CODEBASE")) {
            codebase = codebase ? codebase : &span;
        } else if (code == kTagMETA && IsName(span.name, "HTTP-EQUIV")) {
            meta = MetaKind(span.value);
        } else if (code == kTagMETA && IsName(span.name, "CONTENT")) {
            if (meta == EMetaKind::kContentType)
                contentType = span.value;
            TAttributeValue value(span.value);
            // RefreshURL must answer a pointer into the decoded text, since at is its offset
            // there; the URL and all after it are replaced, or cut on a drop.
            const char* url = meta == EMetaKind::kRefresh ? RefreshURL(value.GetText().c_str()) : nullptr;
            if (!url)
                continue;
            bool drop = false;
            const char* answer = Filter(url, "CONTENT", code, &drop);
            size_t at = size_t(url - value.GetText().c_str());
            if (answer || drop)
                ReplaceValue(span, value.Replaced(at, value.GetText().size(), answer ? answer : ""), edits);
        } else if (IsAnchorAttribute(code, span.name) || (IsHrefTag(code) && IsName(span.name, "NAME"))) {
            FilterValue(span, EURLList::kOne, code, nullptr, nullptr, edits);
        } else if (hasCodebase && IsCodebaseRelative(fTagName.c_str(), span.name)) {
            fromCodebase.push_back(&span);
        } else if (EURLList form = URLAttributeForm(fTagName.c_str(), span.name); form != EURLList::kNone) {
            FilterValue(span, form, code, nullptr, nullptr, edits);
        }
    }
    // Without a CODEBASE the old base is empty, yet it is still passed as a base for the deferred
    // attributes below.
    std::string oldBase = codebase ? CleanLinkText(DecodeAttribute(codebase->value).c_str()) : "";
    std::string newBase = oldBase;
    if (classFile) {
        bool drop = false;
        TAttributeValue codeValue(classFile->value);
        // CODE is filtered as one URL joined with the codebase; dropping it takes CODEBASE along.
        std::string joined = JoinAppletURL(codebase ? oldBase.c_str() : nullptr, codeValue.GetText().c_str());
        const char* answer = Filter(joined.c_str(), "CODE", code, &drop);
        if (drop) {
            RemoveAttribute(*classFile, edits);
            if (codebase)
                RemoveAttribute(*codebase, edits);
            codebase = nullptr;
        } else if (answer) {
            std::string url = answer;
            // Example: lib/x/Main.class splits into folder lib/x/ and file Main.class; an answer
            // without a slash has folder ./ and is all file.
            size_t slash = url.rfind('/');
            std::string folder = slash == std::string::npos ? "./" : url.substr(0, slash + 1);
            std::string file = slash == std::string::npos ? url : url.substr(slash + 1);
            if (file != codeValue.GetText())
                ReplaceValue(*classFile, codeValue.Encode(file), edits);
            // Without a CODEBASE, one is inserted through an empty edit range right after CODE's
            // value, unless the folder is ./.
            if (codebase && folder != oldBase)
                ReplaceValue(*codebase, TAttributeValue(codebase->value).Encode(folder), edits);
            else if (!codebase && folder != "./")
                edits.push_back(
                    {classFile->valueEnd, classFile->valueEnd, " CODEBASE=" + Quoted(folder, '"')});
            newBase = folder;
        }
    } else if (codebase) {
        bool drop = false;
        // Without CODE, CODEBASE is filtered on its own; a drop leaves an empty new base.
        const char* answer = Filter(oldBase.c_str(), codebase->name, code, &drop);
        if (drop) {
            RemoveAttribute(*codebase, edits);
            newBase = "";
        } else if (answer) {
            newBase = answer;
            ReplaceValue(*codebase, TAttributeValue(codebase->value).Encode(answer), edits);
        }
    }
    // Codebase-relative values waited for the new base; each is resolved from the old base and
    // written relative to the new one.
    for (const TAttributeSpan* span : fromCodebase)
        FilterValue(*span, URLAttributeForm(fTagName.c_str(), span->name), code, &oldBase, &newBase, edits);
    // The switch follows the tag, which is still written in the old character set.
    std::string content = contentType ? contentType : "";
    WriteEditedTag(std::move(edits));
    if (contentType)
        SwitchOutput(content.c_str());
}

void TFeedthroughParser::SwitchOutput(const char* content) {
    // Ending comes first, so a switch between two non-Latin sets closes the old decoder and
    // encoder before the new ones begin.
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
    // Walking back from the end, weights are summed until they reach the tag's byte count;
    // overshooting with a double-byte character or running out of characters throws.
    const std::string expected = fHead + fAttributes + '>';
    const std::vector<uint16_t>& read = fInput->fRead;
    size_t start = read.size(), seen = 0;
    while (start > 0 && seen < expected.size())
        seen += Weight(read[--start]);
    if (seen != expected.size())
        throw kUnfollowedPage;
    bytes.clear();
    at.clear();
    // Zero-weight characters get bytes but no at entry, so no edit boundary falls on them.
    for (size_t i = start; i < read.size(); ++i) {
        size_t first = bytes.size();
        AppendBytes(bytes, read[i]);
        for (size_t k = 0; k < Weight(read[i]); ++k)
            at.push_back(first + k);
    }
    // Example: with expected '<a href=x>', ten one-byte characters give at 0 to 9; any differing
    // byte throws.
    for (size_t k = 0; k < at.size(); ++k)
        if (bytes[at[k]] != expected[k])
            throw kUnfollowedPage;
    return start;
}

void TFeedthroughParser::DropTag() {
    std::string bytes;
    std::vector<size_t> at;
    size_t start = FindTag(bytes, at);
    // Text before the tag is written; clearing fRead then leaves the tag out.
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
        // Adding fHead's size turns attribute offsets into tag-text indexes, and at turns those
        // into byte offsets; an edit ending at the attribute text's end maps to the > entry.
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
    // The last keep characters move to the front of fRead.
    size_t end = read.size() - keep;
    WriteRead(0, end);
    read.erase(read.begin(), read.begin() + std::ptrdiff_t(end));
}

void TFeedthroughParser::WriteRead(size_t from, size_t to) {
    if (from >= to)
        return;
    // Two bytes per character is the most any takes; only the bytes filled are written.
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
