#pragma once
// The HTML pages of the Debian reference (installed by scripts/setup), read once into memory so
// that benchmarks time the work on the bytes and not the disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const std::vector<std::string>& DebianReferencePages() {
    static const std::vector<std::string> pages = [] {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/share/debian-reference")) {
            if (entry.path().extension() != ".html")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return all;
    }();
    return pages;
}
