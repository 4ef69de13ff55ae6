/*
 * Path helpers for a single-root file system with one separator: a root is one leading separator,
 * no path is a network path, and names compare byte by byte with case mattering. GetFullPathName
 * makes a path absolute against the working directory and folds "." and ".." purely as text,
 * without touching the file system or following links.
 */
#include "platform/win32/path_form.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int PathRootLength(const char* path) { return path && IsPathSeparator(path[0]) ? 1 : 0; }

bool IsNetworkPath(const char*) { return false; }

CString GetNetworkServerName(const char*) { return CString(); }

BOOL GetFullPathName(const char* name, char* out, int size) {
    // The output is emptied first, so every failure leaves an empty string.
    if (out && size > 0)
        out[0] = 0;
    if (!name || !*name || !out || size <= 0)
        return FALSE;
    std::string whole;
    if (PathRootLength(name) == 0) {
        char current[PATH_MAX];
        if (!getcwd(current, sizeof current))
            return FALSE;
        whole = current;
        whole += kPathSeparator;
    }
    whole += name;

    // Splits on separators, dropping empty parts and "." and letting ".." remove the previous
    // part. With a working directory of /home/u, "a/../b/./c/" gives /home/u/b/c/.
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= whole.size()) {
        size_t end = whole.find(kPathSeparator, at);
        if (end == std::string::npos)
            end = whole.size();
        std::string part = whole.substr(at, end - at);
        if (part == "..") {
            // A ".." at the root is dropped, so the path stays at the root.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += kPathSeparator + part;
    // whole is non-empty here because name was checked for that. A trailing separator in the input
    // is kept in the result.
    char last = whole.back();
    if (full.empty() || IsPathSeparator(last))
        full += kPathSeparator;
    // The buffer must also hold the terminator, so a result exactly size characters long is
    // refused.
    if (static_cast<int>(full.size()) >= size)
        return FALSE;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return TRUE;
}

int ComparePathNames(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// Reads TMPDIR again on every call. The pointer returned points into one static string that the
// next call overwrites.
const char* GetTempFolder() {
    static std::string folder;
    const char* dir = std::getenv("TMPDIR");
    folder = dir && *dir ? dir : "/tmp";
    // Trailing separators are stripped, but a lone "/" is kept.
    while (folder.size() > 1 && IsPathSeparator(folder.back()))
        folder.pop_back();
    return folder.c_str();
}
