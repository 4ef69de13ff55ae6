#include "site/Kernel/links/link_tags.h"

#include <cstring>

inline namespace brevane {

int IsHrefTag(int tag) {
    return tag == kTagA || tag == kTagAREA || tag == kTagBASE || tag == kTagLINK || tag == kTagSHAPE;
}

int IsSourceTag(int tag) { return tag == kTagEMBED || tag == kTagIMG || tag == kTagFRAME; }

int IsURLAttribute(int tag, const char* name) {
    if (IsHrefTag(tag))
        return IsName(name, "HREF") || IsName(name, "NAME");
    if (IsSourceTag(tag))
        return IsName(name, "SRC") || IsName(name, "LOWSRC");
    if (tag == kTagBODY)
        return IsName(name, "BACKGROUND");
    if (tag == kTagFORM)
        return IsName(name, "ACTION");
    return 0;
}

int IsName(const char* text, const char* upper) {
    if (!text)
        return 0;
    for (; *text && *upper; ++text, ++upper) {
        char c = *text >= 'a' && *text <= 'z' ? char(*text - 'a' + 'A') : *text;
        if (c != *upper)
            return 0;
    }
    return !*text && !*upper;
}

std::string JoinAppletURL(const char* codebase, const char* code) {
    if (!codebase)
        return code;
    std::string url = codebase;
    if (url.empty() || url.back() != '/')
        url += '/';
    return url + code;
}

const char* RefreshURL(const char* content) {
    const char* equals = content ? strchr(content, '=') : nullptr;
    return equals ? equals + 1 : nullptr;
}

const char* RawTextEndTag(int tag, const char* name) {
    if (tag == kTagSCRIPT)
        return "SCRIPT";
    if (tag < 0 && IsName(name, "STYLE"))
        return "STYLE";
    return nullptr;
}

namespace {

void TrimSpace(std::string& text) {
    const char* space = " \t\n\r\f";
    size_t first = text.find_first_not_of(space);
    text.erase(0, first == std::string::npos ? text.size() : first);
    text.erase(text.find_last_not_of(space) + 1);
}

}  // namespace

std::string CleanLinkText(const char* value) {
    std::string text = value;
    TrimSpace(text);
    if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
        char quote = text[0];
        text.erase(0, 1);
        while (!text.empty() && text.back() == quote)
            text.pop_back();
        TrimSpace(text);
    }
    return text;
}

EMetaKind MetaKind(const char* httpEquiv) {
    if (IsName(httpEquiv, "REFRESH"))
        return EMetaKind::kRefresh;
    if (IsName(httpEquiv, "CONTENT-TYPE"))
        return EMetaKind::kContentType;
    return EMetaKind::kOther;
}

}  // namespace brevane
