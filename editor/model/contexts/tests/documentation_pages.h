#pragma once
// Real pages nobody here wrote, for the round-trip tests: a few pages of each of a fixed set of
// packages' HTML documentation (scripts/setup installs them), and each written back by the editor
// into a scratch folder. The set is fixed so that every machine reads the same pages.

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The documentation folders read, each of a package that scripts/setup installs; many authoring
// tools wrote them (groff, Sphinx, DocBook, Doxygen, texinfo, hand-written pages).
inline const std::vector<std::string>& DocumentationFolders() {
    static const std::vector<std::string> folders = {
        "/usr/share/doc/giflib-tools/html",
        "/usr/share/doc/groff-base/html",
        "/usr/share/doc/imagemagick-6-common/html",
        "/usr/share/doc/libffi8/html",
        "/usr/share/doc/libxslt1-dev/html",
        "/usr/share/doc/ncurses-doc/html",
        "/usr/share/doc/python-reportlab-doc/html",
        "/usr/share/doc/python3.11/html",
        "/usr/share/doc/valgrind/html",
    };
    return folders;
}

// The folders of the set that this machine lacks, one a line: empty when every one is there.
inline std::string MissingDocumentationFolders() {
    std::string missing;
    for (const std::string& folder : DocumentationFolders())
        if (!std::filesystem::is_directory(folder))
            missing += folder + "\n";
    return missing;
}

// A few pages of each folder of the set, its sub-folders included: spread evenly over the folder
// in path order, so that every machine reads the same pages (the whole set takes minutes under the
// sanitizers).
inline std::vector<std::filesystem::path> DocumentationPages(size_t perFolder = 4) {
    namespace fs = std::filesystem;
    std::vector<fs::path> pages;
    for (const std::string& folder : DocumentationFolders()) {
        if (!fs::is_directory(folder))
            continue;
        std::vector<fs::path> own;
        // Pages are read at the place their links are written for.
        for (const auto& entry : fs::recursive_directory_iterator(fs::canonical(folder)))
            if (entry.path().extension() == ".html" && entry.is_regular_file() && entry.file_size() < 150000)
                own.push_back(entry.path());
        std::sort(own.begin(), own.end());
        for (size_t i = 0; i < std::min(perFolder, own.size()); i++)
            pages.push_back(own[i * own.size() / std::min(perFolder, own.size())]);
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
