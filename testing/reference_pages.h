#pragma once
// The HTML pages of the Debian reference (installed by scripts/setup), read once into memory so
// that benchmarks time the work on the bytes and not the disk.

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The pages of one language, the files named *.<language>.html ("en", "de", "ja", "zh-cn" ...).
inline const std::vector<std::string>& DebianReferencePages(const std::string& language = "en") {
    static std::map<std::string, std::vector<std::string>> languages;
    auto found = languages.find(language);
    if (found != languages.end())
        return found->second;
    std::vector<std::string>& pages = languages[language];
    const std::string ending = "." + language + ".html";
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/debian-reference")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        pages.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return pages;
}

// A UTF-8 page in another code page ("SHIFT_JIS", "EUC-JP", "ISO-2022-JP"), its charset labels
// renamed to match; characters the code page lacks are left out.
inline std::string InCodePage(const std::string& page, const std::string& codePage) {
    std::string relabelled = page;
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = relabelled.find(from); at != std::string::npos; at = relabelled.find(from, at + to.size()))
            relabelled.replace(at, from.size(), to);
    };
    replaceAll("charset=UTF-8", "charset=" + codePage);
    replaceAll("encoding=\"UTF-8\"", "encoding=\"" + codePage + "\"");
    iconv_t converter = iconv_open(codePage.c_str(), "UTF-8");
    if (converter == iconv_t(-1))
        return std::string();
    std::string out(relabelled.size() * 2 + 16, '\0');
    char* in = relabelled.data();
    size_t inLeft = relabelled.size();
    char* at = out.data();
    size_t outLeft = out.size();
    while (iconv(converter, &in, &inLeft, &at, &outLeft) == size_t(-1) && errno == EILSEQ && inLeft > 0) {
        // A character the code page lacks: its whole UTF-8 sequence is left out.
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv(converter, nullptr, nullptr, &at, &outLeft);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}
