#pragma once
// What loading a site skipped: files it could not read, entries that are neither files nor
// folders (pipes, devices) and folders it met again below themselves (through a symbolic
// link). The site window shows them after a load.

#include <string>
#include <vector>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

enum ELoadWarning {
    kLoadWarningUnreadable = 1,
    kLoadWarningFolderLoop = 2,
    kLoadWarningNotAFile = 3,
    // A link too long for the URL table was left out of its page's links.
    kLoadWarningLinkTooLong = 4,
    // A symbolic link that leads out of the site: listed as a local file outside the site, not
    // followed, and never written.
    kLoadWarningOutsideSite = 5,
};

struct BREVANE_API TLoadWarning {
    std::string path;
    ELoadWarning kind;
};

BREVANE_API void AddLoadWarning(const char* path, ELoadWarning kind);
// The warnings since the last clear, in the order met.
BREVANE_API const std::vector<TLoadWarning>& GetLoadWarnings();
BREVANE_API void ClearLoadWarnings();

}  // namespace brevane
