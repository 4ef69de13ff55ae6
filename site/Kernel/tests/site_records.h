#pragma once
// The records of the links oracle (tests/oracle/site_links.py), and the documentation trees
// the tests read: HTML trees of Debian packages that scripts/setup installs.

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/command_output.h"

inline const std::vector<std::string>& DocumentationTrees() {
    static const std::vector<std::string> trees = {"/usr/share/debian-reference", "/usr/share/doc/python3/html"};
    return trees;
}

// Fields of each line, each written "<length>:<bytes>".
inline std::vector<std::vector<std::string>> ReadRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records(1);
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            records.emplace_back();
            ++at;
            continue;
        }
        size_t colon = text.find(':', at);
        size_t length = std::strtoul(text.c_str() + at, nullptr, 10);
        records.back().push_back(text.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    if (records.back().empty())
        records.pop_back();
    return records;
}

// mode "links" or "files" over every tree; status gets the oracle's exit status.
inline std::vector<std::vector<std::string>> RunSiteOracle(const char* mode, int* status) {
    std::string command = "python3 site/Kernel/tests/oracle/site_links.py " + std::string(mode);
    for (const std::string& tree : DocumentationTrees())
        command += " " + Quote(tree);
    return ReadRecords(Capture(command, status));
}
