#include "editor/model/html/page_parser.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <strings.h>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/character_reference.h"
#include "editor/model/contexts/context.h"

namespace {

TParseAlert gParseAlert = nullptr;

constexpr size_t kLongestAttributeName = 16;
constexpr int kLongestEntityName = 19;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsEntityChar(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#'; }

// A plain number: an optional sign or a trailing "%" (not both), digits, no leading zero but
// for "0". Answers the kind, or 0 for anything else.
int32_t NumberKind(const char* text) {
    const char* p = text;
    bool sign = *p == '+' || *p == '-';
    if (sign) p++;
    const char* digits = p;
    while (IsDigit(*p)) p++;
    size_t count = size_t(p - digits);
    bool percent = *p == '%';
    if (percent) p++;
    if (*p || count == 0 || (sign && percent)) return 0;
    if (digits[0] == '0' && count > 1) return 0;
    return sign ? kRelativeKind : percent ? kPercentKind : kIntegerKind;
}

intptr_t NumberValue(const char* text) {
    long long value = strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
    return intptr_t(int32_t(value));
}

// Fills a bundle as SetAttribute would, a later value of a known name replacing the first one,
// but finds that one by its id at once: a tag of any number of attributes reads in linear time.
class TBundleFiller {
public:
    explicit TBundleFiller(TAttributeBundle* bundle) : fBundle(bundle), fByID{} {
        for (TAttribute* a = bundle->GetFirst(); a; a = a->GetNext())
            if (a->GetID() != 0 && a->GetID() < std::size(fByID) && !fByID[a->GetID()])
                fByID[a->GetID()] = a;
    }
    void Set(uint16_t id, int32_t kind, intptr_t value) {
        if (id == 0 || id >= std::size(fByID)) {
            fBundle->SetAttribute(id, kind, value);
            return;
        }
        if (fByID[id]) {
            fByID[id]->SetValue(kind, value);
            return;
        }
        fByID[id] = new TAttribute(id, kind, value);
        fBundle->Append(fByID[id]);
    }
    void SetCopy(uint16_t id, const char* text) { Set(id, kTextKind, intptr_t(SStringUtils::strdup(text, 0))); }

private:
    TAttributeBundle* fBundle;
    TAttribute* fByID[kAttributeNameCount + 1];
};

// The general rule for a known attribute's value.
void StoreValue(TBundleFiller& bundle, uint16_t id, const char* value) {
    if (!*value) {
        bundle.SetCopy(id, "");
        return;
    }
    if (strlen(value) < 6 && (strcasecmp(value, "TRUE") == 0 || strcasecmp(value, "FALSE") == 0)) {
        bundle.Set(id, kBooleanKind, strcasecmp(value, "TRUE") == 0);
        return;
    }
    if (int32_t kind = NumberKind(value)) {
        bundle.Set(id, kind, NumberValue(value));
        return;
    }
    bundle.Set(id, kWideTextKind, intptr_t(SStringUtils::Strdup(value, 0, 0)));
}

// An attribute whose name is not in the table keeps name, "=" and the quoted value as text.
char* UnknownAttributeText(const char* name, const char* value) {
    char quote = strchr(value, '"') ? '\'' : '"';
    size_t nameLength = strlen(name), valueLength = strlen(value);
    char* text = new char[nameLength + valueLength + 4];
    memcpy(text, name, nameLength);
    text[nameLength] = '=';
    text[nameLength + 1] = quote;
    memcpy(text + nameLength + 2, value, valueLength);
    text[nameLength + 2 + valueLength] = quote;
    text[nameLength + 3 + valueLength] = 0;
    return text;
}

}  // namespace

TParseAlert SetParseAlert(TParseAlert alert) {
    TParseAlert previous = gParseAlert;
    gParseAlert = alert;
    return previous;
}

TPageParser::TPageParser()
    : fCommentText(nullptr), fTagName(nullptr), fCurrent(nullptr), fStopCode(0), fReadInPart(0),
      fDetectUTF8(1) {
    SetCollapseWhitespace(1);
    SetDecodeEntities(1);
    SetEmitText(1);
    SetJoinLineEnds(1);
}

TPageParser::~TPageParser() = default;

TObject* TPageParser::Parse(TInputStream* stream, const TURLHandle& baseURL, TContext* fileContext) {
    fBaseURL = baseURL;
    fStopCode = 0;
    fReadInPart = 0;
    fCurrent = fileContext;
    if (!fileContext) return nullptr;
    fileContext->SetParser(this);
    if (fDetectUTF8 && GetCurrentCharset() == kLatinCharset && IsUnlabelledUTF8(stream)) {
        // Read as Latin-1, such a page would be saved as references to its UTF-8 bytes.
        SetCurrentCharset(kUTF8Charset);
        stream->PushBuffer(new TEncoderBuffer(kUTF8Charset));
    }
    try {
        fileContext->Begin();
        THTMLParser::Parse(stream);
    } catch (long code) {
        fStopCode = code;
        fReadInPart = 1;
        if (gParseAlert) gParseAlert(code);
    }
    fCommentText = fTagName = nullptr;
    return fileContext->Flush();
}

namespace {

char LowerASCII(int c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Follows a page's bytes for a META tag naming a charset, "<meta" up to its ">" holding "charset".
class TCharsetLabelFinder {
public:
    void Take(int c) {
        char lower = LowerASCII(c);
        if (fInMeta) {
            if (lower == '>') {
                fInMeta = false;
                fMatched = 0;
                return;
            }
            fMatched = lower == kCharset[fMatched] ? fMatched + 1 : lower == kCharset[0] ? 1 : 0;
            if (kCharset[fMatched] == 0)
                fFound = true;
            return;
        }
        fMatched = lower == kMeta[fMatched] ? fMatched + 1 : lower == kMeta[0] ? 1 : 0;
        if (kMeta[fMatched] == 0) {
            fInMeta = true;
            fMatched = 0;
        }
    }
    bool Found() const { return fFound; }

private:
    static constexpr char kMeta[] = "<meta";
    static constexpr char kCharset[] = "charset";
    bool fInMeta = false;
    bool fFound = false;
    size_t fMatched = 0;
};

}  // namespace

int TPageParser::IsUnlabelledUTF8(TInputStream* stream) {
    if (!stream) return 0;
    TCharsetLabelFinder label;
    bool beyondASCII = false;
    int follow = 0;             // continuation bytes still due
    int low = 0x80, high = 0xBF;  // the range of the next continuation byte
    for (int c = stream->GetChar(); c >= 0 && !label.Found(); c = stream->GetChar()) {
        label.Take(c);
        if (follow) {
            if (c < low || c > high) {
                follow = -1;
                break;
            }
            low = 0x80, high = 0xBF;
            follow--;
            continue;
        }
        if (c < 0x80) continue;
        beyondASCII = true;
        // Lead bytes; the ranges after E0, ED, F0 and F4 leave out overlong forms, surrogates
        // and code points beyond U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        else {
            follow = -1;
            break;
        }
    }
    bool answer = beyondASCII && follow == 0 && !label.Found();
    stream->Seek(0, 0);
    return answer;
}

void TPageParser::PushContext(TContext* context) {
    if (!context) return;
    context->SetParent(fCurrent);
    fCurrent = context;
    context->Begin();
}

void TPageParser::Tag(int16_t code, int isEnd, const char* name) {
    if (!fCurrent) return;
    fTagName = name;
    if (isEnd)
        fCurrent->EndTag(code);
    else
        fCurrent->StartTag(code);
    fTagName = nullptr;
}

void TPageParser::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (fCurrent) fCurrent->UnknownTag(isEnd, name, attributeText);
}

void TPageParser::Comment(const char* text) {
    if (!fCurrent) return;
    fCommentText = text;
    fCurrent->StartTag(kCommentTag);
    fCommentText = nullptr;
}

void TPageParser::Text(const char* text) {
    if (fCurrent) fCurrent->Text(text);
}

void TPageParser::UnknownEntity(const char* text) {
    if (fCurrent) fCurrent->RawText(text);
}

void TPageParser::GetAttributes(TAttributeBundle* target) {
    if (!target) return;
    TBundleFiller bundle(target);
    int count = GetAttributeCount();
    for (int i = 0; i < count; i++) {
        const char* name;
        const char* written;
        GetAttributeAt(i, &name, &written);
        uint16_t id = 0;
        if (strlen(name) <= kLongestAttributeName) {
            char upper[kLongestAttributeName + 1];
            SStringUtils::UpperCase(name, upper);
            id = GetAttributeID(upper);
        }
        bool noValue = HasNoValue(written);
        if (id == 0) {
            if (noValue)
                bundle.SetCopy(0, name);
            else
                bundle.Set(0, kTextKind, intptr_t(UnknownAttributeText(name, written)));
            continue;
        }
        if (noValue) {
            bundle.Set(id, kNoValueKind, 0);
            continue;
        }
        // Values other than the no-value mark lie in the parser's buffer, which may be changed.
        std::string decoded = DecodedValue(written);
        char* value = decoded.data();
        switch (id) {
        case kAttrALIGN:
        case kAttrVALIGN:
        case kAttrCLEAR:
        case kAttrSHAPE: {
            int16_t code = id == kAttrCLEAR   ? LookupKeyword(value, kClearKeywords)
                           : id == kAttrSHAPE ? LookupKeyword(value, kShapeKeywords)
                                              : LookupKeyword(value, kAlignKeywords);
            if (code) {
                bundle.Set(id, kIntegerKind, code);
                continue;
            }
            break;
        }
        case kAttrBACKGROUND:
            if (strlen(value) == 7 && value[0] == '#') id = kAttrBGCOLOR;
            break;
        case kAttrMETHOD: SStringUtils::UpperCase(value); break;
        case kAttrNAME:
            bundle.Set(id, kWideTextKind, intptr_t(SStringUtils::Strdup(value, 0, 0)));
            continue;
        case kAttrTYPE:
            // A list's one-letter type keeps its case: A and a, I and i number differently.
            if (value[0] && value[1])
                SStringUtils::LowerCase(value);
            break;
        default: break;
        }
        StoreValue(bundle, id, value);
    }
}

namespace {

// markUnheld: a reference to a character the code page cannot hold becomes the reader's mark of
// it, so that the writer writes it as a reference and not as text; else it stays as written.
void DecodeInto(const char* p, std::string& out, bool markUnheld) {
    while (*p) {
        if (*p != '&') {
            out += *p++;
            continue;
        }
        const char* name = p + 1;
        const char* end = name;
        while (end - name < kLongestEntityName && IsEntityChar(*end)) end++;
        if (*end == ';' && end > name) {
            char entity[kLongestEntityName + 1];
            memcpy(entity, name, size_t(end - name));
            entity[end - name] = 0;
            int value = ResolveCharacterReference(entity);
            long code = value > 0 || !markUnheld ? -1 : ReferenceCodePoint(entity);
            if (value > 0 || code > 0) {
                out += value > 0 ? std::string(1, char(value)) : UnheldCharacterMark(code);
                p = end + 1;
                continue;
            }
        }
        // Stays as written with its end character; an "&" that ends it starts the next one.
        if (*end && *end != '&') end++;
        out.append(p, size_t(end - p));
        p = end;
    }
}

}  // namespace

void TPageParser::DecodeEntities(char* text) {
    if (!text)
        return;
    std::string out;
    DecodeInto(text, out, false);
    memcpy(text, out.c_str(), out.size() + 1);
}

std::string TPageParser::DecodedValue(const char* text) {
    std::string out;
    if (text)
        DecodeInto(text, out, true);
    return out;
}
