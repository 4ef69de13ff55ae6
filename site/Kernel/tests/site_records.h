#pragma once
// The records of the links oracle (tests/oracle/site_links.py), and the documentation trees
// the tests read: HTML trees of Debian packages that scripts/setup installs.

#include <stdio.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/command_output.h"
#include "testing/source_tree.h"

inline const std::vector<std::string>& DocumentationTrees() {
    static const std::vector<std::string> trees = {"/usr/share/debian-reference", "/usr/share/doc/python3/html"};
    return trees;
}

using TSiteRecord = std::vector<std::string>;

// Runs the oracle in mode "links" or "files" (with its options) over every tree and hands each
// record to take as it arrives, so that the records are checked while the oracle still reads
// pages. A record is one line of fields, each written "<length>:<bytes>". Answers the oracle's
// exit status, -1 when it could not run or wrote a broken record.
inline int ForEachSiteRecord(const std::string& mode, const std::function<void(const TSiteRecord&)>& take) {
    std::string command = "python3 " + Quote(SourcePath("site/Kernel/tests/oracle/site_links.py")) + " " + mode;
    for (const std::string& tree : DocumentationTrees())
        command += " " + Quote(tree);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    TSiteRecord record;
    bool broken = false;
    for (int c; !broken && (c = getc_unlocked(pipe)) != EOF;) {
        if (c == '\n') {
            take(record);
            record.clear();
            continue;
        }
        size_t length = 0;
        for (; c >= '0' && c <= '9'; c = getc_unlocked(pipe))
            length = length * 10 + static_cast<size_t>(c - '0');
        std::string field(length, '\0');
        broken = c != ':' || fread(field.data(), 1, length, pipe) != length;
        record.push_back(std::move(field));
    }
    int raw = pclose(pipe);
    if (broken || !record.empty())
        return -1;
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Every record at once; status gets the oracle's exit status.
inline std::vector<TSiteRecord> RunSiteOracle(const char* mode, int* status) {
    std::vector<TSiteRecord> records;
    *status = ForEachSiteRecord(mode, [&](const TSiteRecord& record) { records.push_back(record); });
    return records;
}
