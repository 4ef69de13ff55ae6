#pragma once
// Real paragraphs for the layout tests and benchmarks: the text of the paragraphs of the Debian
// reference pages, in Latin-1 (a German page, for its umlauts) or in Shift_JIS (a Japanese
// page).

#include <string>
#include <utility>
#include <vector>

#include "testing/reference_pages.h"

// The plain text of the page's <p> elements, tags dropped, the common entities decoded and white
// space collapsed, up to about limit bytes (whole paragraphs, joined by the separator).
inline std::string ParagraphText(const std::string& page, size_t limit, const char* separator = " ") {
    std::string out;
    for (size_t at = page.find("<p"); at != std::string::npos && out.size() < limit; at = page.find("<p", at)) {
        const size_t open = page.find('>', at);
        const size_t close = page.find("</p>", open);
        if (open == std::string::npos || close == std::string::npos)
            break;
        if (page[at + 2] != '>' && page[at + 2] != ' ') {
            at = open;
            continue;
        }
        std::string para;
        bool inTag = false;
        for (size_t i = open + 1; i < close; ++i) {
            const char c = page[i];
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag)
                para += c;
        }
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}})
            for (size_t p = para.find(from); p != std::string::npos; p = para.find(from, p + to.size()))
                para.replace(p, from.size(), to);
        std::string collapsed;
        for (char c : para) {
            const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            if (blank && (collapsed.empty() || collapsed.back() == ' '))
                continue;
            collapsed += blank ? ' ' : c;
        }
        while (!collapsed.empty() && collapsed.back() == ' ')
            collapsed.pop_back();
        if (!collapsed.empty())
            out += (out.empty() ? "" : separator) + collapsed;
        at = close;
    }
    return out;
}

// The first paragraphs of a reference page in a code page ("ISO-8859-1", "SHIFT_JIS").
inline std::string ReferenceParagraph(const std::string& language, const std::string& codePage, size_t limit) {
    const auto& pages = DebianReferencePages(language);
    for (const std::string& page : pages) {
        const std::string text = ParagraphText(page, limit);
        if (text.size() >= limit / 2)
            return InCodePage(text, codePage);
    }
    return std::string();
}


// The paragraphs of every reference page of the language, one a line, in the code page, the
// whole repeated until it holds at least bytes bytes, then cut at a line end.
inline std::string ReferenceText(const std::string& language, const std::string& codePage, size_t bytes) {
    std::string all;
    for (const std::string& page : DebianReferencePages(language)) {
        const std::string text = ParagraphText(page, std::string::npos, "\n");
        if (!text.empty())
            all += text + "\n";
    }
    all = InCodePage(all, codePage);
    if (all.empty())
        return all;
    std::string out;
    while (out.size() < bytes)
        out += all;
    const size_t cut = out.find('\n', bytes);
    if (cut != std::string::npos)
        out.resize(cut + 1);
    return out;
}
