/*
 * Turns the tokenizer's callbacks (Tag, UnknownTag, Comment, Text) into calls of the Found hooks,
 * decoding each attribute value with DecodeAttribute before it is reported. An attribute holding
 * several URLs is split by URLSpans. A TITLE switches the tokenizer to emit collapsed, decoded
 * text until EndTitle reports it. A META content-type starts or ends decoders on fInput. Parse
 * resets the title state first and, once the tokenizer returns, closes a title left open and ends
 * every decoder.
 */
#include "site/Kernel/links/collect_url_parser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "site/Kernel/links/attribute_value.h"
#include "site/Kernel/links/link_tags.h"

inline namespace brevane {

namespace {

// Reads the attributes of a server-side include ("<!--#exec cmd=...-->") through the
// tokenizer's own attribute reading.
class TDirectiveParser : public THTMLParser {
public:
    // The first of the four names present wins, in this order: with both FILE and CMD given, CMD
    // is reported.
    void UnknownTag(int, const char*, const char*) override {
        for (const char* name : {"CMD", "CGI", "FILE", "VIRTUAL"}) {
            if (const char* value = GetAttributeValue(name)) {
                fURL = value;
                fFound = true;
                return;
            }
        }
    }

    std::string fURL;
    bool fFound = false;
};

}  // namespace

const char* TCollectURLParser::Value(const char* upperName) {
    const char* value = GetAttributeValue(upperName);
    return value && !HasNoValue(value) ? value : nullptr;
}

// The title state is reset so that a title left open by an earlier parse does not carry over.
int TCollectURLParser::Parse(TInputStream* stream) {
    fInput = stream;
    fCapturingTitle = 0;
    fTitle.clear();
    int answer = THTMLParser::Parse(stream);
    // A TITLE never closed is still reported at the end of the page.
    EndTitle();
    fDecoding.EndAll();
    return answer;
}

void TCollectURLParser::Tag(int16_t code, int isEnd, const char* name) {
    // A second TITLE start while capturing is ignored, so the text runs on to the first end.
    if (code == kTagTITLE) {
        if (isEnd) {
            EndTitle();
        } else if (!fCapturingTitle) {
            fCapturingTitle = 1;
            fTitle.clear();
            SetEmitText(1);
            SetCollapseWhitespace(1);
            SetDecodeEntities(1);
        }
        return;
    }
    if (isEnd)
        return;
    // When the tag opens raw text, the tokenizer is told which end tag closes it, so nothing
    // before that end tag is read as tags.
    if (const char* end = RawTextEndTag(code, name))
        BeginRawText(end);
    CollectAttributes(code, name);
    if (code == kTagAPPLET) {
        // CODE is joined to CODEBASE, both decoded first. CollectAttributes still reports the
        // tag's other links.
        if (const char* classFile = Value("CODE")) {
            const char* codebase = Value("CODEBASE");
            FoundURL(JoinAppletURL(codebase ? DecodeAttribute(codebase).c_str() : nullptr,
                                   DecodeAttribute(classFile).c_str())
                         .c_str(),
                     code);
        }
    } else if (code == kTagMETA) {
        switch (MetaKind(Value("HTTP-EQUIV"))) {
        case EMetaKind::kRefresh:
            if (const char* content = Value("CONTENT")) {
                std::string decoded = DecodeAttribute(content);
                if (const char* url = RefreshURL(decoded.c_str()))
                    FoundURL(url, code);
            }
            break;
        case EMetaKind::kContentType: {
            TCharsetSwitch change = SwitchCharset(Value("CONTENT"));
            // The running decoding ends before a new one begins on the same input.
            if (change.endDecoding)
                fDecoding.End();
            if (change.beginDecoding)
                fDecoding.Begin(fInput, change.code);
            break;
        }
        case EMetaKind::kOther: break;
        }
    } else if (code == kTagFRAMESET) {
        FoundFrameSet();
    }
}

void TCollectURLParser::UnknownTag(int isEnd, const char* name, const char*) {
    if (isEnd)
        return;
    if (const char* end = RawTextEndTag(-1, name))
        BeginRawText(end);
    CollectAttributes(-1, name);
}

void TCollectURLParser::CollectAttributes(int16_t code, const char* tagName) {
    // A browser reads the first of two attributes of one name.
    std::vector<std::string> seen;
    // CODEBASE is read once per tag and is used only for the attributes that IsCodebaseRelative
    // picks.
    const char* codebaseValue = Value("CODEBASE");
    std::string codebase = codebaseValue ? CleanLinkText(DecodeAttribute(codebaseValue).c_str()) : "";
    const char* attribute;
    const char* value;
    for (int i = 0; GetAttributeAt(i, &attribute, &value); ++i) {
        if (HasNoValue(value))
            continue;
        std::string upper = attribute;
        for (char& c : upper)
            c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (std::find(seen.begin(), seen.end(), upper) != seen.end())
            continue;
        seen.push_back(upper);
        // Anchor attributes are reported as ids or names, never as links.
        if (IsAnchorAttribute(code, attribute)) {
            std::string decoded = DecodeAttribute(value);
            if (IsName(attribute, "ID"))
                FoundId(decoded.c_str(), code);
            else
                FoundName(decoded.c_str(), code);
            continue;
        }
        EURLList form = URLAttributeForm(tagName, attribute);
        if (form == EURLList::kNone)
            continue;
        std::string decoded = DecodeAttribute(value);
        bool fromCodebase = codebaseValue && IsCodebaseRelative(tagName, attribute);
        for (const auto& [start, end] : URLSpans(decoded, form)) {
            std::string url = decoded.substr(start, end - start);
            // Resolved against the cleaned CODEBASE folder, not against the page.
            if (fromCodebase)
                url = ResolveFromFolder(codebase, CleanLinkText(url.c_str()));
            FoundURL(url.c_str(), code);
        }
    }
}

void TCollectURLParser::Comment(const char* text) {
    // Leading white space is skipped, then a "#" and the directive word must follow.
    while (IsTagSpace(*text))
        ++text;
    if (*text != '#')
        return;
    const char* word = ++text;
    while (*text && !IsTagSpace(*text))
        ++text;
    std::string directive(word, size_t(text - word));
    if (!IsName(directive.c_str(), "EXEC") && !IsName(directive.c_str(), "INCLUDE"))
        return;
    TDirectiveParser attributes;
    // The rest of the comment becomes the attributes of a made-up "ssi" tag, so the tokenizer's
    // quoting rules apply. TDirectiveParser reads them in UnknownTag.
    std::string tag = "<ssi " + std::string(text) + ">";
    try {
        attributes.ParseBytes(tag.data(), int32_t(tag.size()));
    } catch (long) {
        return;  // an include whose quote never closes names nothing
    }
    if (attributes.fFound)
        FoundURL(attributes.fURL.c_str(), kTagComment);
}

void TCollectURLParser::Text(const char* text) {
    // Text outside a title is dropped.
    if (fCapturingTitle)
        fTitle += text;
}

// Turns off the three switches the title start set, and reports the title even when it is empty.
void TCollectURLParser::EndTitle() {
    if (!fCapturingTitle)
        return;
    fCapturingTitle = 0;
    SetEmitText(0);
    SetCollapseWhitespace(0);
    SetDecodeEntities(0);
    FoundTitle(fTitle.c_str());
}

// The hooks do nothing here; subclasses override the ones they need.
void TCollectURLParser::FoundURL(const char*, int) {}

void TCollectURLParser::FoundName(const char*, int) {}

void TCollectURLParser::FoundId(const char*, int) {}

void TCollectURLParser::FoundTitle(const char*) {}

void TCollectURLParser::FoundFrameSet() {}

}  // namespace brevane
