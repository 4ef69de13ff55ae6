#pragma once
// Debian's linkchecker as the judge of local pages: the links it finds broken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/command_output.h"

struct TBrokenLink {
    std::string page;  // the file URL of the page
    std::string link;  // as written
    std::string url;   // as linkchecker resolved it
};

// Checks the pages (file URLs) and their links. Every page to judge is given, so none is read again
// through a link to it: a link's name for a page can be a symbolic link in a folder of another depth.
inline std::vector<TBrokenLink> LinkcheckerBroken(const std::vector<std::string>& pages) {
    std::string command = "linkchecker --no-status --no-warnings --recursion-level=1 -o csv";
    for (const std::string& page : pages)
        command += " " + Quote(page);
    int status = -1;
    std::string out = Capture(command + " 2>/dev/null", &status);
    EXPECT_NE(status, -1);
    EXPECT_NE(out.find("urlname;parentname;"), std::string::npos) << "linkchecker wrote no table";
    std::vector<TBrokenLink> broken;
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        for (size_t f = 0, next; f <= line.size(); f = next + 1) {
            next = line.find(';', f);
            if (next == std::string::npos)
                next = line.size();
            fields.push_back(line.substr(f, next - f));
        }
        if (fields.size() > 7 && fields[6] == "False")
            broken.push_back({fields[1], fields[0], fields[7]});
    }
    return broken;
}
