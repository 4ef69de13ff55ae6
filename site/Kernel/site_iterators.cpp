/*
 * Instantiates the exported site URL arrays and reads a folder's entries with opendir and readdir,
 * skipping names that begin with a dot. The separator is added once at construction, so each name
 * joins the folder path directly for the lstat and stat calls.
 */
#include "site/Kernel/site_iterators.h"

#include <sys/stat.h>

#include "platform/win32/path_form.h"

template class TZQArray<brevane::TSiteURL*>;
template class TZQArray<brevane::TURLHandle>;

inline namespace brevane {

TDirectoryIterator::TDirectoryIterator(const char* folder) : fFolder(folder ? folder : ""), fSearch(nullptr) {
    if (fFolder.empty() || !IsPathSeparator(fFolder.back()))
        fFolder += kPathSeparator;
    fSearch = opendir(fFolder.c_str());
}

TDirectoryIterator::~TDirectoryIterator() {
    if (fSearch)
        closedir(fSearch);
}

const char* TDirectoryIterator::Next(int& isFolder) {
    isFolder = 0;
    while (fSearch) {
        struct dirent* entry = readdir(fSearch);
        if (!entry) {
            // Closing the stream and clearing it here makes every later call answer null at once.
            closedir(fSearch);
            fSearch = nullptr;
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        struct stat info;
        fName = entry->d_name;
        // d_type is used only when the file system fills it; DT_UNKNOWN falls back to lstat, so
        // links are still seen.
        fLink = entry->d_type == DT_LNK ||
                (entry->d_type == DT_UNKNOWN && lstat((fFolder + fName).c_str(), &info) == 0 && S_ISLNK(info.st_mode));
        isFolder = stat((fFolder + fName).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return fName.c_str();
    }
    return nullptr;
}

}  // namespace brevane
