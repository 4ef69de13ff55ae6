#pragma once
// The outside judges of a site folder after an action: the links of its pages that Python's
// html.parser with urljoin and Debian's linkchecker find broken, and its dangling symbolic links.
//
// A page reached through a symbolic link is one file, which the site core writes once, for its
// real place: both judges read it there (and leave out one whose real place is outside the site).
// From a name in a folder of another depth its relative links name other files, so judging it
// there would blame the action for the link's place.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "site/Kernel/tree/tests/linkchecker.h"
#include "testing/command_output.h"

// Every link of the site's pages that a browser cannot follow, as "page -> link" with the page
// relative to the site (tree_links.py --broken). everyName judges a page under each of its names
// instead, its symbolic links' too.
inline std::vector<std::string> BrokenForHtmlParser(const std::string& site, bool everyName = false) {
    int status = -1;
    std::string out = Capture("python3 site/Kernel/tree/tests/oracle/tree_links.py " +
                                  std::string(everyName ? "--broken-from-every-name " : "--broken ") + Quote(site),
                              &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> broken;
    for (size_t at = 0; at < out.size();) {
        std::string fields[2];
        for (std::string& field : fields) {
            size_t colon = out.find(':', at);
            size_t length = std::stoul(out.substr(at, colon - at));
            field = out.substr(colon + 1, length);
            at = colon + 1 + length;
        }
        ++at;  // the line end
        broken.push_back(std::filesystem::relative(fields[0], site).string() + " -> " + fields[1]);
    }
    return broken;
}

// Every link linkchecker finds broken from the site's pages, each page given at its real place,
// as "page URL -> link". Opens the site to nobody, whom linkchecker becomes when started as root.
inline std::vector<std::string> BrokenForLinkchecker(const std::string& site) {
    namespace fs = std::filesystem;
    const fs::perms open = fs::perms::others_read | fs::perms::group_read;
    const fs::perms enter = fs::perms::others_exec | fs::perms::group_exec;
    fs::permissions(site, open | enter, fs::perm_options::add);
    const fs::path top = fs::canonical(site);
    std::set<std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? open | enter : open, fs::perm_options::add);
        if (entry.path().extension() != ".html" || !entry.is_regular_file())
            continue;
        const fs::path real = fs::canonical(entry.path());
        if (*real.lexically_relative(top).begin() != "..")
            pages.insert("file://" + real.string());
    }
    std::vector<std::string> broken;
    for (const TBrokenLink& link : LinkcheckerBroken({pages.begin(), pages.end()}))
        broken.push_back(link.page + " -> " + link.link);
    return broken;
}

// The symbolic links below the folder that lead nowhere, relative to it.
inline std::vector<std::string> DanglingSymbolicLinks(const std::string& folder) {
    std::vector<std::string> dangling;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_symlink() && !std::filesystem::exists(entry.path()))
            dangling.push_back(std::filesystem::relative(entry.path(), folder).string());
    return dangling;
}

// All that the judges above find wrong with the site: broken links from either, and dangling
// symbolic links as "name: dangling".
inline std::vector<std::string> SiteFaults(const std::string& site) {
    std::vector<std::string> faults = BrokenForHtmlParser(site);
    for (const std::string& link : BrokenForLinkchecker(site))
        faults.push_back(link);
    for (const std::string& name : DanglingSymbolicLinks(site))
        faults.push_back(name + ": dangling");
    return faults;
}

// Where the two texts differ, each difference lies inside a quoted link value.
inline std::string ChangedOnlyInLinkValues(const std::string& old, const std::string& now) {
    size_t a = 0, b = 0;
    while (a < old.size() || b < now.size()) {
        if (a < old.size() && b < now.size() && old[a] == now[b]) {
            ++a, ++b;
            continue;
        }
        size_t open = old.rfind('"', a ? a - 1 : 0);
        if (open == std::string::npos || now.compare(b - (a - open), a - open, old, open, a - open) != 0)
            return "a change outside a value at byte " + std::to_string(a);
        size_t name = old.rfind(' ', open);
        std::string attribute = old.substr(name + 1, open - name - 1);
        if (attribute != "href=" && attribute != "src=" && attribute != "name=")
            return "a change of " + attribute + " at byte " + std::to_string(a);
        size_t oldEnd = old.find('"', a), nowEnd = now.find('"', b);
        if (oldEnd == std::string::npos || nowEnd == std::string::npos)
            return "an unterminated value at byte " + std::to_string(a);
        a = oldEnd, b = nowEnd;
    }
    return "";
}
