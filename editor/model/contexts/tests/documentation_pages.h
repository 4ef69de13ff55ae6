#pragma once
// Real pages nobody here wrote, for the round-trip tests: a few of each installed package's HTML
// documentation, and each written back by the editor into a scratch folder.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/model/contexts/tests/page_reading.h"
#include "testing/scratch_folder.h"

inline TURLHandle FileURL(const std::filesystem::path& path) {
    return TURLHandle(("file://" + path.string()).c_str(), nullptr);
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A few pages of each package's HTML documentation, so that many authoring tools are met;
// packages that share one folder of pages count once.
inline std::vector<std::filesystem::path> DocumentationPages() {
    namespace fs = std::filesystem;
    std::vector<fs::path> pages;
    std::set<fs::path> folders;
    for (const auto& folder : fs::directory_iterator("/usr/share/doc")) {
        fs::path html = folder.path() / "html";
        if (!fs::is_directory(html))
            continue;
        // Pages are read at the place their links are written for.
        html = fs::canonical(html);
        if (!folders.insert(html).second)
            continue;
        std::vector<fs::path> own;
        for (const auto& entry : fs::directory_iterator(html))
            if (entry.path().extension() == ".html" && entry.is_regular_file() && entry.file_size() < 150000)
                own.push_back(entry.path());
        std::sort(own.begin(), own.end());
        if (own.size() > 3)
            own.resize(3);
        pages.insert(pages.end(), own.begin(), own.end());
    }
    return pages;
}

// Each documentation page as read (first) and as written back (second), in the folder.
inline std::vector<std::pair<std::string, std::string>>
WrittenPages(const ScratchFolder& scratch, const std::vector<std::filesystem::path>& pages) {
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t i = 0; i < pages.size(); i++) {
        TReadPage read(FileText(pages[i]), FileURL(pages[i]));
        std::string in = scratch.Path(std::to_string(i) + "-in.html");
        std::string out = scratch.Path(std::to_string(i) + "-out.html");
        std::filesystem::copy_file(pages[i], in);
        ScratchFolder::Put(out, read.WriteBack());
        files.emplace_back(in, out);
    }
    return files;
}

// The views an oracle prints of several files, one block each: a line "F" and the file's name
// opens a block, the lines after it are its content.
inline std::vector<std::string> ViewsByFile(const std::string& printed) {
    std::vector<std::string> views;
    std::stringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("F\t", 0) == 0)
            views.emplace_back();
        else if (!views.empty())
            views.back() += line + "\n";
    }
    return views;
}
