/*
 * Fills caller-owned outputs for a URL's file according to where the file sits in its chain of
 * parent folders. Classify zeroes every output and then takes one path. A network top, or a file
 * directly below one, is assumed present and writable. A file with a local parent is looked up by
 * name in the parent's resolved folder with stat. A top URL with a local root is checked with stat
 * on its own name. Any other case leaves every output zero.
 */
#include "editor/foundation/urls/file_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_status.h"
#include "platform/win32/path_form.h"

TFileProbe::TFileProbe(TURL* url, int* exists, int* correctCase, int* acceptableCase, int* writable,
                       uint32_t* size, int32_t* modDate)
    : url(url), fileName(GetResolvedFilename(url)), exists(exists), correctCase(correctCase),
      acceptableCase(acceptableCase), writable(writable), size(size), modDate(modDate) {}

bool TFileProbe::IsOnServerShare() const {
    TURL* folder = GetParentFolder(url);
    // Only a URL exactly one level below the chain's top counts, so deeper files on a share are
    // looked up in their folder like local ones.
    return folder && !GetParentFolder(folder) && IsNetworkPath(fileName);
}

bool TFileProbe::IsServerRoot() const { return !GetParentFolder(url) && IsNetworkPath(fileName); }

// Paths carry no drive here, so the top of a local URL chain is its first folder (or "/"),
// and it stands where a drive's root would.
bool TFileProbe::IsDriveRoot() const {
    return !GetParentFolder(url) && PathRootLength(fileName) > 0 && !IsNetworkPath(fileName);
}

void TFileProbe::Classify() {
    *exists = *correctCase = *acceptableCase = *writable = 0;
    *size = 0;
    *modDate = 0;
    // All six output pointers must be valid; none is checked for null.
    if (TURL* folder = GetParentFolder(url)) {
        if (IsOnServerShare())
            AssumeReachable();
        else
            LookUpInFolder(folder);
    } else if (IsServerRoot()) {
        AssumeReachable();
    } else if (IsDriveRoot()) {
        CheckRoot();
    }
}

void TFileProbe::AssumeReachable() {
    *exists = *correctCase = *acceptableCase = *writable = 1;
    *modDate = static_cast<int32_t>(std::time(nullptr));
    *size = 0;
}

void TFileProbe::LookUpInFolder(TURL* folder) {
    std::string own = fileName.GetString();
    // Trailing separators are stripped, keeping at least one character, so that a folder URL's
    // last component is its own name.
    while (own.size() > 1 && IsPathSeparator(own.back()))
        own.pop_back();
    // Without a separator, rfind gives npos and npos + 1 wraps to 0, so the whole text is the
    // name.
    std::string name = own.substr(own.rfind(kPathSeparator) + 1);
    // Names starting with a dot are this system's hidden entries.
    if (name.empty() || name[0] == '.')
        return;
    // The name is joined to the parent's resolved path, so the parent decides where the entry is
    // looked for.
    std::string path = GetResolvedFilename(folder).GetString();
    if (path.empty())
        return;
    if (!IsPathSeparator(path.back()))
        path += kPathSeparator;
    path += name;
    struct stat info;
    // A missing entry leaves every output zero.
    if (stat(path.c_str(), &info) != 0)
        return;
    // Names are case-sensitive: the entry found is the one asked for, letter for letter.
    *exists = *correctCase = *acceptableCase = 1;
    *modDate = static_cast<int32_t>(info.st_mtime);
    *writable = access(path.c_str(), W_OK) == 0;
    *size = static_cast<uint32_t>(info.st_size);
}

void TFileProbe::CheckRoot() {
    struct stat info;
    // An unreachable root leaves the outputs zero; a reachable one reports size 0 and the current
    // time.
    if (stat(fileName, &info) != 0)
        return;
    *exists = *correctCase = *acceptableCase = *writable = 1;
    *modDate = static_cast<int32_t>(std::time(nullptr));
    *size = 0;
}
