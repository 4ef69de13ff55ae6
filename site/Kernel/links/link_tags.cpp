/*
 * Tells the link parsers which tag attributes hold links and in what form, and does the string
 * work on those values. A fixed table of upper-case names is searched in any case, and URLSpans
 * cuts a decoded value into link ranges by the form it finds. ResolveFromFolder and
 * RelativeToFolder share Steps and Joined. Both split off any query or fragment first and append
 * it unchanged. The other helpers each read a single value.
 */
#include "site/Kernel/links/link_tags.h"

#include <cstring>

inline namespace brevane {

namespace {

// One row: the tag and attribute as upper-case names, how the value holds its links, and whether
// those links are read from the tag's CODEBASE.
struct TURLAttribute {
    const char* tag;  // upper case; NULL: any tag
    const char* attribute;
    EURLList form;
    bool codebaseRelative;
};

// No tag and attribute pair appears twice, so row order never changes a lookup; a pair not listed
// answers kNone.
constexpr TURLAttribute kURLAttributes[] = {
    {"A", "HREF", EURLList::kOne, false},
    {"A", "PING", EURLList::kSpaces, false},
    {"AREA", "HREF", EURLList::kOne, false},
    {"AREA", "PING", EURLList::kSpaces, false},
    {"BASE", "HREF", EURLList::kOne, false},
    {"LINK", "HREF", EURLList::kOne, false},
    {"LINK", "IMAGESRCSET", EURLList::kSrcset, false},
    {"SHAPE", "HREF", EURLList::kOne, false},
    {"IMG", "SRC", EURLList::kOne, false},
    {"IMG", "LOWSRC", EURLList::kOne, false},
    {"IMG", "DYNSRC", EURLList::kOne, false},
    {"IMG", "LONGDESC", EURLList::kOne, false},
    {"IMG", "USEMAP", EURLList::kOne, false},
    {"IMG", "SRCSET", EURLList::kSrcset, false},
    {"EMBED", "SRC", EURLList::kOne, false},
    {"EMBED", "LOWSRC", EURLList::kOne, false},
    {"FRAME", "SRC", EURLList::kOne, false},
    {"FRAME", "LOWSRC", EURLList::kOne, false},
    {"FRAME", "LONGDESC", EURLList::kOne, false},
    {"IFRAME", "SRC", EURLList::kOne, false},
    {"IFRAME", "LONGDESC", EURLList::kOne, false},
    {"SCRIPT", "SRC", EURLList::kOne, false},
    {"INPUT", "SRC", EURLList::kOne, false},
    {"INPUT", "USEMAP", EURLList::kOne, false},
    {"INPUT", "FORMACTION", EURLList::kOne, false},
    {"BUTTON", "FORMACTION", EURLList::kOne, false},
    {"FORM", "ACTION", EURLList::kOne, false},
    {"BODY", "BACKGROUND", EURLList::kOne, false},
    {"TABLE", "BACKGROUND", EURLList::kOne, false},
    {"TD", "BACKGROUND", EURLList::kOne, false},
    {"TH", "BACKGROUND", EURLList::kOne, false},
    {"SOURCE", "SRC", EURLList::kOne, false},
    {"SOURCE", "SRCSET", EURLList::kSrcset, false},
    {"VIDEO", "SRC", EURLList::kOne, false},
    {"VIDEO", "POSTER", EURLList::kOne, false},
    {"AUDIO", "SRC", EURLList::kOne, false},
    {"TRACK", "SRC", EURLList::kOne, false},
    {"BGSOUND", "SRC", EURLList::kOne, false},
    {"BLOCKQUOTE", "CITE", EURLList::kOne, false},
    {"Q", "CITE", EURLList::kOne, false},
    {"DEL", "CITE", EURLList::kOne, false},
    {"INS", "CITE", EURLList::kOne, false},
    {"HEAD", "PROFILE", EURLList::kSpaces, false},
    {"HTML", "MANIFEST", EURLList::kOne, false},
    {"OBJECT", "CODEBASE", EURLList::kOne, false},
    {"OBJECT", "DATA", EURLList::kOne, true},
    {"OBJECT", "CLASSID", EURLList::kOne, true},
    {"OBJECT", "ARCHIVE", EURLList::kSpaces, true},
    {"OBJECT", "USEMAP", EURLList::kOne, false},
    {"APPLET", "ARCHIVE", EURLList::kCommas, true},
};

// Whole names must match in any case, so "HREFX" is not "HREF"; a null tag or attribute name finds
// nothing.
const TURLAttribute* FindURLAttribute(const char* tagName, const char* attribute) {
    if (!tagName || !attribute)
        return nullptr;
    for (const TURLAttribute& entry : kURLAttributes)
        if (IsName(attribute, entry.attribute) && IsName(tagName, entry.tag))
            return &entry;
    return nullptr;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A scheme before the first "/", "?" or "#", or a path from the root.
bool IsAbsoluteReference(const std::string& text) {
    if (!text.empty() && text[0] == '/')
        return true;
    size_t colon = text.find(':');
    // A colon after the first "/", "?" or "#" belongs to no scheme, so "a/b:c" is relative; with
    // none of those three, find_first_of gives npos and any colon qualifies.
    if (colon == std::string::npos || colon == 0 || colon > text.find_first_of("/?#"))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The scheme starts with a letter, then takes letters, digits, "+", "-" or "."; "1a:b"
        // fails.
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// The steps of a relative path with its dot steps removed; leading ".." stay. The last entry
// is what follows the last "/" (empty for a folder).
std::vector<std::string> Steps(const std::string& path) {
    // Trace "a/./b/../c": the "." is dropped and ".." pops "b", giving [a, c]; "../x" keeps [..,
    // x], and "a/" gives [a, ""].
    std::vector<std::string> steps;
    size_t at = 0;
    for (;;) {
        size_t slash = path.find('/', at);
        std::string step = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        bool last = slash == std::string::npos;
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else
                steps.push_back(step);
        } else if (step != ".") {
            steps.push_back(step);
        }
        if (last) {
            // A final "." or ".." names a folder; the empty step added here keeps a trailing "/"
            // when joined, so "a/.." gives [""].
            if (step == "." || step == "..")
                steps.emplace_back();
            break;
        }
        at = slash + 1;
    }
    return steps;
}

// No "/" follows the last step, so [a, c, ""] gives "a/c/".
std::string Joined(const std::vector<std::string>& steps, size_t from) {
    std::string text;
    for (size_t i = from; i < steps.size(); ++i)
        text += steps[i] + (i + 1 < steps.size() ? "/" : "");
    return text;
}

}  // namespace

EURLList URLAttributeForm(const char* tagName, const char* attribute) {
    const TURLAttribute* entry = FindURLAttribute(tagName, attribute);
    return entry ? entry->form : EURLList::kNone;
}

int IsCodebaseRelative(const char* tagName, const char* attribute) {
    const TURLAttribute* entry = FindURLAttribute(tagName, attribute);
    return entry && entry->codebaseRelative;
}

std::vector<std::pair<size_t, size_t>> URLSpans(const std::string& value, EURLList form) {
    std::vector<std::pair<size_t, size_t>> spans;
    size_t at = 0, n = value.size();
    switch (form) {
    case EURLList::kNone: break;
    // kOne is the whole value [0, n), untrimmed and present even when the value is empty, while
    // the list forms drop empty entries.
    case EURLList::kOne: spans.emplace_back(0, n); break;
    case EURLList::kSpaces:
    case EURLList::kCommas:
        while (at < n) {
            // Separators are white space for kSpaces and commas for kCommas; white space is
            // skipped before each entry and trimmed after it, so "a.jar , b.jar" gives [0, 5) and
            // [8, 13).
            auto parts = [&](char c) { return form == EURLList::kSpaces ? IsWhite(c) : c == ','; };
            while (at < n && (parts(value[at]) || IsWhite(value[at])))
                ++at;
            size_t start = at;
            while (at < n && !parts(value[at]))
                ++at;
            size_t end = at;
            while (end > start && IsWhite(value[end - 1]))
                --end;
            if (end > start)
                spans.emplace_back(start, end);
        }
        break;
    case EURLList::kSrcset:
        // As the living standard splits a srcset: white space and commas before a link, the
        // link up to white space (commas at its end are not part of it), then descriptors up
        // to a comma outside parentheses.
        while (at < n) {
            while (at < n && (IsWhite(value[at]) || value[at] == ','))
                ++at;
            size_t start = at;
            // The link runs to white space: "a.png 1x, b.png 2x" gives [0, 5) and [10, 15), while
            // "a.png,b.png" stays one link [0, 11).
            while (at < n && !IsWhite(value[at]))
                ++at;
            size_t end = at;
            bool commaEnded = false;
            while (end > start && value[end - 1] == ',') {
                --end;
                commaEnded = true;
            }
            if (end > start)
                spans.emplace_back(start, end);
            // A link cut at a trailing comma has no descriptors.
            if (commaEnded)
                continue;
            int depth = 0;
            // The parentheses depth keeps a comma inside "(...)" from ending the descriptors; a
            // stray ")" at depth 0 is ignored.
            while (at < n && (depth > 0 || value[at] != ',')) {
                depth += value[at] == '(' ? 1 : value[at] == ')' && depth > 0 ? -1 : 0;
                ++at;
            }
        }
        break;
    }
    return spans;
}

int IsAnchorAttribute(int tag, const char* attribute) {
    return IsName(attribute, "ID") || (tag == kTagA && IsName(attribute, "NAME"));
}

std::string ResolveFromFolder(const std::string& folder, const std::string& reference) {
    // A scheme, a root path or a network path "//" wins over any folder.
    if (IsAbsoluteReference(reference) || reference.compare(0, 2, "//") == 0)
        return reference;
    std::string base = folder;
    // An empty folder leaves the reference untouched; an empty reference gives the folder with
    // "/", and "#top" from "dir" gives "dir/#top".
    if (base.empty())
        return reference;
    if (base.back() != '/')
        base += '/';
    if (reference.empty())
        return base;
    if (reference[0] == '#' || reference[0] == '?')
        return base + reference;
    // Dot steps are removed from the path only; the query or fragment comes back untouched.
    size_t tail = reference.find_first_of("?#");
    std::string path = reference.substr(0, tail), suffix = tail == std::string::npos ? "" : reference.substr(tail);
    // The part of an absolute folder that dot steps never touch: scheme, authority, first "/".
    size_t keep = 0;
    if (IsAbsoluteReference(base)) {
        size_t colon = base.find(':');
        keep = base[0] == '/' ? 1 : colon + 1;
        if (base.compare(keep, 2, "//") == 0)
            keep = base.find('/', keep + 2) == std::string::npos ? base.size() : base.find('/', keep + 2) + 1;
        else if (keep < base.size() && base[keep] == '/')
            ++keep;
    }
    std::vector<std::string> steps = Steps(base.substr(keep) + path);
    // Above an absolute root there is nothing to climb to.
    size_t from = 0;
    while (keep && from < steps.size() && steps[from] == "..")
        ++from;
    return base.substr(0, keep) + Joined(steps, from) + suffix;
}

std::string RelativeToFolder(const std::string& reference, const std::string& folder) {
    if (IsAbsoluteReference(reference) || reference.compare(0, 2, "//") == 0)
        return reference;
    // An absolute or network-path folder cannot be written from, so the answer is empty.
    if (IsAbsoluteReference(folder) || folder.compare(0, 2, "//") == 0)
        return "";
    size_t tail = reference.find_first_of("?#");
    std::string path = reference.substr(0, tail), suffix = tail == std::string::npos ? "" : reference.substr(tail);
    // The folder gains a "/" so that its last step is the empty one popped next; an empty folder
    // has no steps at all.
    std::vector<std::string> mine = Steps(path), theirs = Steps(folder.empty() || folder.back() == '/' ? folder : folder + "/");
    theirs.pop_back();  // the folder's empty last step
    size_t common = 0;
    // The reference's last step is never shared: "img/a.png" from "img" gives "a.png", but "img"
    // from "img" gives "../img", and "a.png" from "sub/" gives "../a.png".
    while (common < theirs.size() && common + 1 < mine.size() && theirs[common] == mine[common])
        ++common;
    std::string text;
    for (size_t i = common; i < theirs.size(); ++i) {
        // Leaving a ".." would need the name above it, which the text does not hold, so folder
        // "../up/" gives empty.
        if (theirs[i] == "..")
            return "";
        text += "../";
    }
    text += Joined(mine, common) + suffix;
    // The folder itself, as "sub/" from "sub", gives "./" rather than an empty string.
    return text.empty() ? "./" : text;
}

int IsHrefTag(int tag) {
    return tag == kTagA || tag == kTagAREA || tag == kTagBASE || tag == kTagLINK || tag == kTagSHAPE;
}

// Only ASCII a to z are raised; a null text gives 0, but upper is read unchecked and must be upper
// case.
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

// An empty codebase gives "/A.class" for "A.class"; a null one gives CODE alone.
std::string JoinAppletURL(const char* codebase, const char* code) {
    if (!codebase)
        return code;
    std::string url = codebase;
    if (url.empty() || url.back() != '/')
        url += '/';
    return url + code;
}

// A pointer into content: "URL" is not checked and nothing is trimmed, so "0; url= x" gives " x".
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
    // On all-white text the front erase empties it and npos + 1 wraps to 0, a no-op.
    text.erase(0, first == std::string::npos ? text.size() : first);
    text.erase(text.find_last_not_of(space) + 1);
}

}  // namespace

// value must not be null. `  "a.html""  ` gives a.html, as the leading quote and every copy at the
// end go; `'a.html` loses its quote too.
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
