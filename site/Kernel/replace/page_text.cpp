#include "site/Kernel/replace/page_text.h"

#include <cctype>
#include <cstring>

inline namespace brevane {

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == ':'; }

bool StartsWithNoCase(const std::string& page, size_t at, const char* text) {
    size_t n = std::strlen(text);
    if (at + n > page.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(page[at + i])) != text[i])
            return false;
    return true;
}

// The end of the tag that opens at at ("<" then a name or "/"): after its ">", which a quoted
// attribute value does not end; the page's end when it has none.
size_t TagEnd(const std::string& page, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < page.size(); ++i) {
        char c = page[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '>') {
            return i + 1;
        } else if (c == '"' || c == '\'') {
            // A quote opens a value only after "=" (with blanks between).
            size_t j = i;
            while (j > at + 1 && IsHTMLSpace(page[j - 1]))
                --j;
            if (page[j - 1] == '=')
                quote = c;
        }
    }
    return page.size();
}

// The tag's name in lower case, the "/" of an end tag left out.
std::string TagName(const std::string& page, size_t at) {
    size_t i = at + 1 + (page[at + 1] == '/');
    std::string name;
    while (i < page.size() && IsNameChar(page[i]))
        name += char(std::tolower(static_cast<unsigned char>(page[i++])));
    return name;
}

// The end of a character reference at at ("&" then a name or "#"), 0 when none starts there.
size_t ReferenceEnd(const std::string& page, size_t at) {
    size_t i = at + 1;
    if (i < page.size() && page[i] == '#') {
        ++i;
        bool hex = i < page.size() && (page[i] == 'x' || page[i] == 'X');
        i += hex;
        size_t digits = i;
        while (i < page.size() && (hex ? std::isxdigit(static_cast<unsigned char>(page[i]))
                                       : std::isdigit(static_cast<unsigned char>(page[i]))))
            ++i;
        if (i == digits)
            return 0;
    } else if (i < page.size() && IsLetter(page[i])) {
        while (i < page.size() && std::isalnum(static_cast<unsigned char>(page[i])))
            ++i;
    } else {
        return 0;
    }
    return i < page.size() && page[i] == ';' ? i + 1 : i;
}

}  // namespace

std::vector<TTextRun> FindTextRuns(const std::string& page) {
    std::vector<TTextRun> runs;
    int keeping = 0;  // open PRE, LISTING, XMP and TEXTAREA elements
    size_t start = 0, i = 0;
    auto close = [&](size_t end) {
        if (end > start)
            runs.push_back({start, end, keeping > 0});
    };
    while (i < page.size()) {
        char c = page[i];
        size_t markupEnd = 0;
        int keepingAfter = keeping;
        if (c == '<' && StartsWithNoCase(page, i, "<!--")) {
            size_t end = page.find("-->", i + 4);
            markupEnd = end == std::string::npos ? page.size() : end + 3;
        } else if (c == '<' && i + 1 < page.size() && (page[i + 1] == '!' || page[i + 1] == '?')) {
            size_t end = page.find('>', i);
            markupEnd = end == std::string::npos ? page.size() : end + 1;
        } else if (c == '<' && i + 1 < page.size() &&
                   (IsLetter(page[i + 1]) || (page[i + 1] == '/' && i + 2 < page.size() && IsLetter(page[i + 2])))) {
            bool isEnd = page[i + 1] == '/';
            std::string name = TagName(page, i);
            markupEnd = TagEnd(page, i);
            bool keeps = name == "pre" || name == "listing" || name == "xmp" || name == "textarea";
            if (keeps)
                keepingAfter = isEnd ? (keeping > 0 ? keeping - 1 : 0) : keeping + 1;
            if (!isEnd && (name == "script" || name == "style")) {
                // Their content is program text, not the page's: it ends at their end tag.
                std::string endTag = "</" + name;
                size_t j = markupEnd;
                while (j < page.size() && !StartsWithNoCase(page, j, endTag.c_str()))
                    ++j;
                markupEnd = j;
            }
        } else if (c == '&') {
            markupEnd = ReferenceEnd(page, i);
        }
        if (markupEnd) {
            close(i);
            keeping = keepingAfter;
            start = i = markupEnd;
        } else {
            ++i;
        }
    }
    close(page.size());
    return runs;
}

}  // namespace brevane
