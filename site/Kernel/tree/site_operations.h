#pragma once
// The helpers of the site-tree operations that the site actions share: the guard of the
// current folder around a disk move, the disk moves themselves, the exact-case existence test,
// the question before links change and the check that a source file is still there.

#include <string>
#include <vector>

#include "site/Kernel/site_url.h"

inline namespace brevane {

// A disk move or rename of a folder that is the process's current folder: for the guard's life
// the current folder is the folder's parent, and afterwards (also after a failed operation)
// the folder of second, the target folder of a move or the new URL of a rename. Any other
// URL leaves the current folder alone.
class BREVANE_API TFolderGuard {
public:
    TFolderGuard(TURL* folder, TURL* second);
    ~TFolderGuard();
    TFolderGuard(const TFolderGuard&) = delete;
    TFolderGuard& operator=(const TFolderGuard&) = delete;

private:
    std::string fAfter;  // empty when the guard does nothing
};

// The URL under target that stands where url stood under source (target for source itself).
BREVANE_API TSiteURL* CounterpartOf(TSiteURL* url, TSiteURL* source, TSiteURL* target);
// What the last move or rename left unchanged because it could not be made whole: the files
// (display texts) that could not be changed, and a message naming them. Empty after a success.
BREVANE_API const std::vector<std::string>& GetUnchangedFiles();
BREVANE_API const std::string& GetOperationMessage();

// The path without its trailing "/" (the root keeps it).
inline std::string WithoutTrailingSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The last name of the path, a folder's without its trailing "/".
inline std::string LastComponent(const std::string& path) {
    std::string stripped = WithoutTrailingSlash(path);
    return stripped.substr(stripped.rfind('/') + 1);
}

// A string resource with "^0" (a number) and "^1", "^2" (texts) filled in.
BREVANE_API std::string FormatString(unsigned id, unsigned long number, const char* first, const char* second);

// Moves the file or folder into the folder on disk (under the folder guard); throws the error
// number as a long.
BREVANE_API void MoveOnDisk(TURL* url, TURL* folder);
// Renames the file or folder on disk to the path of newURL; throws the error number as a
// long, also when something of that name is already there.
BREVANE_API void RenameOnDisk(TURL* url, TURL* newURL);
// 1 when the path exists and every component of it has the case the path gives.
BREVANE_API int ExistsWithExactCase(const char* path);
// Asks before links change in count files: OK answers 1, anything else 0. firstName may be
// null; secondName null for a change without a second name. Without pages, the message that
// does not speak of pages is used.
BREVANE_API int ConfirmLinkChange(unsigned long count, const char* firstName, const char* secondName,
                                  int pages);
// Before a move or a rename: the URL's status is read again; a URL that is no longer there is
// reported to the user and to the site window ('fpRF'), and 0 answered.
BREVANE_API int CheckSourceExists(TSiteURL* url);

}  // namespace brevane
