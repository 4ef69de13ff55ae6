#pragma once
// Headless Chromium as a test oracle: found as TESSARY_CHROMIUM or "chromium" on PATH, started
// with a fresh profile in a folder the test owns, offline and without its background services.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "testing/command_output.h"

// The browser's path, or "" when there is none.
inline std::string ChromiumPath() {
    if (const char* set = getenv("TESSARY_CHROMIUM"); set && *set)
        return set;
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / "chromium";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return "";
}

// The DOM of the page at url once it has loaded, as the browser serialises it. The profile folder
// must be new and empty; the sandbox cannot start as root, so only there is it left off.
inline std::string ChromiumDumpDom(const std::string& chromium, const std::string& profile,
                                   const std::string& url, const std::string& extraFlags = "",
                                   int* status = nullptr) {
    std::string command = Quote(chromium) +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync" +
                          std::string(geteuid() == 0 ? " --no-sandbox" : "") +
                          " --user-data-dir=" + Quote(profile) + " " + extraFlags + " --dump-dom " +
                          Quote(url) + " 2>/dev/null";
    return Capture(command, status);
}

// The text of a serialised text node: the only references the serialiser writes.
inline std::string UnescapeSerialisedText(const std::string& text) {
    static const std::pair<std::string, std::string> kReferences[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [reference, character] : kReferences)
            if (text.compare(i, reference.size(), reference) == 0) {
                out += character;
                i += reference.size();
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[i++];
    }
    return out;
}
